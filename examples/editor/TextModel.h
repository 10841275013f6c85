// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include <undo/UndoFrontEnd.h>

// A document's text, its own undoer. Every edit replaces `erased` at
// `position` by `inserted`, so one record type serves insert, erase and
// typing, and undo is the same replacement the other way round.
class TextModel final : public Undo {
public:
    // Records its edits in `history`, which must outlive it.
    explicit TextModel(UndoFrontEnd& owner) : history(owner) {}

    // Inserts `text` at `position`, one step.
    // REQUIRES: position <= text().size()
    void insert(std::size_t position, std::string_view text);

    // Erases up to `count` characters at `position`, one step.
    // REQUIRES: position <= text().size()
    void erase(std::size_t position, std::size_t count);

    // Types one character at `position`. Typing right where the previous
    // typing stopped joins its step, so that one undo takes back the word.
    void type(std::size_t position, char character);

    // Empties the text without recording anything: for a new document, once
    // the history has been cleared.
    void wipe() { content.clear(); }

    [[nodiscard]] const std::string& text() const { return content; }

    void undo() override;
    void redo() override;
    void clearRedo() override { redoEdits.clear(); }
    void forgetOldest() override { undoEdits.pop_front(); }

private:
    struct Edit {
        std::size_t position = 0;
        std::string erased;
        std::string inserted;
        bool typed = false;
    };

    void perform(Edit edit);

    UndoFrontEnd& history;
    std::string content;
    // A deque, so that the history's limit forgets the oldest edit in O(1).
    std::deque<Edit> undoEdits;
    std::vector<Edit> redoEdits;
};
