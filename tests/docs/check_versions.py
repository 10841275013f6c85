# SPDX-License-Identifier: MIT
"""Checks that the versions the documents and the examples name are the
project's: every find_package(UndoFramework X.Y), every soname
libundoframework.so.X.Y and every "X.Y.x".

Usage: check_versions.py SOURCE_DIR VERSION SOVERSION"""

import glob
import os
import re
import sys


def main():
    root, version, soversion = sys.argv[1:4]
    minor = ".".join(version.split(".")[:2])
    files = ["README.md", "CONTRIBUTING.md", *glob.glob("docs/*.md", root_dir=root),
             *glob.glob("examples/*/CMakeLists.txt", root_dir=root)]
    wrong = []
    for name in files:
        with open(os.path.join(root, name), encoding="utf-8") as text:
            content = text.read()
        for pattern, expected in ((r"find_package\(UndoFramework (\d+\.\d+)", minor),
                                  (r"libundoframework\.so\.(\d+(?:\.\d+)?)\b", soversion),
                                  (r"\b(\d+\.\d+)\.x\b", minor)):
            wrong += [f"{name}: {found}, expected {expected}"
                      for found in re.findall(pattern, content) if found != expected]
    if wrong:
        sys.exit("versions that are not the project's:\n" + "\n".join(wrong))
    print(f"{len(files)} files name version {version} and soname {soversion} alone")


if __name__ == "__main__":
    main()
