// SPDX-License-Identifier: MIT
#pragma once

// The scenarios of FloorBenchmarks.cpp (the history's) and
// FloorBenchmarksOfFloors.cpp (the floors'). Each history's benchmarks are
// compiled in a file of their own, so that neither's inline code changes how
// the compiler builds the other's: in one file, a change to the history's
// header once moved the floor's grouped undo by a third.

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

#include "FloorHistory.h"
#include "undo/UndoFrontEnd.h"

namespace bench {

inline std::size_t actions(const benchmark::State& state)
{
    return static_cast<std::size_t>(state.range(0));
}

// N new actions of two interleaved undoers, from an empty history.
template <typename History>
void push(benchmark::State& state)
{
    for (auto _ : state) {
        alignas(line) History history;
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
    alignas(line) History history;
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

// N actions' worth of operations from an empty history, new steps, undos and
// redos mixed as a user mixes them: redos are discarded, undos run dry. Each
// new step is `step(history, undoer)` and holds `stepActions` actions.
template <typename History, typename Step>
void mixOf(benchmark::State& state, std::size_t stepActions, Step step)
{
    constexpr std::string_view pattern = "ABUAUURBUUURRRAB";
    for (auto _ : state) {
        alignas(line) History history;
        for (std::size_t i = 0; i < actions(state); i += stepActions) {
            switch (pattern[(i / stepActions) % pattern.size()]) {
            case 'A':
                step(history, &first);
                break;
            case 'B':
                step(history, &second);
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

template <typename History>
void mix(benchmark::State& state)
{
    mixOf<History>(state, 1, [](History& history, Undo* undoer) { history.addUndo(undoer); });
}

// A history kept full at a limit of N steps: each new action forgets the
// oldest. Per new step, `stepActions` actions each.
template <typename History>
void addStep(History& history, std::size_t stepActions, std::size_t i) // NOLINT(bugprone-easily-swappable-parameters)
{
    if (stepActions == 1) {
        history.addUndo(i % 2 == 0 ? &first : &second);
        return;
    }
    history.beginGroup({});
    for (std::size_t j = 0; j < stepActions; ++j) {
        history.addUndo(j % 2 == 0 ? &first : &second);
    }
    history.endGroup();
}

template <typename History, std::size_t stepActions>
void pushAtLimit(benchmark::State& state)
{
    alignas(line) History history;
    history.setUndoLimit(actions(state));
    for (std::size_t i = 0; i < actions(state); ++i) {
        addStep(history, stepActions, i);
    }
    std::size_t i = 0;
    for (auto _ : state) {
        addStep(history, stepActions, ++i);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}

// Undo and redo of every step of N actions in groups of `groupActions`,
// labelled or not: per action.
template <typename History, std::size_t groupActions, bool labelled>
void undoRedoGroups(benchmark::State& state)
{
    alignas(line) History history;
    const auto label = std::make_shared<const std::string>("Move the selected shapes");
    for (std::size_t i = 0; i < actions(state); i += groupActions) {
        if constexpr (std::is_same_v<History, UndoFrontEnd>) {
            history.beginGroup(labelled ? std::string_view(*label) : std::string_view());
        } else {
            history.beginGroup(labelled ? label : nullptr);
        }
        for (std::size_t j = 0; j < groupActions; ++j) {
            history.addUndo(j % 2 == 0 ? &first : &second);
        }
        history.endGroup();
    }
    const std::size_t steps = actions(state) / groupActions;
    for (auto _ : state) {
        for (std::size_t i = 0; i < steps; ++i) {
            history.undo();
        }
        for (std::size_t i = 0; i < steps; ++i) {
            history.redo();
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 2 * state.range(0));
}

} // namespace bench

// The three ungrouped scenarios registered for one history, and the full limit
// and grouped steps for one that keeps their contract, at the sizes the
// comparisons use (a full limit from 10 to 10^6 steps).
#define UNDO_DEMO_FLOOR_BENCHMARKS(History)                                                                            \
    BENCHMARK_TEMPLATE(push, History)->Arg(1'000)->Arg(100'000)->Arg(1'000'000);                                       \
    BENCHMARK_TEMPLATE(undoRedoAll, History)->Arg(1'000)->Arg(100'000)->Arg(1'000'000);                                \
    BENCHMARK_TEMPLATE(mix, History)->Arg(1'000)->Arg(100'000)->Arg(1'000'000)
#define UNDO_DEMO_CONTRACT_BENCHMARKS(History)                                                                         \
    BENCHMARK_TEMPLATE(pushAtLimit, History, 1)->Arg(10)->Arg(1'000)->Arg(100'000)->Arg(1'000'000);                    \
    BENCHMARK_TEMPLATE(pushAtLimit, History, 10)->Arg(10)->Arg(1'000)->Arg(100'000)->Arg(1'000'000);                   \
    BENCHMARK_TEMPLATE(undoRedoGroups, History, 1, true)->Arg(1'000)->Arg(100'000);                                    \
    BENCHMARK_TEMPLATE(undoRedoGroups, History, 10, false)->Arg(1'000)->Arg(100'000);                                  \
    BENCHMARK_TEMPLATE(undoRedoGroups, History, 10, true)->Arg(1'000)->Arg(100'000);                                   \
    BENCHMARK_TEMPLATE(undoRedoGroups, History, 100, true)->Arg(1'000)->Arg(100'000)
