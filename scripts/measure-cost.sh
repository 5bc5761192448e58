#!/usr/bin/env bash
# Measures what the real game costs on this machine: it runs vrillox under Xvfb
# for 10 seconds on the title page and 10 seconds in stage 1, and reports the
# CPU time it used (user + system, all its threads, as % of one core), the
# periods between its presented frames and the time SDL's present took.
#
#   scripts/measure-cost.sh [--build DIR] [--screen WxHxDEPTH] [--seconds N] [--sdl-software]
#
# The default screen is 1280x960: Xvfb has no window manager to make the
# window full screen, so it keeps its windowed size, 1280x960, the picture at
# twice its size, and this screen shows all of it.
# Xvfb has no GPU, so SDL's accelerated renderer is OpenGL emulated by Mesa in
# software (llvmpipe, with a thread per core); the report says when that is
# loaded. --sdl-software makes SDL draw with its own software renderer and
# plain X11 images instead (SDL_RENDER_DRIVER=software,
# SDL_FRAMEBUFFER_ACCELERATION=0): what remains beyond the game's own frames
# is SDL clearing and scaling the output on the CPU.
#
# The frame times come from the frame probe (tools/frame_probe), preloaded into
# the game, which notes the time of every present; the game itself is unchanged.
# Sound goes to SDL's dummy device unless SDL_AUDIODRIVER says otherwise, so the
# mixer runs and is counted even on a machine without audio.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build=$root/build
screen=1280x960x24
seconds=10
inside=0
while (($#)); do
    case $1 in
        --build) build=$(cd "$2" && pwd); shift 2 ;;
        --screen) screen=$2; shift 2 ;;
        --seconds) seconds=$2; shift 2 ;;
        --sdl-software) export SDL_RENDER_DRIVER=software SDL_FRAMEBUFFER_ACCELERATION=0; shift ;;
        --inside) inside=1; shift ;;
        -h | --help) sed -n '2,23s/^# \{0,1\}//p' "$0"; exit 0 ;;
        *) echo "unknown option $1" >&2; exit 2 ;;
    esac
done

game=$build/vrillox
probe=$build/libvrillox-frame-probe.so
for file in "$game" "$probe"; do
    [[ -f $file ]] || { echo "missing $file: build first (cmake --build $build)" >&2; exit 1; }
done
for tool in xvfb-run xdotool awk; do
    command -v "$tool" >/dev/null || { echo "missing $tool (see scripts/debian-packages.txt)" >&2; exit 1; }
done

if ((!inside)); then
    exec xvfb-run -a -s "-screen 0 $screen -nolisten tcp" "$0" --inside --build "$build" --screen "$screen" --seconds "$seconds"
fi

# ---------------------------------------------------------------- inside the display
work=$(mktemp -d)
frames=$work/frames
pid=
cleanup() {
    [[ -n $pid ]] && kill "$pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

ticks_per_second=$(getconf CLK_TCK)
now_ns() { date +%s%N; }
# utime + stime of the whole process (all threads), in clock ticks. The command
# name may hold spaces, so the fields are counted after its closing bracket.
cpu_ticks() {
    local stat
    stat=$(<"/proc/$pid/stat")
    stat=${stat##*) }
    read -r -a fields <<<"$stat"
    echo $((fields[11] + fields[12]))
}
frame_count() { wc -l <"$frames"; }
# The median period in ms of the last n frames noted so far.
recent_median() {
    tail -n "$(($1 + 1))" "$frames" | awk 'NR > 1 { print ($1 - last) / 1e6 } { last = $1 }' |
        sort -n | awk '{ v[NR] = $1 } END { print NR ? v[int((NR + 1) / 2)] : 0 }'
}
hold_key() {
    xdotool keydown "$1"
    sleep 0.3
    xdotool keyup "$1"
}

# One measuring window: CPU share and the periods of the frames presented in it.
measure() {
    local label=$1 t0 t1 c0 c1 n0 n1
    t0=$(now_ns); c0=$(cpu_ticks); n0=$(frame_count)
    sleep "$seconds"
    t1=$(now_ns); c1=$(cpu_ticks); n1=$(frame_count)
    sed -n "$((n0 + 1)),${n1}p" "$frames" >"$work/window"
    local presents
    presents=$(cut -d' ' -f2 "$work/window" | sort -n |
        awk '{ d[++n] = $1 / 1e6 } END { i = int(0.95 * n) + 1; if (i > n) i = n; if (n) printf "SDL_RenderPresent ms: median %.2f p95 %.2f", d[int((n + 1) / 2)], d[i] }')
    awk 'NR > 1 { print ($1 - last) / 1e6 } { last = $1 }' "$work/window" | sort -n |
        awk -v label="$label" -v cpu=$((c1 - c0)) -v hz="$ticks_per_second" -v wall=$((t1 - t0)) -v presents="$presents" '
            function at(q,  i) { i = int(q * n) + 1; return p[i > n ? n : i] }
            { p[++n] = $1; sum += $1 }
            END {
                if (n == 0) { printf "%-6s no frames presented\n", label; exit 1 }
                printf "%-6s CPU %5.1f %% of one core over %.1f s\n", label, 100 * cpu / hz / (wall / 1e9), wall / 1e9
                printf "       %d frame periods, ms: median %.2f mean %.2f p5 %.2f p95 %.2f p99 %.2f max %.2f\n",
                    n, p[int((n + 1) / 2)], sum / n, at(0.05), at(0.95), at(0.99), p[n]
                printf "       %s\n", presents
            }'
}

export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
# The game keeps its hiscore file in the working directory: use a scratch one.
(cd "$work" && LD_PRELOAD=$probe VRILLOX_FRAME_PROBE_FILE=$frames exec "$game") &
pid=$!
if ! timeout 20 xdotool search --sync --pid "$pid" >/dev/null; then
    echo "the game opened no window" >&2
    exit 1
fi

echo "vrillox $("$game" --version | cut -d' ' -f2) on $(nproc) cores ($(sed -n 's/^model name\s*: //p' /proc/cpuinfo | head -n 1)), Xvfb $screen"
# The pacing moves its delay by 1 ms a frame: let it settle first.
sleep 3
if grep -qE 'swrast|llvmpipe|libgallium' "/proc/$pid/maps"; then gl="OpenGL emulated in software (Mesa) loaded"; else gl="no software OpenGL loaded"; fi
window=$(xdotool search --pid "$pid" | head -n 1)
size=$(xdotool getwindowgeometry "$window" | sed -n 's/^ *Geometry: //p')
echo "window $size; SDL render driver ${SDL_RENDER_DRIVER:-default}, audio driver $SDL_AUDIODRIVER; $gl; $(ls "/proc/$pid/task" | wc -l) threads"
measure title

hold_key F1
# The stage intro runs on page pacing; play has begun when frames come at
# play pacing.
deadline=$(($(now_ns) + 20000000000))
until [[ $(frame_count) -gt 40 ]] && awk -v m="$(recent_median 20)" 'BEGIN { exit !(m < 24) }'; do
    if (($(now_ns) > deadline)); then
        echo "play did not start within 20 s of F1" >&2
        exit 1
    fi
    sleep 0.2
done
sleep 1
measure play

# Leave as a player would: Escape abandons the game, F6 quits from the title.
hold_key Escape
sleep 1
hold_key F6
for _ in $(seq 50); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
if kill -0 "$pid" 2>/dev/null; then
    echo "the game did not end on Escape and F6" >&2
    exit 1
fi
rc=0
wait "$pid" || rc=$?
pid=
echo "the game ended with exit code $rc"
