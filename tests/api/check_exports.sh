#!/bin/sh
# The shared library's dynamic symbol table holds the KX names and nothing else, and every
# function the public headers declare is defined.
set -eu
lib=$1
shift
defined=$("${NM:-nm}" -D --defined-only "$lib" | awk '{print $3}' | grep -v '^$' | sort -u)
status=0
stray=$(printf '%s\n' "$defined" | grep -v '^KX' || true)
if [ -n "$stray" ]; then
    echo "exported without the KX prefix:"; printf '%s\n' "$stray"; status=1
fi
declared=$(cat "$@" | grep -o -E 'KX5_API[^;(]*\(' | grep -o -E 'KX[A-Za-z0-9_]+ *\($' |
           tr -d ' (' | sort -u)
for name in $declared; do
    printf '%s\n' "$defined" | grep -qx "$name" || { echo "declared, not exported: $name"; status=1; }
done
for name in $defined; do
    printf '%s\n' "$declared" | grep -qx "$name" || { echo "exported, not declared: $name"; status=1; }
done
[ $status -eq 0 ] && echo "$(printf '%s\n' "$declared" | wc -l) exports, all KX-prefixed"
exit $status
