#!/usr/bin/env bash
# The soak: the monkey plays five games at once, each for FRAMES frames, each
# in a fresh directory of its own, with every invariant checked after every
# frame. Usage: scripts/soak.sh HEADLESS [FRAMES]   (FRAMES per game, default 200000)
# Prints each game's report; fails when any game breaks an invariant or a
# sanitizer reports. SOAK_KEEP=1 keeps the directories.
set -uo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
headless="${1:?usage: soak.sh HEADLESS [FRAMES]}"
frames="${2:-200000}"
[[ -x "$headless" ]] || { echo "soak: no program at $headless (scripts/test.sh builds it)" >&2; exit 77; }

# seed, start (or "title"), starting hiscore file (or "none": the built-in tables)
games=(
  "1 title none"
  "2 1:2:2 zero"
  "3 2:1:1 zero"
  "4 3:1:1 none"
  "5 3:3:2 zero"
)
zero="$root/tests/data/screens_full_game_start.vrx"  # every fighter at 0: every score enters

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
work="$(mktemp -d "${TMPDIR:-/tmp}/vrillox-soak.XXXXXX")"
pids=()
for game in "${games[@]}"; do
  read -r seed start hiscore <<<"$game"
  dir="$work/game$seed"
  mkdir -p "$dir"
  [[ "$hiscore" == zero ]] && cp "$zero" "$dir/Hiscore.vrx"
  args=(--seed "$seed" --monkey "$seed" --frames "$frames")
  [[ "$start" != title ]] && args+=(--start "$start")
  echo "${args[*]}" >"$dir/args"
  (cd "$dir" && exec "$headless" "${args[@]}" >"$dir/log" 2>&1) &
  pids+=($!)
done

failed=0
start_time=$SECONDS
for i in "${!pids[@]}"; do
  wait "${pids[$i]}"
  code=$?
  read -r seed _ <<<"${games[$i]}"
  echo "== game $seed: $(cat "$work/game$seed/args"), exit code $code"
  cat "$work/game$seed/log"
  ((code == 0)) || failed=1
done
echo "soak: $((${#games[@]} * frames)) frames in $((SECONDS - start_time)) s, $( ((failed)) && echo FAILED || echo all passed)"
if ((failed)) || [[ "${SOAK_KEEP:-0}" == 1 ]]; then echo "soak: kept $work"; else rm -rf "$work"; fi
exit "$failed"
