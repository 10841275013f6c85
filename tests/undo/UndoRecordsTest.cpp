// SPDX-License-Identifier: MIT
// An undoer's records: moved by undo and redo, forgotten oldest first, set
// aside as branches and brought back, and left as they were by a replay, a
// history or an allocation that throws.

#include "undo/UndoRecords.h"
#include "undo/UndoFrontEnd.h"

#include "FailingAllocator.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <iterator>
#include <map>
#include <memory>
#include <new>
#include <random>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

// A text whose records are the characters typed, each one action.
class Typed final : public Undo {
public:
    explicit Typed(UndoFrontEnd& owner) : history(owner) {}

    void type(char c)
    {
        std::string record(1, c);
        text += c;
        try {
            records.add(std::move(record), history, *this);
        } catch (...) {
            // Kept for the test to compare once allocations succeed again: an
            // assertion here could fail only by allocating, which may throw.
            // cppcheck-suppress accessMoved ; a record the history did not take is given back
            givenBack = record;
            text.pop_back();
            throw;
        }
    }
    void undo() override
    {
        records.undo([this](const std::string& record) {
            replayed(record);
            text.pop_back();
        });
    }
    void redo() override
    {
        records.redo([this](const std::string& record) {
            replayed(record);
            text += record;
        });
    }
    void clearRedo() override { records.clearRedo(); }
    void forgetOldest() override { records.forgetOldest(); }

    // "abc | d": the undo records oldest first, then the redo records.
    [[nodiscard]] std::string rendered() const
    {
        std::string out;
        for (const std::string& record : records.undoRecords()) {
            out += record;
        }
        out += " | ";
        for (const std::string& record : records.redoRecords()) {
            out += record;
        }
        return out;
    }

    std::string text;
    std::string givenBack; // the record `add` gave back when it threw
    char failOn = 0;       // a replay of this record throws
    UndoRecords<std::string> records;

private:
    void replayed(const std::string& record) const
    {
        if (record[0] == failOn) {
            throw std::runtime_error("replay failed");
        }
    }

    UndoFrontEnd& history;
};

TEST(UndoRecordsTest, MovesForgetsAndClears)
{
    UndoFrontEnd history;
    Typed typed(history);
    for (const char c : std::string("abcd")) {
        typed.type(c);
    }
    history.undo();
    history.undo();
    EXPECT_EQ(typed.rendered(), "ab | dc");
    history.redo();
    EXPECT_EQ(typed.rendered(), "abc | d");
    history.setUndoLimit(2);
    EXPECT_EQ(typed.rendered(), "bc | d");
    typed.type('e');
    EXPECT_EQ(typed.rendered(), "ce | ");
    EXPECT_EQ(typed.text, "abce");
    // With no record, nothing happens.
    UndoRecords<std::string> empty;
    empty.undo([](std::string&) { FAIL() << "no record to replay"; });
    empty.forgetOldest();
    EXPECT_TRUE(empty.undoRecords().empty());
}

TEST(UndoRecordsTest, AReplayThatThrowsLeavesTheRecordsAsTheyWere)
{
    UndoFrontEnd history;
    Typed typed(history);
    typed.type('a');
    typed.type('b');
    typed.failOn = 'b';
    EXPECT_THROW(history.undo(), std::runtime_error);
    EXPECT_EQ(typed.rendered(), "ab | ");
    EXPECT_EQ(history.undoHistory().size(), 2U);
    typed.failOn = 0;
    history.undo();
    typed.failOn = 'b';
    EXPECT_THROW(history.redo(), std::runtime_error);
    EXPECT_EQ(typed.rendered(), "a | b");
    EXPECT_EQ(typed.text, "a");
}

// Every allocation of `add` made to fail in turn: the record comes back
// whole, and neither the records nor the history changed.
TEST(UndoRecordsTest, AnAddThatThrowsGivesTheRecordBack)
{
    for (long allowed = 0;; ++allowed) {
        SCOPED_TRACE(allowed);
        UndoFrontEnd history;
        Typed typed(history);
        typed.type('a');
        bool failed = false;
        allowAllocations(allowed);
        try {
            typed.type('b');
        } catch (const std::bad_alloc&) {
            failed = true;
        }
        allowEveryAllocation();
        if (!failed) {
            EXPECT_EQ(typed.rendered(), "ab | ");
            break;
        }
        EXPECT_EQ(typed.givenBack, "b") << "the record is given back as it was";
        EXPECT_EQ(typed.rendered(), "a | ");
        EXPECT_EQ(history.undoHistory().size(), 1U);
    }
}

// The records to redo, as a text: "" when there are none.
std::string redone(const UndoRecords<std::string>& records)
{
    std::string out;
    for (const std::string& record : records.redoRecords()) {
        out += record;
    }
    return out;
}

