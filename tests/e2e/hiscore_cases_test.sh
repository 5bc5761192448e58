#!/usr/bin/env bash
# Hiscore.vrx as a player may leave it, through one whole game on
# vrillox-headless each: what the file is after the game over's save, what
# was kept aside and what stderr said, against bytes built here from the
# format (20 records of a 64-byte name field and a 16-bit score, low byte
# first; fighters, then teams). The game ends with 0 points, which enters a
# table only where a fighter stands at 0, as "Newcomer". Prints the cases as
# a table with the md5 of each file. Cases that need another user run as
# nobody (65534) when the script runs as root.
# Usage: hiscore_cases_test.sh VRILLOX_HEADLESS
set -uo pipefail
headless=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/vrillox-hiscore-cases.XXXXXX")
trap 'chmod -R u+rwx "$work"; rm -rf "$work"' EXIT
chmod 755 "$work"
umask 022
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}
source "$(dirname "${BASH_SOURCE[0]}")/pixels.sh"
lost_game_script Newcomer >"$work/game.script"
if ((EUID == 0)); then
    nobody=(setpriv --reuid=65534 --regid=65534 --clear-groups)
else
    nobody=()  # file modes bind this user already
fi

# poke FILE OFFSET BYTES: BYTES (printf escapes) written over FILE at OFFSET.
poke() {
    printf "$3" | dd of="$1" bs=1 seek="$2" conv=notrunc status=none
}

# ------------------------------------------------------------- files
defaults=$work/defaults.vrx
{ default_records Vrillox; default_records "Space Team"; } >"$defaults"

# Sound: fighters 900 down to 0, place 3's name field with left-overs after
# its NUL up to byte 63; the built-in teams.
good=$work/good.vrx
{
    for ((place = 0; place < 10; ++place)); do record "Good Fighter $place" $((900 - 100 * place)); done
    default_records "Space Team"
} >"$good"
poke "$good" $((3 * 66 + 15)) 'old tail'
poke "$good" $((3 * 66 + 63)) 'Z'

# The good file after the game: 0 enters at place 9 over "Good Fighter 9",
# so the field holds "Newcomer", its NUL and the old bytes 9..13, "ter 9".
good_after=$work/good-after.vrx
cp "$good" "$good_after"
poke "$good_after" $((9 * 66)) 'Newcomer\0'

short=$work/short.vrx
{ record "Short Top" 30000; record "Short Next" 20000; } >"$short"
short_after=$work/short-after.vrx
{
    cat "$short"
    for ((place = 2; place < 10; ++place)); do record Vrillox $((10000 - 1000 * place)); done
    default_records "Space Team"
} >"$short_after"
partial=$work/partial.vrx
{ cat "$short"; record "Short Cut" 10000 | head -c 40; } >"$partial"

long=$work/long.vrx
{ cat "$good"; echo; } >"$long"
huge=$work/huge.vrx
head -c $((10 * 1024 * 1024)) /dev/zero | tr '\0' 'x' >"$huge"

# The same generator as the unit test's; its first byte, 0xD3, is no name's.
random=$work/random.vrx
state=12345 bytes=
for ((i = 0; i < 1320; ++i)); do
    state=$(((state * 1103515245 + 12345) & 0xFFFFFFFF))
    printf -v hex '\\x%02x' $((state >> 24))
    bytes+=$hex
done
printf "$bytes" >"$random"
first=$(od -An -tu1 -N1 "$random" | tr -d ' ')
((first < 32 || first > 127)) || fail "the random file starts with $first, a code a name may hold"

# Places 3 and 4 swapped: 500 above 600.
unsorted=$work/unsorted.vrx
cp "$good" "$unsorted"
poke "$unsorted" $((3 * 66 + 64)) '\xf4\x01'
poke "$unsorted" $((4 * 66 + 64)) '\x58\x02'

byte200=$work/byte200.vrx
cp "$good" "$byte200"
poke "$byte200" $((2 * 66 + 3)) '\xc8'

# Place 0's name: 64 times 'A', no NUL; the load cuts it at 63, so the save
# writes a NUL at byte 63.
nonul=$work/nonul.vrx
cp "$good" "$nonul"
poke "$nonul" 0 "$(printf 'A%.0s' {1..64})"
nonul_after=$work/nonul-after.vrx
cp "$good_after" "$nonul_after"
poke "$nonul_after" 0 "$(printf 'A%.0s' {1..63})\\0"

