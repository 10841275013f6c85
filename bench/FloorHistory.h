// SPDX-License-Identifier: MIT
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

#include "undo/Undo.h"

// What every new action costs whatever the history: `undoer` registered once,
// then `clearRedo` on every registered undoer.
inline void registerAndClearRedo(std::vector<Undo*>& undoers, Undo* undoer)
{
    if (std::find(undoers.begin(), undoers.end(), undoer) == undoers.end()) {
        undoers.push_back(undoer);
    }
    for (Undo* registered : undoers) {
        registered->clearRedo();
    }
}

// The least any history can do through the same `Undo` interface while
// keeping the framework's contract, all inline: an undoer is registered once;
// each new action calls `clearRedo` on every registered undoer and discards
// the redo history; an undo or a redo moves one pointer between the two
// histories and makes one virtual call. For benchmarks only: the real history
// is `UndoFrontEnd`.
class FloorHistory {
public:
    void addUndo(Undo* undoer)
    {
        registerAndClearRedo(undoers, undoer);
        redoable.clear();
        undoable.push_back(undoer);
    }

    void undo()
    {
        if (!undoable.empty()) {
            undoable.back()->undo();
            redoable.push_back(undoable.back());
            undoable.pop_back();
        }
    }

    void redo()
    {
        if (!redoable.empty()) {
            redoable.back()->redo();
            undoable.push_back(redoable.back());
            redoable.pop_back();
        }
    }

private:
    std::vector<Undo*> undoers;
    std::vector<Undo*> undoable;
    std::vector<Undo*> redoable;
};

// Another design, for comparison: one list and a cursor, so that an undo or a
// redo moves the cursor alone and nothing is copied between lists. Entries
// beyond the cursor wait to be redone.
class CursorHistory {
public:
    void addUndo(Undo* undoer)
    {
        registerAndClearRedo(undoers, undoer);
        entries.resize(inEffect);
        entries.push_back(undoer);
        ++inEffect;
    }

    void undo()
    {
        if (inEffect > 0) {
            entries[--inEffect]->undo();
        }
    }

    void redo()
    {
        if (inEffect < entries.size()) {
            entries[inEffect++]->redo();
        }
    }

private:
    std::vector<Undo*> undoers;
    // Entries [0, inEffect) are in effect, the rest wait to be redone.
    std::vector<Undo*> entries;
    std::size_t inEffect = 0;
};

// An undoer that does nothing, so that only the history is timed.
class NoopUndoer final : public Undo {
public:
    void undo() override {}
    void redo() override {}
    void clearRedo() override {}
};
