#!/bin/sh
# Every function the shared library exports, and every inline helper of the public headers,
# is named in the API guide.
#   check_api_guide.sh LIBRARY GUIDE HEADER...
set -eu
lib=$1
guide=$2
shift 2
exported=$("${NM:-nm}" -D --defined-only "$lib" | awk '$3 ~ /^KX/ {print $3}' | sort -u)
inline=$(cat "$@" | grep -o -E 'static inline [^(]*KX[A-Za-z0-9_]+\(' |
         grep -o -E 'KX[A-Za-z0-9_]+' | sort -u)
status=0
for name in $exported $inline; do
    grep -q "\`$name\`" "$guide" || { echo "not in $(basename "$guide"): $name"; status=1; }
done
[ $status -eq 0 ] && echo "$(printf '%s\n' $exported | wc -l) exports and" \
    "$(printf '%s\n' $inline | wc -l) inline helpers, all in the guide"
exit $status
