// SPDX-License-Identifier: MIT
#include "Document.h"

#include <array>
#include <cstdint>
#include <map>
#include <numeric>
#include <utility>
#include <vector>

#include <undo/SavedBytes.h>
#include <undo/UndoGroup.h>

void Document::insertHeading(std::string_view heading)
{
    // If either model throws, the guard cancels the group: what was done is
    // taken back, and the exception passes on.
    const UndoGroup step(steps, "Insert heading");
    body->insert(0, heading);
    marks->shift(0, heading.size());
}

void Document::dragBookmark(std::size_t index, std::span<const std::size_t> positions, bool abandoned)
{
    UndoGroup drag(steps, "Drag bookmark"); // an exception cancels the drag
    for (const std::size_t position : positions) {
        marks->moveTo(index, position); // the first move records, the others merge into it
    }
    if (abandoned) {
        drag.cancel(); // Escape: the bookmark is back, and no step remains
    }
}

void Document::dragText(std::size_t count, bool abandoned)
{
    UndoGroup drag(steps, "Drag text");
    for (std::size_t i = 0; i < count; ++i) {
        const char moved = body->text().front();
        body->erase(0, 1);
        body->insert(body->text().size(), std::string_view(&moved, 1));
    }
    if (abandoned) {
        drag.cancel();
    }
}

void Document::removeBookmarks()
{
    const UndoGroup step(steps, "Remove bookmarks");
    marks->clearAll();
}

// The layer leaves with its entries: its steps vanish from the history, a
// step it shared with the text keeps the text's part, and the history never
// calls it again, so it can go.
void Document::closeBookmarks()
{
    steps.removeUndoer(marks.get());
    marks.reset();
}

bool Document::revert()
{
    if (const auto saved = steps.cleanSteps()) {
        steps.goTo(*saved);
        return true;
    }
    return false;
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

// A fingerprint of the file's contents, kept with the history: FNV-1a.
std::string fingerprint(std::string_view contents)
{
    const std::uint64_t hash = std::accumulate(
        contents.begin(), contents.end(), std::uint64_t{0xCBF29CE484222325U}, [](std::uint64_t h, char c) {
            return (h ^ static_cast<unsigned char>(c)) * 0x100000001B3U;
        });
    return std::to_string(hash);
}

} // namespace

std::string Document::save()
{
    steps.markClean();
    const Bookmarks none(steps); // a closed layer saves as one with no bookmark and no record
    const Bookmarks& layer = marks ? *marks : none;
    std::string contents;
    SavedWriter contentsOut(contents);
    contentsOut.bytes(body->text());
    layer.save(contentsOut);
    std::string records;
    SavedWriter recordsOut(records);
    body->saveRecords(recordsOut);
    layer.saveRecords(recordsOut);
    const std::array<Undo*, 2> undoers{body.get(), marks.get()};
    std::string file;
    SavedWriter out(file);
    out.bytes(contents);
    out.bytes(records);
    out.bytes(steps.save(undoers, fingerprint(contents)));
    return file;
}

// Everything goes into a new document, the models' records before the
// history, so that a file refused at any point leaves the open document as
// it was. A history that belongs to other contents is refused: the contents
// then open in a document of their own, with no step to undo.
std::unique_ptr<Document> Document::open(std::string name, std::string_view file)
{
    try {
        SavedReader in(file);
        const std::string_view contents = in.bytes();
        SavedReader records = in.part();
        const std::string_view saved = in.bytes();
        in.expectEnd();
        auto document = std::make_unique<Document>(name);
        document->openContents(contents);
        try {
            document->body->loadRecords(records);
            document->marks->loadRecords(records);
            const std::array<Undo*, 2> undoers{document->body.get(), document->marks.get()};
            document->steps.load(saved, undoers, fingerprint(contents));
        } catch (const SavedHistoryError&) {
            document = std::make_unique<Document>(std::move(name));
            document->openContents(contents);
        }
        return document;
    } catch (const SavedHistoryError&) {
        return nullptr;
    }
}

void Document::openContents(std::string_view contents)
{
    SavedReader in(contents);
    body->open(std::string(in.bytes()));
    marks->open(in);
    in.expectEnd();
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
    // Position `step` is the state after `step` steps; step `step` leads on from it.
    const auto position = [&](std::size_t step) {
        return (step == steps.undoSteps() ? "  > " : "    ") + std::to_string(step) + (saved == step ? " saved" : "");
    };
    std::string panel;
    const UndoFrontEnd::StepRange all = steps.steps();
    for (auto step = all.begin(); step != all.end(); ++step) {
        const std::string_view label = *step;
        panel += position(step.step()) + " | " + (label.empty() ? std::string("(edit)") : std::string(label)) + '\n';
    }
    return panel + position(all.size()) + '\n';
}

std::string Document::treeDrawing() const
{
    std::map<std::uint64_t, std::vector<UndoFrontEnd::StepNode>> children; // by number, from the tree's order
    for (const UndoFrontEnd::StepNode& node : steps.stepTree()) {
        children[node.parent].push_back(node);
    }
    const auto line = [this](std::uint64_t step, const std::string& indent, std::string_view label) {
        const std::string name = label.empty() ? std::string("(edit)") : std::string(label);
        return (step == steps.currentStep() ? "  > " : "    ") + indent + std::to_string(step) + ' ' + name + '\n';
    };
    // A step's first child goes on below it; each later one starts a
    // branch, drawn first, one level in.
    std::string drawing = std::string(steps.currentStep() == 0 ? "  > " : "    ") + "root\n";
    const auto draw = [&](const auto& self, std::uint64_t step, const std::string& indent) -> void {
        const std::vector<UndoFrontEnd::StepNode>& next = children[step];
        for (std::size_t i = 1; i < next.size(); ++i) {
            drawing += line(next[i].step, indent + "\\ ", next[i].label);
            self(self, next[i].step, indent + "  ");
        }
        if (!next.empty()) {
            drawing += line(next[0].step, indent, next[0].label);
            self(self, next[0].step, indent);
        }
    };
    draw(draw, 0, "");
    return drawing;
}
