#!/usr/bin/env bash
# The meeting lab: a small internet in network namespaces of its own, with a
# vrillox-meet on a public network (203.0.113.0/24, which exists only here),
# home routers doing source NAT with nftables, and players behind them. Every
# pair of router kinds meets by code and plays a headless session of monkeys;
# a watcher joins each game halfway. The results go to a matrix: the path the
# link took (direct or relayed), the time to the link, and whether the three
# machines end in one state.
#
# Router kinds:
#   cone       one public port for every destination, replies only (most home routers)
#   fullcone   cone whose mapped ports let anyone in
#   symmetric  a new public port for each destination, replies only (providers' shared addresses)
# Routers drop what nobody asked for and do not loop a packet for their own
# public address back in, so two players behind one router meet only on their
# own network's addresses. Uplinks 2, 4 and 6 add delay and loss through a vde
# wirefilter.
#
# usage: meetlab.sh [--frames N] [--build DIR] [--matrix FILE] [--work DIR]
# Needs root, nftables, vde-switch, vde-wirefilter; exits 77 with the reason
# when the machine cannot make the lab.
set -uo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
frames=3000 build=$root/build matrix= work=
while (($#)); do
    case $1 in
    --frames) frames=$2 ;;
    --build) build=$2 ;;
    --matrix) matrix=$2 ;;
    --work) work=$2 ;;
    *) sed -n '2,21p' "$0"; exit 2 ;;
    esac
    shift 2 || { echo "meetlab: $1 needs a value" >&2; exit 2; }
done
skip() { echo "meetlab: skipped: $*"; exit 77; }
((EUID == 0)) || skip "network namespaces need root"
for command in ip nft vde_switch wirefilter ping timeout; do
    command -v $command >/dev/null || skip "no $command (apt-get install iproute2 nftables vde-switch vde-wirefilter iputils-ping)"
done
headless=$build/vrillox-headless meet=$build/vrillox-meet
[[ -x $headless && -x $meet ]] || { echo "meetlab: build $headless and $meet first" >&2; exit 1; }
work=${work:-$(mktemp -d /tmp/meetlab.XXXXXX)}
mkdir -p "$work"
matrix=${matrix:-$work/matrix.txt}
tag=vxm$$
ip netns add "$tag-probe" 2>/dev/null || skip "network namespaces cannot be made here"
ip netns del "$tag-probe"

spaces=()
ns() { echo "$tag-$1"; }
nx() { local n; n=$(ns "$1"); shift; ip netns exec "$n" "$@"; }
mkns() {
    ip netns add "$(ns "$1")" || return 1
    spaces+=("$(ns "$1")")
    ip -n "$(ns "$1")" link set lo up
    # Frames bridged on a router's own network must not pass its IP firewall.
    nx "$1" sysctl -q -e -w net.ipv6.conf.all.disable_ipv6=1 net.bridge.bridge-nf-call-iptables=0 \
        net.ipv4.conf.all.rp_filter=1 >/dev/null
}
cleanup() {
    local n p
    for n in "${spaces[@]}"; do for p in $(ip netns pids "$n" 2>/dev/null); do kill "$p" 2>/dev/null; done; done
    for _ in $(seq 20); do
        p=$(for n in "${spaces[@]}"; do ip netns pids "$n" 2>/dev/null; done)
        [[ -z $p ]] && break
        sleep 0.1
    done
    for n in "${spaces[@]}"; do ip netns del "$n" 2>/dev/null; done
}
trap cleanup EXIT

nat_rules() {
    local masq=masquerade more= fwd=
    case $1 in
    symmetric) masq="masquerade fully-random" ;;
    fullcone)
        # The public port masquerade chose is learned, and lets anyone in.
        more='map fc { type inet_service : ipv4_addr . inet_service; flags dynamic,timeout; timeout 120s; }
  chain pre { type nat hook prerouting priority dstnat; iifname "wan" dnat to udp dport map @fc; }
  chain learn { type filter hook postrouting priority srcnat + 10; oifname "wan" meta l4proto udp ct direction original ct status snat update @fc { ct reply proto-dst : ct original ip saddr . ct original proto-src }; }'
        fwd='iifname "wan" ct status dnat accept' ;;
    esac
    cat <<EOF
table ip nat {
  chain post { type nat hook postrouting priority srcnat; oifname "wan" $masq; }
  $more
}
table inet filter {
  chain input { type filter hook input priority filter; policy drop;
    ct state established,related accept; ct state invalid drop; iifname { "lo", "lan" } accept; icmp type echo-request accept; }
  chain forward { type filter hook forward priority filter; policy drop;
    ct state established,related accept; ct state invalid drop; iifname "lan" oifname "wan" accept
    $fwd
  }
}
EOF
}

