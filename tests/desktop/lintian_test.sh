#!/usr/bin/env bash
# Builds the Debian package into a scratch directory and runs lintian on it.
# Any error or warning fails. Info and pedantic tags are shown but pass: they
# are advice that moves with the build's flags (a debug or sanitizer build
# loses the fortified calls) and with lintian's version, not faults.
# Lintian reads the copyright file and the changelog of a binary package only
# for their presence, so their content is checked here: the copyright file is
# in the machine-readable format, every licence with its text, and the
# changelog's latest entry is this version, by the package's maintainer.
set -euo pipefail
cpack=$1
build=$2
version=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

if ! "$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$work" >"$work/cpack.log" 2>&1; then
    cat "$work/cpack.log" >&2
    echo "FAIL: cpack" >&2
    exit 1
fi
deb=$work/vrillox_${version}_$(dpkg --print-architecture).deb
[[ -f $deb ]] || { echo "FAIL: no $deb" >&2; exit 1; }

rc=0
lintian --fail-on error,warning --display-info --pedantic "$deb" >"$work/lintian.log" 2>&1 || rc=$?
# Lintian also warns on stderr when it runs as root; that is not about the package.
grep -v '^running with root privileges' "$work/lintian.log" || true
if [[ $rc != 0 ]]; then
    echo "FAIL: lintian exited $rc" >&2
    exit 1
fi

failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}
dpkg-deb -x "$deb" "$work/root"
doc=$work/root/usr/share/doc/vrillox
# The system's own python, which has python3-debian.
/usr/bin/python3 - "$doc/copyright" <<'PY' || fail "the copyright file is not in the machine-readable format"
import sys
from debian import copyright, deb822

path = sys.argv[1]
with open(path) as f:
    parsed = copyright.Copyright(f, strict=True)
with open(path) as f:
    paragraphs = list(deb822.Deb822.iter_paragraphs(f))
problems = []
if parsed.header.format != "https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/":
    problems.append(f"Format is {parsed.header.format!r}")
files = list(parsed.all_files_paragraphs())
licences = list(parsed.all_license_paragraphs())
if 1 + len(files) + len(licences) != len(paragraphs):
    problems.append("a paragraph is neither the header, nor Files, nor License")
if not files or files[0].files != ("*",):
    problems.append("the first Files paragraph is not Files: *")
texts = {p.license.synopsis for p in licences if p.license.text.strip()}
for p in files:
    if not p.license.text.strip() and p.license.synopsis not in texts:
        problems.append(f"licence {p.license.synopsis!r} of {' '.join(p.files)} has no text")
for problem in problems:
    print(problem, file=sys.stderr)
sys.exit(1 if problems else 0)
PY
gzip -dc "$doc/changelog.gz" >"$work/changelog"
field() { dpkg-parsechangelog -l "$work/changelog" -S "$1"; }
[[ $(field Version) == "$(dpkg-deb -f "$deb" Version)" ]] || fail "the changelog's latest entry is $(field Version), the package $(dpkg-deb -f "$deb" Version)"
[[ $(field Maintainer) == "$(dpkg-deb -f "$deb" Maintainer)" ]] || fail "the changelog's latest entry is by $(field Maintainer), not the package's maintainer"

((failures == 0)) || exit 1
echo "lintian: no error or warning; copyright file and changelog sound"
