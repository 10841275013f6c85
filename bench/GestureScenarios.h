// SPDX-License-Identifier: MIT
#pragma once

// The gestures of GestureBenchmarks.cpp (the history's) and
// GestureBenchmarksOfFloor.cpp (GestureFloor's), each history's compiled in a
// file of its own (see FloorScenarios.h).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <numeric>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "FloorHistory.h"
#include "undo/UndoFrontEnd.h"

namespace bench {

inline std::size_t count(const benchmark::State& state)
{
    return static_cast<std::size_t>(state.range(0));
}

inline std::size_t heard = 0;

template <typename History>
void listen(History& history)
{
    history.setListener([](const History&, UndoFrontEnd::Changes) { ++heard; });
}

// N new actions with a listener, from an empty history: per action.
template <typename History>
void pushListening(benchmark::State& state)
{
    for (auto _ : state) {
        alignas(line) History history;
        listen(history);
        for (std::size_t i = 0; i < count(state); ++i) {
            history.addUndo(i % 2 == 0 ? &first : &second);
        }
        benchmark::DoNotOptimize(&history);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Every action of N undone, then redone, with a listener: per undo or redo.
template <typename History>
void undoRedoListening(benchmark::State& state)
{
    alignas(line) History history;
    listen(history);
    for (std::size_t i = 0; i < count(state); ++i) {
        history.addUndo(i % 2 == 0 ? &first : &second);
    }
    for (auto _ : state) {
        for (std::size_t i = 0; i < count(state); ++i) {
            history.undo();
        }
        for (std::size_t i = 0; i < count(state); ++i) {
            history.redo();
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 2 * state.range(0));
}

// Typing merged into the last step, with a listener: per amendLast.
template <typename History>
void amendLast(benchmark::State& state)
{
    alignas(line) History history;
    history.addUndo(&second);
    history.addUndo(&first);
    listen(history);
    for (auto _ : state) {
        if (history.canAmend(&first)) {
            history.amendLast(&first);
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}

// A drag of ten motions merged into its group, with a listener: per drag,
// ending it or, with `cancelled`, cancelling it.
template <typename History, bool cancelled>
void drag(benchmark::State& state)
{
    alignas(line) History history;
    listen(history);
    for (auto _ : state) {
        history.beginGroup("Move shape");
        history.addUndo(&first);
        for (int motion = 1; motion < 10; ++motion) {
            if (history.canAmend(&first)) {
                history.amendLast(&first);
            }
        }
        if constexpr (cancelled) {
            history.cancelGroup();
        } else {
            history.endGroup();
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}

// Back and forth by N steps in a history of 10^4, with a listener: per step
// moved.
template <typename History>
void goTo(benchmark::State& state)
{
    alignas(line) History history;
    listen(history);
    for (std::size_t i = 0; i < 10'000; ++i) {
        history.addUndo(i % 2 == 0 ? &first : &second);
    }
    for (auto _ : state) {
        history.goTo(10'000 - count(state));
        history.goTo(10'000);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 2 * state.range(0));
}

// A panel's history of `steps` steps, a third of them labelled groups, half
// of them waiting to be redone.
template <typename History>
void fillPanel(History& history, std::size_t steps)
{
    for (std::size_t i = 0; i < steps; ++i) {
        if (i % 3 == 0) {
            history.beginGroup("Move shape");
            history.addUndo(&first);
            history.endGroup();
        } else {
            history.addUndo(i % 2 == 0 ? &first : &second);
        }
    }
    history.goTo(steps / 2);
}

// Every step's label listed in order, as a history panel does, over the
// panel's N steps: per step.
template <typename History>
void stepLabels(benchmark::State& state)
{
    alignas(line) History history;
    fillPanel(history, count(state));
    for (auto _ : state) {
        const auto steps = history.steps();
        benchmark::DoNotOptimize(std::accumulate(
            steps.begin(), steps.end(), std::size_t{0}, [](std::size_t characters, std::string_view label) {
                return characters + label.size();
            }));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The label of a step in no order, as a panel asks for the row under the
// pointer, over the panel's N steps: per call.
template <typename History>
void stepLabelAt(benchmark::State& state)
{
    alignas(line) History history;
    fillPanel(history, count(state));
    std::uint32_t bits = 2'463'534'242U; // xorshift32
    for (auto _ : state) {
        bits ^= bits << 13U;
        bits ^= bits >> 17U;
        bits ^= bits << 5U;
        benchmark::DoNotOptimize(history.stepLabel(bits % count(state)));
    }
    state.SetItemsProcessed(state.iterations());
}

// The clean mark's step asked for, in a history of groups: per call.
template <typename History>
void cleanSteps(benchmark::State& state)
{
    alignas(line) History history;
    for (std::size_t i = 0; i < 1'000; ++i) {
        history.beginGroup("Move shape");
        history.addUndo(&first);
        history.addUndo(&second);
        history.endGroup();
        if (i == 500) {
            history.markClean();
        }
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(history.cleanSteps());
    }
    state.SetItemsProcessed(state.iterations());
}

// One of two undoers leaving a history of N interleaved entries, taking turns
// or in no pattern (the same for every history): per entry.
template <typename History, bool inNoPattern>
void removeUndoer(benchmark::State& state)
{
    for (auto _ : state) {
        alignas(line) History history;
        std::uint32_t bits = 2'463'534'242U; // xorshift32
        for (std::size_t i = 0; i < count(state); ++i) {
            bits ^= bits << 13U;
            bits ^= bits >> 17U;
            bits ^= bits << 5U;
            const bool turn = inNoPattern ? (bits & 1U) == 0 : i % 2 == 0;
            history.addUndo(turn ? &first : &second);
        }
        const auto start = std::chrono::steady_clock::now();
        history.removeUndoer(&second);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(took.count());
        benchmark::DoNotOptimize(&history);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Undoers enough for the benchmark below.
inline std::array<NoopUndoer, 1'000> many;

// One of `undoers` undoers leaving a history of N entries that take turns
// among them: per entry. The history is set up with the entries already in
// place (the history by `load`, the floor by `assign`), since recording
// them calls `clearRedo` on every undoer for every entry.
template <typename History, std::size_t undoers>
void removeUndoerAmong(benchmark::State& state)
{
    std::vector<Undo*> given(undoers);
    for (std::size_t i = 0; i < undoers; ++i) {
        given[i] = &many[i];
    }
    std::vector<Undo*> entries(count(state));
    for (std::size_t i = 0; i < entries.size(); ++i) {
        entries[i] = given[i % undoers];
    }
    std::string saved;
    if constexpr (std::is_same_v<History, UndoFrontEnd>) {
        UndoFrontEnd recorded;
        for (Undo* entry : entries) {
            recorded.addUndo(entry);
        }
        saved = recorded.save(given);
    }
    for (auto _ : state) {
        alignas(line) History history;
        if constexpr (std::is_same_v<History, UndoFrontEnd>) {
            history.load(saved, given);
        } else {
            history.assign(given, entries);
        }
        const auto start = std::chrono::steady_clock::now();
        history.removeUndoer(given[undoers / 2]);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(took.count());
        benchmark::DoNotOptimize(&history);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

} // namespace bench

// A gesture registered for one history at the sizes the comparisons use.
#define UNDO_DEMO_GESTURE_BENCHMARKS(History)                                                                          \
    BENCHMARK_TEMPLATE(pushListening, History)->Arg(1'000)->Arg(100'000);                                              \
    BENCHMARK_TEMPLATE(undoRedoListening, History)->Arg(1'000)->Arg(100'000);                                          \
    BENCHMARK_TEMPLATE(amendLast, History)->Arg(1);                                                                    \
    BENCHMARK_TEMPLATE(drag, History, false)->Arg(1);                                                                  \
    BENCHMARK_TEMPLATE(drag, History, true)->Arg(1);                                                                   \
    BENCHMARK_TEMPLATE(goTo, History)->Arg(1)->Arg(100)->Arg(10'000);                                                  \
    BENCHMARK_TEMPLATE(stepLabels, History)->Arg(1'000)->Arg(100'000);                                                 \
    BENCHMARK_TEMPLATE(stepLabelAt, History)->Arg(10'000);                                                             \
    BENCHMARK_TEMPLATE(cleanSteps, History)->Arg(1);                                                                   \
    BENCHMARK_TEMPLATE(removeUndoer, History, false)->Arg(1'000)->Arg(100'000)->UseManualTime();                       \
    BENCHMARK_TEMPLATE(removeUndoer, History, true)->Arg(1'000)->Arg(100'000)->UseManualTime();                        \
    BENCHMARK_TEMPLATE(removeUndoerAmong, History, 10)->Arg(10'000)->UseManualTime();                                  \
    BENCHMARK_TEMPLATE(removeUndoerAmong, History, 1'000)->Arg(10'000)->UseManualTime()
