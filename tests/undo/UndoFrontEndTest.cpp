// SPDX-License-Identifier: MIT
// The history with nothing but new actions, undo and redo: the worked example
// of two undoers sharing one history, and the orders it keeps.

#include "undo/UndoFrontEnd.h"

#include "RecordingUndoer.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class UndoFrontEndTest : public ::testing::Test {
protected:
    std::string calls;
    RecordingUndoer n{'N', calls};
    RecordingUndoer s{'S', calls};
    UndoFrontEnd history;

    void SetUp() override
    {
        n.logClearRedo = true;
        s.logClearRedo = true;
    }

    // Applies one step: "U" undo, "R" redo, "N" or "S" a new action of that undoer.
    void apply(const std::string& step)
    {
        if (step == "U") {
            history.undo();
        } else if (step == "R") {
            history.redo();
        } else {
            RecordingUndoer& actor = step == "N" ? n : s;
            ++actor.undoRecords;
            history.addUndo(&actor);
        }
    }
};

struct HistoryStep {
    const char* step;
    const char* calls;
    const char* undoers;
    const char* undoList;
    const char* redoList;
};

// Numbers N and strings S sharing one history: each undo takes back the latest
// action whichever undoer did it, and a new action discards every redo.
TEST_F(UndoFrontEndTest, WorkedExampleOfTwoUndoers)
{
    const HistoryStep steps[] = {
        {"U", "", "", "", ""},
        {"N", "N.clearRedo", "N", "N", ""},
        {"N", "N.clearRedo", "N", "N N", ""},
        {"S", "N.clearRedo S.clearRedo", "N S", "N N S", ""},
        {"N", "N.clearRedo S.clearRedo", "N S", "N N S N", ""},
        {"U", "N.undo", "N S", "N N S", "N"},
        {"U", "S.undo", "N S", "N N", "N S"},
        {"R", "S.redo", "N S", "N N S", "N"},
        {"S", "N.clearRedo S.clearRedo", "N S", "N N S S", ""},
        {"R", "", "N S", "N N S S", ""},
        {"U", "S.undo", "N S", "N N S", "S"},
    };
    int number = 0;
    for (const HistoryStep& expected : steps) {
        SCOPED_TRACE(testing::Message() << "step " << ++number << ": " << expected.step);
        calls.clear();
        apply(expected.step);
        EXPECT_EQ(calls, expected.calls);
        EXPECT_EQ(names(history.registeredUndoers()), expected.undoers);
        EXPECT_EQ(names(history.undoHistory()), expected.undoList);
        EXPECT_EQ(names(history.redoHistory()), expected.redoList);
    }
}

TEST_F(UndoFrontEndTest, UndoingAndRedoingEverythingRestoresTheHistory)
{
    for (const char* step : {"N", "S", "N", "N", "S"}) {
        apply(step);
    }
    calls.clear();
    for (int i = 0; i < 6; ++i) {
        history.undo();
    }
    EXPECT_EQ(calls, "S.undo N.undo N.undo S.undo N.undo");
    EXPECT_EQ(names(history.undoHistory()), "");
    EXPECT_EQ(names(history.redoHistory()), "S N N S N");

    calls.clear();
    for (int i = 0; i < 6; ++i) {
        history.redo();
    }
    EXPECT_EQ(calls, "N.redo S.redo N.redo N.redo S.redo");
    EXPECT_EQ(names(history.undoHistory()), "N S N N S");
    EXPECT_EQ(names(history.redoHistory()), "");
}

TEST_F(UndoFrontEndTest, NewActionClearsRedoOfUndoersNeverUndone)
{
    RecordingUndoer t{'T', calls};
    t.logClearRedo = true;
    ++t.undoRecords;
    history.addUndo(&t);
    apply("N");
    apply("U");
    calls.clear();

    apply("S");
    EXPECT_EQ(calls, "T.clearRedo N.clearRedo S.clearRedo");
    EXPECT_EQ(names(history.registeredUndoers()), "T N S");
    EXPECT_EQ(names(history.undoHistory()), "T S");
    EXPECT_EQ(names(history.redoHistory()), "");
}

} // namespace
