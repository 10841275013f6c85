// SPDX-License-Identifier: MIT
#include "Bookmarks.h"

#include <utility>

void Bookmarks::add(std::string name, std::size_t position)
{
    std::vector<Bookmark> next = marks;
    next.push_back(Bookmark{std::move(name), position});
    change(std::move(next));
}

void Bookmarks::shift(std::size_t from, std::size_t count)
{
    std::vector<Bookmark> next = marks;
    bool moved = false;
    for (Bookmark& mark : next) {
        if (mark.position >= from) {
            mark.position += count;
            moved = true;
        }
    }
    if (moved) {
        change(std::move(next));
    } // a change that changes nothing records nothing
}

// The old list is kept before the new one takes its place; if the history
// cannot take the step, the old list comes back.
void Bookmarks::change(std::vector<Bookmark> next)
{
    undoStates.push_back(std::move(next));
    std::swap(marks, undoStates.back());
    try {
        history.addUndo(this);
    } catch (...) {
        std::swap(marks, undoStates.back());
        undoStates.pop_back();
        throw;
    }
}

void Bookmarks::undo()
{
    if (undoStates.empty()) {
        return;
    }
    redoStates.emplace_back();
    std::swap(redoStates.back(), marks);
    std::swap(marks, undoStates.back());
    undoStates.pop_back();
}

void Bookmarks::redo()
{
    if (redoStates.empty()) {
        return;
    }
    undoStates.emplace_back();
    std::swap(undoStates.back(), marks);
    std::swap(marks, redoStates.back());
    redoStates.pop_back();
}
