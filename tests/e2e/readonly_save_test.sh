#!/usr/bin/env bash
# A whole one-player game on vrillox-headless in a directory where the
# hiscore file cannot be replaced: the game-over page shows the save box,
# goes on to its last step as usual, and the old file stays as it was.
# The temporary file's name taken by a directory, and a directory without
# write rights: root ignores those rights, so root plays that case as user
# nobody (65534).
# Usage: readonly_save_test.sh VRILLOX_HEADLESS
set -uo pipefail
headless=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/vrillox-readonly.XXXXXX")
trap 'chmod -R u+w "$work"; rm -rf "$work"' EXIT
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}
source "$(dirname "${BASH_SOURCE[0]}")/pixels.sh"

# The old file: every fighter at 0 points, so the game's score enters the
# table and the tables in memory differ from the file.
for ((place = 0; place < 10; ++place)); do record "Old Fighter $place" 0; done >"$work/old.vrx"
default_records "Space Team" >>"$work/old.vrx"

lost_game_script ReadOnly >"$work/game.script"

# run_case NAME REASON [RUNNER...]: plays the script in $work/NAME, which the
# caller has made unwritable for the game; stderr must give REASON, then the box.
run_case() {
    local dir="$work/$1" rc=0 lines
    (cd "$dir" && "${@:3}" "$headless" --seed 3 --script "$work/game.script" --frames 3000 \
        --shot 2540:"$work/$1-saved.png" --state "$work/$1-state.json") 2>"$work/$1.err" || rc=$?
    ((rc == 0)) || fail "$1: exit code $rc"
    [[ $(sed -n 1p "$work/$1.err") == "Hiscore.vrx cannot be saved: $2." ]] ||
        fail "$1: stderr does not begin with the reason \"$2\""
    [[ $(sed -n 2p "$work/$1.err") == 'File access error: Could not Save Hiscores!' ]] ||
        fail "$1: no \"Could not Save Hiscores!\" box after the reason"
    lines=$(grep -c . "$work/$1.err")
    ((lines == 2)) || fail "$1: $lines lines on stderr, expected the reason and the box"
    grep -q '"GameScreen": 11' "$work/$1-state.json" 2>/dev/null ||
        fail "$1: the game did not go on to the title after the failed save"
    grep -q '"Lives": \[-1' "$work/$1-state.json" 2>/dev/null || fail "$1: the game was not lost"
    # The page went on to its last step: "ESCAPE to continue...".
    within "$work/$1-saved.png" 185 438 240 20 $TEXT 100 ||
        fail "$1: no \"ESCAPE to continue...\" after the failed save ($COUNT pixels)"
    cmp -s "$dir/Hiscore.vrx" "$work/old.vrx" || fail "$1: the old Hiscore.vrx was changed"
}

mkdir -p "$work/taken/Hiscore.vrx.tmp"
cp "$work/old.vrx" "$work/taken/Hiscore.vrx"
run_case taken "cannot remove the old Hiscore.vrx.tmp (Is a directory)"
[[ -d $work/taken/Hiscore.vrx.tmp && -z $(ls -A "$work/taken/Hiscore.vrx.tmp") ]] ||
    fail "taken: the directory in the temporary file's place was changed"

mkdir -p "$work/unwritable"
cp "$work/old.vrx" "$work/unwritable/Hiscore.vrx"
chmod a-w "$work/unwritable"
if ((EUID != 0)); then
    run_case unwritable "cannot create Hiscore.vrx.tmp (Permission denied)"
else
    chmod 1777 "$work"  # where nobody writes the picture and the state
    run_case unwritable "cannot create Hiscore.vrx.tmp (Permission denied)" \
        setpriv --reuid=65534 --regid=65534 --clear-groups
fi

((failures == 0)) || exit 1
echo "read-only save: the box is shown, the game goes on, the old file stays"
