#!/usr/bin/env bash
# Cross-builds the library and its tests for 32-bit ARM or ARM64 and runs the test suite under
# qemu-user:
#   tools/cross-test.sh [--no-install] arm-linux-gnueabihf|aarch64-linux-gnu [build-dir]
# Without --no-install it installs the cross compiler, qemu-user and GoogleTest's sources when
# they are missing; with it, a missing tool makes the script exit 77 (skipped).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
install=yes
if [ "${1:-}" = "--no-install" ]; then install=no; shift; fi
triple=${1:-arm-linux-gnueabihf}
build=${2:-$here/build-$triple}
toolchain=$here/cmake/toolchains/$triple.cmake
[ -f "$toolchain" ] || { echo "no toolchain file for $triple" >&2; exit 2; }

packages="g++-$triple qemu-user googletest cmake ninja-build"
missing=""
for p in $packages; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing="$missing $p"
done
if [ -n "$missing" ]; then
    if [ $install = no ]; then echo "skipped: missing$missing"; exit 77; fi
    echo "installing:$missing"
    export DEBIAN_FRONTEND=noninteractive
    $(command -v sudo) apt-get update -qq
    $(command -v sudo) apt-get install -y -qq $missing
fi

cmake -S "$here" -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DKX5_BUILD_BENCH=OFF -DKX5_BUILD_TOOLS=OFF -DKX5_CROSS_TESTS=OFF -DKX5_WITH_PNG=OFF >/dev/null
cmake --build "$build"
ctest --test-dir "$build" --output-on-failure -j"$(nproc)" | tail -n 25
