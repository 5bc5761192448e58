#!/usr/bin/env bash
# Installs into a temporary prefix and checks what a desktop sees: the files in
# their places, the desktop entry, the metainfo and the icon, and the launcher,
# which makes the data directory and starts the game in it, except for --help
# and --version.
set -euo pipefail
cmake=$1
build=$2
app_id=$3
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
failures=0

fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

"$cmake" --install "$build" --prefix "$prefix" >"$work/install.log" || {
    cat "$work/install.log" >&2
    echo "FAIL: cmake --install" >&2
    exit 1
}

launcher=$prefix/bin/vrillox
game=$prefix/libexec/vrillox/vrillox
entry=$prefix/share/applications/$app_id.desktop
metainfo=$prefix/share/metainfo/$app_id.metainfo.xml
icon=$prefix/share/icons/hicolor/256x256/apps/$app_id.png
[[ -x $launcher ]] || fail "no launcher at $launcher"
[[ -x $game ]] || fail "no game at $game"
for file in "$entry" "$metainfo" "$icon" "$prefix/share/man/man6/vrillox.6.gz" \
    "$prefix/share/doc/vrillox/copyright" "$prefix/share/doc/vrillox/changelog.gz"; do
    [[ -f $file ]] || fail "not installed: $file"
done
((failures == 0)) || exit 1

# The desktop entry.
desktop-file-validate "$entry" || fail "desktop-file-validate rejects $entry"
value() { sed -n "s/^$1=//p" "$entry"; }
[[ $(value Name) == Vrillox ]] || fail "Name is '$(value Name)'"
[[ $(value Categories) == "Game;ActionGame;" ]] || fail "Categories is '$(value Categories)'"
[[ $(value Icon) == "$app_id" ]] || fail "Icon is '$(value Icon)'"
[[ $(value Exec) == "\"$launcher\"" ]] || fail "Exec is '$(value Exec)', not the installed launcher"

# The metainfo.
appstream-util validate-relax --nonet "$metainfo" || fail "appstream-util rejects $metainfo"
grep -qF "<id>$app_id</id>" "$metainfo" || fail "metainfo id is not $app_id"
grep -qF "<launchable type=\"desktop-id\">$app_id.desktop</launchable>" "$metainfo" ||
    fail "metainfo does not launch $app_id.desktop"

# The icon: a PNG of 256 x 256 (the IHDR width and height, big-endian).
read -r -a header < <(od -A n -t u1 -N 24 -w24 "$icon")
[[ "${header[*]:0:8}" == "137 80 78 71 13 10 26 10" ]] || fail "icon is not a PNG"
width=$(( (header[16] << 24) | (header[17] << 16) | (header[18] << 8) | header[19] ))
height=$(( (header[20] << 24) | (header[21] << 16) | (header[22] << 8) | header[23] ))
[[ "$width x $height" == "256 x 256" ]] || fail "icon is $width x $height"

# The launcher's data directory: XDG_DATA_HOME when it is absolute, else the
# default under HOME. A copy of the installed launcher starts a stand-in for the
# game, which prints where it runs and its arguments.
printf '#!/bin/sh\necho "$PWD" "$@"\n' >"$work/fake-game"
chmod +x "$work/fake-game"
sed "s|^game='$game'\$|game='$work/fake-game'|" "$launcher" >"$work/launcher"
chmod +x "$work/launcher"
grep -qx "game='$work/fake-game'" "$work/launcher" || fail "the launcher does not start $game"
# XDG_DATA_HOME | HOME | directory expected
cases=(
    "$work/xdg|$work/home1|$work/xdg/vrillox"
    "|$work/home2|$work/home2/.local/share/vrillox"
    "relative/dir|$work/home3|$work/home3/.local/share/vrillox"
    "unset|$work/home4|$work/home4/.local/share/vrillox"
)
mkdir -p "$work/elsewhere"
for entry_case in "${cases[@]}"; do
    IFS='|' read -r xdg home expected <<<"$entry_case"
    mkdir -p "$home"
    if [[ $xdg == unset ]]; then
        output=$(cd "$work/elsewhere" && env -u XDG_DATA_HOME HOME="$home" "$work/launcher" one 'two words') || fail "launcher failed with XDG_DATA_HOME unset"
    else
        output=$(cd "$work/elsewhere" && XDG_DATA_HOME=$xdg HOME="$home" "$work/launcher" one 'two words') || fail "launcher failed with XDG_DATA_HOME='$xdg'"
    fi
    [[ $output == "$expected one two words" ]] || fail "launcher started the game as '$output', expected in $expected (XDG_DATA_HOME='$xdg')"
    [[ -d $expected ]] || fail "launcher did not create $expected (XDG_DATA_HOME='$xdg')"
    [[ $(stat -c %a "$expected") == 700 ]] || fail "$expected is not private to the user"
