// SPDX-License-Identifier: MIT
#include "Document.h"

#include <utility>

void Document::insertHeading(std::string_view heading)
{
    steps.beginGroup("Insert heading");
    try {
        body.insert(0, heading);
        marks.shift(0, heading.size());
    } catch (...) {
        steps.endGroup(); // what was done is one step, which undo takes back whole
        throw;
    }
    steps.endGroup();
}

void Document::startOver(std::string name)
{
    // The data first, so that the listener, called by clear(), sees the new document.
    fileName = std::move(name);
    body.wipe();
    marks.wipe();
    steps.clear();
}

namespace {

std::string menuEntry(std::string_view command, bool enabled, std::string_view label)
{
    if (!enabled) {
        return std::string(command) + " (nothing)";
    }
    return std::string(command) + (label.empty() ? "" : " ") + std::string(label);
}

} // namespace

std::string Document::undoMenuEntry() const
{
    return menuEntry("Undo", steps.canUndo(), steps.undoLabel());
}

std::string Document::redoMenuEntry() const
{
    return menuEntry("Redo", steps.canRedo(), steps.redoLabel());
}
