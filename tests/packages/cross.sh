#!/bin/bash
# SPDX-License-Identifier: MIT
# Usage: cross.sh SOURCE_DIR WORK_DIR NATIVE_DEBS
# Cross-builds the packages for i386 and checks that every file the
# Multi-Arch: same packages share with the native ones (NATIVE_DEBS) outside
# an architecture's folder is the same, and that the build gave no compiler
# warning. Skipped (exit 77) without Debian's i386 cross compiler
# (crossbuild-essential-i386).
set -euo pipefail
here=$(dirname "$0")
if ! command -v i686-linux-gnu-g++ >/dev/null; then
    echo "skipped: no i686-linux-gnu-g++"
    exit 77
fi
bash "$here/build.sh" "$1" "$2" sources 022 nocheck i386
# The code is clean where size_t is 32 bits wide too: a compiler's warning
# in the cross build fails it.
if grep -E '\.(h|cpp):[0-9]+:[0-9]+: warning:' "$2/build.log"; then
    echo "the i386 build warned"
    exit 1
fi
python3 "$here/compare.py" multiarch "$3" "$2"
