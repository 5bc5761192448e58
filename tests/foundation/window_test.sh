#!/usr/bin/env bash
# The game under Xvfb: it opens its window "DDX", ends with exit code 0 when
# the window is closed and when F6 is pressed on the title, and with 1 and a
# message when there is no display to open it on.
set -euo pipefail
game=$1
close_window=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# One game under one X server; $1 names how it is ended.
run_case() {
    xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
        set -u
        "$1" 2>game.err &
        pid=$!
        if ! xdotool search --sync --onlyvisible --name "^DDX$" >/dev/null; then kill $pid; exit 90; fi
        sleep 1
        case "$3" in
            close) "$2" DDX || { kill $pid; exit 91; } ;;
            # Held across a few frames: a tap between two frames is never seen.
            f6) xdotool keydown F6 && sleep 0.3 && xdotool keyup F6 ;;
        esac
        for _ in $(seq 100); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
        if kill -0 $pid 2>/dev/null; then kill $pid; exit 92; fi
        wait $pid
    ' _ "$game" "$close_window" "$1"
}

for how in close f6; do
    rc=0
    run_case "$how" || rc=$?
    [[ $rc == 0 ]] || fail "ending by $how: exit code $rc (90 no window, 91 close failed, 92 still running)"
done

# Full screen covers the desktop with the picture scaled by 2 and centred on
# black; Alt+Enter gives a 1280 x 960 window and back.
rc=0
xvfb-run -a -s "-screen 0 1600x1200x24" bash -c '
    set -u
    "$1" 2>game.err &
    pid=$!
    wid=$(xdotool search --sync --onlyvisible --name "^DDX$") || exit 90
    size() { xwininfo -id "$wid" | awk "/Width:/ {w=\$2} /Height:/ {h=\$2} END {print w \"x\" h}"; }
    alt_enter() { xdotool keydown alt key Return keyup alt; sleep 1; }
    sleep 1.5
    [[ $(size) == 1600x1200 ]] || { echo "full screen window $(size)"; kill $pid; exit 93; }
    import -window root full.png
    alt_enter
    [[ $(size) == 1280x960 ]] || { echo "window $(size)"; kill $pid; exit 94; }
    alt_enter
    [[ $(size) == 1600x1200 ]] || { echo "full screen again $(size)"; kill $pid; exit 95; }
    xdotool keydown F6; sleep 0.3; xdotool keyup F6
    wait $pid
' _ "$game" || rc=$?
[[ $rc == 0 ]] || fail "window modes: exit code $rc (93..95: wrong window size)"
if [[ -s full.png ]]; then
    band() { convert full.png -crop "$1" +repage -format '%[max]' info:; }
    [[ $(band 1600x120+0+0) == 0 && $(band 160x1200+0+0) == 0 && $(band 1600x120+0+1080) == 0 ]] ||
        fail "the borders around the picture are not black"
    [[ $(band 1280x960+160+120) != 0 ]] || fail "no picture in the middle"
else
    fail "no screenshot of the full screen"
fi

# No display (no DISPLAY, no WAYLAND_DISPLAY), whether SDL picks its driver
# itself, where it would fall back to a window nobody sees, or is told to use
# X11: the failure is said on stderr, the reason and the game's own message,
# since no box can be shown, and the program ends at once with exit code 1.
for driver in "" x11; do
    rc=0
    if [[ -z $driver ]]; then
        env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER SDL_AUDIODRIVER=dummy timeout 10 "$game" 2>nodisplay.err || rc=$?
    else
        env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER="$driver" SDL_AUDIODRIVER=dummy timeout 10 "$game" 2>nodisplay.err || rc=$?
    fi
    what="without a display (SDL_VIDEODRIVER=${driver:-unset})"
    [[ $rc == 1 ]] || fail "$what the exit code was $rc, expected 1 (124: still running after 10 s)"
    grep -q '^vrillox: cannot open the display: .' nodisplay.err || fail "$what stderr gives no reason: $(cat nodisplay.err)"
    grep -qxF 'DirectX error: You need DirectX V6 or higher!' nodisplay.err &&
        grep -qxF '(Get it e.g. from the Internet)' nodisplay.err ||
        fail "$what stderr lacks the display failure message: $(cat nodisplay.err)"
done
# A window nobody sees is kept for whoever asks for it by name.
rc=0
env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy timeout 2 "$game" 2>offscreen.err || rc=$?
[[ $rc == 124 ]] || fail "with the offscreen driver asked for, the game ended with $rc: $(cat offscreen.err)"
[[ ! -s offscreen.err ]] || fail "with the offscreen driver asked for, stderr holds: $(cat offscreen.err)"

((failures == 0)) || exit 1
echo "window: all cases pass"
