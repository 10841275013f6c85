// SPDX-License-Identifier: MIT
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "undo/SavedBytes.h"
#include "undo/UndoFrontEnd.h"

// An undoer's two record stacks, with the moves that `Undo`'s operations make
// on them, so that an undoer written with it supplies only its two replays:
//
//     void undo() override { records.undo([this](Edit& edit) { ...take it back... }); }
//     void redo() override { records.redo([this](Edit& edit) { ...perform it again... }); }
//     void clearRedo() override { records.clearRedo(); }
//     void forgetOldest() override { records.forgetOldest(); }
//
// and, for a history that keeps every branch (UndoFrontEnd::setBranching):
//
//     bool keepsBranches() const noexcept override { return true; }
//     void parkRedo(std::uint64_t branch) override { records.parkRedo(branch); }
//     void resumeRedo(std::uint64_t branch) noexcept override { records.resumeRedo(branch); }
//     void dropBranch(std::uint64_t branch) noexcept override { records.dropBranch(branch); }
//
// Forgetting the oldest record is O(1), so a history's limit bounds the
// undoer's memory too. Each operation gives the strong guarantee.
// REQUIRES: `Record` moves without throwing.
template <typename Record>
class UndoRecords {
    static_assert(std::is_nothrow_move_constructible_v<Record> && std::is_nothrow_move_assignable_v<Record>);

public:
    // Keeps `record` as the newest undo record and reports the action to
    // `history` as `undoer`'s. If that throws, `record` is given back as it
    // was and the exception passes on: the caller then takes back its own
    // change.
    void add(Record&& record, UndoFrontEnd& history, Undo& undoer)
    {
        undoStack.push_back(std::move(record));
        try {
            history.addUndo(&undoer);
        } catch (...) {
            record = std::move(undoStack.back());
            undoStack.pop_back();
            throw;
        }
    }

    // For `Undo::undo`: `replay(record)` takes the newest undo record's action
    // back, and the record becomes the newest redo record; `replay` may
    // rewrite it for the way back. With no record, does nothing. If `replay`
    // throws, the records stay as they were.
    template <typename Replay>
    void undo(Replay&& replay)
    {
        move(undoStack, redoStack, replay);
    }

    // For `Undo::redo`: the same, from the redo records to the undo records.
    template <typename Replay>
    void redo(Replay&& replay)
    {
        move(redoStack, undoStack, replay);
    }

    // For `Undo`'s branch operations: the records to redo set aside as a
    // branch, made the ones to redo again, forgotten. Setting none aside
    // keeps nothing; each of the others does nothing for a branch it lacks.
    // The branches lie in number order, which is the order a history sets
    // them aside in: a branch is found by a binary search, and the earliest
    // one, which a history's limit forgets first, goes in O(1) amortised,
    // so that no operation walks every branch. parkRedo throws only
    // `bad_alloc`, having changed nothing.
    [[nodiscard]] static constexpr bool keepsBranches() noexcept { return true; }
    void parkRedo(std::uint64_t branch)
    {
        if (redoStack.empty()) {
            return;
        }
        if (parked.size() == parked.capacity()) {
            makeRoom();
        }
        parked.emplace_back().number = branch; // within the room: moves no branch
        parked.back().records.swap(redoStack);
        // A number below an earlier one, which a history never gives, moves
        // down to its place.
        for (std::size_t at = parked.size() - 1; at > 0 && parked[at - 1].number > branch; --at) {
            std::swap(parked[at - 1].number, parked[at].number);
            parked[at - 1].records.swap(parked[at].records);
        }
    }
    void resumeRedo(std::uint64_t branch) noexcept
    {
        if (Branch* found = findBranch(branch); found != nullptr) {
            redoStack.swap(found->records);
            found->records.clear(); // none were left to redo
            dropTrailing();
        }
    }
    void dropBranch(std::uint64_t branch) noexcept
    {
        if (Branch* found = findBranch(branch); found != nullptr) {
            found->records.clear();
            dropTrailing();
        }
    }

    // For `Undo::clearRedo` and `Undo::forgetOldest`.
    void clearRedo() noexcept { redoStack.clear(); }
    void forgetOldest() noexcept
    {
        if (!undoStack.empty()) {
            undoStack.pop_front();
        }
    }

