#!/bin/bash
# SPDX-License-Identifier: MIT
# Usage: build.sh SOURCE_DIR WORK_DIR FOLDER UMASK [nocheck] [HOST_ARCH]
# Copies the sources in SOURCE_DIR, a git checkout, without what git ignores
# (the build trees), into WORK_DIR/FOLDER and builds the packages there with
# Debian's own tools under UMASK: dpkg-buildpackage -us -uc -b, the tests
# skipped with "nocheck", cross-built for HOST_ARCH when given. The packages
# land in WORK_DIR.
set -euo pipefail
source=$1 work=$2 folder=$3 mask=$4 check=${5-} arch=${6-}
copy="$work/$folder"
rm -rf "$work"
mkdir -p "$copy"
git -C "$source" ls-files -z --cached --others --exclude-standard |
    tar -C "$source" --null -T - -cf - | tar -C "$copy" -xf -
options=("parallel=$(nproc)")
build=(dpkg-buildpackage -us -uc -b)
if [ "$check" = nocheck ]; then
    options+=(nocheck)
    build+=(-Pnocheck)
fi
if [ -n "$arch" ]; then
    build+=("-a$arch")
fi
cd "$copy"
umask "$mask"
if ! DEB_BUILD_OPTIONS="${options[*]}" "${build[@]}" >"$work/build.log" 2>&1; then
    tail -n 60 "$work/build.log"
    exit 1
fi
