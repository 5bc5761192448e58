#!/usr/bin/env bash
# An online session of two vrillox-headless machines in two network
# namespaces of their own, joined by a bridge, with delay, jitter and loss
# from a vde wirefilter between them (the network netlab.sh makes). Both
# machines play the monkey on the real clock; at the end their states must be
# the same byte for byte, and each one's recording must replay offline to it.
# Needs root (namespaces) and vde2. Outside ctest: a long run takes its time.
#
# Usage: sudo scripts/netlab-session.sh [--frames N] [--delay MS] [--jitter MS]
#            [--loss PERCENT] [--seed N] [--input-delay D] [--build DIR] [--keep DIR]
#   --delay, --jitter: each way (50 makes a round trip of 100 ms); default 50 and 10
#   --loss: of each direction's frames, in whole percent; default 0
#   --frames: default 3000; --seed: the host's monkey, the guest's is one more
# NETLAB names netlab.sh, by default ../shared/tools/netlab.sh beside the repository.
set -uo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
netlab=${NETLAB:-$root/../shared/tools/netlab.sh}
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
        *) sed -n '9,14p' "$0" >&2; exit 2 ;;
    esac
    shift 2 || { echo "netlab-session: $1 needs a value" >&2; exit 2; }
done
for number in "$frames" "$delay" "$jitter" "$loss" "$seed" ${input_delay:+"$input_delay"}; do
    [[ $number =~ ^[0-9]+$ ]] || { echo "netlab-session: '$number' is not a whole number" >&2; exit 2; }
done
headless=$build/vrillox-headless
[[ -x $headless ]] || { echo "netlab-session: no $headless; build first" >&2; exit 1; }
[[ -x $netlab ]] || { echo "netlab-session: no netlab.sh at $netlab; set NETLAB" >&2; exit 1; }
((EUID == 0)) || { echo "netlab-session: network namespaces need root" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/vrillox-netlab.XXXXXX")
mkdir -p "$work/host" "$work/guest"
cleanup() {
    "$netlab" down
    if [[ -n $keep ]]; then
        rm -rf "$keep" && mkdir -p "$keep" && cp -r "$work"/. "$keep"/
    fi
    rm -rf "$work"
}
trap cleanup EXIT

echo "netlab: $delay ms each way, jitter $jitter ms, loss $loss % each way"
"$netlab" up "$delay" "$jitter" "$loss" || { echo "netlab-session: netlab.sh up failed" >&2; exit 1; }

# A game second is some 40 frames; the session gets four times as long as its
# frames need, and the host waits a minute for the guest.
limit=$((frames / 10 + 120))
common=(--frames "$frames" --state state.json --game-state state.bin --check-recording)
[[ -n $input_delay ]] && common+=(--input-delay "$input_delay")
start=$(date +%s)
(cd "$work/host" && timeout "$limit" "$netlab" run a "$headless" --host 27183 --wait 60 --monkey "$seed" \
    "${common[@]}" >out 2>err; echo $? >rc) &
host=$!
sleep 1
(cd "$work/guest" && timeout "$limit" "$netlab" run b "$headless" --join 10.199.0.1:27183 --monkey $((seed + 1)) \
    "${common[@]}" >out 2>err; echo $? >rc) &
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
