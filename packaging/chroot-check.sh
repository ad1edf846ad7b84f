#!/usr/bin/env bash
# By hand, as root (not a test: it needs root and the package mirror): proves the package's
# Depends on a Debian 12 where nothing else is installed. debootstrap makes a minimal system
# from the mirror, apt installs the package into it without recommended packages, and a fresh
# player in the chroot walks the round trip (packaging/roundtrip.sh) on an X server of this
# machine, whose socket alone is shared: Xvfb, openbox, xdotool and ImageMagick stay outside,
# so none of their libraries can stand in for one the package forgot.
#   chroot-check.sh DEB OUT_DIR [CHROOT_DIR]    (screenshots and logs go to OUT_DIR)
set -euo pipefail
deb=$(readlink -f "$1")
out=$(mkdir -p "$2" && readlink -f "$2")
dir=${3:-/var/tmp/brikx-chroot}
top=$(cd "$(dirname "$(readlink -f "$0")")/.." && pwd)
mirror=http://deb.debian.org/debian
[ "$(id -u)" -eq 0 ] || { echo "chroot-check.sh: run it as root" >&2; exit 1; }

if [ ! -x "$dir/usr/bin/apt-get" ]; then
  debootstrap --variant=minbase bookworm "$dir" "$mirror"
  cat >"$dir/etc/apt/sources.list" <<LIST
deb $mirror bookworm main
deb $mirror bookworm-updates main
deb http://deb.debian.org/debian-security bookworm-security main
LIST
fi
mount -t proc proc "$dir/proc"
mkdir -p "$dir/tmp/.X11-unix"
mount --bind /tmp/.X11-unix "$dir/tmp/.X11-unix"
cleanup() {
  umount "$dir/tmp/.X11-unix" || true
  umount "$dir/proc" || true
}
trap cleanup EXIT

in_chroot() { chroot "$dir" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin:/usr/games DEBIAN_FRONTEND=noninteractive "$@"; }
in_chroot apt-get update
# A package left from an earlier run goes with all it brought, so each run starts from the
# minimal system.
if in_chroot dpkg-query -W brikx >/dev/null 2>&1; then
  in_chroot apt-get purge -y --autoremove brikx
fi
cp "$deb" "$dir/tmp/"
in_chroot apt-get install -y --no-install-recommends "/tmp/$(basename "$deb")" | tee "$out/apt-install.log"
in_chroot dpkg-query -W -f='${Package} ${Version}\n' >"$out/chroot-packages.txt"
echo "chroot: $(wc -l <"$out/chroot-packages.txt") packages installed"

# Every program, those in the archive included, finds its libraries; so does Qt's platform
# plugin; and what the programs open at run time is there.
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
tree=$dir/tmp/brikx-tree
rm -rf "$tree"
"${BRIKX_BUILD_DIR:-$top/build}/bin/edtpack" extract "$dir/usr/lib/brikx/Brikx.edt" "$tree"
for program in /usr/lib/brikx/installer /usr/lib/brikx/brikxstart /usr/lib/brikx/brikxreg /tmp/brikx-tree/*.exe \
               /usr/lib/$multiarch/qt6/plugins/platforms/libqxcb.so; do
  if in_chroot ldd "$program" | grep 'not found'; then
    echo "chroot: $program misses a library" >&2
    exit 1
  fi
done
rm -rf "$tree"
for file in /usr/lib/$multiarch/libSDL2-2.0.so.0 /usr/lib/$multiarch/libSDL2_mixer-2.0.so.0 \
            /usr/lib/$multiarch/libfluidsynth.so.3 /usr/share/sounds/sf2/default-GM.sf2; do
  [ -e "$dir$file" ] || { echo "chroot: $file is missing" >&2; exit 1; }
done
echo "chroot: every program finds its libraries"

# A fresh player, with an empty home.
in_chroot userdel -r player 2>/dev/null || true
in_chroot useradd -m -s /bin/bash player
# The command as the player runs it inside the chroot; the X server is the caller's.
launcher=$out/brikx-in-chroot
cat >"$launcher" <<SCRIPT
#!/bin/sh
# The X server's cookie (xvfb-run makes one) goes in for the player to read.
install -m 644 "\$XAUTHORITY" "$dir/tmp/xauthority"
exec chroot "$dir" /usr/sbin/runuser -u player -- env -i HOME=/home/player DISPLAY="\$DISPLAY" \
  XAUTHORITY=/tmp/xauthority PATH=/usr/games:/usr/bin:/bin /usr/games/brikx "\$@"
SCRIPT
chmod +x "$launcher"
BRIKX_SHARE=$dir/usr/share BRIKX_PLAYER_DATA=$dir/home/player/.local/share \
  "$top/cmake/under-x.sh" "$top/packaging/roundtrip.sh" "$launcher" "$out"
