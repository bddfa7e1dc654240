#!/usr/bin/env bash
# Cross-builds the library and its tests for a 32-bit or 64-bit ARM host and runs the test
# suite under qemu-user:  tools/cross-test.sh arm-linux-gnueabihf | aarch64-linux-gnu
set -euo pipefail
cd "$(dirname "$0")/.."
triple=${1:-arm-linux-gnueabihf}
toolchain=cmake/toolchains/$triple.cmake
[ -f "$toolchain" ] || { echo "no toolchain file for $triple" >&2; exit 2; }

packages="g++-$triple qemu-user googletest cmake ninja-build"
missing=""
for p in $packages; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing="$missing $p"
done
if [ -n "$missing" ]; then
    echo "installing:$missing"
    export DEBIAN_FRONTEND=noninteractive
    $(command -v sudo) apt-get update -qq
    $(command -v sudo) apt-get install -y -qq $missing
fi

build=build-$triple
cmake -S . -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DKX5_BUILD_BENCH=OFF \
    -DKX5_BUILD_TOOLS=OFF
cmake --build "$build"
ctest --test-dir "$build" --output-on-failure -j"$(nproc)"
