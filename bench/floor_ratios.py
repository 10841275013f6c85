#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The history's hot path against its floor: runs the floor microbenchmarks
(FloorBenchmarks.cpp, FloorBenchmarksOfFloors.cpp) in one process,
repetitions randomly interleaved so that each history meets the allocator in
the same states, and prints for every scenario and size the median time per
operation of UndoFrontEnd, of FloorHistory and of CursorHistory, the ratios
to UndoFrontEnd's (of the medians, and of the minima of the repetitions, the
steadier figure on a shared machine), and
UndoFrontEnd's time per action with the actions in groups of ten; then a full
limit and grouped steps against ContractFloorHistory, an editor's gestures
against GestureFloor, and saving and loading against SavedFloor, the same
way; and a history that keeps every branch against the same with branching
off, and the bytes a step holds.

Usage: floor_ratios.py [--build build/release] [--repetitions 15]
Build first: cmake --preset release && cmake --build --preset release"""

import argparse
import json
import os
import re
import statistics
import subprocess


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default="build/release")
    parser.add_argument("--repetitions", type=int, default=15)
    args = parser.parse_args()
    def timings(pattern):
        """Each benchmark's median and minimum ns per item over the repetitions."""
        run = subprocess.run(
            [os.path.join(args.build, "bench", "micro-benchmarks"),
             f"--benchmark_filter={pattern}",
             f"--benchmark_repetitions={args.repetitions}",
             "--benchmark_enable_random_interleaving=true",
             "--benchmark_min_time=0.1",
             "--benchmark_format=json"],
            check=True, capture_output=True, text=True)
        repetitions = {}
        for row in json.loads(run.stdout)["benchmarks"]:
            if row.get("run_type") == "iteration":
                repetitions.setdefault(row["run_name"], []).append(1e9 / float(row["items_per_second"]))
        return {name: (statistics.median(ns), min(ns)) for name, ns in repetitions.items()}

    floor = {}
    for name, ns in timings("^(push|undoRedoAll|mix)(<|Grouped/)").items():
        grouped = re.match(r"(\w+)Grouped/(\d+)", name)
        scenario, history, size = ((grouped.group(1), "Grouped", grouped.group(2)) if grouped
                                   else re.match(r"(\w+)<(\w+)>/(\d+)", name).groups())
        floor[(scenario, int(size), history)] = ns
    print(f"{'scenario':12} {'actions':>9} {'front end ns':>12} {'floor ns':>9} {'cursor ns':>10}"
          f" {'front end/floor':>15} {'minima':>7} {'front end/cursor':>16} {'grouped ns':>10}")
    for scenario in ("push", "undoRedoAll", "mix"):
        for size in (1_000, 100_000, 1_000_000):
            ours, base, cursor, grouped = (floor[(scenario, size, h)]
                                           for h in ("UndoFrontEnd", "FloorHistory", "CursorHistory", "Grouped"))
            print(f"{scenario:12} {size:9} {ours[0]:12.2f} {base[0]:9.2f} {cursor[0]:10.2f}"
                  f" {ours[0] / base[0]:15.3f} {ours[1] / base[1]:7.3f} {ours[0] / cursor[0]:16.3f}"
                  f" {grouped[0]:10.2f}")

    # Each of the history's benchmarks beside the same one of `floor_history`.
    def against_floor(heading, pattern, floor_history):
        times = timings(pattern)
        print(f"\n{heading:34} {'size':>7} {'front end ns':>12} {'floor ns':>9} {'front end/floor':>15}"
              f" {'minima':>7}")
        for name, ours in times.items():
            if "<UndoFrontEnd" not in name:
                continue
            base = times[name.replace("<UndoFrontEnd", "<" + floor_history)]
            benchmark, size = re.match(r"([^/]*)/(\d+)", name.replace("UndoFrontEnd, ", "")
                                       .replace("<UndoFrontEnd>", "")).groups()
            print(f"{benchmark:34} {int(size):7} {ours[0]:12.2f} {base[0]:9.2f} {ours[0] / base[0]:15.3f}"
                  f" {ours[1] / base[1]:7.3f}")

    # pushAtLimit<History, actions per step>/N, undoRedoGroups<History, actions per group, labelled>/N
    against_floor("benchmark", "^(pushAtLimit|undoRedoGroups)<", "ContractFloorHistory")
    # An editor's gestures (GestureBenchmarks.cpp, GestureBenchmarksOfFloor.cpp).
    against_floor("gesture", "^(pushListening|undoRedoListening|amendLast|drag|goTo|stepLabels|stepLabelAt|cleanSteps|removeUndoer|removeUndoerAmong)<",
                  "GestureFloor")

    # Saving and loading (SavedHistoryBenchmarks.cpp) against SavedFloor.
    times = timings("^(save|load)(History|Floor)<")
    print(f"\n{'saved history':34} {'size':>9} {'history ns':>10} {'floor ns':>9} {'history/floor':>13} {'minima':>7}")
    for name, ours in times.items():
        if "History<" not in name:
            continue
        base = times[name.replace("History<", "Floor<")]
        operation, grouped, size = re.match(r"(\w+)History<(\w+)>/(\d+)", name).groups()
        kind = f"{operation}, {'grouped' if grouped == 'true' else 'ungrouped'}"
        print(f"{kind:34} {int(size):9} {ours[0]:10.2f} {base[0]:9.2f} {ours[0] / base[0]:13.3f}"
              f" {ours[1] / base[1]:7.3f}")

    # Keeping every branch (TreeBenchmarks.cpp): on against off, per action or
    # step moved; goToStep between branches against goTo along a line.
    times = timings("^(newActionAfterUndo|newRecordAtFullLimit|jumpAlongTheLine|jumpBetweenBranches)")
    print(f"\n{'keeping every branch':34} {'size':>7} {'others':>7} {'on ns':>9} {'off ns':>9} {'on/off':>7}"
          f" {'minima':>7}")
    for name, on in times.items():
        if not re.search(r"<true>|jumpBetweenBranches", name):
            continue
        # jumpBetweenBranches/steps/other branches, against goTo along a line of as many steps.
        size, others = re.search(r"/(\d+)(?:/(\d+))?$", name).groups()
        off = times[name.replace("<true>", "<false>") if "<true>" in name else f"jumpAlongTheLine<false>/{size}"]
        benchmark = re.match(r"(\w+)", name).group(1)
        print(f"{benchmark:34} {int(size):7} {others or '':>7} {on[0]:9.2f} {off[0]:9.2f} {on[0] / off[0]:7.3f}"
              f" {on[1] / off[1]:7.3f}")
    run = subprocess.run([os.path.join(args.build, "bench", "micro-benchmarks"),
                          "--benchmark_filter=^bytesPerStep", "--benchmark_format=json"],
                         check=True, capture_output=True, text=True)
    print(f"\n{'bytes a step':34} {'steps':>7} {'actions':>7} {'bytes':>7} {'/ line, off':>11}")
    linear = {}
    for row in json.loads(run.stdout)["benchmarks"]:
        steps, branch, actions = re.search(r"/(\d+)/(\d+)/(\d+)", row["name"]).groups()
        shape = "line, off" if branch == "0" else "line, on" if branch == "1" else f"branches of {branch} steps"
        bytes_a_step = row["bytes/step"]
        linear.setdefault(actions, bytes_a_step)
        print(f"{shape:34} {int(steps):7} {int(actions):7} {bytes_a_step:7.2f} {bytes_a_step / linear[actions]:11.2f}")


if __name__ == "__main__":
    main()
