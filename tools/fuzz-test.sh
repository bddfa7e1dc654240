#!/usr/bin/env bash
# The fuzz targets of fuzz/ as a deterministic test: built by tools/fuzz-common.sh (clang,
# AddressSanitizer with leak detection, UndefinedBehaviorSanitizer), each target replays
# fuzz/regressions/<target>/, then runs its committed corpus fuzz/corpus/<target>/ and the
# repository's test data for it, in name order, followed by a fixed number of mutations from a
# fixed seed (-seed=1, N runs past the seeds). Nothing depends on the clock or on earlier runs, so two runs
# report the same final coverage and a change fails only for what it changed; long, timed
# fuzzing is tools/fuzz-campaign.sh. Targets run side by side, at most KX5_FUZZ_JOBS (6) at
# once, each one process. Any crash, leak, timeout or sanitizer report fails the run; its
# input is left in <build-dir>/artifacts/<target>/. Exit code 77 when clang or libFuzzer is
# missing.
#   tools/fuzz-test.sh [build-dir] [mutations per target] [targets...]
# Without a mutations argument (or KX5_FUZZ_RUNS) each target runs its own count below, about
# 15 CPU seconds each on a loaded machine, past the replay of its seeds.
set -euo pipefail
source "$(dirname "$0")/fuzz-common.sh"
here=$fuzz_here
build=${1:-$here/build-fuzz}
runs=${2:-${KX5_FUZZ_RUNS:-}}
shift $(( $# > 2 ? 2 : $# ))
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=("${fuzz_all_targets[@]}")
jobs=${KX5_FUZZ_JOBS:-6}
[ "$jobs" -le 6 ] || jobs=6

# The call-sequence target stops short of the slow strokes of fuzz/findings/api/: from this
# corpus its 1,700th mutation is one of them.
default_runs() {
    case $1 in
    truetype) echo 2000 ;;
    cff) echo 500 ;;
    type1) echo 800 ;;
    bmp) echo 800 ;;
    png) echo 10000 ;;
    api) echo 1500 ;;
    registry) echo 8000 ;;
    path) echo 30000 ;;
    *) echo 1000 ;;
    esac
}

rc=0
fuzz_build "$build" "${targets[@]}" || rc=$?
[ $rc -eq 0 ] || exit $rc

status=0
for t in "${targets[@]}"; do
    regressions=("$here/fuzz/regressions/$t"/*)
    [ -e "${regressions[0]}" ] || continue
    if ! "$build/fuzz/${t}_fuzzer" -timeout=10 -rss_limit_mb=2048 "${regressions[@]}" \
            >"$build/regressions-$t.log" 2>&1; then
        echo "FAIL: $t regression replay"; tail -n 40 "$build/regressions-$t.log"; status=1
    fi
done

# Without address randomisation where the host allows it: a few calls branch on an address's
# alignment, and a font or state cache may order by address, which moves coverage by a
# feature or two from one run to the next.
# Targets leave out their time budgets (see fuzz/api_fuzzer.cpp).
export KX5_FUZZ_DETERMINISTIC=1
fixed=()
if setarch "$(uname -m)" -R true 2>/dev/null; then fixed=(setarch "$(uname -m)" -R); fi

run() {
    local t=$1 n=$2 work="$build/corpus/$1" art="$build/artifacts/$1/"
    # A fresh, empty output folder: what one run finds must not seed the next.
    rm -rf "$work" "$art"
    mkdir -p "$work" "$art"
    fuzz_seeds "$t" "$build/seeds/$t" repo
    find -L "$here/fuzz/corpus/$t" "$build/seeds/$t" -type f | LC_ALL=C sort | paste -sd, - \
        >"$build/seeds-$t.list"
    local list=() seeds
    seeds=$(tr ',' '\n' <"$build/seeds-$t.list" | grep -c . || true)
    [ "$seeds" -gt 0 ] && list=(-seed_inputs=@"$build/seeds-$t.list")
    local start=$SECONDS
    $fixed_list "$build/fuzz/${t}_fuzzer" -seed=1 -runs=$(( seeds + n )) -reload=0 -use_value_profile=0 \
        -timeout=10 -rss_limit_mb=2048 -detect_leaks=1 -print_final_stats=1 \
        -artifact_prefix="$art" ${list[@]+"${list[@]}"} "$work" >"$build/fuzz-$t.log" 2>&1 || {
        echo $(( SECONDS - start )) >"$build/seconds-$t"; return 1; }
    echo $(( SECONDS - start )) >"$build/seconds-$t"
}
export -f run fuzz_seeds
export build here fuzz_here fixed_list="${fixed[*]}"
for t in "${targets[@]}"; do echo "$t ${runs:-$(default_runs "$t")}"; done |
    xargs -P "$jobs" -L 1 bash -c 'run "$0" "$1" || echo "FAIL: $0"' \
    >"$build/fuzz-summary.log" || true
for t in "${targets[@]}"; do
    line=$({ grep -E '^#[0-9]+[[:space:]]+DONE' "$build/fuzz-$t.log" || true; } | tail -n 1 | awk '{ print $3, $4, $5, $6, $7, $8 }')
    units=$(sed -n 's/^stat::number_of_executed_units: *//p' "$build/fuzz-$t.log" | tail -n 1)
    echo "$t: ${units:-?} executions in $(cat "$build/seconds-$t" 2>/dev/null || echo ?) s, ${line:-no final line}"
done
if grep -q FAIL "$build/fuzz-summary.log"; then
    for t in $(sed -n 's/^FAIL: //p' "$build/fuzz-summary.log"); do
        echo "FAIL: $t"; grep -A 30 -E 'ERROR|runtime error|Timeout|leak|fuzzer:' "$build/fuzz-$t.log" | head -n 60
        ls "$build/artifacts/$t"
    done
    status=1
fi
exit $status
