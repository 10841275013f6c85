// SPDX-License-Identifier: MIT
#pragma once

#include <vector>

#include "models/StrClass.h"
#include "models/StrClassUndoer.h"
#include "undo/Undo.h"
#include "undo/UndoFrontEnd.h"

// Empties `history` and lets every undoer leave it, through its public
// operations: the state of a fresh history, whose undoers may then go.
// REQUIRES: no group is open, and every registered undoer is still alive.
inline void startOver(UndoFrontEnd& history)
{
    history.setListener({});
    history.setUndoLimit(0);
    history.clear();
    const auto registered = history.registeredUndoers();
    for (Undo* undoer : std::vector<Undo*>(registered.begin(), registered.end())) {
        history.removeUndoer(undoer);
    }
}

// Puts the process-wide history, string list and string undoer back into the
// state they have when the program starts.
inline void resetProcessState()
{
    startOver(undoFrontEnd);
    strClass = StrClass();
    strClassUndoer.clearRedo();
}
