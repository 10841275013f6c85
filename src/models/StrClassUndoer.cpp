// SPDX-License-Identifier: MIT
#include "models/StrClassUndoer.h"

#include "models/StrClass.h"
#include "undo/ProcessWide.h"
#include "undo/UndoFrontEnd.h"

UNDO_PROCESS_WIDE StrClassUndoer strClassUndoer;

void StrClassUndoer::recordAdd()
{
    undoFrontEnd.addUndo(this);
}

void StrClassUndoer::undo()
{
    // Asked, not read off the result: an empty string may be stored.
    if (strClass.empty()) {
        return;
    }
    redoStrings.push_back(strClass.removeLast());
}

void StrClassUndoer::redo()
{
    if (redoStrings.empty()) {
        return;
    }
    strClass.addNoUndo(redoStrings.back().c_str());
    redoStrings.pop_back();
}

void StrClassUndoer::clearRedo()
{
    redoStrings.clear();
}
