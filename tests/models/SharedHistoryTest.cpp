// SPDX-License-Identifier: MIT
// Both models on the one history: an undo takes back the latest action
// whichever model performed it, and a new action of either model discards
// the redo records of both.

#include <gtest/gtest.h>

#include <span>
#include <string>
#include <vector>

#include "io/ByteSink.h"
#include "io/Output.h"
#include "models/Numbers.h"
#include "models/StrClass.h"
#include "models/StrClassUndoer.h"
#include "testing/CapturingSink.h"
#include "testing/Lines.h"
#include "testing/ProcessStateTest.h"
#include "testing/Render.h"
#include "undo/UndoFrontEnd.h"

namespace {

// Runs numbers and strings through the one process-wide history and checks that the two models
// stay in step with it. `perform` sends digits and operators to `numbers` and other text to
// `strClass`, whose actions are recorded for `strClassUndoer`. The history lists only say whose
// turn it is; the values to restore are kept by each undoer, so tests compare both sides.
class SharedHistoryTest : public ProcessStateTest {
protected:
    CapturingSink flushed;
    Output out{ByteSink(flushed)};
    Numbers numbers{out};

    // A history list as "S, S, N": N for `numbers`, S for `strClassUndoer`.
    [[nodiscard]] std::string names(std::span<Undo* const> list) const
    {
        // Undoers are told apart by address. Anything other than `numbers` becomes "S", so a third
        // undoer would need a letter of its own.
        return render(list, [this](const Undo* undoer) { return undoer == &numbers ? "N" : "S"; });
    }
};

struct SharedStep {
    const char* line;
    const char* numbers;
    const char* strings;
    const char* redoStrings;
    const char* undoList;
    const char* redoList;
};

TEST_F(SharedHistoryTest, WorkedExample)
{
    // The next redo is at the end of the redo list: with "N, S" pending, "r" first brings back
    // "pear tree", then "R" the 7. Typing "plum" later drops both, so the last "r" changes
    // nothing.
    const SharedStep steps[] = {
        {"apple", "", "apple", "", "S", ""},
        {"pear tree", "", "apple, pear tree", "", "S, S", ""},
        {"7", "7", "apple, pear tree", "", "S, S, N", ""},
        {"u", "", "apple, pear tree", "", "S, S", "N"},
        {"U", "", "apple", "pear tree", "S", "N, S"},
        {"r", "", "apple, pear tree", "", "S, S", "N"},
        {"R", "7", "apple, pear tree", "", "S, S, N", ""},
        {"u", "", "apple, pear tree", "", "S, S", "N"},
        {"u", "", "apple", "pear tree", "S", "N, S"},
        {"plum", "", "apple, plum", "", "S, S", ""},
        {"r", "", "apple, plum", "", "S, S", ""},
    };
    for (const SharedStep& step : steps) {
        SCOPED_TRACE(step.line);
        perform(step.line, numbers);
        EXPECT_EQ(render(numbers.stack()), step.numbers);
        EXPECT_EQ(render(strClass.entries()), step.strings);
        EXPECT_EQ(render(strClassUndoer.redoRecords()), step.redoStrings);
        EXPECT_EQ(names(undoFrontEnd.undoHistory()), step.undoList);
        EXPECT_EQ(names(undoFrontEnd.redoHistory()), step.redoList);
    }
    // An undoer is listed once, in order of first use, and `numbers` stays listed though neither
    // history holds an entry of it by now.
    EXPECT_EQ(names(undoFrontEnd.registeredUndoers()), "S, N");
}

TEST_F(SharedHistoryTest, NewNumberDiscardsPendingStringRedo)
{
    performAll("first second U U", numbers);
    EXPECT_EQ(render(strClassUndoer.redoRecords()), "second, first");
    performAll("5 R", numbers);
    EXPECT_TRUE(strClassUndoer.redoRecords().empty());
    EXPECT_EQ(render(strClass.entries()), "");
    EXPECT_EQ(render(numbers.stack()), "5");
}

TEST_F(SharedHistoryTest, RefusedOperationKeepsPendingRedoOfBothModels)
{
    // The two undos empty both models, so "+" and "-" find no operands. The redos then bring back
    // 5 before "text", the order in which they were typed.
    performAll("5 text U U + - R R", numbers);
    EXPECT_EQ(render(numbers.stack()), "5");
    EXPECT_EQ(render(strClass.entries()), "text");
    EXPECT_EQ(names(undoFrontEnd.undoHistory()), "N, S");
    EXPECT_EQ(names(undoFrontEnd.redoHistory()), "");
}

TEST_F(SharedHistoryTest, OperationDiscardsPendingStringRedo)
{
    // Undoing "text" leaves 1 and 2, enough for "+" to be a real action, so the final "R" finds
    // nothing to redo.
    performAll("1 2 text U + R", numbers);
    EXPECT_EQ(render(numbers.stack()), "3");
    EXPECT_EQ(render(strClass.entries()), "");
    EXPECT_TRUE(strClassUndoer.redoRecords().empty());
}

} // namespace
