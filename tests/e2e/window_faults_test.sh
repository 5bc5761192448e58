#!/usr/bin/env bash
# Faults of the real game under Xvfb: a sound driver that cannot be opened
# gives a silent game with no message; closing the window in the middle of
# play ends the program with exit code 0.
# Usage: window_faults_test.sh VRILLOX CLOSE_WINDOW KEEP_DIR [SCREEN_SIZE]
set -uo pipefail
game=$1
close_window=$2
E2E_KEEP=$3
E2E_NAME=window_faults
screen=${4:-640x480}
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
start_x "$screen"

play_shown() {
    within "$1" 160 10 70 45 $ORANGE 50 && within "$1" 428 0 68 66 $WHITE 200
}
title_shown() {
    within "$1" 64 54 480 31 $WHITE 1000 && within "$1" 180 350 280 120 $TEXT 800
}
# Whether the game runs SDL's audio thread, which only an open device has.
audio_thread() {
    grep -qs '^SDLAudio' /proc/"$E2E_GAME_PID"/task/*/comm
}
# Every visible window with a name besides the game's: message boxes.
other_windows() {
    local id
    for id in $(xdotool search --onlyvisible --name '.' 2>/dev/null); do
        [[ $id == "$E2E_WINDOW" ]] || xdotool getwindowname "$id"
    done
}

# The probe must see a device that opens (SDL's dummy driver) before its
# absence means anything.
mkdir -p "$E2E_WORK/dummy" && cd "$E2E_WORK/dummy"
start_game "$game" env SDL_AUDIODRIVER=dummy
wait_for dummy-title 10 title_shown || fail "dummy sound driver: no title page"
audio_thread || fail "dummy sound driver: no audio thread, so the probe below proves nothing"
hold F6 0.3
wait_game_end 10
[[ $E2E_GAME_RC == 0 ]] || fail "dummy sound driver, F6: exit code $E2E_GAME_RC"

# No device: a driver name that SDL does not have.
mkdir -p "$E2E_WORK/silent" && cd "$E2E_WORK/silent"
: >"$E2E_WORK/game.err"
start_game "$game" env SDL_AUDIODRIVER=no-such-driver
wait_for silent-title 10 title_shown || fail "without a sound device: no title page"
audio_thread && fail "without a sound device: an audio thread runs"
hold F1 0.2
wait_for silent-play 10 play_shown || fail "without a sound device: the game did not reach play"
boxes=$(other_windows)
[[ -z $boxes ]] || fail "without a sound device: other windows appeared: $boxes"
hold Escape 0.2
wait_for silent-title-again 5 title_shown || fail "without a sound device: Escape did not lead to the title"
hold F6 0.3
wait_game_end 10
[[ $E2E_GAME_RC == 0 ]] || fail "without a sound device, F6: exit code $E2E_GAME_RC"
# A message box also writes its text to stderr, as "caption: text".
grep -E '^(Tschaga!|DirectX error|File access error|Surface lost!):' "$E2E_WORK/game.err" >&2 &&
    fail "without a sound device the game showed a message"

# The window closed by its close button (WM_DELETE_WINDOW) during play.
mkdir -p "$E2E_WORK/close" && cd "$E2E_WORK/close"
start_game "$game"
wait_for close-title 10 title_shown || fail "close case: no title page"
hold F1 0.2
wait_for close-play 10 play_shown || fail "close case: the game did not reach play"
"$close_window" DDX || fail "the close request could not be sent"
wait_game_end 10
[[ $E2E_GAME_RC == 0 ]] || fail "window closed during play: exit code $E2E_GAME_RC, expected 0"
[[ ! -e Hiscore.vrx ]] || fail "closing during play wrote a hiscore file"
