// SPDX-License-Identifier: MIT
#pragma once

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
