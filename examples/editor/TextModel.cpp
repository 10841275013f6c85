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
        Edit& last = records.undoRecords().back();
        if (last.typed && last.erased.empty() && position == last.position + last.inserted.size()) {
            content.insert(position, 1, character);
            last.inserted += character;
            history.amendLast(this); // still one step; the redo history goes, as for a new edit
            return;
        }
    }
    perform(Edit{position, {}, std::string(1, character), true});
}

// The change, then the record and the history. If the history cannot take
// the edit, the text goes back to a length it has held: no allocation.
void TextModel::perform(Edit edit)
{
    content.replace(edit.position, edit.erased.size(), edit.inserted);
    try {
        records.add(std::move(edit), history, *this);
    } catch (...) {
        content.replace(edit.position, edit.inserted.size(), edit.erased); // `edit` is given back
        throw;
    }
}

// Each replay is a replacement back to a length the text has held.
void TextModel::undo()
{
    records.undo([this](const Edit& edit) { content.replace(edit.position, edit.inserted.size(), edit.erased); });
}

void TextModel::redo()
{
    records.redo([this](const Edit& edit) { content.replace(edit.position, edit.erased.size(), edit.inserted); });
}

// An edit as its position, the two texts and whether it was typed.
void TextModel::saveRecords(SavedWriter& out) const
{
    records.save(out, [](SavedWriter& to, const Edit& edit) {
        to.number(edit.position);
        to.bytes(edit.erased);
        to.bytes(edit.inserted);
        to.number(edit.typed ? 1 : 0);
    });
}

void TextModel::loadRecords(SavedReader& in)
{
    records.load(in, [](SavedReader& from) {
        Edit edit;
        edit.position = static_cast<std::size_t>(from.number());
        edit.erased = from.bytes();
        edit.inserted = from.bytes();
        edit.typed = from.number() != 0;
        return edit;
    });
}
