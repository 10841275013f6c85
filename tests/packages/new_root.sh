# SPDX-License-Identifier: MIT
# Sourced by the tests that work in a new Debian 12 root, with `work` set to
# their folder: skips (exit 77) without root or debootstrap, makes the root
# in $work/root (debootstrap, from UNDO_DEMO_DEBIAN_MIRROR or
# deb.debian.org), removes $work on exit, and defines `in_root`, which runs
# a command there with a clean environment, and `copy_sources SOURCE DEST`,
# which copies a git checkout's files into a folder of the root.
if [ "$(id -u)" -ne 0 ] || ! command -v debootstrap >/dev/null; then
    echo "skipped: needs root and debootstrap"
    exit 77
fi
root=$work/root
rm -rf "$work"
mkdir -p "$work"
trap 'rm -rf "$work"' EXIT
debootstrap --variant=minbase bookworm "$root" "${UNDO_DEMO_DEBIAN_MIRROR:-http://deb.debian.org/debian}" \
    >"$work/debootstrap.log" 2>&1 || { cat "$work/debootstrap.log"; exit 1; }
in_root() { chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LC_ALL=C.UTF-8 \
    DEBIAN_FRONTEND=noninteractive "$@"; }
copy_sources() {
    mkdir -p "$root$2"
    git -C "$1" ls-files -z | tar -C "$1" --null -T - -cf - | tar -C "$root$2" -xf -
}
