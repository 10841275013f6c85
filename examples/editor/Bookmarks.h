// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <undo/SavedBytes.h>
#include <undo/UndoFrontEnd.h>
#include <undo/UndoRecords.h>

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

    // Puts bookmark `index` at `position`, one step; a move that follows a
    // move of the same bookmark merges into its record while the history
    // allows (inside the drag's group), so that a drag keeps one record
    // whatever its length.
    // REQUIRES: index < list().size()
    void moveTo(std::size_t index, std::size_t position);

    // Removes every bookmark, one step, if there was any.
    void clearAll();

    [[nodiscard]] const std::vector<Bookmark>& list() const { return marks; }

    // Saving and opening a file, as for the text: the bookmarks as they
    // open, with no step, and the records.
    void save(SavedWriter& out) const { write(out, marks); }
    void open(SavedReader& in) { marks = read(in); }
    void saveRecords(SavedWriter& out) const { states.save(out, write); }
    void loadRecords(SavedReader& in) { states.load(in, read); }

    void undo() override;
    void redo() override;
    void clearRedo() override { states.clearRedo(); }
    void forgetOldest() override { states.forgetOldest(); }
    // Every branch kept: the records to redo set aside, resumed, dropped.
    [[nodiscard]] bool keepsBranches() const noexcept override { return true; }
    void parkRedo(std::uint64_t branch) override { states.parkRedo(branch); }
    void resumeRedo(std::uint64_t branch) noexcept override { states.resumeRedo(branch); }
    void dropBranch(std::uint64_t branch) noexcept override { states.dropBranch(branch); }

private:
    void change(std::vector<Bookmark> next);
    static void write(SavedWriter& out, const std::vector<Bookmark>& list);
    static std::vector<Bookmark> read(SavedReader& in);

    UndoFrontEnd& history;
    std::vector<Bookmark> marks;
    UndoRecords<std::vector<Bookmark>> states;
    std::size_t lastMoved = static_cast<std::size_t>(-1);
};
