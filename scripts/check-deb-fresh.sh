#!/usr/bin/env bash
# Checks that the Debian package installs and runs on a fresh Debian system
# that has nothing but the package's declared dependencies: installs it with
# apt (without recommends) into a copy of a minimal bookworm root made by
# debootstrap, then starts the game in that root through its launcher, on an
# Xvfb display of this machine, and ends it with F6 on the title page.
#
#   sudo scripts/check-deb-fresh.sh PACKAGE.deb [PRISTINE_ROOT [SCREENSHOT.png]]
#
# PRISTINE_ROOT (default /var/tmp/vrillox-fresh-root) is made once with
# debootstrap --variant=minbase when it does not exist and is never changed;
# every run works in a copy. Needs root, network access to the Debian mirror,
# debootstrap, xvfb-run, xdotool and, for the screenshot, imagemagick.
set -euo pipefail
if [[ ${1-} != --inside ]]; then
    deb=$(readlink -f "${1:?usage: $0 PACKAGE.deb [PRISTINE_ROOT [SCREENSHOT.png]]}")
    pristine=${2:-/var/tmp/vrillox-fresh-root}
    shot=${3:+$(readlink -f "$3")}
    [[ $(id -u) == 0 ]] || { echo "needs root (chroot, mounts)" >&2; exit 1; }
    if [[ ! -x $pristine/bin/sh ]]; then
        debootstrap --variant=minbase bookworm "$pristine" http://deb.debian.org/debian
    fi
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
    cp -a "$pristine" "$work/root"
    cp "$deb" "$work/root/tmp/"
    cp /etc/resolv.conf "$work/root/etc/resolv.conf"
    # Private mounts vanish with the namespace, whatever happens.
    xvfb-run -a -s "-screen 0 640x480x24 -nolisten tcp" \
        unshare --mount --propagation private "$0" --inside "$work/root" "/tmp/${deb##*/}" "$shot"
    exit
fi

root=$2
deb=$3
shot=$4
mount -t proc proc "$root/proc"
mount --rbind /dev "$root/dev"
mkdir -p "$root/tmp/.X11-unix"
mount --bind /tmp/.X11-unix "$root/tmp/.X11-unix"
# The display's authority file, for the game inside.
cp "$XAUTHORITY" "$root/tmp/xauthority"

# /usr/games is on the PATH of Debian's users, as here.
in_root() { chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin:/usr/games HOME=/root "$@"; }
in_root apt-get update -q
in_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "$deb"
echo "--- installed: $(in_root dpkg-query -W -f='${Package} ${Version}' vrillox)"
echo "--- depends: $(in_root dpkg-query -W -f='${Depends}' vrillox)"
version=$(in_root vrillox --version)
echo "--- vrillox --version: $version"
[[ $version == "vrillox "* ]]
[[ ! -e $root/root/.local/share/vrillox ]] || { echo "FAIL: vrillox --version made the data directory" >&2; exit 1; }

# chroot, env, the launcher and the game all exec in turn: one process id.
chroot "$root" /usr/bin/env -i PATH=/usr/bin:/bin HOME=/root DISPLAY="$DISPLAY" XAUTHORITY=/tmp/xauthority /usr/games/vrillox &
pid=$!
trap 'kill "$pid" 2>/dev/null || true' EXIT
timeout 20 xdotool search --sync --pid "$pid" >/dev/null || { echo "FAIL: no window" >&2; exit 1; }
sleep 2
cwd=$(readlink "/proc/$pid/cwd")
[[ $cwd == "$(readlink -f "$root/root/.local/share/vrillox")" ]] || { echo "FAIL: the game runs in $cwd" >&2; exit 1; }
echo "--- the game runs in ${cwd#"$root"}"
if [[ -n $shot ]]; then
    import -window root "$shot"
    echo "--- title page picture: $shot"
fi
xdotool keydown F6
sleep 0.3
xdotool keyup F6
for _ in $(seq 50); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
if kill -0 "$pid" 2>/dev/null; then
    echo "FAIL: F6 did not end the game" >&2
    exit 1
fi
rc=0
wait "$pid" || rc=$?
trap - EXIT
[[ $rc == 0 ]] || { echo "FAIL: the game exited with $rc" >&2; exit 1; }
echo "--- the package installs and runs on a fresh system"
