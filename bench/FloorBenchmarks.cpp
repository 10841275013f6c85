// SPDX-License-Identifier: MIT
// The history against its floor and against a one-list design
// (FloorHistory.h), scenario by scenario and side by side in one run:
// `bench/floor_ratios.py` reports the ratios.

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "FloorHistory.h"
#include "undo/UndoFrontEnd.h"

namespace {

NoopUndoer first;
NoopUndoer second;

std::size_t actions(const benchmark::State& state)
{
    return static_cast<std::size_t>(state.range(0));
}

// N new actions of two interleaved undoers, from an empty history.
template <typename History>
void push(benchmark::State& state)
{
    for (auto _ : state) {
        History history;
        for (std::size_t i = 0; i < actions(state); ++i) {
            history.addUndo(i % 2 == 0 ? &first : &second);
        }
        benchmark::DoNotOptimize(&history);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Every action of a history of N undone, then every one redone.
template <typename History>
void undoRedoAll(benchmark::State& state)
{
    History history;
    for (std::size_t i = 0; i < actions(state); ++i) {
        history.addUndo(i % 2 == 0 ? &first : &second);
    }
    for (auto _ : state) {
        for (std::size_t i = 0; i < actions(state); ++i) {
            history.undo();
        }
        for (std::size_t i = 0; i < actions(state); ++i) {
            history.redo();
        }
        benchmark::DoNotOptimize(&history);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 2 * state.range(0));
}

// N operations from an empty history, new actions, undos and redos mixed as a
// user mixes them: redos are discarded, undos run dry.
template <typename History>
void mix(benchmark::State& state)
{
    constexpr std::string_view pattern = "ABUAUURBUUURRRAB";
    for (auto _ : state) {
        History history;
        for (std::size_t i = 0; i < actions(state); ++i) {
            switch (pattern[i % pattern.size()]) {
            case 'A':
                history.addUndo(&first);
                break;
            case 'B':
                history.addUndo(&second);
                break;
            case 'U':
                history.undo();
                break;
            default:
                history.redo();
                break;
            }
        }
        benchmark::DoNotOptimize(&history);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

#define UNDO_DEMO_FLOOR_BENCHMARK(scenario)                                                                            \
    BENCHMARK_TEMPLATE(scenario, UndoFrontEnd)->Arg(1'000)->Arg(100'000)->Arg(1'000'000);                              \
    BENCHMARK_TEMPLATE(scenario, FloorHistory)->Arg(1'000)->Arg(100'000)->Arg(1'000'000);                              \
    BENCHMARK_TEMPLATE(scenario, CursorHistory)->Arg(1'000)->Arg(100'000)->Arg(1'000'000)

UNDO_DEMO_FLOOR_BENCHMARK(push);
UNDO_DEMO_FLOOR_BENCHMARK(undoRedoAll);
UNDO_DEMO_FLOOR_BENCHMARK(mix);

} // namespace
