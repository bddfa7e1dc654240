#!/usr/bin/env bash
# A long fuzzing campaign for one target, built as tools/fuzz-test.sh builds it: the program is
# copied aside so a later build cannot replace it under the run, fuzzed from the committed
# corpus fuzz/corpus/TARGET/ and the outside seeds for HOURS of wall time (restarted after
# each finding, whose input stays in the run's artifacts/), then the corpus and everything the
# run found are merged, minimised, into a fresh folder that replaces fuzz/corpus/TARGET/, and
# the run is appended to fuzz/LOG.md. Exit code 1 when the run found anything.
#   tools/fuzz-campaign.sh TARGET HOURS [build-dir]
# KX5_FUZZ_RUN_DIR names the run's folder (default <build-dir>/campaign-TARGET-<time>).
set -euo pipefail
source "$(dirname "$0")/fuzz-common.sh"
here=$fuzz_here
[ $# -ge 2 ] || { echo "usage: $0 TARGET HOURS [build-dir]" >&2; exit 2; }
t=$1
hours=$2
build=${3:-$here/build-fuzz-campaign}
seconds=$(awk -v h="$hours" 'BEGIN { printf "%d", h * 3600 }')
[ "$seconds" -gt 0 ] || { echo "HOURS must be positive" >&2; exit 2; }

fuzz_build "$build" "$t"
run=${KX5_FUZZ_RUN_DIR:-$build/campaign-$t-$(date -u +%Y%m%dT%H%M%S)}
mkdir -p "$run/work" "$run/artifacts"
cp "$build/fuzz/${t}_fuzzer" "$run/fuzzer"
fuzz_seeds "$t" "$run/seeds"
mkdir -p "$here/fuzz/corpus/$t"

flags=(-timeout=10 -rss_limit_mb=2048 -detect_leaks=1 -print_final_stats=1
       -artifact_prefix="$run/artifacts/")
start=$(date +%s)
runs=0 cpu=0 cov=? ft=? restarts=0
while :; do
    left=$(( seconds - ($(date +%s) - start) ))
    [ "$left" -gt 5 ] && [ "$restarts" -lt 50 ] || break
    log="$run/fuzz-$restarts.log"
    /usr/bin/time -f '%U %S' -o "$run/time-$restarts" "$run/fuzzer" "${flags[@]}" \
        -max_total_time="$left" "$run/work" "$here/fuzz/corpus/$t" "$run/seeds" \
        >"$log" 2>&1 || true
    n=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
    runs=$(( runs + ${n:-0} ))
    cpu=$(awk -v c="$cpu" '{ c += $1 + $2 } END { printf "%.0f", c }' "$run/time-$restarts")
    line=$(grep -E '^#[0-9]+.*cov: [0-9]+ ft: [0-9]+' "$log" | tail -n 1 || true)
    if [ -n "$line" ]; then
        cov=$(sed -E 's/.*cov: ([0-9]+).*/\1/' <<<"$line")
        ft=$(sed -E 's/.*ft: ([0-9]+).*/\1/' <<<"$line")
    fi
    restarts=$(( restarts + 1 ))
    grep -qE '^==[0-9]+==ERROR|runtime error|ALARM|out-of-memory' "$log" || break
done
wall=$(( $(date +%s) - start ))

# The committed corpus and the run's finds, minimised; the old folder is replaced only when
# the merge succeeded. Inputs past KX5_FUZZ_CORPUS_MAX_BYTES stay out: mutations of whole
# installed fonts would make the repository's corpus tens of megabytes. The defaults keep
# nearly all the coverage: CFF fonts need 32 KiB, Type 1 programs lose little at 16 KiB.
case $t in cff) cap=32768 ;; type1) cap=16384 ;; *) cap=65536 ;; esac
cap=${KX5_FUZZ_CORPUS_MAX_BYTES:-$cap}
fresh="$run/merged" candidates="$run/candidates"
rm -rf "$fresh" "$candidates"; mkdir -p "$fresh" "$candidates"
find "$here/fuzz/corpus/$t" "$run/work" -type f -size -$(( cap + 1 ))c \
    -exec cp {} "$candidates/" \;
if "$run/fuzzer" -merge=1 -timeout=10 -rss_limit_mb=2048 "$fresh" "$candidates" \
        >"$run/merge.log" 2>&1 && [ -n "$(ls -A "$fresh")" ]; then
    rm -rf "$here/fuzz/corpus/$t"
    cp -r "$fresh" "$here/fuzz/corpus/$t"
else
    echo "merge failed, corpus kept: see $run/merge.log"
fi

# Crashes, leaks, timeouts and out-of-memory inputs are findings; a slow unit (past 10 s once,
# under whatever load the machine had) is only noted.
findings=() slow=0
for f in "$run"/artifacts/*; do
    [ -e "$f" ] || continue
    case $(basename "$f") in
    slow-unit-*) slow=$(( slow + 1 )) ;;
    *) findings+=("$(basename "$f")") ;;
    esac
done
outcome=clean
[ ${#findings[@]} -eq 0 ] || outcome="${#findings[@]} finding(s): ${findings[*]}"
[ $slow -eq 0 ] || outcome+="; $slow slow input(s) kept in $run/artifacts"
files=$(ls "$here/fuzz/corpus/$t" | wc -l)
row="| $(date -u +%F) | $t | $wall | $runs | $cpu | $cov | $ft | $files | $outcome |"
( flock 9; echo "$row" >>"$here/fuzz/LOG.md" ) 9<"$here/fuzz/LOG.md"
echo "$row"
[ ${#findings[@]} -eq 0 ]
