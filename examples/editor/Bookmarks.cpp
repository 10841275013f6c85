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

void Bookmarks::clearAll()
{
    if (!marks.empty()) {
        change({});
    }
}

void Bookmarks::moveTo(std::size_t index, std::size_t position)
{
    if (index == lastMoved && history.canAmend(this)) {
        marks[index].position = position; // the record still holds the list from before the drag
        history.amendLast(this);
        return;
    }
    std::vector<Bookmark> next = marks;
    next[index].position = position;
    change(std::move(next));
    lastMoved = index;
}

// The new list takes the old one's place and the old one is kept as the
// record; if the history cannot take the step, the old list comes back.
void Bookmarks::change(std::vector<Bookmark> next)
{
    std::swap(marks, next);
    try {
        states.add(std::move(next), history, *this);
    } catch (...) {
        // cppcheck-suppress accessMoved ; a record the history did not take is given back
        std::swap(marks, next);
        throw;
    }
    lastMoved = static_cast<std::size_t>(-1);
}

// A record is the list to swap in: undo and redo alike swap it with the
// current one.
void Bookmarks::undo()
{
    states.undo([this](std::vector<Bookmark>& state) { std::swap(marks, state); });
    lastMoved = static_cast<std::size_t>(-1);
}

void Bookmarks::redo()
{
    states.redo([this](std::vector<Bookmark>& state) { std::swap(marks, state); });
    lastMoved = static_cast<std::size_t>(-1);
}

// A list as its length, then each bookmark's name and position.
void Bookmarks::write(SavedWriter& out, const std::vector<Bookmark>& list)
{
    out.number(list.size());
    for (const Bookmark& mark : list) {
        out.bytes(mark.name);
        out.number(mark.position);
    }
}

std::vector<Bookmark> Bookmarks::read(SavedReader& in)
{
    std::vector<Bookmark> read(in.count(2)); // a name and a position take two bytes at least
    for (Bookmark& mark : read) {
        mark.name = in.bytes();
        mark.position = static_cast<std::size_t>(in.number());
    }
    return read;
}
