#!/usr/bin/env bash
# The soak: the monkey plays runs of 20,000 frames until TOTAL frames are
# played, as many at once as there are cores, each run in a fresh directory
# with a seed of its own, every invariant checked after every frame. The runs
# take turns at starting on the title or straight into a stage, so that every
# stage gets its share, and at starting from the built-in hiscores or from a
# file where every score enters.
# Usage: scripts/soak.sh HEADLESS [TOTAL [ARGUMENTS...]]   (TOTAL frames, default
# 1000000; the ARGUMENTS go to every run, e.g. --sync-test 8)
# Fails when any run breaks an invariant or a sanitizer reports; the failing
# run's directory is kept, with its arguments and output. SOAK_KEEP=1 keeps all.
set -uo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
headless="${1:?usage: soak.sh HEADLESS [TOTAL]}"
total="${2:-1000000}"
extra=("${@:3}")
perRun=$((total < 20000 ? total : 20000))
[[ -x "$headless" ]] || { echo "soak: no program at $headless (scripts/test.sh builds it)" >&2; exit 77; }

starts=(title 1:2:2 2:1:1 3:1:1 2:2:2 3:3:2 1:1:1 3:2:1)
zero="$root/tests/data/screens_full_game_start.vrx"  # every fighter at 0: every score enters
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
work="$(mktemp -d "${TMPDIR:-/tmp}/vrillox-soak.XXXXXX")"

playRun() {
  local seed=$1 frames=$2 dir="$work/run$1"
  local start=${starts[$((seed % ${#starts[@]}))]}
  local args=(--seed "$seed" --monkey "$seed" --frames "$frames" "${extra[@]}")
  [[ "$start" != title ]] && args+=(--start "$start")
  mkdir -p "$dir"
  ((seed % 2)) && cp "$zero" "$dir/Hiscore.vrx"
  echo "${args[*]}" >"$dir/args"
  (cd "$dir" && "$headless" "${args[@]}" >"$dir/log" 2>&1)
  echo $? >"$dir/code"
}

began=$SECONDS
runs=0
for ((played = 0; played < total; played += perRun)); do
  while (($(jobs -rp | wc -l) >= $(nproc))); do wait -n; done
  runs=$((runs + 1))
  playRun "$runs" $((total - played < perRun ? total - played : perRun)) &
done
wait

failed=0
for ((seed = 1; seed <= runs; ++seed)); do
  dir="$work/run$seed"
  if [[ "$(cat "$dir/code")" != 0 ]]; then
    failed=1
    echo "== run $seed FAILED with exit code $(cat "$dir/code"): vrillox-headless $(cat "$dir/args")"
    cat "$dir/log"
  fi
done
# The monkey's tallies, summed over the runs.
grep -h "the monkey" "$work"/run*/log | awk '
  { for (i = 1; i <= NF; ++i) if ($i ~ /^[0-9]+$/) n[i] += $i; line = $0 }
  END { split(line, w, " "); s = ""; for (i = 1; i <= length(w); ++i) s = s " " ((i in n) ? n[i] : w[i]); print "soak:" s }' | sed 's/ vrillox-headless://'
# Frames the sync test ran a second time, when it was asked for.
grep -h "the sync test ran" "$work"/run*/log | awk '{ n += $6 } END { if (NR) print "soak: " n " frames ran a second time from their snapshots, each as it ran the first time" }'
echo "soak: $total frames in $runs runs of up to $perRun, $((SECONDS - began)) s: $( ((failed)) && echo FAILED || echo every invariant held, no sanitizer report)"
if ((failed == 0)) && [[ "${SOAK_KEEP:-0}" != 1 ]]; then rm -rf "$work"; else echo "soak: kept $work"; fi
exit "$failed"
