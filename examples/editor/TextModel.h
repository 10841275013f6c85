// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include <undo/SavedBytes.h>
#include <undo/UndoFrontEnd.h>
#include <undo/UndoRecords.h>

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

    [[nodiscard]] const std::string& text() const { return content; }

    // Saving and opening a file: the text as it opens, with no step, and the
    // records, read back into a model that has none yet. `loadRecords`
    // throws `SavedHistoryError`, keeping the records it had.
    void open(std::string text) { content = std::move(text); }
    void saveRecords(SavedWriter& out) const;
    void loadRecords(SavedReader& in);
    // The undo records it keeps: no more than the history's limit.
    [[nodiscard]] std::size_t keptRecords() const { return records.undoRecords().size(); }

    void undo() override;
    void redo() override;
    void clearRedo() override { records.clearRedo(); }
    void forgetOldest() override { records.forgetOldest(); }
    // Every branch kept: the records to redo set aside, resumed, dropped.
    [[nodiscard]] bool keepsBranches() const noexcept override { return true; }
    void parkRedo(std::uint64_t branch) override { records.parkRedo(branch); }
    void resumeRedo(std::uint64_t branch) noexcept override { records.resumeRedo(branch); }
    void dropBranch(std::uint64_t branch) noexcept override { records.dropBranch(branch); }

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
    UndoRecords<Edit> records;
};
