#include "undo/UndoFrontEnd.h"

#include <algorithm>

constinit UndoFrontEnd undoFrontEnd;

void UndoFrontEnd::addUndo(Undo* undoer)
{
    if (std::find(undoers.begin(), undoers.end(), undoer) == undoers.end()) {
        undoers.push_back(undoer);
    }
    for (Undo* registered : undoers) {
        registered->clearRedo();
    }
    redoList.clear();
    undoList.push_back(undoer);
}

void UndoFrontEnd::undo()
{
    if (undoList.empty()) {
        return;
    }
    Undo* undoer = undoList.back();
    undoer->undo();
    redoList.push_back(undoer);
    undoList.pop_back();
}

void UndoFrontEnd::redo()
{
    if (redoList.empty()) {
        return;
    }
    Undo* undoer = redoList.back();
    undoer->redo();
    undoList.push_back(undoer);
    redoList.pop_back();
}
