#!/usr/bin/env bash
# What a player sees when meeting fails: no server there, a code nobody
# hosts, a third player for a game that has its two. Each ends with exit
# code 1 and its reason on stderr, within the time it may take. Then the
# server restarts under two games: the relayed one ends "connection lost",
# the direct one plays on to its end.
# usage: meet_faults.sh HEADLESS MEET WORKDIR
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
headless=$1 meet=$2 work=$3
mkdir -p "$work" && cd "$work" || exit 1
rm -f ./*.log
pids=()
finish() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done; }
trap finish EXIT
failed=0

# expect NAME SECONDS TEXT -- COMMAND...: exit code 1 within SECONDS, TEXT on stderr.
expect() {
    local name=$1 most=$2 text=$3
    shift 4
    local start rc took
    start=$(date +%s%N)
    timeout 30 "$@" >"$name.out" 2>"$name.err"
    rc=$?
    took=$((($(date +%s%N) - start) / 1000000))
    if [ $rc != 1 ] || ! grep -qF "$text" "$name.err" || [ $took -gt $((most * 1000)) ]; then
        echo "FAIL $name: exit code $rc after $took ms (1 within $most s wanted), stderr:"
        cat "$name.err"
        echo "  wanted: $text"
        failed=1
    else
        echo "ok $name: exit code 1 after $took ms: $(grep -F "$text" "$name.err" | head -1)"
    fi
}

source "$here/server.sh"
# A port where nobody answers: the server's own, once it has stopped.
start_server "$meet" dead.log || exit 1
deadport=$server_port
kill $server_pid; wait $server_pid 2>/dev/null

expect host_no_server 10 "the meeting server 127.0.0.1:$deadport does not answer" -- \
    "$headless" --host 0 --meet "127.0.0.1:$deadport" --frames 100
expect guest_no_server 10 "the meeting server 127.0.0.1:$deadport does not answer" -- \
    "$headless" --join ABCDEF --meet "127.0.0.1:$deadport" --frames 100
expect watcher_no_server 10 "the meeting server 127.0.0.1:$deadport does not answer" -- \
    "$headless" --watch ABCDEF --meet "127.0.0.1:$deadport" --frames 100

start_server "$meet" server.log || exit 1
pids+=($server_pid)
server=(--meet "127.0.0.1:$server_port")

expect wrong_code 5 "refused: no game waits for a player under the code ABCDEF" -- \
    "$headless" --join ABCDEF "${server[@]}" --frames 100
expect watch_wrong_code 5 "no game is played under the code ABCDEF" -- \
    "$headless" --watch ABCDEF "${server[@]}" --frames 100

# A game of two under way: a third player is told as for any code in use.
"$headless" --host 0 "${server[@]}" --monkey 1 --frames 400 >host.log 2>&1 &
pids+=($!)
code=$(code_of host.log)
"$headless" --join "$code" "${server[@]}" --monkey 2 --frames 400 >guest.log 2>&1 &
pids+=($!)
for _ in $(seq 100); do grep -q "link to the other machine" guest.log && break; sleep 0.1; done
expect third_player 5 "refused: no game waits for a player under the code $code" -- \
    "$headless" --join "$code" "${server[@]}" --frames 100

start_server "$meet" restart.log || exit 1
first=$server_pid rport=$server_port
at=(--meet "127.0.0.1:$rport" --frames 900 --game-state)
"$headless" --host 0 "${at[@]}" dhost.bin --monkey 3 >dhost.log 2>&1 &
dhost=$!
"$headless" --join "$(code_of dhost.log)" "${at[@]}" dguest.bin --monkey 4 >dguest.log 2>&1 &
dguest=$!
"$headless" --host 0 "${at[@]}" rhost.bin --monkey 5 >rhost.log 2>&1 &
rhost=$!
"$headless" --join "$(code_of rhost.log)" --relay "${at[@]}" rguest.bin --monkey 6 >rguest.log 2>&1 &
rguest=$!
pids+=($dhost $dguest $rhost $rguest)
for _ in $(seq 100); do grep -q "link to the other machine" dguest.log rguest.log 2>/dev/null && break; sleep 0.1; done
sleep 4
kill $first
wait $first 2>/dev/null
start_server "$meet" restarted.log "$rport"
pids+=($server_pid)
for p in dhost dguest rhost rguest; do
    wait ${!p}
    eval "${p}_rc=$?"
done
if [ "$dhost_rc" = 0 ] && [ "$dguest_rc" = 0 ] && cmp -s dhost.bin dguest.bin && grep -q "is direct" dguest.log; then
    echo "ok restart_direct: the direct game played on to its end in one state"
else
    echo "FAIL restart_direct: exit codes $dhost_rc, $dguest_rc"; cat dhost.log dguest.log; failed=1
fi
if [ "$rhost_rc" = 1 ] && [ "$rguest_rc" = 1 ] && grep -q "connection lost" rhost.log && grep -q "connection lost" rguest.log &&
    grep -q "is relayed" rguest.log; then
    echo "ok restart_relayed: the relayed game ended \"connection lost\" on both machines"
else
    echo "FAIL restart_relayed: exit codes $rhost_rc, $rguest_rc"; cat rhost.log rguest.log; failed=1
fi
exit $failed
