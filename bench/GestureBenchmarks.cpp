// SPDX-License-Identifier: MIT
// An editor's gestures, the history against GestureFloor (the least any
// history can do for each through the same `Undo` interface): a listener on
// every change, merging, a drag merged in its group and one cancelled, jumps,
// listing every step's label, the clean mark's step and an undoer leaving
// with its entries. `bench/floor_ratios.py` reports the ratios.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "FloorHistory.h"
#include "undo/UndoFrontEnd.h"

namespace {

NoopUndoer first;
NoopUndoer second;

// Group records kept but never undone as groups, read in order for labels, the
// clean mark as a stored step count, a re-entry flag set around every call
// out, and a listener of the same type as the history's, told what the
// contract says (`cleanChanged` when the mark's state changed, `inGroup`
// inside a group), undo, redo and jumps refused while a group is open: the
// work each gesture cannot avoid. What the history runs in its library is a
// call here too; `amendLast` and the queries are inline in both.
class GestureFloor {
public:
    using Listener = std::function<void(const GestureFloor&, UndoFrontEnd::Changes)>;
    using Change = UndoFrontEnd::Change;

    UNDO_DEMO_LIBRARY_CALL void setListener(Listener f) { listener = std::move(f); }

    UNDO_DEMO_LIBRARY_CALL void addUndo(Undo* undoer)
    {
        refuseReentry();
        const Mark before = mark();
        undoable.push_back(undoer);
        busy = true;
        registerAndClearRedo(undoers, undoable, undoer);
        busy = false;
        redoable.clear();
        loseMarkAboveTop();
        tell(before, Change::added, openAt != none);
    }
    UNDO_DEMO_LIBRARY_CALL void undo() { move(undoable, redoable, true); }
    UNDO_DEMO_LIBRARY_CALL void redo() { move(redoable, undoable, false); }

    // A group keeps a record with its label, shared with the group before
    // when it is the same.
    UNDO_DEMO_LIBRARY_CALL void beginGroup(std::string_view text)
    {
        if (groups.capacity() == groups.size()) {
            groups.reserve(2 * groups.size() + 1);
        }
        if (groups.empty() || *groups.back().label != text) {
            openLabel = std::make_shared<const std::string>(text);
        }
        openAt = undoable.size();
        openMark = mark();
    }
    UNDO_DEMO_LIBRARY_CALL void endGroup()
    {
        const std::size_t bottom = std::exchange(openAt, none);
        if (undoable.size() != bottom) {
            groups.push_back(Group{bottom, undoable.size() - bottom, openLabel});
            tell(openMark, Change::added, false);
        }
    }
    UNDO_DEMO_LIBRARY_CALL void cancelGroup()
    {
        const std::size_t bottom = openAt;
        busy = true;
        while (undoable.size() > bottom) {
            undoable.back()->undo();
            undoable.pop_back();
        }
        for (Undo* registered : undoers) {
            registered->clearRedo();
        }
        busy = false;
        openAt = none;
        tell(openMark, Change::cancelled, false);
    }

    [[nodiscard]] bool canAmend(const Undo* undoer) const
    {
        if (undoable.empty() || undoable.back() != undoer || isClean()) {
            return false;
        }
        if (openAt != none) {
            return undoable.size() > openAt;
        }
        return groups.empty() || groups.back().bottom + groups.back().size != undoable.size() ||
               groups.back().size == 1;
    }
    void amendLast(Undo* /*undoer*/)
    {
        refuseReentry();
        const Mark before = mark();
        if (openAt == none) {
            busy = true;
            for (Undo* registered : undoers) {
                registered->clearRedo();
            }
            busy = false;
            redoable.clear();
            loseMarkAboveTop();
        }
        tell(before, Change::amended, openAt != none);
    }

    UNDO_DEMO_LIBRARY_CALL void goTo(std::size_t steps)
    {
        refuseReentry();
        if (openAt != none) {
            return;
        }
        const Mark before = mark();
        reserveFor(redoable, undoable.size() - std::min(steps, undoable.size()));
        reserveFor(undoable, redoable.size());
        busy = true;
        while (undoable.size() > steps) {
            undoable.back()->undo();
            redoable.push_back(undoable.back());
            undoable.pop_back();
        }
        while (undoable.size() < steps) {
            redoable.back()->redo();
            undoable.push_back(redoable.back());
            redoable.pop_back();
        }
        busy = false;
        tell(before, Change::undone, false);
    }

    // The group records read from where the last call left off, as the
    // history does: a slot per step would cost memory for every step.
    [[nodiscard]] std::string_view stepLabel(std::size_t step) const
    {
        if (labelAt != 0 && groups[labelAt - 1].bottom >= step) {
            labelAt = 0; // back to the start: not when listing in order
        }
        while (labelAt < groups.size() && groups[labelAt].bottom < step) {
            ++labelAt;
        }
        return labelAt < groups.size() && groups[labelAt].bottom == step ? std::string_view(*groups[labelAt].label)
                                                                         : std::string_view();
    }
    [[nodiscard]] std::size_t undoSteps() const { return undoable.size(); }
    [[nodiscard]] std::size_t redoSteps() const { return redoable.size(); }

    UNDO_DEMO_LIBRARY_CALL void markClean() { clean = undoable.size(); }
    [[nodiscard]] bool isClean() const { return clean == undoable.size(); }
    [[nodiscard]] std::optional<std::size_t> cleanSteps() const
    {
        return clean == none ? std::nullopt : std::optional<std::size_t>(clean);
    }