// Branches set aside, brought back and forgotten at random, the earliest
// forgotten most often as a history's limit does, against a map of what each
// branch holds; saved and loaded on the way, and now and then a number given
// again (which a history never does). Enough of them that the branches are
// compacted and grow many times over.
TEST(UndoRecordsTest, EveryBranchComesBackAsItWasSetAside)
{
    UndoRecords<std::string> records;
    std::map<std::uint64_t, std::string> model;
    std::mt19937 random(20270104); // NOLINT(cert-msc32-c,cert-msc51-cpp): the same run every time
    std::uint64_t next = 1;
    std::uint64_t gone = 0; // the number of the branch dropped last, or 0
    const auto read = [](SavedReader& from) { return std::string(from.bytes()); };
    for (int operation = 0; operation < 20'000; ++operation) {
        SCOPED_TRACE(operation);
        const auto pick = [&] {
            auto at = model.begin();
            std::advance(at, static_cast<std::ptrdiff_t>(random() % model.size()));
            return at;
        };
        switch (model.empty() ? 0 : random() % 4) {
        case 0:
        case 1: { // a new branch: the records to redo, set aside
            const std::string text = std::to_string(next) + "/";
            records.undoRecords().push_back(text);
            records.undo([](std::string&) {});
            records.parkRedo(next);
            model[next++] = text;
            break;
        }
        case 2: { // the earliest forgotten, or one at random
            const auto dropped = random() % 2 == 0 ? model.begin() : pick();
            records.dropBranch(dropped->first);
            gone = dropped->first;
            model.erase(dropped);
            break;
        }
        default: { // one brought back, compared, and set aside again anew
            const auto back = pick();
            records.resumeRedo(back->first);
            ASSERT_EQ(redone(records), back->second);
            records.parkRedo(next);
            model[next++] = back->second;
            model.erase(back);
            break;
        }
        }
        records.dropBranch(next + 5);              // not there: nothing happens
        if (operation % 500 == 499 && gone != 0) { // a number given again, as no history does
            records.undoRecords().emplace_back("again/");
            records.undo([](std::string&) {});
            records.parkRedo(gone);
            records.resumeRedo(gone);
            ASSERT_EQ(redone(records), "again/");
            records.parkRedo(gone);
            model[gone] = "again/";
            gone = 0;
        }
        if (operation % 1'000 == 999) {
            std::string saved;
            SavedWriter out(saved);
            records.save(out, [](SavedWriter& to, const std::string& record) { to.bytes(record); });
            UndoRecords<std::string> loaded;
            SavedReader in(saved);
            loaded.load(in, read);
            std::swap(records, loaded);
        }
    }
    for (const auto& [number, text] : model) {
        records.resumeRedo(number);
        EXPECT_EQ(redone(records), text);
        records.clearRedo();
        records.resumeRedo(number); // gone once brought back
        EXPECT_EQ(redone(records), "");
    }
}

// Every allocation of a set-aside made to fail in turn, while the branches
// grow: nothing changed, and every branch still comes back.
TEST(UndoRecordsTest, ASetAsideOutOfMemoryChangesNothing)
{
    for (long allowed = 0;; ++allowed) {
        SCOPED_TRACE(allowed);
        UndoRecords<std::string> records;
        for (std::uint64_t branch = 1; branch <= 4; ++branch) {
            records.undoRecords().emplace_back(1, static_cast<char>('a' + branch));
            records.undo([](std::string&) {});
            records.parkRedo(branch);
        }
        records.dropBranch(2);
        records.undoRecords().emplace_back("f");
        records.undo([](std::string&) {});
        bool failed = false;
        allowAllocations(allowed);
        try {
            records.parkRedo(5); // the room of four is full: it grows
        } catch (const std::bad_alloc&) {
            failed = true;
        }
        allowEveryAllocation();
        EXPECT_EQ(redone(records), failed ? "f" : "");
        for (const auto& [branch, text] :
            std::vector<std::pair<std::uint64_t, std::string>>{{1, "b"}, {2, ""}, {3, "d"}, {4, "e"}, {5, "f"}}) {
            if (branch == 5 && failed) {
                continue;
            }
            records.clearRedo();
            records.resumeRedo(branch);
            EXPECT_EQ(redone(records), text) << branch;
        }
        if (!failed) {
            break;
        }
    }
}

// Records that can only be moved, not copied, keep branches and load.
TEST(UndoRecordsTest, RecordsThatOnlyMoveKeepBranches)
{
    UndoRecords<std::unique_ptr<int>> records;
    for (int k = 1; k <= 10; ++k) {
        records.undoRecords().push_back(std::make_unique<int>(k));
        records.undo([](std::unique_ptr<int>&) {});
        records.parkRedo(static_cast<std::uint64_t>(k));
    }
    std::string saved;
    SavedWriter out(saved);
    records.save(out,
        [](SavedWriter& to, const std::unique_ptr<int>& record) { to.number(static_cast<std::uint64_t>(*record)); });
    UndoRecords<std::unique_ptr<int>> loaded;
    SavedReader in(saved);
    loaded.load(in, [](SavedReader& from) { return std::make_unique<int>(static_cast<int>(from.number())); });
    loaded.dropBranch(1);
    loaded.resumeRedo(7);
    ASSERT_EQ(loaded.redoRecords().size(), 1U);
    EXPECT_EQ(*loaded.redoRecords().front(), 7);
}

} // namespace
