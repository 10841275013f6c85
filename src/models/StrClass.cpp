// SPDX-License-Identifier: MIT
#include "models/StrClass.h"

#include <cassert>

#include "models/StrClassUndoer.h"
#include "undo/ProcessWide.h"

// Keeps the typed strings in order. An addition made as an action is stored and then reported to
// `strClassUndoer`, whose undo and redo come back through `removeLast` and `addNoUndo`, neither of
// which reports anything.
UNDO_PROCESS_WIDE StrClass strClass;

void StrClass::add(const char* text)
{
    assert(text != nullptr);
    strings.emplace_back(text);
    // Reported only once the string is stored: if the append throws, the history gains no entry.
    strClassUndoer.recordAdd();
}

void StrClass::addNoUndo(const char* text)
{
    assert(text != nullptr);
    strings.emplace_back(text);
}

std::string StrClass::removeLast()
{
    if (strings.empty()) {
        return {};
    }
    std::string last = std::move(strings.back());
    strings.pop_back();
    return last;
}

void StrClass::display(Output& out) const
{
    for (std::size_t i = 0; i < strings.size(); ++i) {
        out.write("string [");
        out.writeNumber(i);
        out.write("]: ");
        out.write(strings[i]);
        out.write("\n");
        out.flush();
    }
}
