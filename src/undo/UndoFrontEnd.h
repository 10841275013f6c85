// SPDX-License-Identifier: MIT
#pragma once

#include <algorithm>
#include <cassert>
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
// The operations are defined here, in the header, so that a caller's compiler
// sees through them: each is a few vector operations around the one virtual
// call it makes, and as cheap as a history through `Undo` can be. The
// installed library holds only `undoFrontEnd` itself. Not safe for concurrent
// use.
class UndoFrontEnd {
public:
    // Three empty lists. Constant (constexpr) wherever std::vector's default
    // constructor is; see `undoFrontEnd` below.
    UndoFrontEnd() = default;

    // Not copyable: a copy would drive the same undoers as the original, and
    // the two histories would disagree with the undoers' records. Moving
    // leaves the moved-from history empty; assigning a fresh history resets
    // one, which only tests should do, once no undoer holds records.
    UndoFrontEnd(const UndoFrontEnd&) = delete;
    UndoFrontEnd& operator=(const UndoFrontEnd&) = delete;
    UndoFrontEnd(UndoFrontEnd&&) noexcept = default;
    UndoFrontEnd& operator=(UndoFrontEnd&&) noexcept = default;
    ~UndoFrontEnd() = default;

    // Records a new action performed by `undoer`: registers `undoer` if this
    // is its first action, calls `clearRedo` on every registered undoer (first
    // registered first, `undoer` included), empties the redo history and
    // appends `undoer` to the undo history.
    // REQUIRES: `undoer` is not null and has finished the action, its undo
    // record included.
    void addUndo(Undo* undoer)
    {
        assert(undoer != nullptr);
        if (std::find(undoers.begin(), undoers.end(), undoer) == undoers.end()) {
            undoers.push_back(undoer);
        }
        for (Undo* registered : undoers) {
            registered->clearRedo();
        }
        redoList.clear();
        undoList.push_back(undoer);
    }

    // Calls `undo` on the undoer of the most recent action in effect and moves
    // that entry to the end of the redo history. Does nothing when no action
    // is in effect. Never calls `clearRedo`.
    void undo()
    {
        if (undoList.empty()) {
            return;
        }
        // Read again after the call: no undoer changes the history (Undo.h).
        undoList.back()->undo();
        redoList.push_back(undoList.back());
        undoList.pop_back();
    }

    // Calls `redo` on the undoer of the most recently undone action and moves
    // that entry back to the end of the undo history. Does nothing when no
    // action waits to be redone. Never calls `clearRedo`.
    void redo()
    {
        if (redoList.empty()) {
            return;
        }
        redoList.back()->redo();
        undoList.push_back(redoList.back());
        redoList.pop_back();
    }

    // Read-only views of the three lists, oldest entry first.
    [[nodiscard]] const std::vector<Undo*>& registeredUndoers() const { return undoers; }
    [[nodiscard]] const std::vector<Undo*>& redoHistory() const { return redoList; }
    [[nodiscard]] const std::vector<Undo*>& undoHistory() const { return undoList; }

private:
    std::vector<Undo*> undoers;
    std::vector<Undo*> redoList;
    std::vector<Undo*> undoList;
};

// The program's one history. It is ready before any dynamic initialisation,
// so code in any translation unit may use it from its own static
// initialisers:
// - with a standard library whose std::vector is constexpr (libstdc++ 12 and
//   later, Microsoft's, libc++ 15 and later) it is `constinit`: built at
//   compile time, before anything runs;
// - with libc++ 14, whose std::vector is not, it is built by GCC's and
//   Clang's `init_priority(101)`, the earliest a program may ask for: before
//   every dynamic initialiser of ordinary priority in any translation unit.
extern UndoFrontEnd undoFrontEnd;
