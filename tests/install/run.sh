#!/bin/sh
# Installs the build into a temporary prefix, then builds and runs a C program against it
# through pkg-config and a CMake project through find_package(kx5gdip).
set -eu
build=$1
here=$2
libdir=$3
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
export PKG_CONFIG_PATH="$prefix/$libdir/pkgconfig"
cc -std=c11 -Wall -Wextra -Werror "$here/consumer.c" -o "$prefix/consumer" \
    $(pkg-config --cflags --libs kx5gdip)
"$prefix/consumer"
cmake -S "$here/cmake_consumer" -B "$prefix/cmake_build" -G Ninja \
    -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
cmake --build "$prefix/cmake_build" >/dev/null
"$prefix/cmake_build/consumer"
# The installed device root lists the host's fonts in its Windows folder.
if ls /usr/share/fonts/truetype/*/*.ttf >/dev/null 2>&1; then
    ls "$prefix/share/kx5gdip/root/Windows/"*.ttf >/dev/null
fi
echo "install ok"
