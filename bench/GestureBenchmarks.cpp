// SPDX-License-Identifier: MIT
// An editor's gestures, the history against GestureFloor (the least any
// history can do for each through the same `Undo` interface): a listener on
// every change, merging, a drag merged in its group and one cancelled, jumps,
// listing every step's label, the clean mark's step and an undoer leaving
// with its entries; the floor's are registered in GestureBenchmarksOfFloor.cpp.
// `bench/floor_ratios.py` reports the ratios.

#include <benchmark/benchmark.h>

#include "GestureScenarios.h"
#include "undo/UndoFrontEnd.h"

namespace {

using namespace bench;

UNDO_DEMO_GESTURE_BENCHMARKS(UndoFrontEnd);

} // namespace
