#!/usr/bin/env bash
# Two players and a watcher meet by code through a real vrillox-meet on
# loopback: both players' states at the frame limit and the watcher's are one:
# the snapshots byte for byte, and the state files but for the frame pacing
# (FrameDelay), which each machine sets by its own clock.
# usage: meet_play.sh HEADLESS MEET WORKDIR FRAMES [direct|relayed]
# "relayed": the guest asks for the relay, and the path must be the server.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
headless=$1 meet=$2 work=$3 frames=$4 path=${5:-direct}
relay=()
[ "$path" = relayed ] && relay=(--relay)
mkdir -p "$work" && cd "$work" || exit 1
rm -f ./*.json ./*.bin ./*.log ./*.paced
pids=()
finish() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done; }
trap finish EXIT
source "$here/server.sh"
start_server "$meet" server.log || exit 1
pids+=($server_pid)
port=$server_port
timeout 90 "$headless" --host 0 --meet "127.0.0.1:$port" --monkey 1 --frames "$frames" --state host.json --game-state host.bin \
    >host.log 2>&1 &
host=$!
code=$(code_of host.log)
[ -n "$code" ] && grep -qx "vrillox: code $code at 127.0.0.1:$port" host.log || { echo "the host printed no code"; cat host.log; exit 1; }
timeout 90 "$headless" --join "$code" --meet "127.0.0.1:$port" --monkey 2 --frames "$frames" --state guest.json --game-state guest.bin "${relay[@]}" \
    >guest.log 2>&1 &
guest=$!
# The watcher comes once the game runs, and catches up.
sleep 5
timeout 90 "$headless" --watch "$code" --meet "127.0.0.1:$port" --frames "$frames" --state watch.json --game-state watch.bin >watch.log 2>&1 &
watcher=$!
failed=0
wait $host || { echo "host failed ($?)"; failed=1; }
wait $guest || { echo "guest failed ($?)"; failed=1; }
wait $watcher || { echo "watcher failed ($?)"; failed=1; }
for f in host guest watch; do echo "== $f"; cat $f.log; done
for f in host guest; do
    grep -q "vrillox: the link to the other machine is $path" $f.log || { echo "the $f's link is not $path"; failed=1; }
done
# It came 5 s in, 4 s or more of frames (some 128): all but the newest chunk
# and the second it trails ran unshown.
watched=$(sed -n 's/^vrillox-headless: watched \([0-9]*\) frames, \([0-9]*\) of them unshown.*/\1 \2/p' watch.log)
read -r ran unshown <<<"${watched:-0 0}"
[ "$ran" = "$frames" ] || { echo "the watcher ran $ran frames, not $frames"; failed=1; }
[ "$unshown" -ge 60 ] && [ "$unshown" -lt $((frames - 32)) ] ||
    { echo "the watcher ran $unshown frames unshown: it should catch up on 60 or more, then show the rest"; failed=1; }
for f in host guest watch; do grep -v '"FrameDelay"' $f.json >$f.paced; done
[ -s host.bin ] || { echo "the host wrote no state"; failed=1; }
cmp host.bin guest.bin && cmp host.paced guest.paced || { echo "the players' states differ"; failed=1; }
cmp host.bin watch.bin && cmp host.paced watch.paced || { echo "the watcher's state differs from the players'"; failed=1; }
[ $failed = 0 ] && echo "three states equal at frame $frames"
exit $failed
