# SPDX-License-Identifier: MIT
"""Checks one built package for what it must and must not hold, and that
lintian finds nothing to say at the pedantic level but that this is a first
upload that closes no bug, and no hardening tag.

Usage: check_package.py BUILD_DIR NAME VERSION KIND [RUNTIME]
KIND: program, development (RUNTIME: the runtime package it must depend on),
or runtime."""

import glob
import io
import os
import re
import subprocess
import sys
import tarfile

# Both builds of the library, static and shared, and a CMake package of each.
FRAMEWORK = ["include/undo/Undo.h", "include/undo/UndoFrontEnd.h", "include/undo/UndoRecords.h",
             "include/undo/UndoFrameworkExport.h", "cmake/UndoFramework/UndoFrameworkConfig.cmake",
             "cmake/UndoFramework/UndoFrameworkStaticTargets.cmake",
             "cmake/UndoFramework/UndoFrameworkSharedTargets.cmake", "libundoframework.a",
             r"libundoframework\.so( -> libundoframework\.so\.[0-9.]*)?",
             "pkgconfig/undoframework.pc", "doc/libundoframework-dev/framework.md.gz",
             "doc/libundoframework-dev/saved-history.md.gz",
             "doc/libundoframework-dev/examples/editor/main.cpp", "doc/libundoframework-dev/copyright"]

failures = []


def holds(listing, *patterns):
    for pattern in patterns:
        if not any(re.search(pattern + "$", line) for line in listing):
            failures.append(f"holds no {pattern}")


def lacks(listing, *patterns):
    for pattern in patterns:
        if any(re.search(pattern, line) for line in listing):
            failures.append(f"holds {pattern}")


def lintian_clean(deb):
    def report(*options):
        run = subprocess.run(["lintian", *options, deb], capture_output=True, text=True)
        # CI runs as root, which lintian mentions on every run.
        return [line for line in (run.stdout + run.stderr).splitlines() if "root privileges" not in line]
    pedantic = [line for line in report("--pedantic", "-I")
                if not line.startswith("I: ") and "initial-upload-closes-no-bugs" not in line]
    hardening = [line for line in report("-I") if "hardening" in line]
    failures.extend(f"lintian: {line}" for line in pedantic + hardening)


def check_deb(build, name, version, kind, runtime):
    debs = glob.glob(os.path.join(build, f"{name}_{version}_*.deb"))
    if len(debs) != 1:
        sys.exit(f"{len(debs)} packages {name}_{version}_*.deb in {build}, expected 1")
    deb = debs[0]
    listing = subprocess.run(["dpkg-deb", "--contents", deb], check=True, capture_output=True,
                             text=True).stdout.splitlines()
    if kind == "program":
        holds(listing, "bin/undo-demo", "man1/undo-demo.1.gz", "doc/undo-demo/copyright", "doc/undo-demo/README.md.gz",
              "doc/undo-demo/changelog.gz", "doc/undo-demo/changelog.Debian.gz")
        lacks(listing, "include/", r"\.a$", "pkgconfig", "cmake/")
    elif kind == "development":
        holds(listing, *FRAMEWORK)
        lacks(listing, "bin/", "man1/", r"/libundoframework\.so\.[0-9.]*$")
        # Installed in /usr, its pkg-config file names the system's folders,
        # which pkg-config leaves out of the flags.
        pc = [line.split()[-1] for line in listing if line.endswith("/undoframework.pc")][0]
        files = subprocess.run(["dpkg-deb", "--fsys-tarfile", deb], check=True, capture_output=True).stdout
        with tarfile.open(fileobj=io.BytesIO(files)) as tar:
            if "prefix=/usr" not in tar.extractfile(pc).read().decode().splitlines():
                failures.append("its pkg-config file's prefix is not /usr")
        depends = subprocess.run(["dpkg-deb", "-f", deb, "Depends"], check=True, capture_output=True,
                                 text=True).stdout
        if runtime not in depends:
            failures.append(f"depends on {depends.strip()!r}, not on {runtime}")
    else:
        holds(listing, r"libundoframework.so.[0-9.]*")
        lacks(listing, "include/", "bin/", r"\.a$")
    if kind != "program":
        multiarch = subprocess.run(["dpkg-deb", "-f", deb, "Multi-Arch"], check=True, capture_output=True,
                                   text=True).stdout.strip()
        if multiarch != "same":
            failures.append(f"Multi-Arch is {multiarch!r}, not same")
    lintian_clean(deb)


def main():
    build, name, version, kind = sys.argv[1:5]
    check_deb(build, name, version, kind, sys.argv[5] if len(sys.argv) > 5 else "")
    if failures:
        sys.exit(f"{name}:\n" + "\n".join(failures))
    print(f"{name}: as expected")


if __name__ == "__main__":
    main()
