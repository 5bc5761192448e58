#!/usr/bin/env bash
# The game under Xvfb: it opens its window "DDX", ends with exit code 0 when
# the window is closed and when F6 is pressed on the title, and with 1 when
# no window can be opened.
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

rc=0
env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=x11 "$game" 2>/dev/null || rc=$?
[[ $rc == 1 ]] || fail "without a display the exit code was $rc, expected 1"

((failures == 0)) || exit 1
echo "window: all cases pass"
