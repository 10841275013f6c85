# SPDX-License-Identifier: MIT
"""Checks that .ci/run runs the README's test command and nothing else that
tests: the command it prints is the README's, and it starts no workflow
other than the packages' and no test runner of its own.

Usage: check_ci.py SOURCE_DIR"""

import os
import re
import subprocess
import sys


def main():
    root = sys.argv[1]
    with open(os.path.join(root, "README.md"), encoding="utf-8") as readme:
        block = re.search(r"^Build and run every test:\n\n```\n(.*?)```\n", readme.read(), re.M | re.S)
    if not block:
        sys.exit("README.md has no test command after \"Build and run every test:\"")
    printed = subprocess.run(["bash", os.path.join(root, ".ci", "run"), "--print-test-command"],
                             check=True, capture_output=True, text=True).stdout
    if printed != block.group(1):
        sys.exit(f".ci/run would run {printed!r}, the README says {block.group(1)!r}")
    with open(os.path.join(root, ".ci", "run"), encoding="utf-8") as script:
        lines = [line for line in script if not line.lstrip().startswith("#")]
    own = [line.strip() for line in lines
           if re.search(r"\bctest\b|--workflow --preset (?!package\b)", line)]
    if own:
        sys.exit(f".ci/run runs tests of its own: {own}")
    print("1 passed, 0 failed")


if __name__ == "__main__":
    main()
