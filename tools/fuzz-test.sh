#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with clang, AddressSanitizer (leak detection on) and
# UndefinedBehaviorSanitizer, replays every file of fuzz/regressions/<target>/, then fuzzes
# each target for a bounded time, at most six at once, from its seeds: fuzz/corpus/<target>/,
# the repository's test data and the Debian font packages when installed. Any crash, leak,
# timeout or sanitizer report fails the run; the inputs that caused it are left in
# <build-dir>/artifacts/<target>/. Exit code 77 when clang or libFuzzer is missing.
#   tools/fuzz-test.sh [build-dir] [seconds per target] [targets...]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build-fuzz}
seconds=${2:-${KX5_FUZZ_SECONDS:-40}}
shift $(( $# > 2 ? 2 : $# ))
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(truetype cff type1 bmp png api)
jobs=${KX5_FUZZ_JOBS:-6}
[ "$jobs" -le 6 ] || jobs=6

cxx=${KX5_FUZZ_CXX:-clang++}
cc=${KX5_FUZZ_CC:-clang}
mkdir -p "$build"
probe="$build/probe"
if ! command -v "$cxx" >/dev/null ||
   ! echo 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }' |
     "$cxx" -x c++ -fsanitize=fuzzer,address,undefined - -o "$probe" 2>/dev/null; then
    echo "clang with libFuzzer not found (apt-get install clang libclang-rt-14-dev): skipped"
    exit 77
fi

# Region masks of at most 2048 pixels a side and gradient caches of at most 4096 cells: at the
# full limits one call can take seconds under the sanitizers, and the limits' edges run the
# same code either way.
flags="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer -g"
flags+=" -DKX5_MAX_MASK_SIDE=2048 -DKX5_MAX_GRADIENT_CELLS=4096"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O1" \
    -DCMAKE_C_FLAGS_RELEASE="-O1" -DCMAKE_C_COMPILER="$cc" -DCMAKE_CXX_COMPILER="$cxx" \
    -DKX5_BUILD_FUZZERS=ON -DKX5_BUILD_TESTS=OFF -DKX5_BUILD_TOOLS=OFF -DKX5_BUILD_BENCH=OFF \
    -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null
cmake --build "$build" -j "${KX5_FUZZ_BUILD_JOBS:-8}" --target "${targets[@]/%/_fuzzer}"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:allocator_may_return_null=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

# Seeds outside the corpus folders, where they exist.
seeds() {
    local dirs=()
    case $1 in
    truetype)
        dirs=("$here/tests/data/fonts" /usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf
              /usr/share/fonts/truetype/liberation2/LiberationMono-Regular.ttf
              /usr/share/fonts/truetype/freefont/FreeMonoBold.ttf) ;;
    cff)
        dirs=(/usr/share/fonts/opentype/urw-base35/StandardSymbolsPS.otf
              /usr/share/fonts/opentype/urw-base35/D050000L.otf
              /usr/share/fonts/opentype/urw-base35/NimbusSans-Regular.otf
              /usr/share/fonts/opentype/cantarell/Cantarell-Regular.otf) ;;
    type1)
        dirs=(/usr/share/fonts/type1/urw-base35/StandardSymbolsPS.t1
              /usr/share/fonts/type1/urw-base35/D050000L.t1
              /usr/share/fonts/type1/urw-base35/NimbusSans-Regular.t1) ;;
    bmp) dirs=("$here"/tests/data/bmpsuite/{b,g,q,x}) ;;
    esac
    local seeddir="$build/seeds/$1"
    rm -rf "$seeddir"
    mkdir -p "$seeddir"
    for d in "${dirs[@]}"; do
        if [ -d "$d" ]; then
            find "$d" -maxdepth 1 -type f \( -name '*.ttf' -o -name '*.bmp' \) \
                -exec ln -sf {} "$seeddir/" \;
        elif [ -f "$d" ]; then
            ln -sf "$d" "$seeddir/"
        fi
    done
    echo "$seeddir"
}

status=0
for t in "${targets[@]}"; do
    regressions=("$here/fuzz/regressions/$t"/*)
    [ -e "${regressions[0]}" ] || continue
    if ! "$build/fuzz/${t}_fuzzer" -timeout=10 -rss_limit_mb=2048 "${regressions[@]}" \
            >"$build/regressions-$t.log" 2>&1; then
        echo "FAIL: $t regression replay"; tail -n 40 "$build/regressions-$t.log"; status=1
    fi
done

run() {
    local t=$1 work="$build/corpus/$1" art="$build/artifacts/$1/"
    mkdir -p "$work" "$art"
    local seeddir
    seeddir=$(seeds "$t")
    "$build/fuzz/${t}_fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -detect_leaks=1 -print_final_stats=1 -artifact_prefix="$art" \
        "$work" "$here/fuzz/corpus/$t" "$seeddir" >"$build/fuzz-$t.log" 2>&1
}
export -f run seeds
export build here seconds
printf '%s\n' "${targets[@]}" | xargs -P "$jobs" -I{} bash -c 'run {} || echo "FAIL: {}"' \
    >"$build/fuzz-summary.log" || true
for t in "${targets[@]}"; do
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$build/fuzz-$t.log" | tail -n 1)
    echo "$t: ${runs:-?} executions in ${seconds}s"
done
if grep -q FAIL "$build/fuzz-summary.log"; then
    for t in $(sed -n 's/^FAIL: //p' "$build/fuzz-summary.log"); do
        echo "FAIL: $t"; grep -A 30 -E 'ERROR|runtime error|Timeout|leak' "$build/fuzz-$t.log" | head -n 60
        ls "$build/artifacts/$t"
    done
    status=1
fi
exit $status
