// SPDX-License-Identifier: MIT
// The floors of FloorBenchmarks.cpp, in a file of their own (see
// FloorScenarios.h).

#include <benchmark/benchmark.h>

#include "FloorHistory.h"
#include "FloorScenarios.h"

namespace {

using namespace bench;

UNDO_DEMO_FLOOR_BENCHMARKS(FloorHistory);
UNDO_DEMO_FLOOR_BENCHMARKS(CursorHistory);
UNDO_DEMO_CONTRACT_BENCHMARKS(ContractFloorHistory);

} // namespace
