// SPDX-License-Identifier: MIT
#include "Document.h"

#include <utility>

void Document::insertHeading(std::string_view heading)
{
    steps.beginGroup("Insert heading");
    try {
        body->insert(0, heading);
        marks->shift(0, heading.size());
    } catch (...) {
        steps.endGroup(); // what was done is one step, which undo takes back whole
        throw;
    }
    steps.endGroup();
}

void Document::dragBookmark(std::size_t index, std::size_t position)
{
    if (steps.canAmend(marks.get()) && steps.undoLabel() == "Drag bookmark") {
        marks->moveTo(index, position); // joins the drag's step, label and all
        return;
    }
    steps.beginGroup("Drag bookmark");
    try {
        marks->moveTo(index, position);
    } catch (...) {
        steps.endGroup();
        throw;
    }
    steps.endGroup();
}

void Document::dragText(std::size_t count, bool abandoned)
{
    steps.beginGroup("Drag text");
    try {
        for (std::size_t i = 0; i < count; ++i) {
            const char moved = body->text().front();
            body->erase(0, 1);
            body->insert(body->text().size(), std::string_view(&moved, 1));
        }
    } catch (...) {
        steps.cancelGroup();
        throw;
    }
    if (abandoned) {
        steps.cancelGroup(); // Escape: the text is as it was, and no step remains
    } else {
        steps.endGroup();
    }
}

void Document::revert()
{
    if (const auto saved = steps.cleanSteps()) {
        steps.goTo(*saved);
    }
}

// The new models first, so that the listener, called by clear(), sees the
// new document. Once the history has forgotten every step the old models
// can leave it and go: it will never call them again.
void Document::startOver(std::string name)
{
    auto oldBody = std::exchange(body, std::make_unique<TextModel>(steps));
    auto oldMarks = std::exchange(marks, std::make_unique<Bookmarks>(steps));
    fileName = std::move(name);
    steps.clear();
    steps.removeUndoer(oldBody.get());
    steps.removeUndoer(oldMarks.get());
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

std::string Document::historyPanel() const
{
    const auto saved = steps.cleanSteps();
    std::string panel;
    for (std::size_t step = 0; step <= steps.undoSteps() + steps.redoSteps(); ++step) {
        // Position `step` is the state after `step` steps; step `step` leads on from it.
        panel += step == steps.undoSteps() ? "  > " : "    ";
        panel += std::to_string(step) + (saved == step ? " saved" : "");
        if (step < steps.undoSteps() + steps.redoSteps()) {
            const std::string_view label = steps.stepLabel(step);
            panel += " | " + (label.empty() ? std::string("(edit)") : std::string(label));
        }
        panel += '\n';
    }
    return panel;
}
