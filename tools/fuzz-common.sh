# Shared by tools/fuzz-test.sh and tools/fuzz-campaign.sh (sourced, not run): the one fuzz
# build (clang, -O1, AddressSanitizer with leak detection, UndefinedBehaviorSanitizer,
# libFuzzer coverage), the sanitizer options and the seeds kept outside fuzz/corpus/.

fuzz_here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
fuzz_all_targets=(truetype cff type1 bmp png api registry path)

# fuzz_build BUILD-DIR TARGET...: configures and builds the targets' programs in BUILD-DIR
# (BUILD-DIR/fuzz/TARGET_fuzzer). Returns 77 when clang or libFuzzer is missing.
fuzz_build() {
    local build=$1; shift
    local cxx=${KX5_FUZZ_CXX:-clang++} cc=${KX5_FUZZ_CC:-clang}
    mkdir -p "$build"
    local probe="$build/probe"
    if ! command -v "$cxx" >/dev/null ||
       ! echo 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }' |
         "$cxx" -x c++ -fsanitize=fuzzer,address,undefined - -o "$probe" 2>/dev/null; then
        echo "clang with libFuzzer not found (apt-get install clang libclang-rt-14-dev): skipped"
        return 77
    fi
    # Region masks of at most 2048 pixels a side and gradient caches of at most 4096 cells: at
    # the full limits one call can take seconds under the sanitizers, and the limits' edges run
    # the same code either way.
    local flags="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer -g"
    flags+=" -DKX5_MAX_MASK_SIDE=2048 -DKX5_MAX_GRADIENT_CELLS=4096"
    cmake -S "$fuzz_here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_CXX_FLAGS_RELEASE="-O1" -DCMAKE_C_FLAGS_RELEASE="-O1" \
        -DCMAKE_C_COMPILER="$cc" -DCMAKE_CXX_COMPILER="$cxx" \
        -DKX5_BUILD_FUZZERS=ON -DKX5_BUILD_TESTS=OFF -DKX5_BUILD_TOOLS=OFF -DKX5_BUILD_BENCH=OFF \
        -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
        -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null || return 1
    local names=("$@")
    cmake --build "$build" -j "${KX5_FUZZ_BUILD_JOBS:-8}" --target "${names[@]/%/_fuzzer}"
}

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:allocator_may_return_null=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

# fuzz_seeds TARGET DIR [repo]: fills DIR afresh with links to the seeds outside fuzz/corpus/:
# the repository's test data and, unless "repo" is given, the Debian font packages where
# installed.
fuzz_seeds() {
    local dirs=() host=()
    case $1 in
    truetype)
        dirs=("$fuzz_here/tests/data/fonts")
        host=(/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf
              /usr/share/fonts/truetype/liberation2/LiberationMono-Regular.ttf
              /usr/share/fonts/truetype/freefont/FreeMonoBold.ttf) ;;
    cff)
        host=(/usr/share/fonts/opentype/urw-base35/StandardSymbolsPS.otf
              /usr/share/fonts/opentype/urw-base35/D050000L.otf
              /usr/share/fonts/opentype/urw-base35/NimbusSans-Regular.otf
              /usr/share/fonts/opentype/cantarell/Cantarell-Regular.otf) ;;
    type1)
        host=(/usr/share/fonts/type1/urw-base35/StandardSymbolsPS.t1
              /usr/share/fonts/type1/urw-base35/D050000L.t1
              /usr/share/fonts/type1/urw-base35/NimbusSans-Regular.t1) ;;
    bmp) dirs=("$fuzz_here"/tests/data/bmpsuite/{b,g,q,x}) ;;
    esac
    [ "${3:-}" = repo ] || dirs+=(${host[@]+"${host[@]}"})
    local seeddir=$2 d
    rm -rf "$seeddir"
    mkdir -p "$seeddir"
    for d in ${dirs[@]+"${dirs[@]}"}; do
        if [ -d "$d" ]; then
            find "$d" -maxdepth 1 -type f \( -name '*.ttf' -o -name '*.bmp' \) \
                -exec ln -sf {} "$seeddir/" \;
        elif [ -f "$d" ]; then
            ln -sf "$d" "$seeddir/"
        fi
    done
}
