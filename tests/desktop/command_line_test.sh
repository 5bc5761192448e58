#!/usr/bin/env bash
# --help and --version print to stdout and exit 0 without opening a window;
# --replay needs a file it can play; --host, --join and --input-delay need
# good values; every other argument is ignored.
set -euo pipefail
game=$1
version=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# args | expected exit code | expected first line of stdout
cases=(
    "--help|0|Usage: vrillox [--help | --version | --replay FILE]"
    "--version|0|vrillox $version"
    "--fullscreen --version|0|vrillox $version"
    "--version --help|0|vrillox $version"
    "-x --help extra|0|Usage: vrillox [--help | --version | --replay FILE]"
    "--replay x.vrxreplay --version|0|vrillox $version"
)
for entry in "${cases[@]}"; do
    IFS='|' read -r args code first <<<"$entry"
    rc=0
    # No display: the options must be answered before any window is opened.
    env -u DISPLAY -u WAYLAND_DISPLAY "$game" $args >"$work/out" 2>"$work/err" || rc=$?
    [[ $rc == "$code" ]] || fail "vrillox $args exited $rc, expected $code"
    [[ $(head -n 1 "$work/out") == "$first" ]] || fail "vrillox $args printed '$(head -n 1 "$work/out")', expected '$first'"
    [[ ! -s $work/err ]] || fail "vrillox $args wrote to stderr: $(cat "$work/err")"
done

# The help text names the options, the hiscore file and the recordings.
env -u DISPLAY "$game" --help >"$work/out"
for word in --help --version --replay --host --join --input-delay --meet --watch --relay 27183 27184 Hiscore.vrx \
    replays/; do
    grep -qF -- "$word" "$work/out" || fail "--help does not mention $word"
done
[[ $(wc -l <"$work/out") -gt 5 ]] || fail "--help text is too short"
[[ $(env -u DISPLAY "$game" --version | wc -l) == 1 ]] || fail "--version prints more than one line"

# Text that cannot be written is a failure, not a success, and says why.
for option in --help --version; do
    rc=0
    env -u DISPLAY "$game" "$option" >/dev/full 2>"$work/err" || rc=$?
    [[ $rc == 1 ]] || fail "vrillox $option into a full device exited $rc, expected 1"
    [[ $(cat "$work/err") == "vrillox: cannot write the ${option#--} text: No space left on device" ]] ||
        fail "vrillox $option into a full device said \"$(cat "$work/err")\""
done

# A recording that cannot be played: a message on stderr (a box too, where
# there is a display) and exit code 1, before any window opens.
printf 'VRXREPLY\x07\x00' >"$work/future.vrxreplay"
printf 'not a recording at all' >"$work/text.vrxreplay"
mkdir "$work/folder.vrxreplay"
# file | words the message must hold
bad=(
    "$work/missing.vrxreplay|there is no file $work/missing.vrxreplay"
    "$work/folder.vrxreplay|is not a file"
    "$work/text.vrxreplay|not a Vrillox replay"
    "$work/future.vrxreplay|format version 7"
)
for entry in "${bad[@]}"; do
    IFS='|' read -r file words <<<"$entry"
    rc=0
    env -u DISPLAY -u WAYLAND_DISPLAY "$game" --replay "$file" >"$work/out" 2>"$work/err" || rc=$?
    [[ $rc == 1 ]] || fail "vrillox --replay $file exited $rc, expected 1"
    grep -qF -- "$words" "$work/err" || fail "vrillox --replay $file said '$(cat "$work/err")', not '$words'"
done
rc=0
env -u DISPLAY "$game" --replay >"$work/out" 2>"$work/err" || rc=$?
[[ $rc == 2 ]] || fail "vrillox --replay without a file exited $rc, expected 2"
grep -q -- "--replay FILE" "$work/err" || fail "vrillox --replay without a file said '$(cat "$work/err")'"

