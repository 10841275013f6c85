#!/bin/bash
# SPDX-License-Identifier: MIT
# Usage: reproducible.sh SOURCE_DIR WORK_DIR
# Builds the packages twice, from two paths and under umask 022 and 077, and
# checks that they are the same bytes. The tests are left out: they make no
# file of the packages.
set -euo pipefail
here=$(dirname "$0")
bash "$here/build.sh" "$1" "$2/022" one 022 nocheck
bash "$here/build.sh" "$1" "$2/077" two 077 nocheck
python3 "$here/compare.py" same "$2/022" "$2/077"
