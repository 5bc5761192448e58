#!/usr/bin/env bash
# vrillox-headless from outside: a run with a screenshot and the state file,
# a script that starts a game, --start, --help, and the refusal of bad arguments.
set -euo pipefail
headless=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}
field() { grep -o "\"$1\": [^,}]*" "$2" | head -1 | sed 's/.*: //'; }
array() { grep -o "\"$1\": \[[^]]*\]" "$2" | sed 's/.*: //'; }

"$headless" --frames 10 --shot 9:f.png --shot 0:first.png --state s.json || fail "plain run exited $?"
[[ $(identify -format '%w x %h' f.png 2>/dev/null) == "640 x 480" ]] || fail "f.png is not a 640 x 480 picture"
[[ $(identify -format '%k' f.png) -gt 16 ]] || fail "f.png shows hardly anything (title page expected)"
[[ -s first.png ]] || fail "no picture of frame 0"
for key in GameScreen PlayerCount Stage Round Paused FrameDelay; do
    [[ -n $(field $key s.json) ]] || fail "s.json has no $key"
done
for key in Lives Score ShotsFired ShotsHit; do
    [[ -n $(array $key s.json) ]] || fail "s.json has no array $key"
done
[[ $(field GameScreen s.json) == 11 ]] || fail "after 10 frames GameScreen is $(field GameScreen s.json), expected the title (11)"
# 50 after the first frame, then one less for every 50..41 ms page frame.
[[ $(field FrameDelay s.json) == 41 ]] || fail "FrameDelay is $(field FrameDelay s.json), expected 41"

# F2 pressed before frame 3 and released before frame 4: a two-player game on the intro page.
cat >game.txt <<'SCRIPT'
# frame verb code
3 down 0x71
4 up 113
SCRIPT
"$headless" --frames 6 --script game.txt --state game.json || fail "script run exited $?"
[[ $(field GameScreen game.json) == 4 ]] || fail "script: GameScreen $(field GameScreen game.json), expected the stage intro (4)"
[[ $(field PlayerCount game.json) == 2 ]] || fail "script: PlayerCount $(field PlayerCount game.json)"
[[ $(field Stage game.json) == 1 && $(field Round game.json) == 1 ]] || fail "script: not round 1, stage 1"
[[ $(array Lives game.json) == "[2, 2]" ]] || fail "script: Lives $(array Lives game.json)"

# The same seed and script give the same picture; F6 ends the run early, state still written.
printf '20 down 0x75\n' >quit.txt
"$headless" --seed 5 --frames 100 --script quit.txt --shot 19:a.png --state q.json || fail "quit run exited $?"
"$headless" --seed 5 --frames 100 --script quit.txt --shot 19:b.png || fail "second quit run exited $?"
cmp -s a.png b.png || fail "same seed and script, different pictures"
[[ -s q.json ]] || fail "no state after the program quit"
rc=0
"$headless" --frames 100 --script quit.txt --shot 30:never.png 2>/dev/null || rc=$?
[[ $rc == 1 ]] || fail "a shot of a frame that never came: exit $rc, expected 1"

# --start builds the stage in frame 0 and plays from frame 1.
"$headless" --start 3:2:1 --frames 2 --state start.json || fail "--start run exited $?"
[[ $(field GameScreen start.json) == 1 ]] || fail "--start: GameScreen $(field GameScreen start.json), expected play (1)"
[[ $(field Stage start.json) == 3 && $(field Round start.json) == 2 ]] || fail "--start: not round 2, stage 3"
[[ $(field mapWidth start.json) -gt 0 ]] || fail "--start: no map built"

# --map draws whole worlds, 4 pixels a cell, and ends the run.
"$headless" --map 1:1:1:one.png --map 1:1:2:two.png --state map.json || fail "--map run exited $?"
[[ $(identify -format '%w x %h' one.png 2>/dev/null) == "256 x 512" ]] || fail "one-player stage 1 map is not 64 x 128 cells"
[[ $(identify -format '%w x %h' two.png 2>/dev/null) == "512 x 512" ]] || fail "two-player stage 1 map is not 128 x 128 cells"
[[ $(field mapWidth map.json) == 128 ]] || fail "--map state: mapWidth $(field mapWidth map.json)"

# --help anywhere: the usage on stdout, exit 0, and nothing run; a usage that
# cannot be written: exit 1 and why.
for args in "--help" "--frames 5 --state help.json --help" "--help --verbose"; do
    rc=0
    # shellcheck disable=SC2086
    "$headless" $args >out.txt 2>err.txt || rc=$?
    [[ $rc == 0 ]] || fail "'$args' exited $rc, expected 0"
    [[ $(head -n 1 out.txt) == "usage: vrillox-headless "* ]] || fail "'$args' printed '$(head -n 1 out.txt)'"
    grep -qF -- "--replay FILE.vrxreplay" out.txt || fail "'$args' printed no whole usage"
    [[ ! -s err.txt ]] || fail "'$args' wrote to stderr: $(cat err.txt)"
done
[[ ! -e help.json ]] || fail "--help ran the game and wrote its state"
rc=0
"$headless" --help >/dev/full 2>err.txt || rc=$?
[[ $rc == 1 ]] || fail "--help into a full device exited $rc, expected 1"
[[ $(cat err.txt) == "vrillox-headless: cannot write the help text: No space left on device" ]] ||
    fail "--help into a full device said \"$(cat err.txt)\""

bad=(
    "--frames"
    "--frames ten"
    "--frames -1"
    "--seed 0x"
    "--shot 9"
    "--shot x:f.png"
    "--shot 9:"
    "--start 4:1:1"
    "--start 1:0:1"
    "--start 1:1:3"
    "--start 1:1"
    "--map 1:1:1"
    "--map 1:1:0:m.png"
    "--script does-not-exist.txt"
    "--script bad.txt"
    "--verbose"
    "extra"
)
printf '3 press 0x41\n' >bad.txt
for args in "${bad[@]}"; do
    rc=0
    # shellcheck disable=SC2086
    "$headless" $args >out.txt 2>err.txt || rc=$?
    [[ $rc == 2 ]] || fail "'$args' exited $rc, expected 2"
    grep -q '^vrillox-headless: ' err.txt || fail "'$args' gave no message"
done

((failures == 0)) || exit 1
echo "headless: all cases pass"
