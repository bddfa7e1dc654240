#!/bin/sh
# Builds every program of examples/ against the installed library, once through pkg-config and
# once through find_package(kx5gdip), runs each and compares the SHA-256 of the BMP file it
# writes (a PNG file for png_roundtrip, skipped when the library has no libpng) with
# expected.sha256.
#   run.sh BUILD-DIR EXAMPLES-DIR THIS-DIR LIBDIR TEST-DATA-DIR
# KX5_WRITE_EXAMPLE_HASHES=path writes the hashes found instead of failing on them.
set -eu
build=$1
examples=$2
here=$3
libdir=$4
data=$5
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null
export PKG_CONFIG_PATH="$prefix/$libdir/pkgconfig"
unset KX5_ROOT  # the installed device root, as a user's program has it

mkdir -p "$work/pkgconfig"
for c in "$examples"/*.c; do
    name=$(basename "$c" .c)
    cc -std=c11 -Wall -Wextra -Werror "$c" -o "$work/pkgconfig/$name" \
        $(pkg-config --cflags --libs kx5gdip)
done
cmake -S "$examples" -B "$work/cmake" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" \
    -DCMAKE_C_FLAGS=-Werror >/dev/null
cmake --build "$work/cmake" >/dev/null

# Each example with its arguments; the output file comes last.
run() {
    bin=$1
    out=$2
    case $(basename "$bin") in
        scale_bmp) "$bin" "$data/bmpsuite/g/pal8.bmp" "$out" ;;
        text | measure_text) "$bin" /usr/share/fonts/truetype/dejavu "$out" ;;
        png_roundtrip) "$bin" "$data/png/ring.png" "$out" ;;
        *) "$bin" "$out" ;;
    esac
}

# The installed pkg-config file names libpng when the library reads and writes PNG files.
havePng=no
grep -q '^Requires.private:.*libpng' "$PKG_CONFIG_PATH/kx5gdip.pc" && havePng=yes

status=0
found=$work/found.sha256
: >"$found"
for c in "$examples"/*.c; do
    name=$(basename "$c" .c)
    ext=bmp
    if [ "$name" = png_roundtrip ]; then
        ext=png
        [ $havePng = yes ] || { echo "$name skipped: the library has no PNG support"; continue; }
    fi
    for way in pkgconfig cmake; do
        out=$work/$way-$name.$ext
        if ! run "$work/$way/$name" "$out" >/dev/null; then
            echo "FAIL: $name ($way build) did not run"; status=1; continue
        fi
        hash=$(sha256sum "$out" | cut -d' ' -f1)
        [ $way = pkgconfig ] && echo "$name $hash" >>"$found"
        want=$(awk -v n="$name" '$1 == n { print $2 }' "$here/expected.sha256")
        if [ "$hash" != "$want" ]; then
            echo "FAIL: $name ($way build) wrote $hash, want ${want:-no hash}"; status=1
        fi
    done
done
if [ -n "${KX5_WRITE_EXAMPLE_HASHES:-}" ]; then
    { echo "# example, SHA-256 of the BMP file it writes"; cat "$found"; } \
        >"$KX5_WRITE_EXAMPLE_HASHES"
    exit 0
fi
[ $status -eq 0 ] && echo "$(wc -l <"$found") examples built both ways, all outputs as expected"
exit $status
