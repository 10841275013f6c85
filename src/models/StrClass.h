#pragma once

#include <string>
#include <vector>

#include "io/Output.h"

// The list of text lines, in the order typed. It knows nothing of the history:
// every `add` is reported to `strClassUndoer`, which takes additions back and
// performs them again on `strClass` through `removeLast` and `addNoUndo`.
//
// Intentionally copyable; the program has exactly one, `strClass`.
class StrClass {
public:
    constexpr StrClass() = default;

    // Appends a copy of `text` as a new action, then reports it through
    // `strClassUndoer.recordAdd()` (whichever list this is called on).
    // REQUIRES: `text` is NUL-terminated.
    void add(const char* text);

    // Appends a copy of `text` and tells nobody; only `StrClassUndoer::redo`
    // calls this. REQUIRES: `text` is NUL-terminated.
    void addNoUndo(const char* text);

    // Removes the last string and returns it. With no string, returns the
    // empty string and changes nothing.
    std::string removeLast();

    // Writes one line "string [i]: text" per string, oldest first, each line
    // flushed. An empty list writes nothing.
    void display(Output& out) const;

    // Read-only view of the stored strings, oldest first.
    [[nodiscard]] const std::vector<std::string>& entries() const { return strings; }

private:
    std::vector<std::string> strings;
};

// The program's one string list. Constant-initialised, so it is usable from any
// translation unit whatever the order of dynamic initialisation.
extern constinit StrClass strClass;
