// SPDX-License-Identifier: MIT
#include "models/Numbers.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "io/ByteSink.h"
#include "io/Output.h"
#include "testing/CapturingSink.h"
#include "testing/Lines.h"
#include "testing/ProcessStateTest.h"
#include "testing/Render.h"

namespace {

// Types steps into a `Numbers` stack and compares its numbers, undo records and redo records with
// expected text. Numbers and operators go straight to `numbers`, while "U" and "R" go to the
// process-wide `undoFrontEnd`, which calls back into the model. The base class resets that history
// before each test and again after it, while `numbers` still exists. What the model prints is seen
// in `flushed`, but only once `out` has been flushed.
class NumbersTest : public ProcessStateTest {
protected:
    // The order of these three matters: each is built from the one above, and destruction runs in
    // reverse, so the sink outlives what writes to it.
    CapturingSink flushed;
    Output out{ByteSink(flushed)};
    Numbers numbers{out};

    // An empty list renders as "". The checks are not fatal, so one failure still shows all three
    // lists.
    void expectState(const char* stack, const char* undoRecords, const char* redoRecords) const
    {
        EXPECT_EQ(render(numbers.stack()), stack);
        EXPECT_EQ(render(numbers.undoRecords()), undoRecords);
        EXPECT_EQ(render(numbers.redoRecords()), redoRecords);
    }
};

struct NumbersStep {
    const char* line;
    const char* stack;
    const char* undoRecords;
    const char* redoRecords;
};

TEST_F(NumbersTest, WorkedExample)
{
    // The rows form one session, so each depends on those before it. An undo record of an addition
    // holds the top operand, its redo record the result: 5 + 7 leaves (Add, 7), and undoing it
    // gives back 12 - 7 = 5 below the 7 and leaves (Add, 12).
    const NumbersStep steps[] = {
        {"5", "5", "(NewNumber, 5)", ""},
        {"7", "5, 7", "(NewNumber, 5), (NewNumber, 7)", ""},
        {"+", "12", "(NewNumber, 5), (NewNumber, 7), (Add, 7)", ""},
        {"U", "5, 7", "(NewNumber, 5), (NewNumber, 7)", "(Add, 12)"},
        {"R", "12", "(NewNumber, 5), (NewNumber, 7), (Add, 7)", ""},
        {"3", "12, 3", "(NewNumber, 5), (NewNumber, 7), (Add, 7), (NewNumber, 3)", ""},
        {"-", "9", "(NewNumber, 5), (NewNumber, 7), (Add, 7), (NewNumber, 3), (Subtract, 3)", ""},
        {"U", "12, 3", "(NewNumber, 5), (NewNumber, 7), (Add, 7), (NewNumber, 3)", "(Subtract, 9)"},
        {"U", "12", "(NewNumber, 5), (NewNumber, 7), (Add, 7)", "(Subtract, 9), (NewNumber, 3)"},
        {"R", "12, 3", "(NewNumber, 5), (NewNumber, 7), (Add, 7), (NewNumber, 3)", "(Subtract, 9)"},
        {"4", "12, 3, 4", "(NewNumber, 5), (NewNumber, 7), (Add, 7), (NewNumber, 3), (NewNumber, 4)", ""},
        {"R", "12, 3, 4", "(NewNumber, 5), (NewNumber, 7), (Add, 7), (NewNumber, 3), (NewNumber, 4)", ""},
    };
    for (const NumbersStep& step : steps) {
        SCOPED_TRACE(step.line);
        perform(step.line, numbers);
        expectState(step.stack, step.undoRecords, step.redoRecords);
    }
    // No step flushes, so even text waiting in `out` would not show here.
    EXPECT_TRUE(flushed.pieces().empty());
}

struct NumbersSession {
    const char* lines; // console lines, separated by spaces
    const char* stack;
    const char* undoRecords;
    const char* redoRecords;
};

// googletest finds this by argument-dependent lookup, so it must stay in the namespace of
// `NumbersSession`. Without it, a failing row would be printed as raw bytes.
void PrintTo(const NumbersSession& row, std::ostream* os)
{
    *os << '"' << row.lines << '"';
}

// `testing::TestWithParam` would bring in a second `testing::Test` base, so only the parameter
// interface is added to the fixture.
class NumbersSessionTest : public NumbersTest, public testing::WithParamInterface<NumbersSession> {};

TEST_P(NumbersSessionTest, EndsInState)
{
    performAll(GetParam().lines, numbers);
    expectState(GetParam().stack, GetParam().undoRecords, GetParam().redoRecords);
}

// `perform` narrows typed digits to 32 bits, so 4294967295 is pushed as -1 and 2147483648 as
// -2147483648. Only the state after the last step is compared.
const NumbersSession sessions[] = {
    // Subtraction takes the top from the one below it.
    {"3 10 -", "-7", "(NewNumber, 3), (NewNumber, 10), (Subtract, 10)", ""},
    // Sums and differences wrap, and an undo restores both operands exactly.
    {"2147483647 1 +", "-2147483648", "(NewNumber, 2147483647), (NewNumber, 1), (Add, 1)", ""},
    {"2147483647 1 + U", "2147483647, 1", "(NewNumber, 2147483647), (NewNumber, 1)", "(Add, -2147483648)"},
    {"2147483648 1 -", "2147483647", "(NewNumber, -2147483648), (NewNumber, 1), (Subtract, 1)", ""},
    {"2147483648 1 - U", "-2147483648, 1", "(NewNumber, -2147483648), (NewNumber, 1)", "(Subtract, 2147483647)"},
    {"4294967295 4294967295 + U R", "-2", "(NewNumber, -1), (NewNumber, -1), (Add, -1)", ""},
    // A refused addition or subtraction is no action: pending redos survive it.
    {"5 7 + U U + -", "5", "(NewNumber, 5)", "(Add, 12), (NewNumber, 7)"},
    {"5 7 + U U + - R R", "12", "(NewNumber, 5), (NewNumber, 7), (Add, 7)", ""},
    {"+ -", "", "", ""},
    // Undoing everything empties the stack; redoing everything restores it.
    {"5 7 + U U U", "", "", "(Add, 12), (NewNumber, 7), (NewNumber, 5)"},
    {"5 7 + U U U R", "5", "(NewNumber, 5)", "(Add, 12), (NewNumber, 7)"},
    {"5 7 + U U U R R", "5, 7", "(NewNumber, 5), (NewNumber, 7)", "(Add, 12)"},
    {"5 7 + U U U R R R", "12", "(NewNumber, 5), (NewNumber, 7), (Add, 7)", ""},
    // Any new action discards the redo records: a number, an operation or a string.
    {"5 7 U 9 R", "5, 9", "(NewNumber, 5), (NewNumber, 9)", ""},
    {"5 7 8 U + R", "12", "(NewNumber, 5), (NewNumber, 7), (Add, 7)", ""},
    {"5 7 U text R", "5", "(NewNumber, 5)", ""},
    // Nothing to undo or redo: nothing changes.
    {"U R", "", "", ""},
    {"5 R", "5", "(NewNumber, 5)", ""},
};

// Each row runs as its own test with a fresh stack and history. Tests are named by row index, so a
// row inserted in the middle renames those after it.
INSTANTIATE_TEST_SUITE_P(Sessions, NumbersSessionTest, testing::ValuesIn(sessions));

TEST_F(NumbersTest, ClearRedoKeepsStackAndUndoRecords)
{
    performAll("5 7 + U", numbers);
    numbers.clearRedo();
    expectState("5, 7", "(NewNumber, 5), (NewNumber, 7)", "");
}

// The sink holds one piece per flush, so comparing the whole vector checks the flush points as
// well as the text.
TEST_F(NumbersTest, DisplayFlushesEachLineAndShowsTheTopFirst)
{
    performAll("12 3", numbers);
    numbers.display();
    const std::vector<std::string> expected = {
        "Last vector value (typically your answer) is: 3\n",
        "numbers[0]: 12\n",
        "numbers[1]: 3\n",
    };
    EXPECT_EQ(flushed.pieces(), expected);
}

TEST_F(NumbersTest, DisplayOfNegativeAndSingleNumber)
{
    performAll("3 10 -", numbers);
    numbers.display();
    const std::vector<std::string> expected = {
        "Last vector value (typically your answer) is: -7\n",
        "numbers[0]: -7\n",
    };
    EXPECT_EQ(flushed.pieces(), expected);
}

TEST_F(NumbersTest, DisplayOfEmptyStackWritesNothing)
{
    performAll("5 U", numbers);
    numbers.display();
    // Without this flush, text left in the buffer would go unnoticed and the check would pass.
    out.flush();
    EXPECT_TRUE(flushed.pieces().empty());
}

// The refusals are written without a flush of their own: they go out with the
// next flush point.
TEST_F(NumbersTest, RefusalsWaitForTheNextFlush)
{
    numbers.add();
    performAll("5", numbers);
    numbers.subtract();
    EXPECT_TRUE(flushed.pieces().empty());
    numbers.display();
    // Fatal, because the next check reads element 0.
    ASSERT_FALSE(flushed.pieces().empty());
    // Both refusals share a piece with the first line of `display`, whose flush sends them out.
    EXPECT_EQ(flushed.pieces()[0],
        "Not enough numbers to add\n"
        "Not enough numbers to subtract\n"
        "Last vector value (typically your answer) is: 5\n");
    // Only the 5 made a history entry; the two refusals made none.
    EXPECT_TRUE(undoFrontEnd.undoHistory().size() == 1);
}

} // namespace