for f in "$good" "$good_after" "$short_after" "$long" "$random" "$unsorted" "$byte200" "$nonul" "$nonul_after"; do
    [[ $f == "$long" ]] && continue
    size=$(stat -c %s "$f")
    ((size == 1320)) || fail "$(basename "$f") holds $size bytes, not 1320"
done

# ------------------------------------------------------------- one case
CANNOT="File access error: Could not Save Hiscores!"
DAMAGED="Hiscore.vrx is not a hiscore file as this game writes it"
ROWS=()

md5() { [[ -f $1 ]] && md5sum <"$1" | cut -c1-32 || echo "-"; }
describe() {
    if [[ -p $1 ]]; then echo "FIFO"
    elif [[ -f $1 ]]; then echo "$(stat -c %s "$1") B, mode $(stat -c %a "$1"), $(md5 "$1")"
    else echo "none"; fi
}

# run_case NAME DID AFTER MODE ASIDE -- RUNNER... : plays the game in
# $work/NAME, set up by the caller, through RUNNER if any. AFTER: the file
# Hiscore.vrx must then equal, "fifo" or "same" (byte for byte the file
# before); MODE: its octal mode; ASIDE: the name the old file must now have
# ("-" for none), the only name the directory may gain. stderr must hold
# exactly the lines of expected_err.
run_case() {
    local name=$1 did=$2 after=$3 mode=$4 aside=$5
    shift 6
    local dir=$work/$name rc=0 before_text listed
    before_text=$(describe "$dir/Hiscore.vrx")
    [[ -f $dir/Hiscore.vrx ]] && cp -p "$dir/Hiscore.vrx" "$work/$name.before"
    listed=$( (ls -A "$dir"; [[ $aside != - ]] && echo "$aside"; ls -A "$dir" | grep -q -x Hiscore.vrx || echo Hiscore.vrx) | sort)
    (cd "$dir" && timeout 60 "$@" "$headless" --seed 3 --script "$work/game.script" --frames 3000) \
        >/dev/null 2>"$work/$name.err" || rc=$?
    ((rc == 0)) || fail "$name: exit code $rc"
    diff <(((${#expected_err[@]} == 0)) || printf '%s\n' "${expected_err[@]}") "$work/$name.err" >&2 ||
        fail "$name: stderr differs from the expected lines"
    case $after in
    fifo) [[ -p $dir/Hiscore.vrx ]] || fail "$name: Hiscore.vrx is no longer the FIFO" ;;
    same) cmp -s "$dir/Hiscore.vrx" "$work/$name.before" || fail "$name: Hiscore.vrx changed" ;;
    *) cmp "$dir/Hiscore.vrx" "$after" >&2 || fail "$name: Hiscore.vrx differs from $(basename "$after")" ;;
    esac
    if [[ $after != fifo && $(stat -c %a "$dir/Hiscore.vrx") != "$mode" ]]; then
        fail "$name: Hiscore.vrx has mode $(stat -c %a "$dir/Hiscore.vrx"), expected $mode"
    fi
    if [[ $aside != - ]]; then
        cmp -s "$dir/$aside" "$work/$name.before" || fail "$name: $aside is not the old file"
    fi
    [[ $(ls -A "$dir" | sort) == "$listed" ]] || fail "$name: the directory holds $(ls -A "$dir" | paste -sd ' ')"
    local said="none"
    [[ -s $work/$name.err ]] && said=$(sed 's/|/\\|/g' "$work/$name.err" | paste -sd '~' | sed 's/~/ + /g')
    ROWS+=("| $name | $before_text | $did | $(describe "$dir/Hiscore.vrx") | $said |")
}

new_case() {
    mkdir -p "$work/$1"
    [[ -n ${2:-} ]] && cp "$2" "$work/$1/Hiscore.vrx"
    expected_err=()
}
kept() { expected_err=("$DAMAGED ($1): it is kept as Hiscore.vrx.damaged${2:-}."); }

# ------------------------------------------------------------- the cases
new_case missing
run_case missing "defaults; saved a new file" "$defaults" 644 - --

new_case missing-umask-027
run_case missing-umask-027 "defaults; saved a new file, 0644 less the umask" "$defaults" 640 - -- \
    bash -c 'umask 027 && exec "$@"' umask

new_case exact "$good"
run_case exact "used it; 0 entered at place 9; replaced it" "$good_after" 644 - --

new_case mode-600 "$good"
chmod 600 "$work/mode-600/Hiscore.vrx"
run_case mode-600 "used it; replaced it, mode kept" "$good_after" 600 - --

new_case short-whole "$short"
run_case short-whole "used its 2 records, defaults after them; replaced it" "$short_after" 644 - --

new_case short-partial "$partial"
kept "it ends inside a record"
run_case short-partial "used its 2 whole records; kept it aside; saved a new file" "$short_after" 644 \
    Hiscore.vrx.damaged --

new_case 1321-bytes "$long"
kept "it is longer than 1320 bytes"
run_case 1321-bytes "defaults; kept it aside; saved a new file" "$defaults" 644 Hiscore.vrx.damaged --

new_case 10-MB "$huge"
kept "it is longer than 1320 bytes"
run_case 10-MB "defaults; kept it aside; saved a new file" "$defaults" 644 Hiscore.vrx.damaged --

new_case random "$random"
kept "a name holds a code outside 32..127"
run_case random "defaults; kept it aside; saved a new file" "$defaults" 644 Hiscore.vrx.damaged --

new_case unsorted "$unsorted"
kept "its scores are not in descending order"
run_case unsorted "defaults; kept it aside; saved a new file" "$defaults" 644 Hiscore.vrx.damaged --

new_case byte-200 "$byte200"
kept "a name holds a code outside 32..127"
run_case byte-200 "defaults; kept it aside; saved a new file" "$defaults" 644 Hiscore.vrx.damaged --

new_case byte-200-again "$byte200"
echo "an earlier one" >"$work/byte-200-again/Hiscore.vrx.damaged"
kept "a name holds a code outside 32..127" .1
run_case byte-200-again "defaults; kept it aside beside the earlier one; saved a new file" "$defaults" 644 \
    Hiscore.vrx.damaged.1 --
[[ $(cat "$work/byte-200-again/Hiscore.vrx.damaged") == "an earlier one" ]] ||
    fail "byte-200-again: the earlier Hiscore.vrx.damaged was changed"

new_case no-nul "$nonul"
run_case no-nul "used it, the name cut at 63; 0 entered at place 9; replaced it" "$nonul_after" 644 - --

# Unreadable for nobody, in a directory nobody may not write, then in one
# nobody may write: the defaults are shown, the file is never written over.
new_case unreadable "$good"
chmod 000 "$work/unreadable/Hiscore.vrx"
expected_err=("Hiscore.vrx could not be read (Permission denied), so it is not written over." "$CANNOT")
run_case unreadable "defaults; refused the save" same 0 - -- "${nobody[@]}"

new_case unreadable-dir-writable "$good"
chmod 000 "$work/unreadable-dir-writable/Hiscore.vrx"
chmod 777 "$work/unreadable-dir-writable"
expected_err=("Hiscore.vrx could not be read (Permission denied), so it is not written over." "$CANNOT")
run_case unreadable-dir-writable "defaults; refused the save" same 0 - -- "${nobody[@]}"

if ((EUID == 0)); then
    new_case mode-000-root "$good"
    chmod 000 "$work/mode-000-root/Hiscore.vrx"
    run_case mode-000-root "used it (root reads it); 0 entered; replaced it, mode kept" "$good_after" 0 - --
fi

new_case dir-not-writable "$good"
chmod 555 "$work/dir-not-writable"
expected_err=("Hiscore.vrx cannot be saved: cannot create Hiscore.vrx.tmp (Permission denied)." "$CANNOT")
run_case dir-not-writable "used it; the save failed" same 644 - -- "${nobody[@]}"

new_case byte-200-dir-not-writable "$byte200"
chmod 555 "$work/byte-200-dir-not-writable"
expected_err=("$DAMAGED (a name holds a code outside 32..127); it cannot be kept aside, so it is not written over: cannot rename Hiscore.vrx (Permission denied)." "$CANNOT")
run_case byte-200-dir-not-writable "defaults; could not keep it aside, so refused the save" same 644 - -- \
    "${nobody[@]}"

new_case fifo
mkfifo "$work/fifo/Hiscore.vrx"
expected_err=("Hiscore.vrx is not a regular file, so it is not written over." "$CANNOT")
run_case fifo "defaults, without waiting on it; refused the save" fifo - - --

echo "| case | file before | what the game did | file after | stderr |"
echo "|---|---|---|---|---|"
printf '%s\n' "${ROWS[@]}"
((failures == 0)) || exit 1
echo "hiscore cases: every file as expected"
