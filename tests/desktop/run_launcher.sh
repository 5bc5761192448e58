#!/usr/bin/env bash
# Inside a display: starts the launcher, waits for the game's window, checks
# that the game process runs in the data directory, then ends it with F6 on
# the title page and expects exit code 0.
set -euo pipefail
launcher=$1
game=$2
data_dir=$3

SDL_AUDIODRIVER=dummy "$launcher" --ignored-argument &
pid=$!
stop() { kill "$pid" 2>/dev/null || true; }
trap stop EXIT

if ! timeout 20 xdotool search --sync --pid "$pid" >/dev/null; then
    echo "no window of the game appeared" >&2
    exit 1
fi
# The launcher execs the game, so the process keeps its id.
[[ $(readlink "/proc/$pid/exe") == "$(readlink -f "$game")" ]] || { echo "process $pid is not the game" >&2; exit 1; }
[[ $(readlink "/proc/$pid/cwd") == "$(readlink -f "$data_dir")" ]] || { echo "the game runs in $(readlink "/proc/$pid/cwd")" >&2; exit 1; }

# The title acts on a key held during a frame, so hold it for several.
sleep 1
xdotool keydown F6
sleep 0.3
xdotool keyup F6
for _ in $(seq 100); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
rc=0
if kill -0 "$pid" 2>/dev/null; then
    echo "F6 did not end the game" >&2
    exit 1
fi
wait "$pid" || rc=$?
trap - EXIT
[[ $rc == 0 ]] || { echo "the game exited with $rc" >&2; exit 1; }
