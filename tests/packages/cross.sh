#!/bin/bash
# SPDX-License-Identifier: MIT
# Usage: cross.sh SOURCE_DIR WORK_DIR NATIVE_DEBS
# Cross-builds the packages for i386 and checks that every file the
# Multi-Arch: same packages share with the native ones (NATIVE_DEBS) outside
# an architecture's folder is the same. Skipped (exit 77) without Debian's
# i386 cross compiler (crossbuild-essential-i386).
set -euo pipefail
here=$(dirname "$0")
if ! command -v i686-linux-gnu-g++ >/dev/null; then
    echo "skipped: no i686-linux-gnu-g++"
    exit 77
fi
bash "$here/build.sh" "$1" "$2" sources 022 nocheck i386
python3 "$here/compare.py" multiarch "$3" "$2"
