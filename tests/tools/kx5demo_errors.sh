#!/bin/sh
# kx5demo's help and errors: each case's exit status and the line it must print.
#   kx5demo_errors.sh KX5DEMO WORK-FOLDER
set -eu
tool=$1
work=$2
rm -rf "$work"
mkdir -p "$work"
: >"$work/a-file"
status=0
# expected status | text the output must hold | arguments
while IFS='|' read -r want text args; do
    [ -z "$want" ] && continue
    set +e
    # shellcheck disable=SC2086  # the arguments are split on purpose
    output=$(cd "$work" && "$tool" $args 2>&1)
    got=$?
    set -e
    if [ "$got" != "$want" ] || ! printf '%s\n' "$output" | grep -qF -- "$text"; then
        echo "FAIL: kx5demo $args: status $got, want $want, with '$text'; printed:"
        printf '%s\n' "$output"
        status=1
    fi
done <<'CASES'
0|-o DIR          output folder|--help
0|fills        rectangles|--list
2|no scene named 'nope'; the scenes are: fills clipping|fills nope
2|--size needs WxH, each 1 to 8192, not '640'|--size 640
2|--size needs WxH, each 1 to 8192, not '0x480'|--size 0x480
2|--size needs WxH, each 1 to 8192, not '640x480px'|--size 640x480px
2|--size needs WxH, each 1 to 8192, not '9000x10'|--size 9000x10
2|--bits needs 16, 24 or 32, not '8'|--bits 8
2|--bits needs 16, 24 or 32, not ''|--bits
2|-o needs a folder|-o
2|unknown option --colour|--colour
1|the output a-file is not a folder|-o a-file fills
1|cannot make the output folder a-file/sub: Not a directory|-o a-file/sub fills
0|small/fills.png|-o small --size 64x48 --bits 16 fills
CASES
[ $status -eq 0 ] && echo "kx5demo help and errors ok"
exit $status
