// SPDX-License-Identifier: MIT
// The history against its floor and against a one-list design
// (FloorHistory.h, registered in FloorBenchmarksOfFloors.cpp), scenario by
// scenario in one run, and the same scenarios in groups of ten; then a full
// limit and grouped undo and redo against the floor that keeps that contract
// (ContractFloorHistory): `bench/floor_ratios.py` reports the ratios.

#include <benchmark/benchmark.h>

#include <cstddef>

#include "FloorScenarios.h"
#include "undo/UndoFrontEnd.h"

namespace {

using namespace bench;

// The same three scenarios with the actions in groups of ten, each group one
// step: the history alone, per action.
constexpr std::size_t groupSize = 10;

void pushGrouped(benchmark::State& state)
{
    for (auto _ : state) {
        alignas(line) UndoFrontEnd history;
        for (std::size_t i = 0; i < actions(state); ++i) {
            if (i % groupSize == 0) {
                history.beginGroup();
            }
            history.addUndo(i % 2 == 0 ? &first : &second);
            if (i % groupSize == groupSize - 1) {
                history.endGroup();
            }
        }
        benchmark::DoNotOptimize(&history);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void undoRedoAllGrouped(benchmark::State& state)
{
    alignas(line) UndoFrontEnd history;
    for (std::size_t i = 0; i < actions(state); i += groupSize) {
        history.beginGroup();
        for (std::size_t j = 0; j < groupSize; ++j) {
            history.addUndo(j % 2 == 0 ? &first : &second);
        }
        history.endGroup();
    }
    const std::size_t steps = history.undoSteps();
    for (auto _ : state) {
        for (std::size_t i = 0; i < steps; ++i) {
            history.undo();
        }
        for (std::size_t i = 0; i < steps; ++i) {
            history.redo();
        }
        benchmark::DoNotOptimize(&history);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 2 * state.range(0));
}

// The mix's pattern, each new step a group of ten actions; undos and redos
// take whole groups, so each counts as ten actions.
void mixGrouped(benchmark::State& state)
{
    mixOf<UndoFrontEnd>(state, groupSize, [](UndoFrontEnd& history, Undo* /*undoer*/) {
        history.beginGroup();
        for (std::size_t j = 0; j < groupSize; ++j) {
            history.addUndo(j % 2 == 0 ? &first : &second);
        }
        history.endGroup();
    });
}

BENCHMARK(pushGrouped)->Arg(1'000)->Arg(100'000)->Arg(1'000'000);
BENCHMARK(undoRedoAllGrouped)->Arg(1'000)->Arg(100'000)->Arg(1'000'000);
BENCHMARK(mixGrouped)->Arg(1'000)->Arg(100'000)->Arg(1'000'000);

UNDO_DEMO_FLOOR_BENCHMARKS(UndoFrontEnd);
UNDO_DEMO_CONTRACT_BENCHMARKS(UndoFrontEnd);

} // namespace
