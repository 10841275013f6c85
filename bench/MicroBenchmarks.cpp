// SPDX-License-Identifier: MIT
// Microbenchmarks of the history and the two models. Time per operation should
// stay flat as the history grows: every operation is amortised O(1).

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "FloorHistory.h"
#include "io/ByteSink.h"
#include "io/Descriptor.h"
#include "io/Output.h"
#include "models/Numbers.h"
#include "models/StrClass.h"
#include "models/StrClassUndoer.h"
#include "testing/CapturingSink.h"
#include "testing/ProcessState.h"
#include "undo/UndoFrontEnd.h"

namespace {

// Records `depth` actions of `undoer` in `history`.
void fill(UndoFrontEnd& history, std::int64_t depth, NoopUndoer& undoer)
{
    for (std::int64_t i = 0; i < depth; ++i) {
        history.addUndo(&undoer);
    }
}

// Undoes `count` actions of `history`, then redoes them all.
void undoAndRedo(UndoFrontEnd& history, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i) {
        history.undo();
    }
    for (std::size_t i = 0; i < count; ++i) {
        history.redo();
    }
}

double average(std::size_t total, std::size_t count)
{
    return static_cast<double>(total) / static_cast<double>(count);
}

// The bytes the process holds on the heap, spare capacity and the
// allocator's own overhead included.
std::size_t heapInUse()
{
    return mallinfo2().uordblks;
}

// N new actions of two interleaved undoers, then N undos and N redos.
void historyCycle(benchmark::State& state)
{
    const auto actions = static_cast<std::size_t>(state.range(0));
    NoopUndoer first;
    NoopUndoer second;
    std::size_t entryBytes = 0;
    for (auto _ : state) {
        const std::size_t before = heapInUse();
        UndoFrontEnd history;
        for (std::size_t i = 0; i < actions; ++i) {
            history.addUndo(i % 2 == 0 ? &first : &second);
        }
        entryBytes = heapInUse() - before;
        undoAndRedo(history, actions);
        benchmark::DoNotOptimize(history.undoHistory().data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(3 * actions));
    state.counters["history_bytes_per_entry"] = average(entryBytes, actions);
}
BENCHMARK(historyCycle)->Arg(1'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

// One undo and one redo on a history that already holds N actions.
void undoRedoAtDepth(benchmark::State& state)
{
    NoopUndoer undoer;
    UndoFrontEnd history;
    fill(history, state.range(0), undoer);
    for (auto _ : state) {
        history.undo();
        history.redo();
    }
    state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(undoRedoAtDepth)->Arg(1'000)->Arg(100'000)->Arg(1'000'000);

// One new action on a history that already holds N actions, one of them
// undone: addUndo discards the redo history and grows the undo history.
void addUndoAtDepth(benchmark::State& state)
{
    NoopUndoer undoer;
    UndoFrontEnd history;
    fill(history, state.range(0), undoer);
    for (auto _ : state) {
        history.undo();
        history.addUndo(&undoer);
    }
    state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(addUndoAtDepth)->Arg(1'000)->Arg(100'000)->Arg(1'000'000);

// The first ten actions of a new history, per action, its allocations and
// its end included: what a session's opening steps cost.
void firstActions(benchmark::State& state)
{
    NoopUndoer undoer;
    for (auto _ : state) {
        UndoFrontEnd history;
        for (int i = 0; i < 10; ++i) {
            history.addUndo(&undoer);
        }
        benchmark::DoNotOptimize(&history);
    }
    state.SetItemsProcessed(state.iterations() * 10);
}
BENCHMARK(firstActions);

// An undo and a new action with K undoers registered: each new action calls
// `clearRedo` on every one of them, so the time grows with K.
void addUndoWithUndoers(benchmark::State& state)
{
    std::vector<NoopUndoer> undoers(static_cast<std::size_t>(state.range(0)));
    UndoFrontEnd history;
    for (NoopUndoer& undoer : undoers) {
        history.addUndo(&undoer);
    }
    for (auto _ : state) {
        history.undo();
        history.addUndo(&undoers.front());
    }
    state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(addUndoWithUndoers)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Arg(16)->Arg(64);

// Pushes N numbers, adds them pairwise and subtracts, undoes everything and
// redoes everything.
void numbersCycle(benchmark::State& state)
{
    const auto count = static_cast<std::size_t>(state.range(0));
    CapturingSink unused;
    Output out{ByteSink(unused)};
    std::size_t bytes = 0;
    std::size_t actions = 0;
    for (auto _ : state) {
        const std::size_t before = heapInUse();
        Numbers numbers(out);
        for (std::size_t i = 0; i < count; ++i) {
            numbers.addNumber(static_cast<std::int32_t>(i));
            if (i % 3 == 1) {
                numbers.add();
            } else if (i % 3 == 2) {
                numbers.subtract();
            }
        }
        actions = numbers.undoRecords().size();
        bytes = heapInUse() - before;
        undoAndRedo(undoFrontEnd, actions);
        benchmark::DoNotOptimize(numbers.stack().data());
        resetProcessState(); // while the stack can still leave the history
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(3 * actions));
    state.counters["bytes_per_action"] = average(bytes, actions);
}
BENCHMARK(numbersCycle)->Arg(1'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

// Adds N strings of 40 characters, undoes them all and redoes them all.
void stringsCycle(benchmark::State& state)
{
    const auto count = static_cast<std::size_t>(state.range(0));
    const std::string text(40, 's');
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::size_t before = heapInUse();
        for (std::size_t i = 0; i < count; ++i) {
            strClass.add(text.c_str());
        }
        bytes = heapInUse() - before;
        undoAndRedo(undoFrontEnd, count);
        benchmark::DoNotOptimize(strClass.entries().data());
        resetProcessState();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(3 * count));
    state.counters["bytes_per_action"] = average(bytes, count);
}
BENCHMARK(stringsCycle)->Arg(1'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

// /dev/null as a descriptor, written the way the program writes its output.
DescriptorSink& devNull()
{
    static DescriptorSink sink(fileno(std::fopen("/dev/null", "wb")));
    return sink;
}

// The number listing of a stack of 1000 numbers to /dev/null: per line,
// formatting plus the one write of its flush.
void numberListing(benchmark::State& state)
{
    Output out{ByteSink(devNull())};
    Numbers numbers(out);
    for (std::int32_t i = 0; i < 1000; ++i) {
        numbers.addNumber(i * 2'147'483);
    }
    for (auto _ : state) {
        numbers.display();
    }
    resetProcessState();
    state.SetItemsProcessed(state.iterations() * 1001);
}
BENCHMARK(numberListing);

void stringListing(benchmark::State& state)
{
    Output out{ByteSink(devNull())};
    for (int i = 0; i < 1000; ++i) {
        strClass.addNoUndo(std::string(40, static_cast<char>('a' + i % 26)).c_str());
    }
    for (auto _ : state) {
        strClass.display(out);
    }
    resetProcessState();
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(stringListing);

// The floor for the listings: one bare write per line of the same length,
// through the same system call.
void bareWrites(benchmark::State& state)
{
    const std::string line = "numbers[999]: 2145335517\n";
    DescriptorSink& sink = devNull();
    for (auto _ : state) {
        for (int i = 0; i < 1000; ++i) {
            sink.write(line);
        }
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(bareWrites);

} // namespace
