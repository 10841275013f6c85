#!/bin/bash
# SPDX-License-Identifier: MIT
# Usage: clean_root.sh DEBS_DIR VERSION RUNTIME_PACKAGE WORK_DIR SOURCE_DIR
# In a new Debian 12 root (new_root.sh) with nothing but the installed-package
# tests' dependencies (debian/tests/control): installs the runtime package alone and purges it;
# then installs the three packages of VERSION from DEBS_DIR and runs
# debian/tests/installed from a copy of the sources in SOURCE_DIR (a git
# checkout), as autopkgtest would; purges everything, and checks that the
# root holds the same files as before. Needs root and debootstrap: without
# them it is skipped (exit 77).
set -euo pipefail
debs=$1 version=$2 runtime=$3 work=$4 source=$5
# shellcheck source=tests/packages/new_root.sh
. "$(dirname "$0")/new_root.sh"
apt_get() { in_root apt-get -q -y --no-install-recommends "$@" >"$work/apt.log" 2>&1 || { cat "$work/apt.log"; exit 1; }; }
apt_get install g++ cmake make pkgconf dpkg-dev

# Every file of the root but the package manager's own records and caches.
files() { (cd "$root" && find . -xdev \( -path ./tmp -o -path ./var/cache -o -path ./var/lib/apt \
    -o -path ./var/lib/dpkg -o -path ./var/log \) -prune -o -print | sort); }
files >"$work/before"
mkdir "$root/debs"
cp "$debs"/*_"$version"_*.deb "$root/debs/"
deb() { echo "/debs/$1_${version}_$(dpkg --print-architecture).deb"; }
left_nothing() {
    apt_get purge "$@"
    files | grep -v '^\./debs' >"$work/after"
    if ! diff -u "$work/before" "$work/after"; then
        echo "FAILED: purging $* left the files above"
        exit 1
    fi
}

# The shared library on its own.
apt_get install "$(deb "$runtime")"
in_root ldconfig -p | grep -q "libundoframework.so.${version%.*} " || { echo "FAILED: ldconfig does not know the library"; exit 1; }
left_nothing "$runtime"

apt_get install "$(deb undo-demo)" "$(deb libundoframework-dev)" "$(deb "$runtime")"
# The installed-package tests (debian/tests), run as autopkgtest runs them:
# from the source tree, with the packages and the tests' dependencies
# installed.
copy_sources "$source" /src
mkdir "$root/src-tmp"
in_root sh -c 'cd /src && AUTOPKGTEST_TMP=/src-tmp debian/tests/installed' || { echo "FAILED: debian/tests/installed"; exit 1; }
rm -rf "$root/src" "$root/src-tmp"
left_nothing undo-demo libundoframework-dev "$runtime"
echo "installed, used and purged cleanly"
