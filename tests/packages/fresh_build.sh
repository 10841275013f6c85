#!/bin/bash
# SPDX-License-Identifier: MIT
# Usage: fresh_build.sh SOURCE_DIR WORK_DIR
# In a new Debian 12 root (new_root.sh) with nothing else installed:
# `apt-get build-dep ./` and `dpkg-buildpackage -us -uc -b` in a copy of the
# sources in SOURCE_DIR (a git checkout), tests included, as a packager
# would; the build-dependencies must then be complete. Needs root and
# debootstrap: without them it is skipped (exit 77).
set -euo pipefail
source=$1 work=$2
# shellcheck source=tests/packages/new_root.sh
. "$(dirname "$0")/new_root.sh"
# The tests need terminals.
mount --bind /dev/pts "$root/dev/pts"
mount -t proc proc "$root/proc"
# The root goes only once nothing of the host is mounted in it.
trap 'umount "$root/dev/pts" "$root/proc" && rm -rf "$work"' EXIT
copy_sources "$source" /build/sources
in_root sh -c 'apt-get update -q && cd /build/sources && apt-get build-dep -y -q --no-install-recommends ./' \
    >"$work/apt.log" 2>&1 || { cat "$work/apt.log"; exit 1; }
in_root sh -c "cd /build/sources && DEB_BUILD_OPTIONS=parallel=$(nproc) dpkg-buildpackage -us -uc -b" \
    >"$work/build.log" 2>&1 || { tail -n 60 "$work/build.log"; exit 1; }
ls "$root"/build/*.deb
