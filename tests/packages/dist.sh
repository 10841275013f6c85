#!/bin/bash
# SPDX-License-Identifier: MIT
# Usage: dist.sh SOURCE_DIR VERSION WORK_DIR
# Makes the release tarball of the git checkout SOURCE_DIR twice, under umask
# 022 and 077, and checks that both are the same bytes and hold what a
# release holds: every tracked file but debian/, under undo-demo-VERSION/,
# owned by 0, dated as the release's changelog entry, mode 755 where git
# keeps the file executable and 644 elsewhere, whatever the checkout's
# umask. Leaves the tarball in WORK_DIR/undo-demo-VERSION.tar.xz for the
# tests that build from it.
set -euo pipefail
source=$1 version=$2 work=$3
top=undo-demo-$version
rm -rf "$work"
mkdir -p "$work/again"
(umask 022 && bash "$source/cmake/dist.sh" "$source" "$version" "$work/$top.tar.xz" >/dev/null)
(umask 077 && bash "$source/cmake/dist.sh" "$source" "$version" "$work/again/$top.tar.xz" >/dev/null)
cmp "$work/$top.tar.xz" "$work/again/$top.tar.xz" || { echo "FAILED: two tarballs of one tree differ"; exit 1; }

# Each file with the mode git keeps for it.
git -C "$source" ls-files -s | awk -v top="$top" -F '\t' '$2 !~ /^debian\// {
        split($1, field, " "); print (field[1] == "100755" ? "-rwxr-xr-x" : "-rw-r--r--") " " top "/" $2 }' |
    LC_ALL=C sort -k 2 >"$work/expected"
tar --numeric-owner -tvJf "$work/$top.tar.xz" | awk '{ print $1 " " $6 }' | LC_ALL=C sort -k 2 >"$work/listed"
diff -u "$work/expected" "$work/listed" || { echo "FAILED: the tarball holds other files or modes than the tree"; exit 1; }
stamp=$(date -u -d "@$(dpkg-parsechangelog -l "$source/packaging/changelog" -STimestamp)" '+%Y-%m-%d %H:%M:%S')
odd=$(tar --full-time --numeric-owner -tvJf "$work/$top.tar.xz" | awk -v stamp="$stamp" '$2 != "0/0" || $4 " " $5 != stamp')
if [ -n "$odd" ]; then
    echo "FAILED: entries not owned by 0 or not dated $stamp:"
    echo "$odd"
    exit 1
fi
echo "$top.tar.xz: $(wc -l <"$work/listed") files, the same bytes twice"
