// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <vector>

#include "io/Output.h"

// The list of text lines, in the order typed. It knows nothing of the history:
// every `add` is reported to `strClassUndoer`, which takes additions back and
// performs them again on `strClass` through `removeLast` and `addNoUndo`.
//
// The program has exactly one, `strClass`.
class StrClass {
public:
    // An empty list. Constant (constexpr) wherever std::vector's default
    // constructor is; see undo/ProcessWide.h.
    StrClass() = default;

    // Not copyable: every list reports to `strClassUndoer`, which acts on
    // `strClass`, so a copy would take part in a history that is not its
    // own. Assigning a fresh list resets one, which only tests should do.
    StrClass(const StrClass&) = delete;
    StrClass& operator=(const StrClass&) = delete;
    StrClass(StrClass&&) noexcept = default;
    StrClass& operator=(StrClass&&) noexcept = default;
    ~StrClass() = default;

    // Appends a copy of `text` as a new action, then reports it through
    // `strClassUndoer.recordAdd()` (whichever list this is called on).
    // REQUIRES: `text` is a NUL-terminated string, not null.
    void add(const char* text);

    // Appends a copy of `text` and tells nobody; only `StrClassUndoer::redo`
    // calls this. REQUIRES: `text` is a NUL-terminated string, not null.
    void addNoUndo(const char* text);

    // Removes the last string and returns it. With no string, returns the
    // empty string and changes nothing.
    std::string removeLast();

    // Whether the list holds no string; an empty string is a string.
    [[nodiscard]] bool empty() const { return strings.empty(); }

    // Writes one line "string [i]: text" per string, oldest first, each line
    // flushed. An empty list writes nothing.
    void display(Output& out) const;

    // Read-only view of the stored strings, oldest first.
    [[nodiscard]] const std::vector<std::string>& entries() const { return strings; }

private:
    std::vector<std::string> strings;
};

// The program's one string list, process-wide (see undo/ProcessWide.h).
extern StrClass strClass;
