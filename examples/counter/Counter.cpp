// SPDX-License-Identifier: MIT
#include "Counter.h"

#include <undo/UndoFrontEnd.h>

void Counter::add(std::int64_t step)
{
    sum += step;
    undoSteps.push_back(step);
    // Last, once the change can be taken back: the history may call clearRedo.
    undoFrontEnd.addUndo(this);
}

void Counter::undo()
{
    if (undoSteps.empty()) {
        return;
    }
    sum -= undoSteps.back();
    redoSteps.push_back(undoSteps.back());
    undoSteps.pop_back();
}

void Counter::redo()
{
    if (redoSteps.empty()) {
        return;
    }
    // Not through add(): a redo is no new action, and addUndo would discard the redo history.
    sum += redoSteps.back();
    undoSteps.push_back(redoSteps.back());
    redoSteps.pop_back();
}

void Counter::clearRedo()
{
    redoSteps.clear();
}