# Online options with a missing or bad value: a message on stderr naming
# what is wrong and exit code 2, before any window opens.
# args | words the message must hold
bad=(
    "--host 65536|the port must be a number from 0 to 65535"
    "--host -1|the port must be a number from 0 to 65535"
    "--host 27x|the port must be a number from 0 to 65535"
    "--join|--join needs the machine to join"
    "--join --host|--join needs the machine to join"
    "--join :27183|no machine named"
    "--join 127.0.0.1:0|the port must be a number from 1 to 65535"
    "--join 127.0.0.1:65536|the port must be a number from 1 to 65535"
    "--join 127.0.0.1:|the port must be a number from 1 to 65535"
    "--join ::1|IPv6 addresses cannot be joined yet"
    "--join [::1]:27183|IPv6 addresses cannot be joined yet"
    "--join $(printf 'h%.0s' {1..256})|longer than 255 characters"
    "--host --join 127.0.0.1|give one --host or one --join"
    "--join 127.0.0.1 --host 5000|give one --host or one --join"
    "--host --host|give one --host or one --join"
    "--input-delay 1|--input-delay is for an online game"
    "--host --input-delay 9|--input-delay needs a number of frames from 0 to 8"
    "--host --input-delay|--input-delay needs a number of frames from 0 to 8"
    "--join 127.0.0.1 --input-delay -1|--input-delay needs a number of frames from 0 to 8"
    "--replay x.vrxreplay --host|--replay plays a recording here alone"
    "--join 127.0.0.1 --replay x.vrxreplay|--replay plays a recording here alone"
    "--meet localhost|--meet is for an online game"
    "--host --meet|--meet needs the meeting server"
    "--host --meet localhost:0|the port must be a number from 1 to 65535"
    "--join ABCDEF --meet ::1|IPv6 addresses cannot be joined yet"
    "--join ABCDE --meet localhost|a code is 6 letters and digits"
    "--join ABCDE0 --meet localhost|a code is 6 letters and digits"
    "--join ABCDEFG --meet localhost|a code is 6 letters and digits"
    "--watch|--watch needs the game's code"
    "--watch ABCDEF|--watch watches through a meeting server"
    "--watch ABCDEI --meet localhost|a code is 6 letters and digits"
    "--watch ABCDEF --meet localhost --host|give one --host, --join or --watch"
    "--host --watch ABCDEF --meet localhost|give one --host, --join or --watch"
    "--watch ABCDEF --meet localhost --input-delay 2|a watcher plays nothing"
    "--host --relay|--relay is for a game met through a server"
    "--watch ABCDEF --meet localhost --relay|--relay is for a game met through a server"
    "--replay x.vrxreplay --watch ABCDEF --meet localhost|--replay plays a recording here alone"
)
for entry in "${bad[@]}"; do
    IFS='|' read -r args words <<<"$entry"
    rc=0
    env -u DISPLAY -u WAYLAND_DISPLAY "$game" $args >"$work/out" 2>"$work/err" || rc=$?
    [[ $rc == 2 ]] || fail "vrillox $args exited $rc, expected 2"
    grep -qF -- "$words" "$work/err" || fail "vrillox $args said '$(cat "$work/err")', not '$words'"
    [[ ! -s $work/out ]] || fail "vrillox $args wrote to stdout: $(cat "$work/out")"
done

# Good online options go on to open the window, which fails here without a
# display: exit code 1, not 2.
for args in "--host" "--host 0" "--host 27183 --input-delay 2" "--join localhost" \
    "--join 127.0.0.1:5000 --input-delay 0" "--input-delay 8 --join localhost:27183" \
    "--host --meet localhost" "--meet localhost:27184 --join abcdef --relay" "--watch ABCDEF --meet 127.0.0.1"; do
    rc=0
    env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=x11 "$game" $args >"$work/out" 2>"$work/err" || rc=$?
    [[ $rc == 1 ]] || fail "vrillox $args without a display exited $rc, expected 1"
done

((failures == 0)) || exit 1
echo "command line: all cases pass"
