# SPDX-License-Identifier: MIT
"""Checks that every code block a document marks as quoted, with a line
<!-- quoted from PATH --> right above it, stands word for word in PATH, so
that the document shows code that is compiled and tested.

Usage: check_quotes.py DOCUMENT [ROOT]

PATH is relative to ROOT, by default the document's own folder."""

import os
import re
import sys

QUOTE = re.compile(r"<!-- quoted from (\S+) -->\n```\w*\n(.*?)```\n", re.S)


def main():
    document = sys.argv[1]
    root = sys.argv[2] if len(sys.argv) > 2 else os.path.dirname(os.path.abspath(document))
    with open(document, encoding="utf-8") as text:
        quotes = QUOTE.findall(text.read())
    if not quotes:
        sys.exit(f"{document} quotes no code")
    for path, block in quotes:
        with open(os.path.join(root, path), encoding="utf-8") as source:
            if block not in source.read():
                sys.exit(f"{document} quotes {path}, but the block differs from it:\n{block}")
    print(f"{len(quotes)} passed, 0 failed")


if __name__ == "__main__":
    main()
