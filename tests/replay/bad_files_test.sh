#!/usr/bin/env bash
# Recordings vrillox-headless --replay cannot play: each gives its message on
# stderr and exit code 1, plays no frame and writes no state.
# Usage: bad_files_test.sh VRILLOX_HEADLESS
set -uo pipefail
headless=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

"$headless" --seed 3 --frames 200 --record good.vrxreplay >/dev/null || fail "no recording to spoil"
size=$(stat -c %s good.vrxreplay)
head -c $((size - 9)) good.vrxreplay >cut.vrxreplay
: >empty.vrxreplay
cp good.vrxreplay flipped.vrxreplay
# One byte of the start snapshot changed: the checksum no longer matches.
printf '\xff' | dd of=flipped.vrxreplay bs=1 seek=40 conv=notrunc status=none
cp good.vrxreplay longer.vrxreplay
printf 'x' >>longer.vrxreplay
cp good.vrxreplay version.vrxreplay
printf '\x02' | dd of=version.vrxreplay bs=1 seek=8 conv=notrunc status=none
head -c 1320 /dev/zero >hiscore.vrxreplay  # a hiscore file of twenty empty records
mkdir folder.vrxreplay

# file | words of the message
cases=(
    "cut.vrxreplay|cut short ($((size - 9)) bytes of the $size the file should have)"
    "empty.vrxreplay|cut short"
    "flipped.vrxreplay|damaged (the checksum does not match)"
    "longer.vrxreplay|damaged (1 bytes after the end)"
    "version.vrxreplay|another format (format version 2)"
    "hiscore.vrxreplay|not a Vrillox replay"
    "folder.vrxreplay|folder.vrxreplay is not a file"
    "missing.vrxreplay|there is no file missing.vrxreplay"
)
for entry in "${cases[@]}"; do
    IFS='|' read -r file words <<<"$entry"
    rm -f state.json
    rc=0
    "$headless" --replay "$file" --state state.json --shot 0:shot.png >out 2>err || rc=$?
    [[ $rc == 1 ]] || fail "$file: exit code $rc, expected 1"
    grep -qF -- "$words" err || fail "$file: said '$(cat err)', expected '$words'"
    [[ ! -e state.json && ! -s out ]] || fail "$file: played or wrote a state"
done
"$headless" --replay good.vrxreplay --state state.json >/dev/null || fail "the good recording does not play"
((failures == 0)) || exit 1
echo "bad recordings: all refused"