    // Appends both record stacks to `out`, to save beside the history: the
    // undo records, then the redo records, oldest first, each as a string of
    // its own that `write(SavedWriter&, const Record&)` writes, then the
    // branches set aside, if any, after the version of this layout and
    // before a checksum of all (saved-history.md). Throws what `write`
    // throws and `bad_alloc`, having then appended a part of them.
    template <typename Write>
    void save(SavedWriter& out, Write&& write) const
    {
        std::string body;
        SavedWriter bodyOut(body);
        std::string one;
        SavedWriter recordOut(one);
        const auto writeStack = [&](const std::deque<Record>& stack) {
            bodyOut.number(stack.size());
            for (const Record& record : stack) {
                one.clear();
                write(recordOut, record);
                bodyOut.bytes(one);
            }
        };
        writeStack(undoStack);
        writeStack(redoStack);
        if (const std::size_t kept = keptBranches(); kept != 0) {
            bodyOut.number(kept);
            for (const Branch& branch : parked) {
                if (!branch.records.empty()) {
                    bodyOut.number(branch.number);
                    writeStack(branch.records);
                }
            }
        }
        const std::size_t start = out.target().size();
        out.number(undo_detail::recordsVersion);
        out.bytes(body);
        out.littleEndian(undo_detail::checksumOf(std::string_view(out.target()).substr(start)));
    }

    // Replaces both record stacks with those that `save` wrote, read from
    // `in`: `read(SavedReader&)` returns one record read from its own string,
    // which it must read to the end. The checksum is checked before any
    // record is read. Throws `SavedHistoryError` when the bytes are not such
    // records (a changed byte or a cut anywhere among them included), and
    // what `read` throws; the records are then as they were, and `in` is left
    // at an unspecified byte.
    template <typename Read>
    void load(SavedReader& in, Read&& read)
    {
        const std::string_view start = in.left();
        const std::size_t versionAt = in.offset();
        if (const std::uint64_t version = in.number(); version != undo_detail::recordsVersion) {
            SavedReader({}, versionAt)
                .fail("records of format version " + std::to_string(version) + ", which this version does not read");
        }
        SavedReader body = in.part();
        const std::size_t checked = start.size() - in.left().size();
        const std::size_t checksumAt = in.offset();
        if (in.littleEndian<std::uint32_t>() != undo_detail::checksumOf(start.substr(0, checked))) {
            SavedReader({}, checksumAt).fail("records whose checksum does not match: the bytes were changed");
        }
        loadStacks(body, read, true);
        body.expectEnd();
    }

    // The same for records that 0.7 and earlier saved, with no version and
    // no checksum: the application that knows its file is that old says so.
    // A changed byte can read as other records.
    template <typename Read>
    void loadUnchecked(SavedReader& in, Read&& read)
    {
        loadStacks(in, read, false); // what follows them is the application's
    }

    // The records, oldest first: the newest undo record is the one to amend
    // before `amendLast`. A branch's records are reached by resuming it.
    [[nodiscard]] std::deque<Record>& undoRecords() noexcept { return undoStack; }
    [[nodiscard]] const std::deque<Record>& undoRecords() const noexcept { return undoStack; }
    [[nodiscard]] const std::deque<Record>& redoRecords() const noexcept { return redoStack; }

private:
    template <typename Replay>
    static void move(std::deque<Record>& from, std::deque<Record>& to, Replay& replay)
    {
        if (from.empty()) {
            return;
        }
        to.push_back(std::move(from.back())); // the only allocation, before the replay
        try {
            replay(to.back());
        } catch (...) {
            from.back() = std::move(to.back());
            to.pop_back();
            throw;
        }
        from.pop_back();
    }

    // A branch whose records are gone, resumed or dropped, keeps its place
    // with no records until the branches are next compacted; every branch
    // kept has some. Not copyable, so that growing `parked` never copies
    // records: it moves them, by makeRoom.
    struct Branch {
        Branch() = default;
        // NOLINTNEXTLINE(performance-noexcept-move-constructor): moving a deque may allocate (libstdc++'s)
        Branch(Branch&&) = default;
        Branch& operator=(Branch&&) noexcept = default;
        Branch(const Branch&) = delete;
        Branch& operator=(const Branch&) = delete;
        ~Branch() = default;

        // NOLINTBEGIN(misc-non-private-member-variables-in-classes): plain data of UndoRecords
        std::uint64_t number = 0;
        std::deque<Record> records;
        // NOLINTEND(misc-non-private-member-variables-in-classes)
    };

