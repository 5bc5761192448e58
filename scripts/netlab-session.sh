#!/usr/bin/env bash
# An online session of two vrillox-headless machines, each in a network
# namespace of its own, over a link with delay, jitter and loss from a vde
# wirefilter. Both machines play the monkey on the real clock; at the end their
# states must be the same byte for byte, and each one's recording must replay
# offline to it. Needs root (namespaces), vde-switch, vde-wirefilter and
# iputils-ping. Outside ctest: a long run takes its time.
#
# Usage: sudo scripts/netlab-session.sh [--frames N] [--delay MS] [--jitter MS]
#            [--loss PERCENT] [--seed N] [--input-delay D] [--build DIR] [--keep DIR]
#   --delay, --jitter: each way (50 makes a round trip of 100 ms); default 50 and 10
#   --loss: of each direction's frames, in whole percent; default 0
#   --frames: default 3000; --seed: the host's monkey, the guest's is one more
set -uo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
frames=3000 delay=50 jitter=10 loss=0 seed=1 input_delay= build=$root/build keep=
while (($#)); do
    case $1 in
        --frames) frames=$2 ;;
        --delay) delay=$2 ;;
        --jitter) jitter=$2 ;;
        --loss) loss=$2 ;;
        --seed) seed=$2 ;;
        --input-delay) input_delay=$2 ;;
        --build) build=$2 ;;
        --keep) keep=$2 ;;
        *) sed -n '9,13p' "$0" >&2; exit 2 ;;
    esac
    shift 2 || { echo "netlab-session: $1 needs a value" >&2; exit 2; }
done
for number in "$frames" "$delay" "$jitter" "$loss" "$seed" ${input_delay:+"$input_delay"}; do
    [[ $number =~ ^[0-9]+$ ]] || { echo "netlab-session: '$number' is not a whole number" >&2; exit 2; }
done
((loss <= 100)) || { echo "netlab-session: --loss is a percentage, 0 to 100" >&2; exit 2; }
headless=$build/vrillox-headless
[[ -x $headless ]] || { echo "netlab-session: no $headless; build first" >&2; exit 1; }
((EUID == 0)) || { echo "netlab-session: network namespaces need root" >&2; exit 1; }
for command in ip vde_switch wirefilter ping; do
    command -v "$command" >/dev/null || {
        echo "netlab-session: no $command; sudo apt-get install iproute2 vde-switch vde-wirefilter iputils-ping" >&2
        exit 1
    }
done

# The network: each machine a namespace with one tap device and an address
# that exists only there. The host's tap is the port of a vde hub; a wirefilter
# in the guest's namespace joins the hub to the guest's tap, and delays,
# jitters and drops what passes, each way on its own. Nothing is routed out.
# The names carry this run's process id, so that no other run is touched.
host_ns=vrillox-host-$$ guest_ns=vrillox-guest-$$
host_address=203.0.113.1 guest_address=203.0.113.2
port=27183
work=$(mktemp -d "${TMPDIR:-/tmp}/vrillox-netlab.XXXXXX")
lab=$work/lab
mkdir -p "$work/host" "$work/guest" "$lab"

machine() {  # NAMESPACE ADDRESS
    ip netns add "$1" &&
        ip -n "$1" link set lo up &&
        ip -n "$1" tuntap add dev vrillox mode tap &&
        ip -n "$1" addr add "$2/24" dev vrillox &&
        ip -n "$1" link set vrillox up
}

network_up() {
    machine "$host_ns" "$host_address" && machine "$guest_ns" "$guest_address" || return 1
    # Each opens its tap in the namespace the tap lives in.
    ip netns exec "$host_ns" vde_switch --daemon --hub --tap vrillox --sock "$lab/hub" \
        --pidfile "$lab/hub.pid" </dev/null >"$lab/hub.log" 2>&1 || return 1
    local tries
    for ((tries = 0; tries < 50; ++tries)); do
        [[ -S $lab/hub/ctl ]] && break
        sleep 0.1
    done
    [[ -S $lab/hub/ctl ]] || return 1
    local filter=(-d "$delay+$jitter")
    ((loss > 0)) && filter+=(-l "$loss")
    ip netns exec "$guest_ns" wirefilter --daemon --pidfile "$lab/filter.pid" -v "$lab/hub:tap://vrillox" \
        "${filter[@]}" </dev/null >"$lab/filter.log" 2>&1 || return 1
    # The link must carry before the session starts; some pings may be lost.
    ip netns exec "$host_ns" ping -q -c 10 -i 0.2 -W 2 "$guest_address" | tail -n 1
}

network_down() {
    local pidfile
    for pidfile in "$lab/filter.pid" "$lab/hub.pid"; do
        [[ -s $pidfile ]] && kill "$(cat "$pidfile")" 2>/dev/null
    done
    ip netns del "$host_ns" 2>/dev/null
    ip netns del "$guest_ns" 2>/dev/null
}

cleanup() {
    network_down
    if [[ -n $keep ]]; then
        rm -rf "$keep" && mkdir -p "$keep" && cp -r "$work/host" "$work/guest" "$keep"/
    fi
    rm -rf "$work"
}
trap cleanup EXIT

echo "network: $delay ms each way, jitter $jitter ms, loss $loss % each way"
network_up || {
    echo "netlab-session: the network could not be made" >&2
    cat "$lab"/*.log >&2 2>/dev/null
    exit 1
}

# A game second is some 40 frames; the session gets four times as long as its
# frames need, and the host waits a minute for the guest.
limit=$((frames / 10 + 120))
common=(--frames "$frames" --state state.json --game-state state.bin --check-recording)
[[ -n $input_delay ]] && common+=(--input-delay "$input_delay")
start=$(date +%s)
(cd "$work/host" && timeout "$limit" ip netns exec "$host_ns" "$headless" --host "$port" --wait 60 \
    --monkey "$seed" "${common[@]}" >out 2>err; echo $? >rc) &
host=$!
sleep 1
(cd "$work/guest" && timeout "$limit" ip netns exec "$guest_ns" "$headless" --join "$host_address:$port" \
    --monkey $((seed + 1)) "${common[@]}" >out 2>err; echo $? >rc) &
guest=$!
wait "$host" "$guest"
seconds=$(($(date +%s) - start))

failures=0
for side in host guest; do
    rc=$(cat "$work/$side/rc")
    grep -h 'online\|invariant\|monkey' "$work/$side/out" | sed "s/^/$side: /"
    grep -v '^ALSA' "$work/$side/err" | sed "s/^/$side (stderr): /"
    if [[ $rc != 0 ]]; then
        echo "FAIL: the $side ended with exit code $rc (124: still running after $limit s)"
        failures=$((failures + 1))
    fi
done
if cmp -s "$work/host/state.bin" "$work/guest/state.bin" && [[ -s $work/host/state.bin ]]; then
    echo "the two machines end in the same state ($(stat -c %s "$work/host/state.bin") bytes)"
else
    echo "FAIL: the two machines' end states differ"
    failures=$((failures + 1))
fi
echo "$frames frames in $seconds s"
((failures == 0))
