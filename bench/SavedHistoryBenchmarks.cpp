// SPDX-License-Identifier: MIT
// A history saved and loaded, per action: N actions of two undoers, three
// of every thirty in a labelled group, a third of the steps waiting to be
// redone, and the clean mark among them.

#include <benchmark/benchmark.h>

#include <array>
#include <cstddef>
#include <string>

#include "FloorHistory.h"
#include "undo/UndoFrontEnd.h"

namespace {

NoopUndoer left;
NoopUndoer right;
const std::array<Undo*, 2> undoers{&left, &right};

void fill(UndoFrontEnd& history, std::size_t actions)
{
    for (std::size_t i = 0; i < actions;) {
        if (i % 30 == 0) {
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

void saveHistory(benchmark::State& state)
{
    UndoFrontEnd history;
    fill(history, static_cast<std::size_t>(state.range(0)));
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::string saved = history.save(undoers, "document");
        bytes = saved.size();
        benchmark::DoNotOptimize(saved.data());
    }
    state.counters["bytes per action"] = static_cast<double>(bytes) / static_cast<double>(state.range(0));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void loadHistory(benchmark::State& state)
{
    UndoFrontEnd history;
    fill(history, static_cast<std::size_t>(state.range(0)));
    const std::string saved = history.save(undoers, "document");
    UndoFrontEnd loaded;
    for (auto _ : state) {
        loaded.load(saved, undoers, "document");
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

BENCHMARK(saveHistory)->Arg(1'000)->Arg(100'000)->Arg(1'000'000)->Arg(10'000'000);
BENCHMARK(loadHistory)->Arg(1'000)->Arg(100'000)->Arg(1'000'000)->Arg(10'000'000);

} // namespace
