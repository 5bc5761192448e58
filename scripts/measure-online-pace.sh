#!/usr/bin/env bash
# Measures the pace of online play: two vrillox-headless on loopback with the
# relay between them at a 100 ms round trip (20 ms of jitter), and one alone
# beside them, all on the real clock, playing for FRAMES frames (default
# 1500). Prints the medians of the frame periods in play of the three, which
# should be within 1 ms of each other.
#   scripts/measure-online-pace.sh [BUILD_DIR] [FRAMES]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"
frames="${2:-1500}"
headless="$build/vrillox-headless"
netem="$build/vrillox-netem"
[[ -x "$headless" && -x "$netem" ]] || { echo "build first: cmake --build build" >&2; exit 1; }
work="$(mktemp -d)"
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$work/alone" "$work/host" "$work/guest"
data="$root/tests/data"
(cd "$work/alone" && exec "$headless" --speed 1 --frames "$frames" --script "$root/tests/golden/two_player_split.script" >out.txt 2>&1) &
pids+=($!)
(cd "$work/host" && exec "$headless" --host 0 --speed 1 --frames "$frames" --script "$data/online_host.script" >out.txt 2>&1) &
pids+=($!)
port=""
for _ in $(seq 100); do
    port="$(sed -n 's/^vrillox-headless: hosting on port \([0-9]*\)$/\1/p' "$work/host/out.txt" 2>/dev/null)"
    [[ -n "$port" ]] && break
    sleep 0.1
done
[[ -n "$port" ]] || { echo "the host did not start" >&2; exit 1; }
"$netem" --listen 0 --forward "127.0.0.1:$port" --delay 50 --jitter 20 --seconds 300 >"$work/netem.txt" 2>&1 &
pids+=($!)
relay=""
for _ in $(seq 100); do
    relay="$(sed -n 's/^listening on 127\.0\.0\.1:\([0-9]*\).*/\1/p' "$work/netem.txt" 2>/dev/null)"
    [[ -n "$relay" ]] && break
    sleep 0.1
done
[[ -n "$relay" ]] || { echo "the relay did not start" >&2; exit 1; }
(cd "$work/guest" && exec "$headless" --join "127.0.0.1:$relay" --speed 1 --frames "$frames" \
    --script "$data/online_guest.script" >out.txt 2>&1) &
pids+=($!)
for pid in "${pids[@]:0:2}" "${pids[@]:3}"; do wait "$pid"; done
for side in alone host guest; do
    printf '%-6s ' "$side"
    sed -n 's/^vrillox-headless: frame periods in play: //p' "$work/$side/out.txt"
done
