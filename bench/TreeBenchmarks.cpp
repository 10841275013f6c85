// SPDX-License-Identifier: MIT
// A history that keeps every branch against the same history with branching
// off: a new action after an undo (set aside against discarded), goToStep
// against goTo per step moved, and what a step holds. `bench/floor_ratios.py`
// reports the ratios.

#include <benchmark/benchmark.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "undo/UndoFrontEnd.h"
#include "undo/UndoRecords.h"

namespace {

// Keeps branches and does nothing else, so that only the history is timed.
class Keeping final : public Undo {
public:
    void undo() override {}
    void redo() override {}
    void clearRedo() override {}
    [[nodiscard]] bool keepsBranches() const noexcept override { return true; }
};

// The bytes the allocator holds in use, where it says (glibc); else 0.
std::size_t bytesInUse()
{
#if defined(__GLIBC__)
    return mallinfo2().uordblks;
#else
    return 0;
#endif
}

// An undo, then a new action, with `range(0)` undoers registered: the step
// undone is discarded (clearRedo on each) or set aside (parkRedo on each).
// A limit of 1,000 steps drops the branch set aside earliest at each new one.
template <bool branching>
void newActionAfterUndo(benchmark::State& state)
{
    std::vector<Keeping> undoers(static_cast<std::size_t>(state.range(0)));
    UndoFrontEnd history;
    history.setBranching(branching);
    history.setUndoLimit(1'000);
    for (Keeping& undoer : undoers) {
        history.addUndo(&undoer);
    }
    for (auto _ : state) {
        history.undo();
        history.addUndo(undoers.data());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(newActionAfterUndo<false>)->Arg(1)->Arg(4)->Arg(16);
BENCHMARK(newActionAfterUndo<true>)->Arg(1)->Arg(4)->Arg(16);

// An undoer whose records are UndoRecords', branches included.
class Recording final : public Undo {
public:
    void add(UndoFrontEnd& history) { records.add(1, history, *this); }
    void undo() override
    {
        records.undo([](int&) {});
    }
    void redo() override
    {
        records.redo([](int&) {});
    }
    void clearRedo() override { records.clearRedo(); }
    void forgetOldest() override { records.forgetOldest(); }
    [[nodiscard]] bool keepsBranches() const noexcept override { return true; }
    void parkRedo(std::uint64_t branch) override { records.parkRedo(branch); }
    void resumeRedo(std::uint64_t branch) noexcept override { records.resumeRedo(branch); }
    void dropBranch(std::uint64_t branch) noexcept override { records.dropBranch(branch); }

private:
    UndoRecords<int> records;
};

// newActionAfterUndo with an undoer that keeps records, at a full limit of
// `range(0)` + 1 steps: with branching on, `range(0)` one-step branches, the
// earliest of which each new action forgets (in the history and in the
// records), so that the records' branch operations show whether they walk
// every branch.
template <bool branching>
void newRecordAtFullLimit(benchmark::State& state)
{
    Recording undoer;
    UndoFrontEnd history;
    history.setBranching(branching);
    history.setUndoLimit(static_cast<std::size_t>(state.range(0)) + 1);
    undoer.add(history);
    for (std::int64_t i = 0; i < state.range(0); ++i) {
        history.undo();
        undoer.add(history);
    }
    for (auto _ : state) {
        history.undo();
        undoer.add(history);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(newRecordAtFullLimit<false>)->Arg(10)->Arg(1'000)->Arg(10'000);
BENCHMARK(newRecordAtFullLimit<true>)->Arg(10)->Arg(1'000)->Arg(10'000);

// A line of `range(0)` steps, walked from end to end and back: goTo, or
// goToStep by number with branching on. Per step moved.
template <bool byNumber>
void jumpAlongTheLine(benchmark::State& state)
{
    Keeping undoer;
    UndoFrontEnd history;
    history.setBranching(byNumber);
    const auto steps = static_cast<std::size_t>(state.range(0));
    for (std::size_t i = 0; i < steps; ++i) {
        history.addUndo(&undoer);
    }
    for (auto _ : state) {
        if constexpr (byNumber) {
            history.goToStep(0);
            history.goToStep(steps);
        } else {
            history.goTo(0);
            history.goTo(steps);
        }
    }
    state.SetItemsProcessed(state.iterations() * 2 * state.range(0));
}
BENCHMARK(jumpAlongTheLine<false>)->Arg(10)->Arg(1'000);
BENCHMARK(jumpAlongTheLine<true>)->Arg(10)->Arg(1'000);

// Two branches of `range(0)` steps each from the root, walked from leaf to
// leaf: down one to the root, a branch set aside and the other resumed, up
// the other; `range(1)` branches of one step set aside before them, so that
// finding a step among the branches shows whether it is a search or a walk
// through them. Per step moved, against jumpAlongTheLine's goTo.
void jumpBetweenBranches(benchmark::State& state)
{
    Keeping undoer;
    UndoFrontEnd history;
    history.setBranching(true);
    const auto steps = static_cast<std::size_t>(state.range(0));
    for (std::int64_t i = 0; i < state.range(1); ++i) {
        history.goTo(0);
        history.addUndo(&undoer);
    }
    std::array<std::uint64_t, 2> leaves{};
    for (std::uint64_t& leaf : leaves) {
        history.goTo(0);
        for (std::size_t i = 0; i < steps; ++i) {
            history.addUndo(&undoer);
        }
        leaf = history.currentStep();
    }
    for (auto _ : state) {
        history.goToStep(leaves[0]);
        history.goToStep(leaves[1]);
    }
    state.SetItemsProcessed(state.iterations() * 4 * state.range(0));
}
BENCHMARK(jumpBetweenBranches)->Args({10, 0})->Args({1'000, 0})->Args({10, 100})->Args({10, 10'000});

// A line of 10 steps walked end to end and back, as jumpAlongTheLine, in a
// tree saved and loaded with `range(0)` one-step branches off the root:
// reaching the line's end looks at no branch.
void jumpAlongTheLineAfterLoad(benchmark::State& state)
{
    Keeping undoer;
    UndoFrontEnd history;
    history.setBranching(true);
    for (std::int64_t i = 0; i < state.range(0); ++i) {
        history.goTo(0);
        history.addUndo(&undoer);
    }
    history.goTo(0);
    for (int i = 0; i < 10; ++i) {
        history.addUndo(&undoer);
    }
    const std::array<Undo*, 1> given{&undoer};
    history.load(history.save(given), given);
    for (auto _ : state) {
        history.goTo(0);
        history.goTo(10);
    }
    state.SetItemsProcessed(state.iterations() * 20);
}
BENCHMARK(jumpAlongTheLineAfterLoad)->Arg(0)->Arg(10'000);

// What `range(0)` steps hold, in bytes a step: a line with branching off
// and on, and a tree of branches of `range(1)` steps each, every new branch
// made after undoing that many (an editor's user trying again). A step is
// one action, or a group of `range(2)` actions, as an editor's gesture is.
void bytesPerStep(benchmark::State& state)
{
    Keeping undoer;
    const auto steps = static_cast<std::size_t>(state.range(0));
    const auto branch = static_cast<std::size_t>(state.range(1));
    const auto actions = static_cast<std::size_t>(state.range(2));
    double bytes = 0;
    for (auto _ : state) {
        const std::size_t before = bytesInUse();
        {
            UndoFrontEnd history;
            history.setBranching(branch != 0);
            for (std::size_t i = 0; i < steps; ++i) {
                if (branch > 1 && i % branch == 0 && i != 0) {
                    history.goTo(history.undoSteps() - branch);
                }
                if (actions == 1) {
                    history.addUndo(&undoer);
                    continue;
                }
                history.beginGroup();
                for (std::size_t k = 0; k < actions; ++k) {
                    history.addUndo(&undoer);
                }
                history.endGroup();
            }
            bytes = static_cast<double>(bytesInUse() - before);
            benchmark::DoNotOptimize(&history);
        }
    }
    state.counters["bytes/step"] = bytes / static_cast<double>(steps);
}
BENCHMARK(bytesPerStep)->ArgsProduct({{100'000}, {0, 1, 10, 100}, {1, 4}})->Iterations(3);

} // namespace
