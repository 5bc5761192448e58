#!/usr/bin/env bash
# Runs one vrillox-headless command line on two builds, each in a folder of its
# own, and fails unless both end alike: exit code, standard output and error,
# the state with its frame hashes, the hiscore file and every recorded game.
# Usage: same_run_test.sh NATIVE WASM WORK HASH_COUNT -- ARGUMENTS...
# HASH_COUNT frame hashes must be in the state, so that two runs that both
# hashed nothing cannot pass.
set -uo pipefail
native=$(realpath "$1") wasm=$(realpath "$2") work=$3 hashes=$4
shift 4
[[ ${1:-} == -- ]] && shift
rm -rf "$work"
mkdir -p "$work/native" "$work/wasm"

run() {
    local program=$1 dir=$2
    shift 2
    (cd "$dir" && "$program" "$@" --state state.json >stdout 2>stderr; echo $? >code)
}
run "$native" "$work/native" "$@" &
run "$wasm" "$work/wasm" "$@" &
wait

failures=0
for side in native wasm; do
    code=$(cat "$work/$side/code")
    [[ $code == 0 ]] || { echo "FAIL: the $side run ended with $code:" >&2; cat "$work/$side/stderr" >&2; failures=$((failures + 1)); }
    found=$(grep -o '"[0-9]*": "[0-9a-f]\{16\}"' "$work/$side/state.json" 2>/dev/null | wc -l)
    ((found == hashes)) || { echo "FAIL: the $side state holds $found frame hashes, not $hashes" >&2; failures=$((failures + 1)); }
done
# Every file either run left, compared by content.
(cd "$work/native" && find . -type f ! -name code | sort) >"$work/native.files"
(cd "$work/wasm" && find . -type f ! -name code | sort) >"$work/wasm.files"
if ! diff -u "$work/native.files" "$work/wasm.files" >&2; then
    echo "FAIL: the runs left different files" >&2
    failures=$((failures + 1))
fi
while read -r file; do
    [[ -f $work/wasm/$file ]] || continue
    if ! cmp -s "$work/native/$file" "$work/wasm/$file"; then
        echo "FAIL: $file differs" >&2
        diff -u "$work/native/$file" "$work/wasm/$file" 2>/dev/null | head -40 >&2
        failures=$((failures + 1))
    fi
done <"$work/native.files"
((failures == 0)) || exit 1
echo "both runs ended alike: $(wc -l <"$work/native.files") files, $hashes frame hashes"
