#!/usr/bin/env bash
# Builds the library and its tests with AddressSanitizer (leak detection on) and
# UndefinedBehaviorSanitizer and runs the whole suite there, split into gtest shards that run
# side by side, then the leak check of the scripted API session.
#   tools/sanitize-test.sh [build-dir] [gtest filter]
# KX5_SANITIZE_SHARDS sets the number of shards (default: half the cores, at least 2, at most 8).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build-sanitize}
filter=${2:-'*'}
cores=$(nproc)
shards=${KX5_SANITIZE_SHARDS:-$(( cores / 2 < 2 ? 2 : (cores / 2 > 8 ? 8 : cores / 2) ))}
flags="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O1" -DCMAKE_C_FLAGS_RELEASE="-O1" -DKX5_CROSS_TESTS=OFF \
    -DKX5_SANITIZE_TESTS=OFF -DKX5_BUILD_BENCH=OFF -DKX5_BUILD_TOOLS=OFF -DCMAKE_C_FLAGS="$flags" \
    -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
    -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null
targets="kx5tests kx5session"
grep -q "^build tests/kx5cairotests " "$build/build.ninja" && targets="$targets kx5cairotests"
cmake --build "$build" --parallel "$shards" --target $targets
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:detect_stack_use_after_return=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export KX5_ROOT="$build/root"

logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT
pids=()
names=()
for program in $targets; do
    [ "$program" = kx5session ] && continue
    for ((i = 0; i < shards; ++i)); do
        GTEST_TOTAL_SHARDS=$shards GTEST_SHARD_INDEX=$i "$build/tests/$program" \
            --gtest_filter="$filter" --gtest_brief=1 >"$logs/$program.$i" 2>&1 &
        pids+=($!)
        names+=("$program.$i")
    done
done
"$build/tests/kx5session" "$logs/scratch" >"$logs/kx5session" 2>&1 &
pids+=($!)
names+=(kx5session)

failed=0
for k in "${!pids[@]}"; do
    if ! wait "${pids[$k]}"; then
        echo "==== ${names[$k]} failed:"
        cat "$logs/${names[$k]}"
        failed=1
    fi
done
for name in "${names[@]}"; do
    echo "$name: $(grep -v '^\s*$' "$logs/$name" | tail -n 1)"
done
exit $failed
