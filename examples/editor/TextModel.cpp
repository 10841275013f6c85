// SPDX-License-Identifier: MIT
#include "TextModel.h"

#include <utility>

void TextModel::insert(std::size_t position, std::string_view text)
{
    perform(Edit{position, {}, std::string(text)});
}

void TextModel::erase(std::size_t position, std::size_t count)
{
    perform(Edit{position, content.substr(position, count), {}});
}

void TextModel::type(std::size_t position, char character)
{
    if (history.canAmend(this)) {
        Edit& last = undoEdits.back();
        if (last.typed && last.erased.empty() && position == last.position + last.inserted.size()) {
            content.insert(position, 1, character);
            last.inserted += character;
            history.amendLast(this); // still one step; the redo history goes, as for a new edit
            return;
        }
    }
    perform(Edit{position, {}, std::string(1, character), true});
}

// The record first, then the change, then the history. A failure takes back
// what was done before it, so that an edit that throws changed nothing.
void TextModel::perform(Edit edit)
{
    undoEdits.push_back(std::move(edit));
    const Edit& done = undoEdits.back();
    try {
        content.replace(done.position, done.erased.size(), done.inserted);
    } catch (...) {
        undoEdits.pop_back();
        throw;
    }
    try {
        history.addUndo(this);
    } catch (...) {
        // Back to a length the text has held: no allocation.
        content.replace(done.position, done.inserted.size(), done.erased);
        undoEdits.pop_back();
        throw;
    }
}

void TextModel::undo()
{
    if (undoEdits.empty()) {
        return;
    }
    // The copy is all that can throw; the replacement restores a length the
    // text has held.
    const Edit& edit = undoEdits.back();
    redoEdits.push_back(edit);
    content.replace(edit.position, edit.inserted.size(), edit.erased);
    undoEdits.pop_back();
}

void TextModel::redo()
{
    if (redoEdits.empty()) {
        return;
    }
    const Edit& edit = redoEdits.back();
    undoEdits.push_back(edit);
    content.replace(edit.position, edit.erased.size(), edit.inserted);
    redoEdits.pop_back();
}
