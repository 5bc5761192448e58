#!/usr/bin/env bash
# Online play in two real windows, each on an X server of its own, over
# loopback: the host's waiting page and Escape; a join where nobody listens;
# then a host and a joiner that show the host's hiscore tables, start a
# two-player game with F2 (F1 starts nothing), fly and fire, and end both
# programs with F6 on one. Both write the hash of the picture of every frame
# both ran with both machines' input: the two lists must agree frame by frame,
# but for the title's pictures, where each names the other machine in place
# of F1.
# Then another version on the other side, named on both; a guest that
# vanishes: "Connection lost" on the host, a key, and a local game there; a
# headless guest whose game is set apart on purpose: both say "desync", and
# the host keeps the session's recording.
# Usage: online_test.sh VRILLOX VRILLOX_HEADLESS KEEP_DIR
set -uo pipefail
game=$1
headless=$2
E2E_KEEP=$3
E2E_NAME=online
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

start_x 640x480
DA=$DISPLAY
E2E_EXTRA_PIDS+=("$E2E_XVFB_PID")
start_x 640x480
DB=$DISPLAY

# ------------------------------------------------------------- pixel rules
logo_shown() { within "$1" 64 54 480 31 $WHITE 1000; }
waiting_shown() {
    # "Online game" in white, "Waiting for the other player to join..." and
    # "ESCAPE to give up..." in the text colour, the port in white.
    logo_shown "$1" && within "$1" 58 118 130 20 $WHITE 60 && within "$1" 58 148 380 20 $TEXT 200 &&
        within "$1" 98 213 330 22 $WHITE 50 && within "$1" 185 438 200 20 $TEXT 100
}
connecting_shown() {
    # "Connecting to" and, below it in white, the host and port.
    logo_shown "$1" && within "$1" 58 188 150 20 $TEXT 80 && within "$1" 98 213 200 22 $WHITE 50
}
notice_shown() {
    # A heading in white under "Online game".
    logo_shown "$1" && within "$1" 58 118 130 20 $WHITE 60 && within "$1" 58 168 400 20 $WHITE 60
}
play_shown() {
    # Both players' status bars and the radar between them.
    within "$1" 0 10 70 45 $ORANGE 100 && within "$1" 350 10 70 45 $ORANGE 100 &&
        within "$1" 278 0 70 66 $WHITE 150
}
# "Top 10 Fighter:" with the host's long names: text from x 190 on in
# every row, where the joiner's seven-letter names have ended.
host_fighters_shown() {
    within "$1" 88 108 30 222 $TEXT 200 || return 1
    local row
    for row in 0 1 2 3 4 5 6 7 8 9; do
        within "$1" 190 $((128 + 20 * row)) 130 20 $TEXT 40 || return 1
    done
}

# The title's line that names the other machine, in place of "F1: Start one
# Player game", reaches further right than that line does.
online_line_shown() { within "$1" 435 350 40 16 $TEXT 15; }
local_line_shown() { within "$1" 435 350 40 16 $TEXT 0 0; }

