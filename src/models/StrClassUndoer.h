// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <vector>

#include "undo/Undo.h"

// The undoer of `strClass`: the separate-object way of joining the history,
// for a model that knows nothing of it. It holds no pointer to a list and
// always acts on `strClass`.
//
// It keeps no undo records of its own: appending is the list's only undoable
// action, so the string to take back is always the list's last one, and the
// list itself serves as the undo records. It keeps the strings that undo took
// away, so that redo can put them back.
class StrClassUndoer final : public Undo {
public:
    // No undone strings. Constant (constexpr) wherever std::vector's default
    // constructor is; see undo/ProcessWide.h.
    StrClassUndoer() = default;

    // Reports a string just appended to `strClass` as a new action of this
    // undoer. Only `StrClass::add` calls this.
    void recordAdd();

    // Moves the last string of `strClass`, an empty one included, to the redo
    // records. With no string, changes nothing.
    void undo() override;

    // Moves the most recently undone string back to the end of `strClass`,
    // without telling the history. With no redo record, changes nothing.
    void redo() override;

    // Discards every undone string.
    void clearRedo() override;

    // Read-only view of the undone strings, the most recently undone last.
    [[nodiscard]] const std::vector<std::string>& redoRecords() const { return redoStrings; }

private:
    std::vector<std::string> redoStrings;
};

// The program's one string undoer, process-wide (see undo/ProcessWide.h).
extern StrClassUndoer strClassUndoer;
