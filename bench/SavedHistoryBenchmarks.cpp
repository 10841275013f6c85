// SPDX-License-Identifier: MIT
// A history saved and loaded, by the history and by its floor, per action: N
// actions of two undoers taking turns, ungrouped or three of every thirty in
// a labelled group, a third of the steps waiting to be redone, and the clean
// mark among them.

#include <benchmark/benchmark.h>

#include <array>
#include <cstddef>
#include <string>

#include "FloorHistory.h"
#include "SavedFloor.h"
#include "undo/UndoFrontEnd.h"

namespace {

NoopUndoer left;
NoopUndoer right;
const std::array<Undo*, 2> undoers{&left, &right};

// With `grouped`, three of every thirty actions in a labelled group.
void fill(UndoFrontEnd& history, std::size_t actions, bool grouped = true)
{
    for (std::size_t i = 0; i < actions;) {
        if (grouped && i % 30 == 0) {
            history.beginGroup(i % 60 == 0 ? "Move shape" : "Type");
            for (int k = 0; k < 3; ++k, ++i) {
                history.addUndo(undoers[i % 2]);
            }
            history.endGroup();
        } else {
            history.addUndo(undoers[i++ % 2]);
        }
    }
    history.goTo(history.undoSteps() * 2 / 3);
    history.markClean();
    history.goTo(history.undoSteps() / 2);
}

// A saved history of N actions, grouped as `fill` says.
std::string savedHistory(const benchmark::State& state, bool grouped)
{
    UndoFrontEnd history;
    fill(history, static_cast<std::size_t>(state.range(0)), grouped);
    return history.save(undoers, "document");
}

// Saving, by the history or by the floor, of the same history: per action.
template <bool grouped>
void saveHistory(benchmark::State& state)
{
    UndoFrontEnd history;
    history.load(savedHistory(state, grouped), undoers, "document");
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::string saved = history.save(undoers, "document");
        bytes = saved.size();
        benchmark::DoNotOptimize(saved.data());
    }
    state.counters["bytes per action"] = static_cast<double>(bytes) / static_cast<double>(state.range(0));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

template <bool grouped>
void saveFloor(benchmark::State& state)
{
    bench::SavedFloor floor;
    floor.load(savedHistory(state, grouped), undoers, "document");
    for (auto _ : state) {
        const std::string saved = floor.save(undoers, "document");
        benchmark::DoNotOptimize(saved.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Loading the same bytes, by the history or by the floor: per action.
template <bool grouped>
void loadHistory(benchmark::State& state)
{
    const std::string saved = savedHistory(state, grouped);
    UndoFrontEnd loaded;
    for (auto _ : state) {
        loaded.load(saved, undoers, "document");
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

template <bool grouped>
void loadFloor(benchmark::State& state)
{
    const std::string saved = savedHistory(state, grouped);
    bench::SavedFloor loaded;
    for (auto _ : state) {
        loaded.load(saved, undoers, "document");
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

BENCHMARK(saveHistory<true>)->Arg(1'000)->Arg(100'000)->Arg(1'000'000)->Arg(10'000'000);
BENCHMARK(saveHistory<false>)->Arg(1'000)->Arg(100'000)->Arg(10'000'000);
BENCHMARK(saveFloor<true>)->Arg(1'000)->Arg(100'000)->Arg(1'000'000)->Arg(10'000'000);
BENCHMARK(saveFloor<false>)->Arg(1'000)->Arg(100'000)->Arg(10'000'000);
BENCHMARK(loadHistory<true>)->Arg(1'000)->Arg(100'000)->Arg(1'000'000)->Arg(10'000'000);
BENCHMARK(loadHistory<false>)->Arg(1'000)->Arg(100'000)->Arg(10'000'000);
BENCHMARK(loadFloor<true>)->Arg(1'000)->Arg(100'000)->Arg(1'000'000)->Arg(10'000'000);
BENCHMARK(loadFloor<false>)->Arg(1'000)->Arg(100'000)->Arg(10'000'000);

} // namespace
