#!/usr/bin/env bash
# scripts/play.sh sets up and builds first, then starts the built game in the
# data directory, never in the clone. Checked on a clone in miniature: the real
# script, a set-up that only notes it ran, and the build's launcher pointed at
# a stand-in game that notes where it runs.
set -euo pipefail
source=$1
build=$2
version=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# The build's launcher starts the built game, which answers --version without
# a data directory.
output=$(cd "$work" && XDG_DATA_HOME=$work/xdg "$build/vrillox-launcher" --version) || fail "build/vrillox-launcher --version failed"
[[ $output == "vrillox $version" ]] || fail "build/vrillox-launcher --version printed '$output'"
[[ ! -e $work/xdg ]] || fail "build/vrillox-launcher --version made $work/xdg"

clone=$work/clone
mkdir -p "$clone/scripts" "$clone/build"
cp "$source/scripts/play.sh" "$clone/scripts/"
printf '#!/bin/sh\necho setup >>"%s"\n' "$work/log" >"$clone/scripts/setup.sh"
printf '#!/bin/sh\necho "game $PWD $*" >>"%s"\n' "$work/log" >"$work/fake-game"
sed "s|^game='$build/vrillox'\$|game='$work/fake-game'|" "$build/vrillox-launcher" >"$clone/build/vrillox-launcher"
# The game the build makes, too: started directly, it would play in the clone.
cp "$work/fake-game" "$clone/build/vrillox"
chmod +x "$clone/scripts/setup.sh" "$work/fake-game" "$clone/build/vrillox-launcher" "$clone/build/vrillox"
grep -qx "game='$work/fake-game'" "$clone/build/vrillox-launcher" || fail "build/vrillox-launcher does not start $build/vrillox"
find "$clone" | sort >"$work/before"

(cd "$clone" && XDG_DATA_HOME=$work/xdg scripts/play.sh one two) || fail "scripts/play.sh failed"
printf 'setup\ngame %s one two\n' "$work/xdg/vrillox" >"$work/expected"
cmp -s "$work/log" "$work/expected" || fail "scripts/play.sh ran, in order: $(cat "$work/log" 2>/dev/null)"
[[ $(stat -c %a "$work/xdg/vrillox" 2>/dev/null) == 700 ]] || fail "the data directory is not there, private to the user"
find "$clone" | sort | cmp -s - "$work/before" || fail "scripts/play.sh changed the clone"

((failures == 0)) || exit 1
echo "play: all checks pass"
