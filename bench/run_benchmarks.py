#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""End-to-end benchmark: the program against the I/O floor of its own output.

For each generated session, the floor replays the program's exact output with
one write per flush point and no other work (see IoFloor.cpp). Both run in
turn, A B A B ..., with standard output to a file (in memory, on /dev/shm
where there is one, so that disk write-back does not blur the figures); the
ratio program/floor is
taken pair by pair and its median is reported, with the system calls that the
program makes per flush point and per KiB of input (counted with strace).
With --pipe, standard input and output are pipes instead (`cat` at either
end, for the floor too), which the program watches while it reads, and the
`poll` calls per read are reported beside.

Usage: run_benchmarks.py [--build build/release] [--pairs 15] [--pipe]
Build first: cmake --preset release && cmake --build --preset release"""

import argparse
import hashlib
import os
import random
import shutil
import statistics
import subprocess
import sys
import tempfile
import time


def steady(generator):
    """A few items, then tens of thousands of undo and redo lines."""
    lines = ["5", "7", "+", "3", "apple", "pear tree", "-", "42"]
    pattern = ["U", "U", "u", "R", "r", "R", "U", "R"]
    lines += [pattern[i % len(pattern)] for i in range(60_000)]
    return lines


def growing(generator):
    """Thousands of numbers and strings: the listings grow with every line."""
    lines = []
    for i in range(1_200):
        lines.append(str(generator.randrange(1 << 32)))
        lines.append(f"line {i}: " + "x" * generator.randrange(60))
    return lines


def mixed(generator):
    """A random mix of every kind of line, refusals included."""
    lines = []
    for _ in range(8_000):
        roll = generator.random()
        if roll < 0.16:
            lines.append(str(generator.randrange(1 << 32)))
        elif roll < 0.26:
            lines.append("text " + "y" * generator.randrange(80))
        elif roll < 0.34:
            lines.append("+")
        elif roll < 0.42:
            lines.append("-")
        elif roll < 0.80:
            lines.append("U")
        else:
            lines.append("R")
    return lines


SHAPES = {"steady": steady, "growing": growing, "mixed": mixed}


def run_timed(command, stdin_path, stdout_path, pipe=False):
    with open(stdin_path, "rb") as source, open(stdout_path, "wb") as sink:
        start = time.perf_counter()
        if not pipe:
            subprocess.run(command, stdin=source, stdout=sink, check=True)
            return time.perf_counter() - start
        feeder = subprocess.Popen(["cat"], stdin=source, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        process = subprocess.Popen(command, stdin=feeder.stdout, stdout=subprocess.PIPE)
        drain = subprocess.Popen(["cat"], stdin=process.stdout, stdout=sink)
        feeder.stdout.close()
        process.stdout.close()
        if process.wait() != 0 or drain.wait() != 0:
            sys.exit(f"{command[0]} failed on pipes")
        feeder.wait()  # the floor reads no input: its feeder may end on a broken pipe
        return time.perf_counter() - start


def syscalls(program, session_path, work, pipe=False):
    """The program's read and write system calls, counted by the kernel's
    tracepoints through perf where they can be read, else by strace (slow),
    else None; on pipes, its `poll` calls too, by strace."""
    log = os.path.join(work, "strace.log")
    if pipe:
        return traced(["sh", "-c", 'cat "$1" | strace -c -e trace=read,write,poll -o "$2" "$0" | cat > /dev/null',
                       program, session_path, log], log, ("read", "write", "poll"))
    with open(session_path, "rb") as source:
        counted = subprocess.run(
            ["perf", "stat", "-x,", "-e", "syscalls:sys_enter_read,syscalls:sys_enter_write", program],
            stdin=source, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True, check=False) \
            if shutil.which("perf") else None
    if counted and counted.returncode == 0:
        counts = {}
        for line in counted.stderr.splitlines():
            fields = line.split(",")
            if len(fields) > 2 and fields[0].isdigit() and fields[2].startswith("syscalls:sys_enter_"):
                counts[fields[2].removeprefix("syscalls:sys_enter_")] = int(fields[0])
        if len(counts) == 2:
            return counts
    if shutil.which("strace") is None:
        return None
    with open(session_path, "rb") as source:
        return traced(["strace", "-f", "-c", "-e", "trace=read,write", "-o", log, program], log, ("read", "write"),
                      stdin=source)


def traced(command, log, calls, stdin=None):
    """Runs `command`, which has strace -c write `log`, and returns its counts of `calls`."""
    subprocess.run(command, stdin=stdin, stdout=subprocess.DEVNULL, check=True)
    counts = dict.fromkeys(calls, 0)
    with open(log) as report:
        for line in report:
            fields = line.split()
            if fields and fields[-1] in counts:
                counts[fields[-1]] = int(fields[3])
    return counts


def trace_digest(trace_path):
    """The number of flush points in a trace, and a digest of its output."""
    digest, records = hashlib.sha256(), 0
    with open(trace_path, "rb") as trace:
        while header := trace.read(4):
            digest.update(trace.read(int.from_bytes(header, "little")))
            records += 1
    return records, digest.hexdigest()


def file_digest(path):
    with open(path, "rb") as written:
        return hashlib.file_digest(written, "sha256").hexdigest()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default="build/release")
    parser.add_argument("--pairs", type=int, default=15)
    parser.add_argument("--pipe", action="store_true", help="standard input and output are pipes")
    args = parser.parse_args()
    program = os.path.join(args.build, "undo-demo")
    capture = os.path.join(args.build, "bench", "capture-session")
    floor = os.path.join(args.build, "bench", "io-floor")

    print(f"{'session':8} {'input KiB':>9} {'flushes':>9} {'output MiB':>10} {'program s':>9} {'floor s':>8}"
          f" {'ratio':>6} {'writes/flush':>12} {'reads/flush':>11} {'writes/KiB':>10} {'reads/KiB':>9}"
          + (f" {'polls/read':>10}" if args.pipe else ""))
    with tempfile.TemporaryDirectory(dir=args.build) as work:
        for name, shape in SHAPES.items():
            session = os.path.join(work, f"{name}.in")
            with open(session, "w") as out:
                out.write("\n".join(shape(random.Random(name)) + [""]) + "\n")
            trace = os.path.join(work, f"{name}.trace")
            with open(session, "rb") as source, open(trace, "wb") as sink:
                subprocess.run([capture], stdin=source, stdout=sink, check=True)
            flushes, expected = trace_digest(trace)

            output = os.path.join("/dev/shm" if os.path.isdir("/dev/shm") else work, f"undo-demo-bench-{os.getpid()}")
            run_timed([program], session, output)
            if file_digest(output) != expected:
                sys.exit(f"{name}: the program's output differs from its captured trace")
            output_mib = os.path.getsize(output) / 2**20

            ratios, program_times, floor_times = [], [], []
            run_timed([program], session, output, args.pipe)  # warm-up
            run_timed([floor, trace], session, output, args.pipe)  # warm-up
            for _ in range(args.pairs):
                program_times.append(run_timed([program], session, output, args.pipe))
                floor_times.append(run_timed([floor, trace], session, output, args.pipe))
                ratios.append(program_times[-1] / floor_times[-1])

            input_kib = os.path.getsize(session) / 1024
            counts = syscalls(program, session, work, args.pipe)
            def per(calls, unit):
                return f"{counts[calls] / unit:.3f}" if counts else "n/a"

            os.remove(output)
            print(f"{name:8} {input_kib:9.0f} {flushes:9} {output_mib:10.1f}"
                  f" {statistics.median(program_times):9.3f} {statistics.median(floor_times):8.3f}"
                  f" {statistics.median(ratios):6.3f} {per('write', flushes):>12} {per('read', flushes):>11}"
                  f" {per('write', input_kib):>10} {per('read', input_kib):>9}"
                  + (f" {per('poll', counts['read']):>10}" if args.pipe else ""), flush=True)


if __name__ == "__main__":
    main()