    // The branch kept under `branch`, or null. O(log branches): the
    // numbers rise along `parked`.
    [[nodiscard]] Branch* findBranch(std::uint64_t branch) noexcept
    {
        auto found = std::lower_bound(
            parked.begin(), parked.end(), branch, [](const Branch& one, std::uint64_t n) { return one.number < n; });
        while (found != parked.end() && found->number == branch && found->records.empty()) {
            ++found; // gone, under a number given again
        }
        return found != parked.end() && found->number == branch ? &*found : nullptr;
    }

    [[nodiscard]] std::size_t keptBranches() const noexcept
    {
        return static_cast<std::size_t>(
            std::count_if(parked.begin(), parked.end(), [](const Branch& one) { return !one.records.empty(); }));
    }

    // Branches gone at the end leave at once; the others when `parked` is
    // full, in makeRoom.
    void dropTrailing() noexcept
    {
        while (!parked.empty() && parked.back().records.empty()) {
            parked.pop_back();
        }
    }

    // Room for one more branch in `parked`: the gone ones compacted away in
    // place when they are at least half, else the kept ones moved to twice
    // the room. A move of the records' deque may allocate (libstdc++'s does),
    // so each is moved by a swap into a new one, and swapped back if one of
    // those fails. Throws only `bad_alloc`, having changed nothing.
    void makeRoom()
    {
        const std::size_t kept = keptBranches();
        if (2 * kept <= parked.size() && kept < parked.size()) {
            std::erase_if(parked, [](const Branch& one) { return one.records.empty(); });
            return;
        }
        std::vector<Branch> grown;
        grown.reserve(std::max<std::size_t>(2 * kept, 4));
        try {
            for (Branch& branch : parked) {
                if (!branch.records.empty()) {
                    grown.emplace_back().number = branch.number;
                    grown.back().records.swap(branch.records);
                }
            }
        } catch (...) {
            std::size_t back = 0;
            for (Branch& branch : parked) {
                if (branch.records.empty() && back < grown.size() && grown[back].number == branch.number) {
                    branch.records.swap(grown[back++].records);
                }
            }
            throw;
        }
        parked.swap(grown);
    }

    // Both stacks and, `withBranches`, the branches, all or nothing. In the
    // records' own string, branches, when there are any, follow the two
    // stacks as a count, then each branch's number, rising, and records;
    // there are none when nothing follows, so that each set of records has
    // one encoding and a count of 0 is refused.
    template <typename Read>
    void loadStacks(SavedReader& in, Read& read, bool withBranches)
    {
        std::deque<Record> undoLoaded = loadStack(in, read);
        std::deque<Record> redoLoaded = loadStack(in, read);
        std::vector<Branch> parkedLoaded;
        if (withBranches && !in.atEnd()) {
            const std::size_t countAt = in.offset();
            const std::size_t count = in.count(2); // a number and a count each
            if (count == 0) {
                SavedReader({}, countAt).fail("a count of no branches");
            }
            parkedLoaded.reserve(count);
            for (std::size_t k = 0; k < count; ++k) {
                const std::size_t numberAt = in.offset();
                const std::uint64_t number = in.number();
                if (k != 0 && number <= parkedLoaded.back().number) {
                    SavedReader({}, numberAt).fail("branches out of the order they were set aside");
                }
                parkedLoaded.emplace_back().number = number;
                std::deque<Record> records = loadStack(in, read);
                if (records.empty()) {
                    SavedReader({}, numberAt).fail("a branch with no records");
                }
                parkedLoaded.back().records.swap(records);
            }
        }
        undoStack.swap(undoLoaded);
        redoStack.swap(redoLoaded);
        parked.swap(parkedLoaded);
    }

    // A count of records, each at least the byte of its length.
    template <typename Read>
    static std::deque<Record> loadStack(SavedReader& in, Read& read)
    {
        std::deque<Record> stack;
        for (std::size_t left = in.count(); left > 0; --left) {
            SavedReader one = in.part();
            stack.push_back(read(one));
            one.expectEnd();
        }
        return stack;
    }

    std::deque<Record> undoStack;
    std::deque<Record> redoStack;
    // Set aside, in the order they were.
    std::vector<Branch> parked;
};
