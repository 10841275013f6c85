// SPDX-License-Identifier: MIT
#pragma once

// The interface through which a model takes part in the one shared history.
//
// An undoer keeps its own records of how to take its actions back and how to
// perform them again, as two last-in, first-out stacks. The history in
// `undoFrontEnd` records only which undoer stands behind each action. For the
// two to agree, every undoer keeps these rules:
//
// - One `addUndo` per action. Every new action ends with exactly one
//   `undoFrontEnd.addUndo(this)`, made once the undoer can already take the
//   action back. A request that changes nothing records nothing and makes no
//   call.
// - No re-entry. `undo`, `redo` and `clearRedo` never call `addUndo`,
//   `UndoFrontEnd::undo` or `UndoFrontEnd::redo`: the history does not change
//   while one of them runs.
// - Lifetime. The undoer outlives every later front-end operation. Its pointer
//   may stay in the history after it is destroyed, as long as no front-end
//   operation runs after that.
//
// The history holds undoers by pointer, so an undoer cannot be copied: a copy
// would leave the history pointing at the original.
class Undo {
public:
    Undo(const Undo&) = delete;
    Undo& operator=(const Undo&) = delete;

    // The history never destroys an undoer; whoever created it does.
    virtual ~Undo() = default;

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
    // records stay as they are.
    virtual void clearRedo() = 0;

protected:
    constexpr Undo() = default;
};