done
[[ ! -e $work/elsewhere/relative ]] || fail "a relative XDG_DATA_HOME was used"

# Without a data directory the launcher stops with a message and no game.
touch "$work/not-a-directory"
# environment | message expected
cases=(
    "XDG_DATA_HOME=$work/not-a-directory|cannot create $work/not-a-directory/vrillox"
    "HOME=$work/not-a-directory|cannot create $work/not-a-directory/.local/share/vrillox"
    "-u HOME|neither XDG_DATA_HOME nor HOME is set"
)
for entry_case in "${cases[@]}"; do
    IFS='|' read -r setting message <<<"$entry_case"
    rc=0
    # shellcheck disable=SC2086 # the setting is one or two words for env
    env -u XDG_DATA_HOME $setting "$work/launcher" one >"$work/out" 2>"$work/err" || rc=$?
    [[ $rc == 1 ]] || fail "launcher exited $rc with $setting, expected 1"
    [[ ! -s $work/out ]] || fail "launcher started the game with $setting"
    # The last line is the launcher's own; mkdir may explain before it.
    [[ $(tail -n 1 "$work/err") == "vrillox: $message" ]] || fail "launcher said '$(cat "$work/err")' with $setting"
done

# --help and --version go straight to the installed game, which answers them
# without a file: nothing is made, even where no data directory could be.
# environment the launcher gets
settings=(
    "XDG_DATA_HOME=$work/none/xdg HOME=$work/none/home"
    "-u XDG_DATA_HOME HOME=$work/none/home"
    "-u XDG_DATA_HOME -u HOME"
    "XDG_DATA_HOME=$work/not-a-directory"
)
mkdir "$work/empty"
for setting in "${settings[@]}"; do
    for args in --help --version "-x --help extra" "--fullscreen --version"; do
        rc=0
        # shellcheck disable=SC2086 # settings and arguments are words
        (cd "$work/empty" && env $setting "$launcher" $args) >"$work/out" 2>"$work/err" || rc=$?
        [[ $rc == 0 ]] || fail "launcher $args exited $rc with $setting: $(cat "$work/err")"
        [[ ! -s $work/err ]] || fail "launcher $args wrote to stderr with $setting: $(cat "$work/err")"
        # shellcheck disable=SC2086
        cmp -s "$work/out" <("$game" $args) || fail "launcher $args did not print what the game prints ($setting)"
        [[ -s $work/out ]] || fail "launcher $args printed nothing ($setting)"
    done
done
[[ ! -e $work/none ]] || fail "--help or --version made $(find "$work/none" | tr '\n' ' ')"
[[ -z $(ls -A "$work/empty") ]] || fail "--help or --version wrote into the working directory: $(ls -A "$work/empty")"

# The real start: under Xvfb, from an unrelated directory, with an argument the
# game ignores; the game must run in the data directory until F6 ends it.
rm -rf "$work/xdg"
(cd "$work/elsewhere" && XDG_DATA_HOME=$work/xdg \
    xvfb-run -a -s "-screen 0 640x480x24" "$here/run_launcher.sh" "$launcher" "$game" "$work/xdg/vrillox") ||
    fail "the launched game did not run and end as expected"
[[ -z $(ls -A "$work/elsewhere") ]] || fail "the game wrote into the directory it was started from: $(ls -A "$work/elsewhere")"

((failures == 0)) || exit 1
echo "install: all checks pass"
