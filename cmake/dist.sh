#!/bin/bash
# SPDX-License-Identifier: MIT
# Usage: dist.sh SOURCE_DIR VERSION OUTPUT
# Writes the release tarball OUTPUT (.tar.xz) of the git checkout SOURCE_DIR:
# every file it tracks, as the tree holds it, but debian/ (a distribution's
# packaging comes beside an upstream tarball, not in it), under the top
# folder undo-demo-VERSION/. The same tree gives the same bytes: names
# sorted, owner and group 0, mode 755 for what git keeps executable and 644
# for the rest, whatever the checkout's umask, and every file time the date
# of the release's entry in packaging/changelog, which must be VERSION's.
set -euo pipefail
source=$1 version=$2 output=$3
changelog=$source/packaging/changelog
released=$(sed -n '1s/^undo-demo (\([^)]*\)).*/\1/p' "$changelog")
if [ "$released" != "$version" ]; then
    echo "packaging/changelog begins at ${released:-no release}, not at $version" >&2
    exit 1
fi
date=$(sed -n 's/^ -- .*>  //p' "$changelog" | head -n 1)
epoch=$(date -d "$date" +%s)
top=undo-demo-$version
git -C "$source" ls-files -z | grep -zv '^debian/' | LC_ALL=C sort -z |
    tar -C "$source" --format=gnu --transform="s,^,$top/," --mtime="@$epoch" \
        --owner=0 --group=0 --numeric-owner --mode='u+rw,a+rX,go-w' --no-recursion \
        --null --files-from=- -cf - |
    xz -6 --threads=1 >"$output.part"
mv "$output.part" "$output"
echo "$output"
