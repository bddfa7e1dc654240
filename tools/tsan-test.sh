#!/usr/bin/env bash
# Builds the library and the thread test (tests/threads/) with ThreadSanitizer, in a build of
# their own, and runs the test there. Any report fails it, as does any test failure.
#   tools/tsan-test.sh [build-dir]
# Only the library and that one test are built, so the check stays cheap on small machines.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build-tsan}
flags="-fsanitize=thread -fno-omit-frame-pointer -g"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O1" \
    -DCMAKE_C_FLAGS_RELEASE="-O1" -DKX5_CROSS_TESTS=OFF -DKX5_SANITIZE_TESTS=OFF \
    -DKX5_TSAN_TESTS=OFF -DKX5_FUZZ_TESTS=OFF -DKX5_BUILD_BENCH=OFF -DKX5_BUILD_TOOLS=OFF \
    -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=thread" -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=thread" \
    >/dev/null
cmake --build "$build" --target kx5threadtests
export KX5_ROOT="$build/root"
log=$(mktemp)
trap 'rm -f "$log"' EXIT
# halt_on_error stops at the first report; the exit code tells a report from a failed test.
status=0
TSAN_OPTIONS="halt_on_error=1 exitcode=66 second_deadlock_stack=1 ${TSAN_OPTIONS:-}" \
    "$build/tests/kx5threadtests" --gtest_brief=1 >"$log" 2>&1 || status=$?
if [ "$status" -ne 0 ] || grep -q "WARNING: ThreadSanitizer" "$log"; then
    cat "$log"
    [ "$status" -eq 66 ] && echo "ThreadSanitizer reported a race"
    exit 1
fi
tail -n 1 "$log"
