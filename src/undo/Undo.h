// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

#include "undo/UndoFrameworkExport.h"

// The interface through which a model takes part in a history.
//
// An undoer keeps its own records of how to take its actions back and how to
// perform them again, as two last-in, first-out stacks. The history (an
// `UndoFrontEnd`, such as the process-wide `undoFrontEnd`) records only which
// undoer stands behind each action. For the two to agree, every undoer keeps
// these rules:
//
// - One `addUndo` per action. Every new action ends with exactly one
//   `addUndo(this)` on its history, made once the undoer can already take the
//   action back. A request that changes nothing records nothing and makes no
//   call. The one exception is merging: when `canAmend(this)` is true, the
//   undoer may fold the change into its most recent undo record instead and
//   call `amendLast(this)` in place of `addUndo`.
// - No re-entry. `undo`, `redo`, `clearRedo`, `forgetOldest` and the branch
//   operations never call an operation that changes their history
//   (`addUndo`, `undo`, `redo`, `amendLast`, `clear`, groups, the clean
//   mark, the limit, `goTo`, `removeUndoer`, the tree's moves): the history
//   does not change while one of them runs. The history reports such a
//   call as misuse and refuses it, or ends the program where it cannot (see
//   UndoFrontEnd.h).
// - No throwing where nothing can be undone. `clearRedo` and `forgetOldest`
//   must not throw; `undo` and `redo` may, and the history then stays in step
//   (see UndoFrontEnd.h).
// - Lifetime. The undoer outlives every later operation of its history, or
//   leaves it first with `removeUndoer`, which takes its entries with it. Its
//   pointer may stay in the history after it is destroyed, as long as no
//   operation of that history runs after that.
//
// The history holds undoers by pointer, so an undoer cannot be copied: a copy
// would leave the history pointing at the original.
class UNDO_FRAMEWORK_EXPORT Undo {
public:
    Undo(const Undo&) = delete;
    Undo& operator=(const Undo&) = delete;

    // The history never destroys an undoer; whoever created it does. Defined
    // in the library, so that the interface's type information is its own.
    virtual ~Undo();

    // Takes back this undoer's most recent action still in effect and keeps,
    // as a redo record, what is needed to perform it again.
    // With no undo record: changes nothing and prints nothing.
    virtual void undo() = 0;

    // Performs again this undoer's most recently undone action and makes it
    // undoable again. It does not call `addUndo`: the front end moves the
    // history entry itself, and `addUndo` would discard the redo history.
    // With no redo record: changes nothing and prints nothing.
    virtual void redo() = 0;

    // Discards all of this undoer's redo records; its data and its undo
    // records stay as they are. Must not throw.
    virtual void clearRedo() = 0;

    // Discards this undoer's oldest undo record: the history will never undo
    // that action (an undo limit, or `clear`). The data stays as it is. The
    // default keeps the record, which is correct but keeps its memory too: a
    // limit bounds an undoer's memory only through this (UndoRecords.h
    // gives it in O(1)). Must not throw.
    virtual void forgetOldest() {}

    // Branches, for a history that keeps every branch (setBranching): where
    // a new action would discard the records to redo, the history asks the
    // undoer to set them aside instead, as a branch it numbers, and later to
    // make them the ones to redo again. Only an undoer that says it keeps
    // branches takes part; the others are never asked (UndoRecords.h keeps
    // branches).
    [[nodiscard]] virtual bool keepsBranches() const noexcept { return false; }
    // Takes every record `redo` would use aside as branch `branch`, leaving
    // none to redo. May throw `bad_alloc`, having then changed nothing.
    virtual void parkRedo(std::uint64_t branch) { static_cast<void>(branch); }
    // Makes branch `branch`'s records the ones to redo and forgets the
    // branch; nothing if it has none. Called only when none are left to redo.
    virtual void resumeRedo(std::uint64_t branch) noexcept { static_cast<void>(branch); }
    // Forgets branch `branch`'s records; nothing if it has none.
    virtual void dropBranch(std::uint64_t branch) noexcept { static_cast<void>(branch); }

protected:
    constexpr Undo() = default;
};
