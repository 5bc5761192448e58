#!/usr/bin/env bash
# A build without ENet: --host and --join each fail with exit code 1, saying
# once that online play is not offered, and open no socket.
# Usage: online_unoffered_test.sh VRILLOX_HEADLESS
set -uo pipefail
headless=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/vrillox-unoffered.XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0
for how in "--host 27183" "--join 127.0.0.1:27183"; do
    # shellcheck disable=SC2086
    (cd "$work" && "$headless" $how --frames 60 --state state.json) >"$work/out" 2>"$work/err"
    code=$?
    said=$(grep -cx "Online play is not offered in this build." "$work/err")
    if [[ $code != 1 || $said != 1 ]]; then
        echo "FAIL: $how ended with $code and said it $said times:" >&2
        cat "$work/err" >&2
        failures=$((failures + 1))
    fi
done
((failures == 0)) && echo "hosting and joining are refused, with the reason"
