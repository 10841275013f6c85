// SPDX-License-Identifier: MIT
#include "models/StrClass.h"

#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <vector>

#include "io/ByteSink.h"
#include "io/Output.h"
#include "models/StrClassUndoer.h"
#include "testing/CapturingSink.h"
#include "testing/ProcessStateTest.h"
#include "testing/Render.h"

namespace {

using StrClassTest = ProcessStateTest;

TEST_F(StrClassTest, DisplayListsStringsExactlyAsTyped)
{
    // Added directly, because `performAll` splits at whitespace and would lose the spaces and the
    // tab.
    for (const char* text : {"  lead", "trail  ", "in   between, (punctuation)!", "\ttab"}) {
        strClass.add(text);
    }
    CapturingSink flushed;
    Output out{ByteSink(flushed)};
    strClass.display(out);
    const std::vector<std::string> expected = {
        "string [0]:   lead\n",
        "string [1]: trail  \n",
        "string [2]: in   between, (punctuation)!\n",
        "string [3]: \ttab\n",
    };
    EXPECT_EQ(flushed.pieces(), expected);
}

TEST_F(StrClassTest, DisplayOfEmptyListWritesNothing)
{
    CapturingSink flushed;
    Output out{ByteSink(flushed)};
    strClass.display(out);
    // Brings out anything `display` might have left in the buffer.
    out.flush();
    EXPECT_TRUE(flushed.pieces().empty());
}

TEST_F(StrClassTest, AddReportsToTheHistoryAndAddNoUndoDoesNot)
{
    strClass.add("apple");
    strClass.addNoUndo("pear");
    EXPECT_EQ(render(strClass.entries()), "apple, pear");
    ASSERT_EQ(undoFrontEnd.undoHistory().size(), 1U);
    // The history names the undoer, not the list, which is the object it calls for undo and redo.
    EXPECT_EQ(undoFrontEnd.undoHistory()[0], &strClassUndoer);
}

// The empty result is ambiguous, as the list may also hold an empty string. A caller that needs to
// know must check the list first.
TEST_F(StrClassTest, RemoveLastOfEmptyListReturnsEmptyString)
{
    EXPECT_EQ(strClass.removeLast(), "");
    strClass.addNoUndo("only");
    EXPECT_EQ(strClass.removeLast(), "only");
    EXPECT_EQ(strClass.removeLast(), "");
    EXPECT_TRUE(strClass.entries().empty());
}

TEST_F(StrClassTest, UndoerWithNothingToTakeBackChangesNothing)
{
    strClass.add("kept");
    undoFrontEnd.undo();
    // Called past the history, on an empty list. Recording the empty string that `removeLast`
    // returns here would make the next check see "kept, ".
    strClassUndoer.undo(); // the list is empty now
    EXPECT_EQ(render(strClassUndoer.redoRecords()), "kept");
    strClassUndoer.redo();
    strClassUndoer.redo(); // no redo record left
    EXPECT_EQ(render(strClass.entries()), "kept");
    EXPECT_TRUE(strClassUndoer.redoRecords().empty());
}

// The list allows an empty string, and its undoer keeps it like any other.
TEST_F(StrClassTest, EmptyStringIsUndoneAndRedone)
{
    strClass.add("kept");
    strClass.add("");
    undoFrontEnd.undo();
    // Compared as vectors, because `render` gives "" both for no entries and for one empty string.
    EXPECT_EQ(strClass.entries(), std::vector<std::string>{"kept"});
    EXPECT_EQ(strClassUndoer.redoRecords(), std::vector<std::string>{""});
    undoFrontEnd.redo();
    // The extra parentheses keep the macro from splitting its arguments at the comma inside the
    // braces.
    EXPECT_EQ(strClass.entries(), (std::vector<std::string>{"kept", ""}));
    EXPECT_TRUE(strClassUndoer.redoRecords().empty());
}

// Every list reports to `strClassUndoer`, which acts on `strClass`: a copy
// would join a history that is not its own.
TEST_F(StrClassTest, ListMovesButDoesNotCopy)
{
    static_assert(!std::is_copy_constructible_v<StrClass>);
    static_assert(!std::is_copy_assignable_v<StrClass>);
    static_assert(std::is_nothrow_move_assignable_v<StrClass>);
    strClass.addNoUndo("gone");
    // `resetProcessState` empties the list by this same move assignment.
    strClass = StrClass();
    EXPECT_TRUE(strClass.empty());
}

#if GTEST_HAS_DEATH_TEST && !defined(NDEBUG) && !defined(_WIN32)
// Each statement runs in a child process, so the list here stays as it was. The pattern must match
// what that process writes to stderr, so rewording the asserted condition breaks the test.
TEST_F(StrClassTest, NullTextIsCaught)
{
    EXPECT_DEATH(strClass.add(nullptr), "text != nullptr");
    EXPECT_DEATH(strClass.addNoUndo(nullptr), "text != nullptr");
}
#endif

// An undo takes back one entry by position, not every equal string, which leaves one "same" on
// each side.
TEST_F(StrClassTest, EqualLinesAreSeparateEntries)
{
    strClass.add("same");
    strClass.add("same");
    undoFrontEnd.undo();
    EXPECT_EQ(render(strClass.entries()), "same");
    EXPECT_EQ(render(strClassUndoer.redoRecords()), "same");
}

TEST_F(StrClassTest, UndosThenAsManyRedosRestoreTheListInOrder)
{
    for (const char* text : {"one", "two", "three", "four"}) {
        strClass.add(text);
    }
    // One undo fewer than there are strings, so "one" must stay untouched. The last string undone,
    // "two", ends the redo records and is the first to come back.
    for (int i = 0; i < 3; ++i) {
        undoFrontEnd.undo();
    }
    EXPECT_EQ(render(strClass.entries()), "one");
    EXPECT_EQ(render(strClassUndoer.redoRecords()), "four, three, two");
    for (int i = 0; i < 3; ++i) {
        undoFrontEnd.redo();
    }
    EXPECT_EQ(render(strClass.entries()), "one, two, three, four");
    EXPECT_TRUE(strClassUndoer.redoRecords().empty());
}

} // namespace