# A machine on router $2's network: namespace $1, address $3.
machine() {
    mkns "$1" || return 1
    ip -n "$(ns "$2")" link add "$1" type veth peer name eth0 netns "$(ns "$1")"
    ip -n "$(ns "$2")" link set "$1" master lan up
    ip -n "$(ns "$1")" addr add "$3/24" dev eth0
    ip -n "$(ns "$1")" link set eth0 up
    ip -n "$(ns "$1")" route add default via "${3%.*}.1"
}

# Router $1 of kind $2, with a wirefilter of delay $3 ms and loss $4 % on its uplink when $3 is set.
router() {
    local i=$1 kind=$2 delay=${3:-} loss=${4:-0}
    mkns r$i || return 1
    nx r$i sysctl -q -w net.ipv4.ip_forward=1
    ip -n "$(ns inet)" link add r$i type veth peer name wan netns "$(ns r$i)"
    ip -n "$(ns r$i)" addr add 203.0.113.$i/24 dev wan
    ip -n "$(ns r$i)" link set wan up
    ip -n "$(ns r$i)" link add lan type bridge
    ip -n "$(ns r$i)" addr add 192.168.$i.1/24 dev lan
    ip -n "$(ns r$i)" link set lan up
    if [[ -z $delay ]]; then
        ip -n "$(ns inet)" link set r$i master br0 up
    else
        # r$i - bridge d$i - tap a$i = vde hub = wirefilter = tap b$i - br0
        ip -n "$(ns inet)" link add d$i type bridge
        ip -n "$(ns inet)" link set d$i up
        ip -n "$(ns inet)" link set r$i master d$i up
        ip -n "$(ns inet)" tuntap add dev a$i mode tap
        ip -n "$(ns inet)" link set a$i master d$i up
        ip -n "$(ns inet)" tuntap add dev b$i mode tap
        ip -n "$(ns inet)" link set b$i master br0 up
        nx inet vde_switch --daemon --hub --tap a$i --sock "$work/sw$i" --pidfile "$work/sw$i.pid" \
            </dev/null >"$work/sw$i.log" 2>&1
        for _ in $(seq 20); do [[ -S $work/sw$i/ctl ]] && break; sleep 0.1; done
        nx inet wirefilter --daemon --pidfile "$work/wf$i.pid" -v "$work/sw$i:tap://b$i" -d "$delay" -l "$loss" \
            </dev/null >"$work/wf$i.log" 2>&1 || return 1
    fi
    nat_rules "$kind" | nx r$i nft -f - || return 1
    machine p$i r$i 192.168.$i.10
}

