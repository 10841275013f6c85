#pragma once

#include <gtest/gtest.h>

#include "models/StrClass.h"
#include "models/StrClassUndoer.h"
#include "undo/UndoFrontEnd.h"

// Puts the process-wide history, string list and string undoer back into the
// state they have when the program starts.
inline void resetProcessState()
{
    undoFrontEnd = UndoFrontEnd();
    strClass = StrClass();
    strClassUndoer.clearRedo();
}

// For tests that use the process-wide objects: each starts from a fresh state.
class ProcessStateTest : public ::testing::Test {
protected:
    void SetUp() override { resetProcessState(); }
    void TearDown() override { resetProcessState(); }
};