# ------------------------------------------------------------- helpers
# launch NAME DISPLAY ARGS...: the game in $E2E_WORK/NAME on that display,
# its output in out and err there; its process id in PID_NAME.
launch() {
    local name=$1 display=$2
    shift 2
    mkdir -p "$E2E_WORK/$name"
    (cd "$E2E_WORK/$name" && DISPLAY=$display exec "$game" "$@" >out 2>err) &
    printf -v "PID_$name" %s $!
    E2E_EXTRA_PIDS+=($!)
}
# window DISPLAY: waits for the game's window there.
window() {
    DISPLAY=$1 timeout 20 xdotool search --sync --onlyvisible --name '^DDX$' 2>/dev/null | head -1
}
# ended NAME SECONDS: waits for the game to end; its exit code in RC, or "running".
ended() {
    local pid_var=PID_$1
    wait_end "${!pid_var}" "$2"
    RC=$E2E_RC
}
on() {
    local display=$1
    shift
    DISPLAY=$display "$@"
}
# host_port NAME: the port the game NAME printed it waits on, in PORT.
host_port() {
    PORT=
    for _ in $(seq 50); do
        PORT=$(sed -n 's/.*on UDP port \([0-9]*\).*/\1/p' "$E2E_WORK/$1/out")
        [[ -n $PORT ]] && return 0
        sleep 0.1
    done
    return 1
}
# A free UDP port of loopback at the moment asked.
free_port() {
    python3 -c 'import socket; s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}
# The message box drawn over the game's picture.
box_shown() {
    within "$1" 220 200 200 80 $BOX_BODY 2000 && within "$1" 140 150 360 180 $BOX_TITLE 300
}

# ------------------------------------------------------------- nobody there
port=$(free_port)
started=$(date +%s%N)
launch lonely "$DA" --join "127.0.0.1:$port"
if [[ -z $(window "$DA") ]]; then
    fail "joining: no window"
else
    DISPLAY=$DA wait_for connecting 4 connecting_shown || fail "joining: no \"Connecting to\" page"
    for _ in $(seq 110); do
        grep -q "Cannot join 127.0.0.1:$port" "$E2E_WORK/lonely/err" && break
        sleep 0.1
    done
    took=$((($(date +%s%N) - started) / 1000000))
    grep -q "Cannot join 127.0.0.1:$port" "$E2E_WORK/lonely/err" ||
        fail "joining a port where nobody listens: no message within 11 s"
    ((took <= 10000)) || fail "joining a port where nobody listens: the message took $took ms"
    DISPLAY=$DA wait_for unreachable 3 box_shown || fail "joining a port where nobody listens: no box"
    # The box has the keyboard: Return closes it.
    on "$DA" xdotool key Return
    ended lonely 10
    [[ $RC == 1 ]] || fail "joining a port where nobody listens: exit code $RC, expected 1"
    echo "join where nobody listens: message $took ms after the start"
fi

# ------------------------------------------------------------- waiting, Escape
launch waiter "$DA" --host 0
if [[ -z $(window "$DA") ]]; then
    fail "hosting: no window"
else
    DISPLAY=$DA wait_for waiting 5 waiting_shown || fail "hosting: no waiting page"
    grep -q "waiting for the other player on UDP port [0-9]" "$E2E_WORK/waiter/out" ||
        fail "hosting: the port was not printed"
    on "$DA" hold Escape 0.2
    ended waiter 5
    [[ $RC == 0 ]] || fail "Escape on the waiting page: exit code $RC, expected 0"
fi

# ------------------------------------------------------------- a session
mkdir -p "$E2E_WORK/host" "$E2E_WORK/guest"
for place in 0 1 2 3 4 5 6 7 8 9; do record "Host Machine Pilot $place" $((900 - 90 * place)); done \
    >"$E2E_WORK/host/Hiscore.vrx"
default_records "Host Team" >>"$E2E_WORK/host/Hiscore.vrx"
for place in 0 1 2 3 4 5 6 7 8 9; do record "Guest" $((800 - 80 * place)); done >"$E2E_WORK/guest/Hiscore.vrx"
default_records "Guests" >>"$E2E_WORK/guest/Hiscore.vrx"
cp "$E2E_WORK/host/Hiscore.vrx" "$E2E_WORK/host.vrx"
cp "$E2E_WORK/guest/Hiscore.vrx" "$E2E_WORK/guest.vrx"

launch host "$DA" --host 0 --frame-hashes hashes.txt
[[ -n $(window "$DA") ]] || { fail "session: no host window"; exit 1; }
host_port host || { fail "session: the host printed no port"; exit 1; }
# The guest shows its own keys at once, so the host corrects its frames.
launch guest "$DB" --join "127.0.0.1:$PORT" --input-delay 0 --frame-hashes hashes.txt
[[ -n $(window "$DB") ]] || { fail "session: no guest window"; exit 1; }

DISPLAY=$DA wait_for host-title 10 title_shown || fail "session: the host shows no title"
DISPLAY=$DB wait_for guest-title 10 title_shown || fail "session: the guest shows no title"
# The title's fighter table comes after 400 frames, some 12 s: both show the host's.
DISPLAY=$DA wait_for host-fighters 30 host_fighters_shown || fail "session: the host does not show its own fighters"
DISPLAY=$DB wait_for guest-fighters 3 host_fighters_shown || fail "session: the guest does not show the host's fighters"

# F1 starts nothing online, from either machine.
on "$DA" hold F1 0.3
on "$DB" hold F1 0.3
sleep 1
DISPLAY=$DA grab host-after-f1
title_shown "$SHOT" || fail "session: F1 on the host left the title"
online_line_shown "$SHOT" || fail "session: the host's title does not name the guest in place of F1"
DISPLAY=$DB grab guest-after-f1
title_shown "$SHOT" || fail "session: F1 on the guest left the title"
online_line_shown "$SHOT" || fail "session: the guest's title does not name the host in place of F1"

# F2 from the guest starts the two-player game on both.
on "$DB" hold F2 0.3
DISPLAY=$DA wait_for host-intro 5 intro_shown || fail "session: F2 on the guest did not start the game on the host"
DISPLAY=$DB wait_for guest-intro 5 intro_shown || fail "session: F2 on the guest did not start its own game"
DISPLAY=$DA wait_for host-play 10 play_shown || fail "session: the host does not reach play"
DISPLAY=$DB wait_for guest-play 5 play_shown || fail "session: the guest does not reach play"

# Each player flies and fires with player one's keys, both at once.
fly() {
    xdotool keydown Up keydown Control_L
    sleep 1.2
    xdotool keyup Up keydown Left
    sleep 0.5
    xdotool keyup Left keydown Up
    sleep 0.8
    xdotool keyup Up keyup Control_L keydown Right
    sleep 0.4
    xdotool keyup Right
}
on "$DA" fly &
fly_a=$!
sleep 0.3
on "$DB" fly &
wait "$fly_a" $!
sleep 0.5
DISPLAY=$DA grab host-flown
DISPLAY=$DB grab guest-flown

# Escape on the host abandons the game on both; F6 on the guest ends both.
on "$DA" hold Escape 0.2
DISPLAY=$DB wait_for guest-title-again 5 title_shown || fail "session: Escape on the host did not bring the guest to the title"
DISPLAY=$DA wait_for host-title-again 5 title_shown || fail "session: Escape on the host did not bring it to the title"
on "$DB" hold F6 0.3
ended guest 10
[[ $RC == 0 ]] || fail "session: F6 on the guest ended it with exit code $RC, expected 0"
ended host 10
[[ $RC == 0 ]] || fail "session: F6 on the guest ended the host with exit code $RC, expected 0"

# The pictures of every frame both had, compared, and the screens after
# them; a frame that begins on the title (the frame before left screen 11)
# draws each machine's own words of the other, so there only the screens.
a=$E2E_WORK/host/hashes.txt
b=$E2E_WORK/guest/hashes.txt
if [[ -s $a && -s $b ]]; then
    common=$(join <(sort -k1,1 "$a") <(sort -k1,1 "$b") | wc -l)
    apart() {
        join <(sort -k1,1 "$a") <(sort -k1,1 "$b") | sort -n -k1,1 |
            awk '$3 != $5 || (began != 11 && $2 != $4) { print } { began = $3 }'
    }
    differ=$(apart | wc -l)
    first=$(apart | head -1)
    played=$(awk '$3 == 1' "$a" | wc -l)
    echo "frames both had: $common, of them in play: $played, pictures that differ: $differ"
    ((differ == 0)) || fail "the two machines drew different pictures, first at: $first"
    ((common >= 600)) || fail "only $common frames in both lists, expected some 900"
    ((played >= 100)) || fail "only $played frames of play in the lists"
    # Frames 0 .. n - 1, each once.
    [[ $(awk '{print $1}' "$a" | sort -n | awk '$1 != NR - 1' | wc -l) == 0 ]] ||
        fail "the host's list is not frames 0, 1, 2, ... each once"
else
    fail "no frame hashes written (host $(wc -l <"$a" 2>/dev/null), guest $(wc -l <"$b" 2>/dev/null))"
fi

# Each machine recorded the game; played offline, both recordings end in one
# state, and a frame of play shows the picture the windows logged for it.
check_recording() {
    local side=$1 frame=$2 hash=$3 recordings
    recordings=("$E2E_WORK/$side"/replays/*-2p-*.vrxreplay)
    if [[ ${#recordings[@]} != 1 || ! -s ${recordings[0]} ]]; then
        fail "$side: expected one recording of a game for two in replays/, found: $(ls "$E2E_WORK/$side/replays" 2>&1)"
        return
    fi
    (cd "$E2E_WORK/$side" && "$headless" --replay "${recordings[0]}" --hash "$frame" --state replayed.json \
        --game-state replayed.bin >/dev/null 2>replayed.err) || fail "$side: its recording does not play offline"
    grep -q "\"$frame\": \"$hash\"" "$E2E_WORK/$side/replayed.json" ||
        fail "$side: frame $frame of the recording is not the picture the windows showed ($hash)"
}
if [[ -s $a && -s $b ]]; then
    read -r frame hash _ < <(awk '$3 == 1' "$b" | sed -n '50p')
    check_recording host "$frame" "$hash"
    check_recording guest "$frame" "$hash"
    cmp -s "$E2E_WORK/host/replayed.bin" "$E2E_WORK/guest/replayed.bin" ||
        fail "the two recordings played offline end in different states"
    echo "both recordings play offline to one state; frame $frame has the picture $hash"
fi

# No game ended: neither file changed; the guest's was never the one played.
cmp -s "$E2E_WORK/host/Hiscore.vrx" "$E2E_WORK/host.vrx" || fail "the host's Hiscore.vrx changed without a game over"
cmp -s "$E2E_WORK/guest/Hiscore.vrx" "$E2E_WORK/guest.vrx" || fail "the guest's Hiscore.vrx changed"

# ------------------------------------------------------------- another version
# The window hosts, a headless guest of version 0.9.9 joins; then the other
# way round. Each side names both versions and ends with exit code 1.
version=$("$game" --version | cut -d' ' -f2)
# window_named_versions NAME: the game NAME's box names both; Return closes it.
window_named_versions() {
    DISPLAY=$DA wait_for "mismatch-$1" 8 box_shown || fail "versions: no box in $1"
    grep -q "this machine runs Vrillox $version," "$E2E_WORK/$1/err" &&
        grep -q "the other machine runs 0.9.9" "$E2E_WORK/$1/err" ||
        fail "versions: $1 said \"$(grep -v ALSA "$E2E_WORK/$1/err")\""
    on "$DA" xdotool key Return
    ended "$1" 5
    [[ $RC == 1 ]] || fail "versions: $1 ended with $RC, expected 1"
}
# headless_named_versions DIR RC: the headless machine that ran in DIR.
headless_named_versions() {
    [[ $2 == 1 ]] || fail "versions: the headless machine in $1 ended with $2, expected 1"
    grep -q "this machine runs version 0.9.9.*the other $version" "$E2E_WORK/$1/err" ||
        fail "versions: the headless machine in $1 said \"$(cat "$E2E_WORK/$1/err")\""
}
launch newer "$DA" --host 0
[[ -n $(window "$DA") ]] || fail "versions: no host window"
if host_port newer; then
    mkdir -p "$E2E_WORK/older"
    rc=0
    (cd "$E2E_WORK/older" && timeout 20 "$headless" --join "127.0.0.1:$PORT" --game-version 0.9.9 >out 2>err) || rc=$?
    headless_named_versions older $rc
    window_named_versions newer
else
    fail "versions: the host printed no port"
fi
mkdir -p "$E2E_WORK/oldhost"
(cd "$E2E_WORK/oldhost" && exec timeout 30 "$headless" --host 0 --wait 20 --game-version 0.9.9 >out 2>err) &
oldhost=$!
E2E_EXTRA_PIDS+=($oldhost)
port=
for _ in $(seq 50); do
    port=$(sed -n 's/.*hosting on port \([0-9]*\).*/\1/p' "$E2E_WORK/oldhost/out")
    [[ -n $port ]] && break
    sleep 0.1
done
launch newguest "$DA" --join "127.0.0.1:$port"
[[ -n $(window "$DA") ]] || fail "versions: no guest window"
window_named_versions newguest
rc=0
wait "$oldhost" || rc=$?
headless_named_versions oldhost $rc

# ------------------------------------------------------------- desync
launch apart "$DA" --host 0
[[ -n $(window "$DA") ]] || fail "desync: no host window"
if host_port apart; then
    mkdir -p "$E2E_WORK/altered"
    rc=0
    # Its game goes apart before frame 100; the hashes of frame 128 tell; it
    # then goes on alone to its frame 200.
    (cd "$E2E_WORK/altered" && timeout 30 "$headless" --join "127.0.0.1:$PORT" --frames 200 --alter-state 100 \
        >out 2>err) || rc=$?
    [[ $rc == 4 ]] || fail "desync: the headless guest ended with $rc, expected 4"
    grep -q "went apart at frame 128 (desync)" "$E2E_WORK/altered/err" ||
        fail "desync: the guest said \"$(cat "$E2E_WORK/altered/err")\""
    DISPLAY=$DA wait_for desync-notice 5 notice_shown || fail "desync: the host shows no notice"
    ls "$E2E_WORK/apart"/replays/desync-*-host.vrxreplay >/dev/null 2>&1 ||
        fail "desync: the host kept no recording of the session"
    sleep 0.6
    on "$DA" hold space 0.1
    DISPLAY=$DA wait_for desync-local-title 5 title_shown || fail "desync: a key did not bring the host to a title"
    on "$DA" hold F6 0.3
    ended apart 10
    [[ $RC == 0 ]] || fail "desync: F6 on the host's own title ended it with $RC, expected 0"
else
    fail "desync: the host printed no port"
fi

# ------------------------------------------------------------- connection lost
launch left "$DA" --host 0
[[ -n $(window "$DA") ]] || fail "lost: no host window"
host_port left || fail "lost: the host printed no port"
launch gone "$DB" --join "127.0.0.1:$PORT"
[[ -n $(window "$DB") ]] || fail "lost: no guest window"
DISPLAY=$DA wait_for lost-title 10 title_shown || fail "lost: the host shows no title"
DISPLAY=$DB wait_for lost-guest-title 10 title_shown || fail "lost: the guest shows no title"
on "$DB" hold F2 0.3
DISPLAY=$DA wait_for lost-intro 5 intro_shown || fail "lost: F2 on the guest did not start the game"
# The guest's machine stops dead: no goodbye.
kill -KILL "$PID_gone"
wait "$PID_gone" 2>/dev/null
gone_at=$SECONDS
DISPLAY=$DA wait_for lost-notice 8 notice_shown || fail "lost: the host shows no notice"
echo "connection lost shown $((SECONDS - gone_at)) s after the guest vanished"
grep -q "Connection lost" "$E2E_WORK/left/err" && fail "lost: the notice went to a box"
sleep 0.6
on "$DA" hold space 0.1
DISPLAY=$DA wait_for lost-local-title 5 title_shown || fail "lost: a key did not bring the host back to a title"
local_line_shown "$SHOT" || fail "lost: the host's own title does not offer F1 again"
# The game cut short is recorded as the title comes.
ls "$E2E_WORK/left"/replays/*-2p-*.vrxreplay >/dev/null 2>&1 || fail "lost: the host wrote no recording of the game"
# The game is the local one again: F1 starts a game for one player.
on "$DA" hold F1 0.3
DISPLAY=$DA wait_for lost-local-intro 5 intro_shown || fail "lost: F1 on the host's own title started nothing"
on "$DA" hold Escape 0.2
sleep 4
on "$DA" hold Escape 0.2
DISPLAY=$DA wait_for lost-local-title-again 5 title_shown || fail "lost: Escape did not lead back to the title"
on "$DA" hold F6 0.3
ended left 10
[[ $RC == 0 ]] || fail "lost: F6 on the host's own title ended it with $RC, expected 0"
