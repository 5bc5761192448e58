#!/usr/bin/env bash
# SIGKILL at random moments while the hiscore file is being saved over and
# over: after every kill Hiscore.vrx must be a whole 1320-byte file, either
# the one before the process started or one the process wrote.
# Usage: kill_save_test.sh SAVE_LOOP [ROUNDS]
set -uo pipefail
save_loop=$1
rounds=${2:-200}
work=$(mktemp -d "${TMPDIR:-/tmp}/vrillox-kill.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

"$save_loop" write 1 1 || { echo "FAIL: the first save failed" >&2; exit 1; }
old=$("$save_loop" check) || { echo "FAIL: the first save is not whole" >&2; exit 1; }
replaced=0
for ((round = 1; round <= rounds; ++round)); do
    first=$((round * 100000))
    "$save_loop" write "$first" &
    pid=$!
    sleep "$(printf '0.%03d' $((RANDOM % 40)))"
    kill -KILL "$pid"
    wait "$pid" 2>/dev/null
    if ! now=$("$save_loop" check); then
        fail "round $round: a torn Hiscore.vrx after the kill"
        cp Hiscore.vrx "torn-$round.vrx" 2>/dev/null
        break
    fi
    if ((now != old && now < first)); then
        fail "round $round: generation $now is neither the old $old nor one of this round's"
    fi
    ((now != old)) && replaced=$((replaced + 1))
    old=$now
done
# Kills that always came before the first save or after a finished one would
# prove little; most rounds must have replaced the file.
((replaced > rounds / 2)) || fail "only $replaced of $rounds rounds replaced the file before the kill"
((failures == 0)) || exit 1
echo "kill during saves: $rounds kills, $replaced of them after the file was replaced, never a torn file"
