#!/bin/bash
# SPDX-License-Identifier: MIT
# Usage: clean_root.sh BUILD_DIR VERSION RUNTIME_PACKAGE WORK_DIR SOURCE_DIR
# (VERSION as in the .debs' names: 0.5.0 from CPack, 0.5.0-1 from debian/)
# In a new Debian 12 root (debootstrap, from UNDO_DEMO_DEBIAN_MIRROR or
# deb.debian.org) with nothing but a compiler, CMake, make, pkgconf and
# dpkg-dev: installs the runtime package alone and purges it; then installs
# the program and the development package, runs the program, builds both
# installed examples as they are, and the counter through find_package and
# through pkg-config, shared and static; asks dpkg-shlibdeps what a shared
# consumer depends on; purges everything, and checks that the root holds the
# same files as before. Needs root and debootstrap: without them it is
# skipped (exit 77).
set -euo pipefail
build=$1 version=$2 runtime=$3 work=$4 source=$5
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
apt_get() { in_root apt-get -q -y --no-install-recommends "$@" >"$work/apt.log" 2>&1 || { cat "$work/apt.log"; exit 1; }; }
apt_get install g++ cmake make pkgconf dpkg-dev

# Every file of the root but the package manager's own records and caches.
files() { (cd "$root" && find . -xdev \( -path ./tmp -o -path ./var/cache -o -path ./var/lib/apt \
    -o -path ./var/lib/dpkg -o -path ./var/log \) -prune -o -print | sort); }
files >"$work/before"
mkdir "$root/debs"
cp "$build"/*_"$version"_*.deb "$root/debs/"
deb() { echo "/debs/$1_${version}_$(dpkg --print-architecture).deb"; }
expect() { # what a command printed against a file of the expected output
    if ! diff -u "$2" "$1"; then
        echo "FAILED: $3"
        exit 1
    fi
}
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
case=$source/tests/e2e/number-stack-worked-example
in_root undo-demo <"$case.in" >"$work/program.out"
expect "$work/program.out" "$case.out" "the installed program"
in_root test -s /usr/share/man/man1/undo-demo.1.gz

# Consumers, each built in /consumers of the root; `needs` tells whether a
# program loads the shared framework.
examples=/usr/share/doc/libundoframework-dev/examples
needs() { in_root readelf -d "$1" | grep -q "NEEDED.*libundoframework"; }
built() { # name, then cmake options
    local name=$1
    shift
    in_root cmake -S "/consumers/$name" -B "/consumers/$name/build" "$@" >"$work/cmake.log" 2>&1 &&
        in_root cmake --build "/consumers/$name/build" >>"$work/cmake.log" 2>&1 || { cat "$work/cmake.log"; exit 1; }
}
consumer() { # name, program, then cmake options
    local name=$1 program=$2
    shift 2
    built "$name" "$@"
    in_root "/consumers/$name/build/$program" >"$work/$name.out"
}
mkdir "$root/consumers"
cp -r "$root$examples/counter" "$root/consumers/"
consumer counter counter-demo
expect "$work/counter.out" "$root$examples/counter/expected-output.txt" "the installed counter example"
# The editor saves its document, then opens it again in a new process.
cp -r "$root$examples/editor" "$root/consumers/"
built editor
in_root /consumers/editor/build/editor-demo /consumers/editor/notes.saved >"$work/editor.out"
in_root /consumers/editor/build/editor-demo --reopen /consumers/editor/notes.saved >>"$work/editor.out"
expect "$work/editor.out" "$root$examples/editor/expected-output.txt" "the installed editor example"
needs /consumers/counter/build/counter-demo || { echo "FAILED: the counter does not link the shared framework"; exit 1; }
cp -r "$root$examples/counter" "$root/consumers/counter-static"
consumer counter-static counter-demo -DUndoFramework_USE_STATIC_LIBS=ON
expect "$work/counter-static.out" "$root$examples/counter/expected-output.txt" "the counter, static"
! needs /consumers/counter-static/build/counter-demo || { echo "FAILED: the static counter loads the library"; exit 1; }

sources="/consumers/counter/Counter.cpp /consumers/counter/main.cpp"
in_root sh -c "c++ -std=c++20 -o /consumers/pc-shared $sources \$(pkg-config --cflags --libs undoframework)"
in_root sh -c "c++ -std=c++20 -o /consumers/pc-static $sources \$(pkg-config --static --cflags undoframework) \
    -Wl,-Bstatic \$(pkg-config --static --libs undoframework) -Wl,-Bdynamic"
for linked in shared static; do
    in_root "/consumers/pc-$linked" >"$work/pc.out"
    expect "$work/pc.out" "$root$examples/counter/expected-output.txt" "the counter over pkg-config, $linked"
done
needs /consumers/pc-shared && ! needs /consumers/pc-static || { echo "FAILED: pkg-config's libraries"; exit 1; }
if [ -n "$(in_root pkg-config --cflags-only-I --libs-only-L undoframework)" ]; then
    echo "FAILED: pkg-config names system folders: $(in_root pkg-config --cflags --libs undoframework)"
    exit 1
fi

mkdir -p "$root/consumers/consumer/debian"
printf 'Source: consumer\n' >"$root/consumers/consumer/debian/control"
depends=$(in_root sh -c 'cd /consumers/consumer && dpkg-shlibdeps -O /consumers/counter/build/counter-demo')
echo "$depends"
# The upstream version: a Debian revision (-1) is no part of the library's.
upstream=${version%-*}
case $depends in
    *"$runtime (>= $upstream)"*) ;;
    *) echo "FAILED: a consumer's dependencies do not ask for $runtime (>= $upstream)"; exit 1 ;;
esac

rm -rf "$root/consumers"
left_nothing undo-demo libundoframework-dev "$runtime"
echo "installed, used and purged cleanly"
