#include "models/StrClassUndoer.h"

#include "models/StrClass.h"
#include "undo/UndoFrontEnd.h"

constinit StrClassUndoer strClassUndoer;

void StrClassUndoer::recordAdd()
{
    undoFrontEnd.addUndo(this);
}

void StrClassUndoer::undo()
{
    // No stored string is empty, so an empty result means there was none.
    std::string last = strClass.removeLast();
    if (!last.empty()) {
        redoStrings.push_back(std::move(last));
    }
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
