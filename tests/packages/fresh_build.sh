#!/bin/bash
# SPDX-License-Identifier: MIT
# Usage: fresh_build.sh TARBALL SOURCE_DIR WORK_DIR
# In a new Debian 12 root (new_root.sh) with nothing else installed, as a
# packager would: the release tarball TARBALL (undo-demo-X.Y.Z.tar.xz) is
# the orig tarball, the packaging is SOURCE_DIR's debian/; the source package
# is built from them (dpkg-source -b) and unpacked again (dpkg-source -x),
# its build-dependencies installed (apt-get build-dep), which must then be
# complete, and the packages built in the unpacked tree twice, source and
# binary: with the tests, then again without them, which needs
# `debian/rules clean` to leave the tree as it was unpacked. Needs root and
# debootstrap: without them it is skipped (exit 77).
set -euo pipefail
tarball=$1 source=$2 work=$3
release=$(basename "$tarball" .tar.xz)
version=${release#undo-demo-}
# shellcheck source=tests/packages/new_root.sh
. "$(dirname "$0")/new_root.sh"
# The tests need terminals.
mount --bind /dev/pts "$root/dev/pts"
mount -t proc proc "$root/proc"
# The root goes only once nothing of the host is mounted in it.
trap 'umount "$root/dev/pts" "$root/proc" && rm -rf "$work"' EXIT
mkdir -p "$root/build"
cp "$tarball" "$root/build/undo-demo_$version.orig.tar.xz"
tar -C "$root/build" -xJf "$tarball"
cp -r "$source/debian" "$root/build/$release/debian"
in_root sh -c "apt-get update -q && cd /build/$release && apt-get build-dep -y -q --no-install-recommends ./" \
    >"$work/apt.log" 2>&1 || { cat "$work/apt.log"; exit 1; }
in_root sh -c "cd /build && dpkg-source -b $release && dpkg-source -x undo-demo_*.dsc unpacked" \
    >"$work/source.log" 2>&1 || { cat "$work/source.log"; exit 1; }
build() {
    in_root sh -c "cd /build/unpacked && DEB_BUILD_OPTIONS='$1 parallel=$(nproc)' dpkg-buildpackage -us -uc $2" \
        >"$work/build.log" 2>&1 || { tail -n 60 "$work/build.log"; exit 1; }
}
build "" ""
build nocheck -Pnocheck
ls "$root"/build/*.dsc "$root"/build/*.deb
