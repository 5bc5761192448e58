#!/usr/bin/env bash
# F12 in the real game under Xvfb. The picture goes to the first free
# vrillox-NNNN.png, made new: no file is replaced and no link followed. A
# caption over the shown picture says so for a moment; the saved picture is
# the game's own and has none, even when the caption was on the screen. Where
# no file can be made, a caption and one line on stderr say so and the game
# goes on.
# Usage: screenshot_test.sh VRILLOX KEEP_DIR [SCREEN_SIZE]
set -uo pipefail
game=$1
E2E_KEEP=$2
E2E_NAME=screenshot
screen=${3:-640x480}
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
start_x "$screen"

# The caption's panel stands at the bottom left of the picture.
caption_shown() {
    within "$1" 0 440 640 40 $CAPTION_PANEL 1500
}
no_caption() {
    within "$1" 0 0 640 480 $CAPTION_PANEL 0 0
}
failure_shown() {
    caption_shown "$1" && within "$1" 0 440 640 40 $FAILED_TEXT 30
}

shots="$E2E_WORK/shots"
mkdir -p "$shots" && cd "$shots"
echo "an older picture" >vrillox-0001.png
ln -s "$E2E_WORK/elsewhere.png" vrillox-0002.png
: >"$E2E_WORK/game.err"
start_game "$game" env SDL_AUDIODRIVER=dummy
wait_for title 10 title_shown || fail "no title page"
no_caption "$SHOT" || fail "a caption before any F12 ($COUNT pixels)"

xdotool key F12
wait_for saved 3 caption_shown || fail "no caption after F12 ($COUNT pixels)"
[[ -f vrillox-0003.png && ! -L vrillox-0003.png ]] || fail "F12 did not make vrillox-0003.png: $(ls)"
[[ $(cat vrillox-0001.png) == "an older picture" ]] || fail "vrillox-0001.png was replaced"
[[ -L vrillox-0002.png && ! -e $E2E_WORK/elsewhere.png ]] || fail "the link vrillox-0002.png was followed"
# Taken while the caption shows: the picture has none.
xdotool key F12
sleep 0.5
if [[ $(identify -format '%m %wx%h' vrillox-0004.png 2>/dev/null) == "PNG 640x480" ]]; then
    no_caption vrillox-0004.png || fail "the saved picture holds the caption ($COUNT pixels)"
else
    fail "the second F12 did not save vrillox-0004.png as a 640 x 480 PNG"
fi
# The caption goes after a moment; the game draws on.
sleep 2
grab later
no_caption "$SHOT" || fail "the caption still shows 2.5 s after F12 ($COUNT pixels)"
title_shown "$SHOT" || fail "no title page after F12"

# The directory is gone: no picture can be made.
cd "$E2E_WORK" && rm -rf "$shots"
xdotool key F12
wait_for failed 3 failure_shown || fail "no caption of the failure ($COUNT pixels)"
title_shown "$SHOT" || fail "the game did not go on after a failed F12"
hold F6 0.3
wait_game_end 10
[[ $E2E_GAME_RC == 0 ]] || fail "F6: exit code $E2E_GAME_RC"
[[ $(cat "$E2E_WORK/game.err") == "vrillox: cannot save the picture as vrillox-0001.png: No such file or directory" ]] ||
    fail "stderr holds \"$(cat "$E2E_WORK/game.err")\", expected the one line of the failed picture"
