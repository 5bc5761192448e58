#!/usr/bin/env bash
# The server as a program: --help names its limits, a bad option and a port
# that is taken are refused with their exit codes, and SIGTERM stops it with 0.
# Loopback only; every wait is bounded.
set -euo pipefail
server=$1
work=$(mktemp -d)
pid=
trap '[[ -n $pid ]] && kill "$pid" 2>/dev/null; rm -rf "$work"' EXIT
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

"$server" --help >"$work/help" || fail "--help exited $?"
for line in "connections in all, half-open ones too     4000" "connections from one address               64" \
    "joins and watches of one address           6 a minute, 6 at once" "watchers of one game                       64" \
    "a code unused ends after                   600 s" "a connect answered, never acknowledged     3000 ms" \
    "kept for watchers in all                   536870912 bytes"; do
    grep -qF -- "$line" "$work/help" || fail "--help does not say: $line"
done
rc=0
"$server" --frobnicate 2>"$work/bad" || rc=$?
[[ $rc == 2 ]] || fail "a bad option exited $rc, not 2"
grep -q "bad option --frobnicate" "$work/bad" || fail "a bad option is not named"

"$server" --bind 127.0.0.1 --port 0 2>"$work/log" &
pid=$!
port=
for _ in $(seq 50); do
    port=$(sed -n 's/^vrillox-meet: listening on 127\.0\.0\.1:\([0-9]*\)$/\1/p' "$work/log")
    [[ -n $port ]] && break
    sleep 0.1
done
[[ -n $port ]] || { cat "$work/log" >&2; fail "no port logged"; exit 1; }
rc=0
timeout 10 "$server" --bind 127.0.0.1 --port "$port" 2>"$work/second" || rc=$?
[[ $rc == 1 ]] || fail "a second server on port $port exited $rc, not 1"
grep -q "cannot have UDP port $port" "$work/second" || fail "the taken port is not named"
kill -TERM "$pid"
rc=0
timeout 5 tail --pid="$pid" -f /dev/null || rc=$?
[[ $rc == 0 ]] || fail "SIGTERM did not stop the server within 5 s"
wait "$pid" || rc=$?
pid=
[[ $rc == 0 ]] || fail "the server stopped with $rc"
grep -q "^vrillox-meet: stopping, 0 packets relayed, 0 not" "$work/log" || fail "no line on stopping"
((failures == 0)) || exit 1
echo "vrillox-meet: options, port and stop as they should be"
