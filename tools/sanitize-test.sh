#!/usr/bin/env bash
# Builds the library and its tests with AddressSanitizer (leak detection on) and
# UndefinedBehaviorSanitizer and runs the tests that feed the library hostile or unusual input:
# the file parsers (BMP, TrueType, CFF, Type 1), strokes and pens, brushes, regions, text.
#   tools/sanitize-test.sh [build-dir] [gtest filter]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build-sanitize}
filter=${2:-'Bmp*:ImageDrawing*:Corrupt*:PostScript*:Cff*:Type1*:TrueType*:GlyphOutline*:Stroke*:Stroker*:Draw*:Pen*:Hatch*:Linear*:BrushPaths*:FillRegionBrushes*:Region*:Clip*:Glyph*:Text*:FillPath*:Path*:Curves*:Flatten*'}
flags="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O1" -DCMAKE_C_FLAGS_RELEASE="-O1" -DKX5_CROSS_TESTS=OFF \
    -DKX5_BUILD_BENCH=OFF -DKX5_BUILD_TOOLS=OFF -DCMAKE_C_FLAGS="$flags" \
    -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
    -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null
cmake --build "$build" --target kx5tests
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1
export KX5_ROOT="$build/root"
"$build/tests/kx5tests" --gtest_filter="$filter" --gtest_brief=1
