#!/bin/sh
# Installs the build into a temporary prefix and moves the installed tree elsewhere, then
# builds and runs a C program against it through pkg-config and a CMake project through
# find_package(kx5gdip), and checks the version everywhere it is written.
#   run.sh BUILD-DIR THIS-DIR LIBDIR VERSION
set -eu
build=$1
here=$2
libdir=$3
version=$4
major=${version%%.*}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cmake --install "$build" --prefix "$work/installed" >/dev/null
# Nothing in the tree may depend on where it was installed.
mv "$work/installed" "$work/moved"
prefix=$work/moved
fail() { echo "FAIL: $*" >&2; exit 1; }

# The SONAME carries the major version, the file name the whole one.
soname=$(readelf -d "$prefix/$libdir/libkx5gdip.so" | sed -n 's/.*SONAME.*\[\(.*\)\]/\1/p')
[ "$soname" = "libkx5gdip.so.$major" ] || fail "SONAME is '$soname', want libkx5gdip.so.$major"
[ -f "$prefix/$libdir/libkx5gdip.so.$version" ] || fail "no libkx5gdip.so.$version"

export PKG_CONFIG_PATH="$prefix/$libdir/pkgconfig"
[ "$(pkg-config --modversion kx5gdip)" = "$version" ] || fail "kx5gdip.pc is not version $version"
pkg-config --atleast-version="$major.0" kx5gdip || fail "kx5gdip.pc fails --atleast-version"

# A marker in the moved tree's device root: the library finds its root beside itself.
touch "$prefix/share/kx5gdip/root/kx5-install-marker"
cc -std=c11 -Wall -Wextra -Werror "$here/consumer.c" -o "$work/consumer" \
    $(pkg-config --cflags --libs kx5gdip)
env -u KX5_ROOT "$work/consumer" '\kx5-install-marker'
cmake -S "$here/cmake_consumer" -B "$work/cmake_build" -G Ninja \
    -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
cmake --build "$work/cmake_build" >/dev/null
env -u KX5_ROOT "$work/cmake_build/consumer" '\kx5-install-marker'

# find_package takes versions of the same major number and refuses another major.
probe=$work/version_probe
mkdir -p "$probe"
for wanted in "$version" "$major.0" "$((major + 1)).0"; do
    cat >"$probe/CMakeLists.txt" <<CMAKE
cmake_minimum_required(VERSION 3.16)
project(probe NONE)
find_package(kx5gdip $wanted QUIET)
if(NOT kx5gdip_FOUND)
  message(FATAL_ERROR "kx5gdip $wanted not found")
endif()
if(NOT kx5gdip_VERSION STREQUAL "$version")
  message(FATAL_ERROR "kx5gdip_VERSION is \${kx5gdip_VERSION}")
endif()
CMAKE
    rm -rf "$probe/build"
    if cmake -S "$probe" -B "$probe/build" -DCMAKE_PREFIX_PATH="$prefix" >/dev/null 2>&1; then
        found=yes
    else
        found=no
    fi
    want=yes
    [ "$wanted" = "$((major + 1)).0" ] && want=no
    [ "$found" = "$want" ] || fail "find_package(kx5gdip $wanted): found $found, want $want"
done

# The installed device root lists the host's fonts in its Windows folder.
if ls /usr/share/fonts/truetype/*/*.ttf >/dev/null 2>&1; then
    ls "$prefix/share/kx5gdip/root/Windows/"*.ttf >/dev/null
fi
echo "install ok"
