#pragma once

#include <vector>

#include "undo/Undo.h"

// The one undo/redo history of the program, over every undoer at once.
//
// Invariants between any two operations:
// - `undoList` holds one entry for each action in effect, most recent last;
//   an entry is the undoer that performed the action.
// - `redoList` holds one entry for each undone action that can be performed
//   again, the most recently undone last. It is empty right after every
//   `addUndo`: a new action discards every undoer's redo records.
// - `undoers` holds every undoer ever passed to `addUndo`, each once, in the
//   order of its first `addUndo`, and never shrinks. Every entry of the other
//   two lists is in it.
// - For each undoer, its entries in `undoList` match its own undo records one
//   for one, and its entries in `redoList` its redo records. The front end
//   keeps its side of this; the undoers keep theirs (see Undo.h).
//
// All three lists hold non-owning pointers: the front end never creates,
// frees or destroys an undoer, and destroying it calls none. Nothing is ever
// trimmed; the history lasts as long as the object.
//
// Not safe for concurrent use. Intentionally copyable and assignable, so that
// a history can be reset by assigning it an empty one.
class UndoFrontEnd {
public:
    constexpr UndoFrontEnd() = default;

    // Records a new action performed by `undoer`: registers `undoer` if this
    // is its first action, calls `clearRedo` on every registered undoer (first
    // registered first, `undoer` included), empties the redo history and
    // appends `undoer` to the undo history.
    // REQUIRES: `undoer` is not null and has finished the action, its undo
    // record included.
    void addUndo(Undo* undoer);

    // Calls `undo` on the undoer of the most recent action in effect and moves
    // that entry to the end of the redo history. Does nothing when no action
    // is in effect. Never calls `clearRedo`.
    void undo();

    // Calls `redo` on the undoer of the most recently undone action and moves
    // that entry back to the end of the undo history. Does nothing when no
    // action waits to be redone. Never calls `clearRedo`.
    void redo();

    // Read-only views of the three lists, oldest entry first.
    [[nodiscard]] const std::vector<Undo*>& registeredUndoers() const { return undoers; }
    [[nodiscard]] const std::vector<Undo*>& redoHistory() const { return redoList; }
    [[nodiscard]] const std::vector<Undo*>& undoHistory() const { return undoList; }

private:
    std::vector<Undo*> undoers;
    std::vector<Undo*> redoList;
    std::vector<Undo*> undoList;
};

// The program's one history. Constant-initialised, so it is usable from any
// translation unit whatever the order of dynamic initialisation.
extern constinit UndoFrontEnd undoFrontEnd;
