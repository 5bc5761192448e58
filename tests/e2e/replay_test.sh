#!/usr/bin/env bash
# A game played in the real window with xdotool is recorded into replays/;
# vrillox-headless --replay plays the file to the picture the window showed
# last, and vrillox --replay shows it in the window again: at its speed,
# four times as fast with Tab held, until Escape or its end, writing nothing
# but the pictures F12 saves.
# Usage: replay_test.sh VRILLOX VRILLOX_HEADLESS CLOSE_WINDOW KEEP_DIR
set -uo pipefail
game=$1
headless=$2
close_window=$3
E2E_KEEP=$4
E2E_NAME=replay
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
start_x 640x480

# vrillox --replay FILE in the window.
start_replay() {
    "$game" --replay "$1" 2>>"$E2E_WORK/game.err" &
    E2E_GAME_PID=$!
    E2E_WINDOW=$(timeout 20 xdotool search --sync --onlyvisible --name '^DDX$' 2>/dev/null | head -1)
    [[ -n $E2E_WINDOW ]] || fail "vrillox --replay opened no window"
}

mkdir -p "$E2E_WORK/play" && cd "$E2E_WORK/play"
start_game "$game"
wait_for title 10 title_shown || fail "no title page"
began=$SECONDS
hold F1 0.2
wait_for intro 5 intro_shown || fail "F1 did not lead to the stage intro"
wait_for play 10 play_shown || fail "the intro did not lead to play"
# Turn, thrust and fire, turn back, stop, fire again.
xdotool keydown Left; sleep 0.5; xdotool keyup Left
xdotool keydown Up keydown Control_L; sleep 1.2; xdotool keyup Up; sleep 0.6; xdotool keyup Control_L
xdotool keydown Right; sleep 0.3; xdotool keyup Right
xdotool keydown Down; sleep 0.2; xdotool keyup Down
xdotool keydown Control_L; sleep 0.8; xdotool keyup Control_L
xdotool keydown Up; sleep 0.7; xdotool keyup Up
# Paused, the picture stands still while the caption shows, for its first
# 60 frames: F12 keeps the frame the window shows, and closing the window at
# once ends the game, and its recording, on that picture.
xdotool key p
sleep 0.3
xdotool key F12
"$close_window" DDX || fail "the close request could not be sent"
wait_game_end 10
[[ $E2E_GAME_RC == 0 ]] || fail "window closed: exit code $E2E_GAME_RC, expected 0"
played=$((SECONDS - began))

shot=vrillox-0001.png
[[ -s $shot ]] || fail "F12 saved no $shot"
recordings=(replays/*.vrxreplay)
((${#recordings[@]} == 1)) || fail "replays/ holds ${#recordings[@]} recordings, expected 1: ${recordings[*]}"
recording=${recordings[0]}
[[ $(basename "$recording") =~ ^[0-9]{8}-[0-9]{6}-1p-[0-9]+\.vrxreplay$ ]] ||
    fail "the recording is named $(basename "$recording")"
echo "recorded $(basename "$recording"), $(stat -c %s "$recording") bytes, of $played s from F1 to the close"

# ------------------------------------------------------------- headless
"$headless" --replay "$recording" >range.txt 2>>"$E2E_WORK/headless.err" || fail "vrillox-headless could not play it"
range=$(sed -n 's/.*holds frames \([0-9]*\) to \([0-9]*\)$/\1 \2/p' range.txt)
read -r first last <<<"$range"
[[ -n $last ]] || fail "no frame range in: $(cat range.txt)"
if [[ -n $last ]]; then
    "$headless" --replay "$recording" --shot "$last:last.png" --hash "$last" --state state.json >/dev/null \
        2>>"$E2E_WORK/headless.err" || fail "vrillox-headless did not play the recording to its end"
    differing=$(compare -metric AE "$shot" last.png null: 2>&1)
    [[ $differing == 0 ]] || fail "the window's last picture and frame $last of the replay differ in $differing pixels"
    # The game as it stood when the window closed: in play, paused, the ship
    # turned away from its start heading of 270, shots fired.
    grep -q '"GameScreen": 1,' state.json || fail "the replay does not end in play"
    grep -q '"Paused": 1,' state.json || fail "the replay does not end paused"
    grep -q '"ShotsFired": \[[1-9]' state.json || fail "the replay fired no shot"
    grep -q '"heading": \[270,' state.json && fail "the replay's ship never turned"
    echo "frames $first to $last played again; frame $last is the window's last picture, hash $(sed -n 's/.*"'"$last"'": "\(.*\)".*/\1/p' state.json)"
fi

# ------------------------------------------------------------- watching
# At its own speed the recording lasts about as long as the game did; the
# window shows play, and the end closes it with exit code 0.
rm -f "$shot"
cp -r replays replays.before
watch_began=$SECONDS
start_replay "$recording"
wait_for watch-play 15 play_shown || fail "the replay does not show play"
# The keyboard steers the playback only: Down and Ctrl here change nothing.
xdotool keydown Down keydown Control_L; sleep 0.3; xdotool keyup Down keyup Control_L
wait_game_end $((played + 20))
watched=$((SECONDS - watch_began))
[[ $E2E_GAME_RC == 0 ]] || fail "the replay's end: exit code $E2E_GAME_RC, expected 0"
((watched * 10 >= played * 7)) || fail "the replay took $watched s of a game of $played s"
echo "watched at its speed in $watched s"

# Tab held the whole time: four frames to each picture, about a quarter of it.
watch_began=$SECONDS
start_replay "$recording"
xdotool keydown Tab
wait_game_end $((played + 20))
xdotool keyup Tab
fast=$((SECONDS - watch_began))
[[ $E2E_GAME_RC == 0 ]] || fail "the fast replay's end: exit code $E2E_GAME_RC, expected 0"
((fast * 2 <= played)) || fail "with Tab held the replay took $fast s of a game of $played s"
echo "watched with Tab held in $fast s"

# F12 saves the picture watched, as everywhere; Escape ends it at once.
start_replay "$recording"
wait_for watch-intro 10 intro_shown || fail "the replay does not start with the stage intro"
xdotool key F12
sleep 0.5
[[ -s $shot ]] || fail "F12 while watching saved no $shot"
hold Escape 0.1
wait_game_end 5
[[ $E2E_GAME_RC == 0 ]] || fail "Escape: exit code $E2E_GAME_RC (running means it went on), expected 0"

diff -r replays replays.before >/dev/null || fail "watching wrote into replays/"
[[ ! -e Hiscore.vrx ]] || fail "watching wrote Hiscore.vrx"
