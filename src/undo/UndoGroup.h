// SPDX-License-Identifier: MIT
#pragma once

#include <exception>
#include <string_view>

#include "undo/UndoFrontEnd.h"

// A group that closes on every path out of its scope:
//
//     UndoGroup step(history, "Move shape");
//     ...record the actions; step.cancel() to take them all back...
//
// The destructor ends the group, or cancels it when it runs while an
// exception thrown after the guard was made unwinds the stack.
//
// The guard refers to its history, which must outlive it. It can be neither
// copied nor moved: it stands for one open group.
class UndoGroup {
public:
    // Opens a group carrying `label` (see UndoFrontEnd::beginGroup).
    // Throws only `bad_alloc`, having opened nothing.
    explicit UndoGroup(UndoFrontEnd& owner, std::string_view label = {})
        : history(owner), exceptions(std::uncaught_exceptions())
    {
        history.beginGroup(label);
    }
    UndoGroup(const UndoGroup&) = delete;
    UndoGroup& operator=(const UndoGroup&) = delete;

    // Ends the group, or cancels it while an exception unwinds. If an undoer
    // throws while cancelling, what it could not take back is kept as the
    // group's step: the history stays in step, and the exception is dropped
    // rather than thrown from a destructor.
    ~UndoGroup()
    {
        if (closed) {
            return;
        }
        if (std::uncaught_exceptions() > exceptions) {
            try {
                history.cancelGroup();
                return;
            } catch (...) { // NOLINT(bugprone-empty-catch): the step that stays is closed below
            }
        }
        history.endGroup();
    }

    // Cancels the group now (see UndoFrontEnd::cancelGroup). If an undoer
    // throws, the exception passes on and the guard still holds what was not
    // taken back, for its destructor to cancel.
    void cancel()
    {
        history.cancelGroup();
        closed = true;
    }

private:
    UndoFrontEnd& history;
    int exceptions;
    bool closed = false;
};