lab_up() {
    mkns inet || return 1
    ip -n "$(ns inet)" link add br0 type bridge
    ip -n "$(ns inet)" link set br0 up
    # The server and the watchers have public addresses of their own: the
    # server takes only a few watches a minute from one address.
    local n a
    for n in srv:10 w1:21 w2:22 w3:23 w4:24 w5:25 w6:26 w7:27; do
        a=${n#*:} n=${n%%:*}
        mkns $n || return 1
        ip -n "$(ns inet)" link add $n type veth peer name eth0 netns "$(ns $n)"
        ip -n "$(ns inet)" link set $n master br0 up
        ip -n "$(ns $n)" addr add 203.0.113.$a/24 dev eth0
        ip -n "$(ns $n)" link set eth0 up
    done
    router 1 cone && router 2 cone 20+5 1 && router 3 fullcone && router 4 fullcone 20+5 1 &&
        router 5 symmetric && router 6 symmetric 20+5 1 || return 1
    machine p1b r1 192.168.1.11 || return 1
    # A ping from each player proves the routes and the NAT; a lossy uplink may take a few.
    local reached
    for p in p1 p1b p2 p3 p4 p5 p6; do
        reached=no
        for _ in 1 2 3 4 5; do nx $p ping -q -c 1 -W 1 203.0.113.10 >/dev/null && { reached=yes; break; }; done
        [[ $reached == yes ]] || { echo "meetlab: $p cannot reach the server" >&2; return 1; }
    done
}

echo "meetlab: making the lab in $work"
lab_up || { echo "meetlab: the lab could not be made" >&2; exit 1; }
nx srv "$meet" --bind 203.0.113.10 2>"$work/server.log" &
for _ in $(seq 50); do grep -q listening "$work/server.log" && break; sleep 0.1; done

# name host-player guest-player host-kind guest-kind expected-path
sessions=(
    "cone-cone p1 p2 cone cone direct"
    "cone-fullcone p1 p3 cone fullcone direct"
    "fullcone-fullcone p3 p4 fullcone fullcone direct"
    "cone-symmetric p2 p5 cone symmetric relayed"
    "fullcone-symmetric p4 p5 fullcone symmetric direct"
    "symmetric-symmetric p5 p6 symmetric symmetric relayed"
    "one-router p1 p1b cone cone direct"
)
# A game second is some 32 frames.
limit=$((frames / 16 + 60))
half_seconds=$((frames / 2 / 32))

# One session: host, guest, and watcher $4 from about the middle on.
session() {
    local name=$1 hp=$2 gp=$3 wp=$4 dir=$work/$1 code= seed
    seed=$(cksum <<<"$name" | cut -c1-4)
    # Nothing of an earlier run may be taken for this one's.
    rm -rf "$dir"
    mkdir -p "$dir"
    (cd "$dir" && timeout "$limit" ip netns exec "$(ns $hp)" "$headless" --host 0 --meet 203.0.113.10 --wait 60 \
        --monkey "$seed" --frames "$frames" --game-state host.bin --check-recording >host.out 2>host.err
     echo $? >host.rc) &
    for _ in $(seq 200); do
        code=$(sed -n 's/^vrillox: code \([A-Z0-9]*\) at .*/\1/p' "$dir/host.out" 2>/dev/null)
        [[ -n $code ]] && break
        sleep 0.05
    done
    [[ -n $code ]] || { echo "no code" >"$dir/guest.err"; echo 1 >"$dir/guest.rc"; echo 1 >"$dir/watch.rc"; wait; return; }
    local start=${EPOCHREALTIME//[.,]/}
    (cd "$dir" && timeout "$limit" ip netns exec "$(ns $gp)" "$headless" --join "$code" --meet 203.0.113.10 \
        --monkey $((seed + 1)) --frames "$frames" --game-state guest.bin --check-recording >guest.out 2>guest.err
     echo $? >guest.rc) &
    for _ in $(seq 400); do
        grep -qs "link to the other machine" "$dir/guest.err" && break
        sleep 0.025
    done
    echo $(((${EPOCHREALTIME//[.,]/} - start) / 1000)) >"$dir/connect.ms"
    sleep "$half_seconds"
    (cd "$dir" && timeout "$limit" ip netns exec "$(ns $wp)" "$headless" --watch "$code" --meet 203.0.113.10 \
        --frames "$frames" --game-state watch.bin >watch.out 2>watch.err
     echo $? >watch.rc) &
    wait
}

start=$(date +%s)
pids=() i=0
for s in "${sessions[@]}"; do
    read -r name hp gp _ <<<"$s"
    i=$((i + 1))
    session "$name" "$hp" "$gp" w$i &
    pids+=($!)
done
wait "${pids[@]}"
seconds=$(($(date +%s) - start))

failures=0
report() {
    echo "meetlab: $frames frames a session, uplinks of r2, r4 and r6 at 20+-5 ms and 1 % loss each way"
    printf '%-20s %-10s %-10s %-8s %-8s %8s %-7s %-7s %s\n' session host guest expected path connect players watcher problems
    for s in "${sessions[@]}"; do
        read -r name hp gp hk gk expected <<<"$s"
        dir=$work/$name problems=
        path=$(sed -n 's/^vrillox: the link to the other machine is \([a-z]*\).*/\1/p' "$dir/guest.err" | head -1)
        connect=$(cat "$dir/connect.ms" 2>/dev/null)
        for side in host guest watch; do
            rc=$(cat "$dir/$side.rc" 2>/dev/null || echo none)
            [[ $rc == 0 ]] || problems+="$side exit $rc; "
        done
        players=no watcher=no
        [[ -s $dir/host.bin ]] && cmp -s "$dir/host.bin" "$dir/guest.bin" && players=same
        [[ -s $dir/host.bin ]] && cmp -s "$dir/host.bin" "$dir/watch.bin" && watcher=same
        [[ $path == "$expected" ]] || problems+="path ${path:-none}, not $expected; "
        [[ -n $connect && $connect -le 5000 ]] || problems+="no link within 5 s; "
        [[ $players == same ]] || problems+="the players' states differ; "
        [[ $watcher == same ]] || problems+="the watcher's state differs; "
        grep -q "the recording replays otherwise" "$dir/host.err" "$dir/guest.err" && problems+="a recording replays otherwise; "
        [[ -n $problems ]] && failures=$((failures + 1))
        printf '%-20s %-10s %-10s %-8s %-8s %6s ms %-7s %-7s %s\n' "$name" "$hp/$hk" "$gp/$gk" "$expected" \
            "${path:-none}" "${connect:-?}" $players $watcher "${problems:-ok}"
    done
    echo "$((${#sessions[@]} - failures)) passed, $failures failed, in $seconds s"
}
# Not in a pipe: the count of failures must stay in this shell.
report >"$matrix"
cat "$matrix"
if ((failures)); then
    for s in "${sessions[@]}"; do
        read -r name _ <<<"$s"
        for f in "$work/$name"/*.err; do grep -v '^ALSA' "$f" | sed "s|^|$name/$(basename "$f"): |"; done
    done
    tail -n 40 "$work/server.log"
fi
((failures == 0))
