// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include <undo/UndoFrontEnd.h>

#include "Bookmarks.h"
#include "TextModel.h"

// One open document: its own history and the two models that record into
// it, so that undo in one document never touches another. Destroying a
// document destroys its models and its history together and leaves every
// other document whole.
class Document {
public:
    explicit Document(std::string name) : fileName(std::move(name)) {}

    // The models hold the document's history by reference.
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;

    // "Insert heading": the heading goes on top and the bookmarks move down
    // with the text, one step of both models.
    void insertHeading(std::string_view heading);

    // A bookmark dragged with the mouse through `positions`: every position
    // it passes is one more move, merged into the drag's one record, and the
    // whole drag is one step, "Drag bookmark", unless the user abandons it
    // with Escape: then nothing of it remains.
    void dragBookmark(std::size_t index, std::span<const std::size_t> positions, bool abandoned);

    // A drag of the text's first `count` characters to the end, one
    // character at a time as the mouse moves, that the user may abandon
    // with Escape.
    void dragText(std::size_t count, bool abandoned);

    // "Remove bookmarks": the layer's bookmarks go, one step that undo
    // brings back.
    void removeBookmarks();

    // "Close the bookmark layer": the layer and its steps leave the
    // document; the text's steps stay and undo as before.
    void closeBookmarks();

    // The file changed on disk: the saved state is gone.
    void savedFileChanged() { steps.forgetCleanMark(); }

    // "Save": the current state is what is on disk. Returns the file's
    // bytes: the text and the bookmarks, then the models' records and the
    // history, which belongs to that text and those bookmarks alone.
    std::string save();

    // "Open": a document read from a file that `save` wrote, its history
    // with it, so that undo goes on across the restart; with an empty
    // history if the file's text or bookmarks were edited since (the saved
    // history is refused). Null if the file is not one.
    static std::unique_ptr<Document> open(std::string name, std::string_view file);

    // "Revert to saved": back or forward to the saved state, if it can be
    // reached; says whether it could.
    bool revert();

    // "New document": forgets every step, replaces the models by empty
    // ones and starts over, empty and saved.
    void startOver(std::string name);

    // The window's title: the name, marked while there are unsaved changes.
    [[nodiscard]] std::string title() const { return fileName + (steps.isClean() ? "" : " *"); }

    // The Edit menu's two entries, labelled with the step they would take.
    [[nodiscard]] std::string undoMenuEntry() const;
    [[nodiscard]] std::string redoMenuEntry() const;

    // The history panel: every step oldest first, the current position
    // marked ">" and the saved one "saved".
    [[nodiscard]] std::string historyPanel() const;

    // The tree of every step kept, when the history keeps every branch: a
    // line for each, under the step it follows, a branch off the way
    // indented, the current step marked ">".
    [[nodiscard]] std::string treeDrawing() const;

    [[nodiscard]] UndoFrontEnd& history() { return steps; }
    [[nodiscard]] TextModel& text() { return *body; }
    [[nodiscard]] const TextModel& text() const { return *body; }
    // REQUIRES: the bookmark layer is open.
    [[nodiscard]] Bookmarks& bookmarks() { return *marks; }
    [[nodiscard]] bool hasBookmarks() const { return marks != nullptr; }

private:
    void openContents(std::string_view contents);

    std::string fileName;
    // Declared before the models: built before them and destroyed after them.
    UndoFrontEnd steps;
    std::unique_ptr<TextModel> body = std::make_unique<TextModel>(steps);
    std::unique_ptr<Bookmarks> marks = std::make_unique<Bookmarks>(steps);
};