    UNDO_DEMO_LIBRARY_CALL void removeUndoer(Undo* undoer)
    {
        undoable.erase(std::remove(undoable.begin(), undoable.end(), undoer), undoable.end());
        redoable.erase(std::remove(redoable.begin(), redoable.end(), undoer), redoable.end());
        undoers.erase(std::remove(undoers.begin(), undoers.end(), undoer), undoers.end());
        tell(mark(), Change::removed, false);
    }

private:
    static constexpr std::size_t none = static_cast<std::size_t>(-1);

    // Where the mark stood before an operation.
    struct Mark {
        bool clean;
        bool reachable;
    };

    static void reserveFor(std::vector<Undo*>& list, std::size_t count)
    {
        if (list.capacity() - list.size() < count) {
            list.reserve(list.size() + std::max(count, list.capacity()));
        }
    }

    void refuseReentry() const
    {
        if (busy) {
            std::abort();
        }
    }

    [[nodiscard]] Mark mark() const { return {isClean(), clean != none}; }

    // A new action or a merge while the mark lay among the steps to redo.
    void loseMarkAboveTop()
    {
        if (clean != none && clean > undoable.size()) {
            clean = none;
        }
    }

    void move(std::vector<Undo*>& from, std::vector<Undo*>& to, bool undoing)
    {
        refuseReentry();
        if (openAt != none || from.empty()) {
            return;
        }
        const Mark before = mark();
        busy = true;
        moveLastEntry(from, to, [undoing](Undo& undoer) { undoing ? undoer.undo() : undoer.redo(); });
        busy = false;
        tell(before, undoing ? Change::undone : Change::redone, false);
    }

    void tell(Mark before, Change change, bool inGroup)
    {
        if (listener) {
            UndoFrontEnd::Changes changes{change};
            if (isClean() != before.clean || (before.reachable && clean == none)) {
                changes.add(Change::cleanChanged);
            }
            if (inGroup) {
                changes.add(Change::inGroup);
            }
            busy = true;
            listener(*this, changes);
            busy = false;
        }
    }

    std::vector<Undo*> undoers;
    std::vector<Undo*> undoable;
    std::vector<Undo*> redoable;
    // The record is the cost a history pays; its entries are never undone as
    // one step, and `bottom` is its step.
    struct Group {
        std::size_t bottom;
        std::size_t size;
        std::shared_ptr<const std::string> label;
    };
    std::vector<Group> groups;
    std::shared_ptr<const std::string> openLabel;
    // The group that `stepLabel` last found or passed.
    mutable std::size_t labelAt = 0;
    std::size_t clean = 0;
    std::size_t openAt = none;
    Mark openMark{true, true};
    Listener listener;
    bool busy = false;
};

std::size_t count(const benchmark::State& state)
{
    return static_cast<std::size_t>(state.range(0));
}

std::size_t heard = 0;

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
        History history;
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
    History history;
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
    History history;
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
    History history;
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
    History history;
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

// Every step's label listed in order, as a history panel does (the number of
// rows, then each row), over N steps,
// a third of them labelled groups, half of them waiting to be redone: per
// step.
template <typename History>
void stepLabels(benchmark::State& state)
{
    History history;
    for (std::size_t i = 0; i < count(state); ++i) {
        if (i % 3 == 0) {
            history.beginGroup("Move shape");
            history.addUndo(&first);
            history.endGroup();
        } else {
            history.addUndo(i % 2 == 0 ? &first : &second);
        }
    }
    history.goTo(count(state) / 2);
    for (auto _ : state) {
        // The number of rows once, then each row's text.
        const std::size_t steps = history.undoSteps() + history.redoSteps();
        std::size_t characters = 0;
        for (std::size_t step = 0; step < steps; ++step) {
            characters += history.stepLabel(step).size();
        }
        benchmark::DoNotOptimize(characters);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The clean mark's step asked for, in a history of groups: per call.
template <typename History>
void cleanSteps(benchmark::State& state)
{
    History history;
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
        History history;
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

#define UNDO_DEMO_GESTURE_BENCHMARK(scenario, ...)                                                                     \
    BENCHMARK_TEMPLATE(scenario, UndoFrontEnd) __VA_ARGS__;                                                            \
    BENCHMARK_TEMPLATE(scenario, GestureFloor) __VA_ARGS__

UNDO_DEMO_GESTURE_BENCHMARK(pushListening, ->Arg(1'000)->Arg(100'000));
UNDO_DEMO_GESTURE_BENCHMARK(undoRedoListening, ->Arg(1'000)->Arg(100'000));
UNDO_DEMO_GESTURE_BENCHMARK(amendLast, ->Arg(1));
BENCHMARK_TEMPLATE(drag, UndoFrontEnd, false)->Arg(1);
BENCHMARK_TEMPLATE(drag, GestureFloor, false)->Arg(1);
BENCHMARK_TEMPLATE(drag, UndoFrontEnd, true)->Arg(1);
BENCHMARK_TEMPLATE(drag, GestureFloor, true)->Arg(1);
UNDO_DEMO_GESTURE_BENCHMARK(goTo, ->Arg(1)->Arg(100)->Arg(10'000));
UNDO_DEMO_GESTURE_BENCHMARK(stepLabels, ->Arg(1'000)->Arg(100'000));
UNDO_DEMO_GESTURE_BENCHMARK(cleanSteps, ->Arg(1));
BENCHMARK_TEMPLATE(removeUndoer, UndoFrontEnd, false)->Arg(1'000)->Arg(100'000)->UseManualTime();
BENCHMARK_TEMPLATE(removeUndoer, GestureFloor, false)->Arg(1'000)->Arg(100'000)->UseManualTime();
BENCHMARK_TEMPLATE(removeUndoer, UndoFrontEnd, true)->Arg(1'000)->Arg(100'000)->UseManualTime();
BENCHMARK_TEMPLATE(removeUndoer, GestureFloor, true)->Arg(1'000)->Arg(100'000)->UseManualTime();

} // namespace
