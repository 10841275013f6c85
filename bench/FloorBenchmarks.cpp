// SPDX-License-Identifier: MIT
// The history against its floor and against a one-list design
// (FloorHistory.h), scenario by scenario and side by side in one run, and the
// same scenarios in groups of ten; then a full limit and grouped undo and
// redo against the floor that keeps that contract (ContractFloorHistory):
// `bench/floor_ratios.py` reports the ratios.

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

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

// N actions' worth of operations from an empty history, new steps, undos and
// redos mixed as a user mixes them: redos are discarded, undos run dry. Each
// new step is `step(history, undoer)` and holds `stepActions` actions.
template <typename History, typename Step>
void mixOf(benchmark::State& state, std::size_t stepActions, Step step)
{
    constexpr std::string_view pattern = "ABUAUURBUUURRRAB";
    for (auto _ : state) {
        History history;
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

// The same three scenarios with the actions in groups of ten, each group one
// step: the history alone, per action.
constexpr std::size_t groupSize = 10;

void pushGrouped(benchmark::State& state)
{
    for (auto _ : state) {
        UndoFrontEnd history;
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
    UndoFrontEnd history;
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
    History history;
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
    History history;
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

#define UNDO_DEMO_CONTRACT_BENCHMARK(...) BENCHMARK_TEMPLATE(__VA_ARGS__)->Arg(1'000)->Arg(100'000)
// A full limit from 10 to 10^6 steps.
#define UNDO_DEMO_LIMIT_BENCHMARK(...)                                                                                 \
    BENCHMARK_TEMPLATE(__VA_ARGS__)->Arg(10)->Arg(1'000)->Arg(100'000)->Arg(1'000'000)

UNDO_DEMO_LIMIT_BENCHMARK(pushAtLimit, UndoFrontEnd, 1);
UNDO_DEMO_LIMIT_BENCHMARK(pushAtLimit, ContractFloorHistory, 1);
UNDO_DEMO_LIMIT_BENCHMARK(pushAtLimit, UndoFrontEnd, 10);
UNDO_DEMO_LIMIT_BENCHMARK(pushAtLimit, ContractFloorHistory, 10);
UNDO_DEMO_CONTRACT_BENCHMARK(undoRedoGroups, UndoFrontEnd, 1, true);
UNDO_DEMO_CONTRACT_BENCHMARK(undoRedoGroups, ContractFloorHistory, 1, true);
UNDO_DEMO_CONTRACT_BENCHMARK(undoRedoGroups, UndoFrontEnd, 10, false);
UNDO_DEMO_CONTRACT_BENCHMARK(undoRedoGroups, ContractFloorHistory, 10, false);
UNDO_DEMO_CONTRACT_BENCHMARK(undoRedoGroups, UndoFrontEnd, 10, true);
UNDO_DEMO_CONTRACT_BENCHMARK(undoRedoGroups, ContractFloorHistory, 10, true);
UNDO_DEMO_CONTRACT_BENCHMARK(undoRedoGroups, UndoFrontEnd, 100, true);
UNDO_DEMO_CONTRACT_BENCHMARK(undoRedoGroups, ContractFloorHistory, 100, true);

#define UNDO_DEMO_FLOOR_BENCHMARK(scenario)                                                                            \
    BENCHMARK_TEMPLATE(scenario, UndoFrontEnd)->Arg(1'000)->Arg(100'000)->Arg(1'000'000);                              \
    BENCHMARK_TEMPLATE(scenario, FloorHistory)->Arg(1'000)->Arg(100'000)->Arg(1'000'000);                              \
    BENCHMARK_TEMPLATE(scenario, CursorHistory)->Arg(1'000)->Arg(100'000)->Arg(1'000'000)

UNDO_DEMO_FLOOR_BENCHMARK(push);
UNDO_DEMO_FLOOR_BENCHMARK(undoRedoAll);
UNDO_DEMO_FLOOR_BENCHMARK(mix);

} // namespace
