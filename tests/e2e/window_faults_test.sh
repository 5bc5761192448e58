#!/usr/bin/env bash
# Faults of the real game under Xvfb, which runs no window manager: a sound
# driver that cannot be opened gives a silent game and one line on stderr; a
# hiscore save that fails shows a box that takes the keyboard; closing the
# window in the middle of play ends the program with exit code 0; a failure
# before the game runs opens the window for its box.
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
# No box; the one line that says why there is no sound.
notice=$(cat "$E2E_WORK/game.err")
[[ $notice =~ ^vrillox:\ no\ audio\ device\ \(.*no-such-driver.*\)\;\ playing\ without\ sound$ ]] ||
    fail "without a sound device stderr holds \"$notice\", expected the one line of notice"

# A hiscore save that fails at game over. The working directory is removed
# under the running game, so that no save can succeed, even as root; the
# built-in tables need no name, so the save comes at once. The box is drawn
# over the game's picture and takes the keyboard without a window manager:
# Escape closes it, and the game, which never sees that Escape, goes on to
# "ESCAPE to continue...".
box_shown() {
    within "$1" 220 200 200 80 $BOX_BODY 2000 && within "$1" 140 150 360 180 $BOX_TITLE 300
}
box_gone() {
    within "$1" 0 0 640 480 $BOX_BODY 0 0 && within "$1" 0 0 640 480 $BOX_TITLE 0 0
}
# The game-over page at its last step, not the title: nothing where the
# title's menu stands.
waits_for_escape() {
    saved_shown "$1" && within "$1" 180 340 280 90 $TEXT 0 20
}
mkdir -p "$E2E_WORK/nosave" && cd "$E2E_WORK/nosave"
: >"$E2E_WORK/game.err"
start_game "$game" env SDL_AUDIODRIVER=dummy
cd "$E2E_WORK" && rmdir nosave
wait_for nosave-title 10 title_shown || fail "failing save: no title page"
hold F1 0.2
wait_for nosave-play 10 play_shown || fail "failing save: the game did not reach play"
lose_by_full_stops 80 || fail "failing save: no game-over page"
wait_for nosave-box 5 box_shown || fail "failing save: no box over the game"
xdotool key Escape
wait_for nosave-closed 5 box_gone || fail "failing save: Escape did not close the box"
sleep 1
grab nosave-after
waits_for_escape "$SHOT" || fail "failing save: the page did not wait at \"ESCAPE to continue...\" once the box was closed"
hold Escape 0.2
wait_for nosave-title-again 5 title_shown || fail "failing save: Escape did not lead to the title"
hold F6 0.3
wait_game_end 10
[[ $E2E_GAME_RC == 0 ]] || fail "failing save, F6: exit code $E2E_GAME_RC"
if [[ $E2E_GAME_RC == running ]]; then
    kill "$E2E_GAME_PID"
    wait "$E2E_GAME_PID"
fi
# The reason, then the box's text, then the recording of the game that could
# not be written either, and nothing more.
[[ $(sed -n 1p "$E2E_WORK/game.err") == "Hiscore.vrx cannot be saved: "* &&
    $(sed -n 2p "$E2E_WORK/game.err") == "File access error: Could not Save Hiscores!" &&
    $(sed -n 3p "$E2E_WORK/game.err") == "vrillox: the recording of a game could not be written into replays/ "* &&
    $(grep -c . "$E2E_WORK/game.err") == 3 ]] ||
    fail "failing save: stderr holds \"$(cat "$E2E_WORK/game.err")\", expected the reason, the box and the recording's"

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

# Failures before the game can run: a port in use, a name that does not
# resolve, a file that is no recording. Started from the desktop's menu, the
# player reads no stderr: the window opens for the box, which says what stderr
# says; Return closes it and the program ends with exit code 1.
mkdir -p "$E2E_WORK/early" && cd "$E2E_WORK/early"
python3 -c 'import socket, time
s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
s.bind(("127.0.0.1", 0))
print(s.getsockname()[1], flush=True)
time.sleep(60)' >busy.port &
E2E_EXTRA_PIDS+=($!)
for _ in $(seq 50); do
    [[ -s busy.port ]] && break
    sleep 0.1
done
busy=$(cat busy.port)
echo "this is not a recording" >garbage.vrxreplay
while IFS='|' read -r name args says; do
    : >"$E2E_WORK/game.err"
    # shellcheck disable=SC2086 # the arguments are words of their own
    "$game" $args </dev/null 2>>"$E2E_WORK/game.err" &
    E2E_GAME_PID=$!
    E2E_WINDOW=$(timeout 10 xdotool search --sync --onlyvisible --name '^DDX$' 2>/dev/null | head -1)
    if [[ -z $E2E_WINDOW ]]; then
        fail "$name: no window, so no box"
    else
        wait_for "$name-box" 5 box_shown || fail "$name: no box in the window"
        xdotool key Return
    fi
    wait_game_end 10
    [[ $E2E_GAME_RC == 1 ]] || fail "$name: exit code $E2E_GAME_RC, expected 1"
    if [[ $E2E_GAME_RC == running ]]; then
        kill "$E2E_GAME_PID"
        wait "$E2E_GAME_PID"
        E2E_GAME_PID=
    fi
    grep -qxF "$says" "$E2E_WORK/game.err" || fail "$name: stderr holds \"$(cat "$E2E_WORK/game.err")\", expected \"$says\""
done <<CASES
busy|--host $busy|Online game: Cannot host on UDP port $busy: it is in use by another program or not allowed here.
unknown|--join no-such-machine.invalid|Online game: Cannot join no-such-machine.invalid: no machine of that name is known.
meet-unknown|--join ABCDEF --meet no-such-machine.invalid|Online game: Cannot meet through no-such-machine.invalid: no machine of that name is known.
watch-unknown|--watch ABCDEF --meet no-such-machine.invalid|Watching a game: Cannot watch game ABCDEF: no machine named no-such-machine.invalid is known.
garbage|--replay garbage.vrxreplay|Replay: garbage.vrxreplay: not a Vrillox replay
CASES
