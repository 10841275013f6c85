// SPDX-License-Identifier: MIT
// GestureFloor's gestures, in a file of their own (see FloorScenarios.h).

#include <benchmark/benchmark.h>

#include "GestureFloor.h"
#include "GestureScenarios.h"

namespace {

using namespace bench;

UNDO_DEMO_GESTURE_BENCHMARKS(GestureFloor);

} // namespace
