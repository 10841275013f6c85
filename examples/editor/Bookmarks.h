// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <vector>

#include <undo/UndoFrontEnd.h>

struct Bookmark {
    std::string name;
    std::size_t position = 0;
};

// A document's bookmarks, its own undoer in a third way: every change keeps
// the whole list as it was before, and undo swaps it back. Right for a small
// model whose changes are hard to describe one by one.
class Bookmarks final : public Undo {
public:
    // Records its changes in `history`, which must outlive it.
    explicit Bookmarks(UndoFrontEnd& owner) : history(owner) {}

    // Adds a bookmark, one step.
    void add(std::string name, std::size_t position);

    // Moves every bookmark at or after `from` by `count` characters, as text
    // inserted there moves what follows; one step, if it moved any.
    void shift(std::size_t from, std::size_t count);

    // Empties the list without recording anything: for a new document, once
    // the history has been cleared.
    void wipe() { marks.clear(); }

    [[nodiscard]] const std::vector<Bookmark>& list() const { return marks; }

    void undo() override;
    void redo() override;
    void clearRedo() override { redoStates.clear(); }
    void forgetOldest() override { undoStates.pop_front(); }

private:
    void change(std::vector<Bookmark> next);

    UndoFrontEnd& history;
    std::vector<Bookmark> marks;
    std::deque<std::vector<Bookmark>> undoStates;
    std::vector<std::vector<Bookmark>> redoStates;
};
