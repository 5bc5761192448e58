#!/usr/bin/env bash
# The real game in a real window under Xvfb, played with xdotool as a player
# would: title, stage intro, play, a whole one-player game lost by full stops,
# the game-over page with a name typed into the hiscore table, back to the
# title, F6. Then the saved Hiscore.vrx, and a second start from a hiscore
# file written here whose names the title must show.
# Usage: game_test.sh VRILLOX KEEP_DIR [SCREEN_SIZE]
set -uo pipefail
game=$1
E2E_KEEP=$2
E2E_NAME=game
screen=${3:-640x480}
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
start_x "$screen"

# ------------------------------------------------------------- pixel rules
fighters_shown() {
    # "Top 10 Fighter:" and names from x 90, left of where the legend's
    # sprites stand (x 120): only the table writes there.
    within "$1" 88 108 30 222 $TEXT 200 && within "$1" 430 128 90 200 $TEXT 600
}
# Text pixels of the name in table row ROW from x 190 on, where a name of
# seven letters ("Vrillox") has ended.
long_name_in_row() {
    within "$1" 190 $((128 + 20 * $2)) 130 20 $TEXT "$3" "${4:-}"
}

# ------------------------------------------------------------- run 1
# A fresh directory whose hiscore file has room at place 5: any score from
# 0 to 5999 units enters there.
run1="$E2E_WORK/run1"
mkdir -p "$run1"
cd "$run1"
{
    for place in 0 1 2 3 4; do record Vrillox $((10000 - 1000 * place)); done
    for place in 5 6 7 8 9; do record "Rookie $place" 0; done
    default_records "Space Team"
} >Hiscore.vrx

start_game "$game"
check_fullscreen
wait_for title 10 title_shown || fail "no title page (logo and menu)"

hold F1 0.2
wait_for intro 5 intro_shown || fail "F1 did not lead to the stage intro with the blue stage name"
wait_for play 10 play_shown || fail "the intro did not lead to play with status bar, radar and ship"

# The spare lives as the status bar shows them, two digits at x 195..222.
declare -A lives_seen
note_lives() {
    lives_seen[$(convert "$1" -crop 32x16+193+0 +repage rgb:- | md5sum | cut -c1-32)]=1
}
note_lives "$SHOT"

over=
start=$SECONDS
lose_by_full_stops 80 note_lives && over=$SHOT
[[ -n $over ]] || fail "no game-over page after $((SECONDS - start)) s of full stops"
# Three ships: the counter showed 2, 1 and 0 spare lives.
((${#lives_seen[@]} == 3)) || fail "the lives counter showed ${#lives_seen[@]} different values, expected 3"
echo "game over after $((SECONDS - start)) s of full stops"

wait_for prompt 5 name_prompt_shown || fail "no hiscore name prompt on the game-over page"
name="E2E Test Pilot"
xdotool type --delay 80 "$name"
sleep 0.3
grab typed
# The typed name in white at (30, 300), after the prompt: about 14 letters.
expect "$SHOT" "typed name on the game-over page" 28 298 200 20 $WHITE 50
hold Return 0.15
wait_for saved 5 saved_shown || fail "no \"ESCAPE to continue...\" after the name"

hold Escape 0.2
wait_for title-again 5 title_shown || fail "Escape did not lead back to the title"
# The title keeps counting its cycle; the fighter table comes at 400 frames.
if wait_for fighters 25 fighters_shown; then
    fighters=$SHOT
    expect "$fighters" "the typed name in table row 5" 190 228 130 20 $TEXT 20
    for row in 0 1 2 3 4 6 7 8 9; do
        long_name_in_row "$fighters" $row 0 10 ||
            fail "table row $row shows $COUNT text pixels beyond its short name"
    done
else
    fail "the title never showed \"Top 10 Fighter:\""
fi

hold F6 0.3
wait_game_end 10
[[ $E2E_GAME_RC == 0 ]] || fail "F6 on the title: exit code $E2E_GAME_RC, expected 0"

# The saved file: place 5 holds the name and the game's score; the rookies
# move down one place and the last one drops out; the rest as it was.
size=$(stat -c %s Hiscore.vrx 2>/dev/null)
if [[ $size != 1320 ]]; then
    fail "Hiscore.vrx holds ${size:-no} bytes, not 1320"
else
    score=$(od -An -tu2 -j $((5 * 66 + 64)) -N2 --endian=little Hiscore.vrx | tr -d ' ')
    ((score < 6000)) || fail "place 5 holds the score $score, which would have entered higher"
    {
        for place in 0 1 2 3 4; do record Vrillox $((10000 - 1000 * place)); done
        record "$name" "$score"
        for place in 5 6 7 8; do record "Rookie $place" 0; done
        default_records "Space Team"
    } >expected.vrx
    cmp Hiscore.vrx expected.vrx >&2 || fail "Hiscore.vrx differs from the expected records"
    echo "Hiscore.vrx: \"$name\" at place 5 with $score units"
fi
[[ ! -e Hiscore.vrx.tmp ]] || fail "Hiscore.vrx.tmp was left behind"

# ------------------------------------------------------------- run 2
# A hiscore file written here: ten long names. The title must show them
# where its own table shows seven-letter names.
run2="$E2E_WORK/run2"
mkdir -p "$run2"
cd "$run2"
{
    for place in 0 1 2 3 4 5 6 7 8 9; do record "Second Start Pilot $place" $((900 - 90 * place)); done
    default_records "Space Team"
} >Hiscore.vrx
cp Hiscore.vrx written.vrx

start_game "$game"
wait_for title 10 title_shown || fail "second start: no title page"
if wait_for fighters 30 fighters_shown; then
    for row in 0 1 2 3 4 5 6 7 8 9; do
        long_name_in_row "$SHOT" $row 40 || fail "second start: row $row shows $COUNT text pixels of its long name"
    done
else
    fail "second start: the title never showed \"Top 10 Fighter:\""
fi
hold F6 0.3
wait_game_end 10
[[ $E2E_GAME_RC == 0 ]] || fail "second start, F6: exit code $E2E_GAME_RC, expected 0"
cmp -s Hiscore.vrx written.vrx || fail "second start: Hiscore.vrx changed without a game"
