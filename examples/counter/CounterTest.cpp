// SPDX-License-Identifier: MIT
#include "Counter.h"

#include <gtest/gtest.h>

#include <undo/UndoFrontEnd.h>

namespace {

// The counters leave the shared history before they go, so that every test
// starts from an empty one.
class CounterTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        undoFrontEnd.clear();
        undoFrontEnd.removeUndoer(&apples);
        undoFrontEnd.removeUndoer(&pears);
    }

    Counter apples;
    Counter pears;
};

TEST_F(CounterTest, UndoTakesBackTheLatestChangeOfEitherCounter)
{
    apples.add(3);
    pears.add(10);
    apples.add(4);

    undoFrontEnd.undo();
    EXPECT_EQ(apples.total(), 3);
    undoFrontEnd.undo();
    EXPECT_EQ(pears.total(), 0);
    undoFrontEnd.redo();
    undoFrontEnd.redo();
    EXPECT_EQ(apples.total(), 7);
    EXPECT_EQ(pears.total(), 10);
}

TEST_F(CounterTest, NewChangeDiscardsEveryRedo)
{
    apples.add(3);
    undoFrontEnd.undo();
    pears.add(1);
    undoFrontEnd.redo(); // nothing left to redo
    EXPECT_EQ(apples.total(), 0);
    EXPECT_EQ(pears.total(), 1);
    EXPECT_TRUE(undoFrontEnd.redoHistory().empty());
}

TEST_F(CounterTest, NothingToUndoOrRedoDoesNothing)
{
    undoFrontEnd.undo();
    undoFrontEnd.redo();
    apples.add(2);
    undoFrontEnd.redo();
    EXPECT_EQ(apples.total(), 2);
    undoFrontEnd.undo();
    undoFrontEnd.undo();
    EXPECT_EQ(apples.total(), 0);
}

} // namespace
