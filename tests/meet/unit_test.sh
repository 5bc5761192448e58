#!/usr/bin/env bash
# The server's systemd unit as installed: systemd finds nothing wrong in it,
# its path is the installed server's, and its sandbox leaves an exposure of at
# most 1.5 on systemd's scale of 0 to 10 (a service left as it comes is 9.6).
# Skipped (77) where systemd-analyze is missing.
set -euo pipefail
cmake=$1
build=$2
command -v systemd-analyze >/dev/null || { echo "no systemd-analyze: skipped"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$cmake" --install "$build" --prefix "$work/prefix" >"$work/install.log" || { cat "$work/install.log" >&2; exit 1; }
unit=$work/prefix/lib/systemd/system/vrillox-meet.service
[[ -f $unit ]] || { echo "FAIL: no unit at $unit" >&2; exit 1; }
grep -qx "ExecStart=$work/prefix/sbin/vrillox-meet --port 27184" "$unit" || { echo "FAIL: ExecStart is not the installed server" >&2; exit 1; }
# The manual page is not installed where man looks, so it is not looked up.
systemd-analyze verify --man=no "$unit" || { echo "FAIL: systemd-analyze verify" >&2; exit 1; }
systemd-analyze security --offline=yes --threshold=15 "$unit" >"$work/security.log" 2>&1 || {
    cat "$work/security.log" >&2
    echo "FAIL: exposure above 1.5" >&2
    exit 1
}
tail -n 1 "$work/security.log"
