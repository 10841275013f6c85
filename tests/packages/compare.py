# SPDX-License-Identifier: MIT
"""Compares two sets of built packages.

Usage: compare.py same FIRST_DIR SECOND_DIR
         every .deb of FIRST_DIR is byte for byte the one of SECOND_DIR
       compare.py multiarch NATIVE_DIR CROSS_DIR
         in each "Multi-Arch: same" package, every file that both
         architectures' packages hold outside an architecture's own folder
         has the same bytes, so that the two install side by side"""

import glob
import hashlib
import os
import subprocess
import sys
import tempfile


def debs(folder):
    found = sorted(glob.glob(os.path.join(folder, "*.deb")))
    if not found:
        sys.exit(f"no packages in {folder}")
    return found


def same(first, second):
    for package in debs(first):
        other = os.path.join(second, os.path.basename(package))
        if not os.path.exists(other):
            sys.exit(f"{os.path.basename(package)} was not built again")
        with open(package, "rb") as a, open(other, "rb") as b:
            if a.read() != b.read():
                sys.exit(f"{os.path.basename(package)} differs between {first} and {second}")
        print(f"{os.path.basename(package)}: the same")


def field(package, name):
    return subprocess.run(["dpkg-deb", "-f", package, name], check=True, capture_output=True,
                          text=True).stdout.strip()


def shared_files(package, triplet):
    """Every regular file and link outside the architecture's folders, with a digest."""
    with tempfile.TemporaryDirectory() as tree:
        subprocess.run(["dpkg-deb", "-x", package, tree], check=True)
        files = {}
        for folder, _, names in os.walk(tree):
            for name in names:
                path = os.path.join(folder, name)
                relative = os.path.relpath(path, tree)
                if triplet in relative:
                    continue
                if os.path.islink(path):
                    files[relative] = "-> " + os.readlink(path)
                else:
                    with open(path, "rb") as content:
                        files[relative] = hashlib.sha256(content.read()).hexdigest()
        return files


def multiarch(native, cross):
    compared = 0
    for package in debs(native):
        if field(package, "Multi-Arch") != "same":
            continue
        name, architecture = field(package, "Package"), field(package, "Architecture")
        others = glob.glob(os.path.join(cross, f"{name}_*.deb"))
        if len(others) != 1:
            sys.exit(f"no cross-built {name}")
        other = others[0]
        other_architecture = field(other, "Architecture")
        triplets = [subprocess.run(["dpkg-architecture", "-a", a, "-qDEB_HOST_MULTIARCH"], check=True,
                                   capture_output=True, text=True).stdout.strip()
                    for a in (architecture, other_architecture)]
        ours, theirs = shared_files(package, triplets[0]), shared_files(other, triplets[1])
        for path in sorted(set(ours) & set(theirs)):
            if ours[path] != theirs[path]:
                sys.exit(f"{name}: {path} differs between {architecture} and {other_architecture}")
            compared += 1
        print(f"{name}: {len(set(ours) & set(theirs))} shared files the same on {architecture} and "
              f"{other_architecture}")
    if compared == 0:
        sys.exit("no Multi-Arch: same package compared")


if __name__ == "__main__":
    if len(sys.argv) != 4 or sys.argv[1] not in ("same", "multiarch"):
        sys.exit(__doc__)
    (same if sys.argv[1] == "same" else multiarch)(sys.argv[2], sys.argv[3])
