# SPDX-License-Identifier: MIT
"""Runs the program on a pseudo-terminal as a person would: waits for the
prompt before typing, types a number, sees it listed, ends with an empty line."""

import os
import pty
import select
import sys

PROMPT = b"Enter something, or 'Enter' to exit: "
PATIENCE = 30  # seconds to wait for the program before calling it stuck


def read_until(fd, marker):
    """Reads the terminal until `marker` has appeared; returns all read."""
    seen = b""
    while marker not in seen:
        ready, _, _ = select.select([fd], [], [], PATIENCE)
        if not ready:
            sys.exit(f"no {marker!r} on the terminal; it shows {seen!r}")
        try:
            chunk = os.read(fd, 4096)
        except OSError:  # the terminal closed
            chunk = b""
        if not chunk:
            sys.exit(f"terminal closed before {marker!r}; it shows {seen!r}")
        seen += chunk
    return seen.replace(b"\r\n", b"\n")


def main():
    try:
        pid, fd = pty.fork()
    except OSError as error:
        print(f"skipped: no pseudo-terminal: {error}")
        sys.exit(77)  # CTest's skip code
    if pid == 0:
        os.execv(sys.argv[1], [sys.argv[1]])

    banner = read_until(fd, PROMPT)
    if b"'U' for undo command\n" not in banner:
        sys.exit(f"no banner before the first prompt: {banner!r}")

    os.write(fd, b"5\n")
    answer = read_until(fd, PROMPT)
    if b"Last vector value (typically your answer) is: 5\nnumbers[0]: 5\n" not in answer:
        sys.exit(f"5 was not listed: {answer!r}")

    os.write(fd, b"\n")
    _, status = os.waitpid(pid, 0)
    if not os.WIFEXITED(status) or os.WEXITSTATUS(status) != 0:
        sys.exit(f"the program ended with wait status {status}, expected exit status 0")
    print("terminal session as expected")


if __name__ == "__main__":
    main()
