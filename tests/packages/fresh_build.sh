#!/bin/bash
# SPDX-License-Identifier: MIT
# Usage: fresh_build.sh SOURCE_DIR WORK_DIR
# In a new Debian 12 root (debootstrap, from UNDO_DEMO_DEBIAN_MIRROR or
# deb.debian.org) with nothing else installed: `apt-get build-dep ./` and
# `dpkg-buildpackage -us -uc -b` in a copy of the sources in SOURCE_DIR (a
# git checkout), tests included, as a packager would; the build-dependencies
# must then be complete. Needs root and debootstrap: without them it is
# skipped (exit 77).
set -euo pipefail
source=$1 work=$2
if [ "$(id -u)" -ne 0 ] || ! command -v debootstrap >/dev/null; then
    echo "skipped: needs root and debootstrap"
    exit 77
fi
root=$work/root
rm -rf "$work"
mkdir -p "$work"
debootstrap --variant=minbase bookworm "$root" "${UNDO_DEMO_DEBIAN_MIRROR:-http://deb.debian.org/debian}" \
    >"$work/debootstrap.log" 2>&1 || { cat "$work/debootstrap.log"; exit 1; }
# The tests need terminals.
mount --bind /dev/pts "$root/dev/pts"
mount -t proc proc "$root/proc"
trap 'umount "$root/dev/pts" "$root/proc"; rm -rf "$work"' EXIT
mkdir -p "$root/build/sources"
git -C "$source" ls-files -z | tar -C "$source" --null -T - -cf - | tar -C "$root/build/sources" -xf -
in_root() { chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LC_ALL=C.UTF-8 \
    DEBIAN_FRONTEND=noninteractive "$@"; }
in_root sh -c 'apt-get update -q && cd /build/sources && apt-get build-dep -y -q --no-install-recommends ./' \
    >"$work/apt.log" 2>&1 || { cat "$work/apt.log"; exit 1; }
in_root sh -c "cd /build/sources && DEB_BUILD_OPTIONS=parallel=$(nproc) dpkg-buildpackage -us -uc -b" \
    >"$work/build.log" 2>&1 || { tail -n 60 "$work/build.log"; exit 1; }
ls "$root"/build/*.deb
