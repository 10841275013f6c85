// SPDX-License-Identifier: MIT
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

#include "undo/Undo.h"

// What every new action costs whatever the history, once its entry is in
// `entries`: `undoer` registered once (the entry taken off again if that
// fails), then `clearRedo` on every registered undoer.
inline void registerAndClearRedo(std::vector<Undo*>& undoers, std::vector<Undo*>& entries, Undo* undoer)
{
    if (std::find(undoers.begin(), undoers.end(), undoer) == undoers.end()) {
        try {
            undoers.push_back(undoer);
        } catch (...) {
            entries.pop_back();
            throw;
        }
    }
    for (Undo* registered : undoers) {
        registered->clearRedo();
    }
}

// Moves the last entry of `from` to `to` around the undoer's call, with the
// strong guarantee at no cost until something throws: the entry is appended
// before the call (the only allocation) and taken off again if the call throws.
template <typename Perform>
void moveLastEntry(std::vector<Undo*>& from, std::vector<Undo*>& to, Perform perform)
{
    Undo* undoer = from.back();
    to.push_back(undoer);
    try {
        perform(*undoer);
    } catch (...) {
        to.pop_back();
        throw;
    }
    from.pop_back();
}

// The least any history can do through the same `Undo` interface while
// keeping the framework's contract, all inline: an undoer is registered once;
// each new action calls `clearRedo` on every registered undoer and discards
// the redo history; an undo or a redo moves one pointer between the two
// histories and makes one virtual call; an operation that throws changes
// nothing (or, when the undoer threw, leaves the entry where it was). For
// benchmarks only: the real history is `UndoFrontEnd`.
class FloorHistory {
public:
    void addUndo(Undo* undoer)
    {
        undoable.push_back(undoer);
        registerAndClearRedo(undoers, undoable, undoer);
        redoable.clear();
    }

    void undo()
    {
        if (!undoable.empty()) {
            moveLastEntry(undoable, redoable, [](Undo& undoer) { undoer.undo(); });
        }
    }

    void redo()
    {
        if (!redoable.empty()) {
            moveLastEntry(redoable, undoable, [](Undo& undoer) { undoer.redo(); });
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
    // Appended first, so that a failure changes nothing; then moved down over
    // the entries that waited to be redone.
    void addUndo(Undo* undoer)
    {
        entries.push_back(undoer);
        registerAndClearRedo(undoers, entries, undoer);
        entries[inEffect] = undoer;
        entries.resize(++inEffect);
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
