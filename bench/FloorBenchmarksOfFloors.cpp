// SPDX-License-Identifier: MIT
// The floors of FloorBenchmarks.cpp, in a file of their own (see
// FloorScenarios.h).

#include <benchmark/benchmark.h>

#include "FloorHistory.h"
#include "FloorScenarios.h"

namespace {

using namespace bench;

UNDO_DEMO_SIZES_BENCHMARK(push, FloorHistory);
UNDO_DEMO_SIZES_BENCHMARK(undoRedoAll, FloorHistory);
UNDO_DEMO_SIZES_BENCHMARK(mix, FloorHistory);
UNDO_DEMO_SIZES_BENCHMARK(push, CursorHistory);
UNDO_DEMO_SIZES_BENCHMARK(undoRedoAll, CursorHistory);
UNDO_DEMO_SIZES_BENCHMARK(mix, CursorHistory);
UNDO_DEMO_LIMIT_BENCHMARK(pushAtLimit, ContractFloorHistory, 1);
UNDO_DEMO_LIMIT_BENCHMARK(pushAtLimit, ContractFloorHistory, 10);
UNDO_DEMO_CONTRACT_BENCHMARK(undoRedoGroups, ContractFloorHistory, 1, true);
UNDO_DEMO_CONTRACT_BENCHMARK(undoRedoGroups, ContractFloorHistory, 10, false);
UNDO_DEMO_CONTRACT_BENCHMARK(undoRedoGroups, ContractFloorHistory, 10, true);
UNDO_DEMO_CONTRACT_BENCHMARK(undoRedoGroups, ContractFloorHistory, 100, true);

} // namespace
