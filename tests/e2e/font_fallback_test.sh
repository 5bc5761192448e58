#!/usr/bin/env bash
# Page text when the preferred faces are missing or broken, on vrillox-headless
# with fontconfig told to see only a directory made here: a missing face
# gives way to the next one, a broken file of the preferred family gives the
# very picture of its stand-in, and with no face at all the game still runs,
# without text.
# Usage: font_fallback_test.sh VRILLOX_HEADLESS
set -uo pipefail
headless=$1
source "$(dirname "${BASH_SOURCE[0]}")/pixels.sh"
work=$(mktemp -d "${TMPDIR:-/tmp}/vrillox-fonts.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}
# Pixels of the page text colour in the menu of the title.
menu_text() { count "$1" 180 350 280 120 $TEXT; }
# A fontconfig configuration that knows only the faces in directory $1;
# further arguments are extra rules.
config() {
    local dir="$work/$1"
    shift
    mkdir -p "$dir" "$work/cache-$(basename "$dir")"
    printf '<?xml version="1.0"?>\n<!DOCTYPE fontconfig SYSTEM "fonts.dtd">\n<fontconfig>\n'
    printf '<dir>%s</dir>\n<cachedir>%s</cachedir>\n%s\n</fontconfig>\n' "$dir" "$work/cache-$(basename "$dir")" "$*"
}
# The title's picture at frame 25 with a configuration of $work (none: the
# system's); exit code in rc.
title_with() {
    rc=0
    if [[ -n $1 ]]; then
        FONTCONFIG_FILE="$work/$1" "$headless" --frames 30 --shot "25:$2" 2>>"$work/err" || rc=$?
    else
        "$headless" --frames 30 --shot "25:$2" 2>>"$work/err" || rc=$?
    fi
}

play=$(fc-match -f '%{file}' 'Play:style=Regular')
gothic=$(fc-match -f '%{file}' 'Routed Gothic Wide:style=Regular')
[[ $play == *.[ot]tf && $gothic == *.[ot]tf ]] || { echo "FAIL: the packaged faces are not installed" >&2; exit 1; }

title_with "" normal.png
((rc == 0)) || fail "normal run: exit code $rc"
normal=$(menu_text normal.png)
((normal > 500)) || fail "normal run: only $normal text pixels in the menu"

# Missing: only the third of our faces is there.
config gothic >gothic.conf
cp "$gothic" gothic/
title_with gothic.conf gothic.png
((rc == 0)) || fail "with Play and Jura missing: exit code $rc"
n=$(menu_text gothic.png)
((n > 500)) || fail "with Play and Jura missing: only $n text pixels in the menu"
cmp -s normal.png gothic.png && fail "with Play missing the title looks as with it: the configuration had no effect"

# Broken: the Play file with its middle, where the glyph outlines lie,
# zeroed; fontconfig still lists it as the family "Play" (its name and
# character map are intact), beside the good stand-in. The page text must be
# the stand-in's, pixel for pixel.
broken_face="$work/broken/Play-Regular.${play##*.}"
config broken "<match target=\"scan\"><test name=\"file\"><string>$broken_face</string></test><edit name=\"family\" mode=\"assign\"><string>Play</string></edit></match>" >broken.conf
cp "$play" "$broken_face"
size=$(stat -c %s "$play")
dd if=/dev/zero of="$broken_face" bs=1 seek=$((size * 3 / 10)) count=$((size / 2)) conv=notrunc status=none
cp "$gothic" broken/
[[ $(FONTCONFIG_FILE="$work/broken.conf" fc-match -f '%{file}' Play) == "$broken_face" ]] ||
    fail "fontconfig does not offer the broken file for Play, so this case proves nothing"
title_with broken.conf broken.png
((rc == 0)) || fail "with a broken Play: exit code $rc"
cmp -s broken.png gothic.png ||
    fail "with a broken Play the title differs from the one with Routed Gothic Wide ($(menu_text broken.png) text pixels in the menu, expected $n)"

# None at all: no text, but the game runs and the logo is drawn.
config none >none.conf
title_with none.conf none.png
((rc == 0)) || fail "without any face: exit code $rc"
n=$(menu_text none.png)
((n == 0)) || fail "without any face: $n text pixels in the menu"
logo=$(count none.png 64 54 480 31 $WHITE)
((logo > 1000)) || fail "without any face: the logo has only $logo dots"
# A message box would also write "caption: text" to stderr.
grep -E '^(DirectX error|File access error|Surface lost!|Tschaga!):' "$work/err" >&2 &&
    fail "a font fault was reported with a message"

((failures == 0)) || exit 1
echo "fonts: a missing face, a broken face and no face at all are handled"
