// SPDX-License-Identifier: MIT
// An undoer's records: moved by undo and redo, forgotten oldest first, and
// left as they were by a replay or a history that throws.

#include "undo/UndoRecords.h"
#include "undo/UndoFrontEnd.h"

#include "FailingAllocator.h"

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>
#include <string>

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

} // namespace
