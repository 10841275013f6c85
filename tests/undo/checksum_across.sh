#!/bin/sh
# SPDX-License-Identifier: MIT
# The checksum on another processor: ChecksumAcross built for 64-bit ARM and
# run under qemu as a processor with the CRC-32C instructions, whose lines
# must be this build's. Skipped (77) where the cross compiler or qemu is not
# installed.
#   checksum_across.sh SOURCE_DIR GENERATED_DIR HOST_PROGRAM WORK_DIR
set -eu
source_dir=$1 generated_dir=$2 host_program=$3 work_dir=$4
if ! command -v aarch64-linux-gnu-g++ >/dev/null || ! command -v qemu-aarch64 >/dev/null; then
    echo "no aarch64-linux-gnu-g++ or qemu-aarch64: skipped"
    exit 77
fi
mkdir -p "$work_dir"
aarch64-linux-gnu-g++ -std=c++20 -O2 -static -DUNDO_FRAMEWORK_STATIC_DEFINE \
    -I"$source_dir/src" -I"$generated_dir" \
    "$source_dir/src/undo/Checksum.cpp" "$source_dir/tests/undo/ChecksumAcross.cpp" -o "$work_dir/checksum-aarch64"
aarch64-linux-gnu-objdump -d "$work_dir/checksum-aarch64" | grep -q crc32cx || {
    echo "the ARM build has no CRC32CX instruction"
    exit 1
}
"$host_program" >"$work_dir/host.txt"
qemu-aarch64 -cpu max "$work_dir/checksum-aarch64" >"$work_dir/aarch64.txt"
cmp "$work_dir/host.txt" "$work_dir/aarch64.txt"
echo "$(wc -l <"$work_dir/host.txt") checksums the same on 64-bit ARM"
