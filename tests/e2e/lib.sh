# Shared by the end-to-end scripts: a private X server, the game's window,
# keys held as a player holds them, screenshots and pixel rules, and the
# failure report that keeps the pictures of a failed run.
# Sourced; the caller sets E2E_NAME and E2E_KEEP (where failed runs go).

source "$(dirname "${BASH_SOURCE[0]}")/pixels.sh"

E2E_FAILURES=0
E2E_WORK=$(mktemp -d "${TMPDIR:-/tmp}/vrillox-e2e.XXXXXX")
E2E_XVFB_PID=
E2E_GAME_PID=
E2E_SHOT=0
# More processes of the script's own (a second X server, a second game).
E2E_EXTRA_PIDS=()

fail() {
    echo "FAIL: $*" >&2
    E2E_FAILURES=$((E2E_FAILURES + 1))
}

# Ends everything this script started, keeps the evidence of a failed run.
e2e_finish() {
    local rc=$?
    ((E2E_FAILURES > 0)) && rc=1
    [[ -n $E2E_GAME_PID ]] && kill "$E2E_GAME_PID" 2>/dev/null
    [[ -n $E2E_XVFB_PID ]] && kill "$E2E_XVFB_PID" 2>/dev/null
    local pid
    for pid in "${E2E_EXTRA_PIDS[@]}"; do kill "$pid" 2>/dev/null; done
    if ((rc != 0)); then
        local keep="$E2E_KEEP/$E2E_NAME"
        rm -rf "$keep"
        mkdir -p "$keep"
        cp -r "$E2E_WORK"/. "$keep"/ 2>/dev/null
        echo "$E2E_NAME: FAILED; screenshots and files kept in $keep" >&2
    else
        echo "$E2E_NAME: all checks pass"
    fi
    rm -rf "$E2E_WORK"
    exit "$rc"
}
trap e2e_finish EXIT

# An X server of the given size on a display number it picks itself.
start_x() {
    local size=$1 fifo="$E2E_WORK/.displayfd"
    mkfifo "$fifo"
    Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp -noreset 3>"$fifo" 2>"$E2E_WORK/xvfb.err" &
    E2E_XVFB_PID=$!
    local number
    if ! read -r -t 20 number <"$fifo"; then
        fail "Xvfb did not start"
        exit 1
    fi
    rm -f "$fifo"
    export DISPLAY=":$number"
    E2E_SCREEN_W=${size%x*}
    E2E_SCREEN_H=${size#*x}
}

# Starts the game in the current directory and waits for its window.
start_game() {
    local game=$1
    shift
    "$@" "$game" 2>>"$E2E_WORK/game.err" &
    E2E_GAME_PID=$!
    E2E_WINDOW=$(timeout 20 xdotool search --sync --onlyvisible --name '^DDX$' 2>/dev/null | head -1)
    if [[ -z $E2E_WINDOW ]]; then
        fail "no window \"DDX\" appeared"
        exit 1
    fi
}

# Waits up to $2 seconds for process $1 to end; its exit code in E2E_RC, or
# "running" when it still runs.
wait_end() {
    local pid=$1 seconds=$2 tenth
    for ((tenth = 0; tenth < seconds * 10; ++tenth)); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    if kill -0 "$pid" 2>/dev/null; then
        E2E_RC=running
        return
    fi
    E2E_RC=0
    wait "$pid" || E2E_RC=$?
}

# Waits up to $1 seconds for the game to end; its exit code in E2E_GAME_RC.
wait_game_end() {
    wait_end "$E2E_GAME_PID" "$1"
    E2E_GAME_RC=$E2E_RC
    [[ $E2E_RC == running ]] || E2E_GAME_PID=
}

# The window must cover the whole screen: the picture is then 640 x 480
# scaled by the largest whole factor that fits, centred on the screen.
check_fullscreen() {
    local geometry x y w h
    geometry=$(xwininfo -id "$E2E_WINDOW" 2>/dev/null)
    x=$(sed -n 's/.*Absolute upper-left X: *//p' <<<"$geometry")
    y=$(sed -n 's/.*Absolute upper-left Y: *//p' <<<"$geometry")
    w=$(sed -n 's/.*Width: *//p' <<<"$geometry")
    h=$(sed -n 's/.*Height: *//p' <<<"$geometry")
    [[ "$x,$y,$w,$h" == "0,0,$E2E_SCREEN_W,$E2E_SCREEN_H" ]] ||
        fail "the window is ${w}x${h} at ($x, $y), not the whole ${E2E_SCREEN_W}x${E2E_SCREEN_H} screen"
}

# A key held long enough for the game's frames to see it.
hold() {
    xdotool keydown "$1"
    sleep "${2:-0.2}"
    xdotool keyup "$1"
}

# The picture on the screen as 640 x 480 game pixels, in $E2E_WORK/NN-name.png;
# the file name is left in SHOT.
grab() {
    E2E_SHOT=$((E2E_SHOT + 1))
    SHOT=$(printf '%s/%02d-%s.png' "$E2E_WORK" "$E2E_SHOT" "$1")
    local factor=$((E2E_SCREEN_W / 640 < E2E_SCREEN_H / 480 ? E2E_SCREEN_W / 640 : E2E_SCREEN_H / 480))
    local left=$(((E2E_SCREEN_W - 640 * factor) / 2)) top=$(((E2E_SCREEN_H - 480 * factor) / 2))
    if ! import -window root "$SHOT.raw.png" 2>/dev/null; then
        fail "no screenshot for $1"
        return 1
    fi
    convert "$SHOT.raw.png" -crop "$((640 * factor))x$((480 * factor))+$left+$top" +repage \
        -sample 640x480 -alpha off "$SHOT"
    rm -f "$SHOT.raw.png"
}

# Grabs until CHECK (a function taking the picture) passes, at most $2 s.
wait_for() {
    local name=$1 seconds=$2 check=$3 start=$SECONDS
    while ((SECONDS - start < seconds)); do
        grab "$name" || return 1
        if "$check" "$SHOT" 2>/dev/null; then return 0; fi
        rm -f "$SHOT"
        sleep 0.3
    done
    grab "$name-timeout"
    return 1
}

# Loses a one-player game in play by full stops, within $1 seconds. Full
# stops cost 50 energy each, taken once per press on a thrust tick (every
# sixth frame), so each press and each release spans a few ticks; F1
# continues after each lost ship. Each picture on the way goes to the
# function $2, if given; the game-over picture is left in SHOT. False when
# the game-over page never came.
lose_by_full_stops() {
    local seconds=$1 each=${2:-} start=$SECONDS
    while ((SECONDS - start < seconds)); do
        for _ in 1 2 3 4 5 6; do
            xdotool keydown Down
            sleep 0.15
            xdotool keyup Down
            sleep 0.12
        done
        hold F1 0.1
        grab stops || return 1
        game_over_shown "$SHOT" && return 0
        [[ -n $each ]] && "$each" "$SHOT"
        rm -f "$SHOT"
    done
    return 1
}
