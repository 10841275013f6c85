// SPDX-License-Identifier: MIT
// Writes the load fuzzer's seeds into the folder it is given: saved histories
// with every part of the format in use, and saved records.
//   make-load-seeds FOLDER

#include <algorithm>
#include <array>
#include <cstddef>
#include <fstream>
#include <string>
#include <vector>

#include "undo/SavedBytes.h"
#include "undo/UndoFrontEnd.h"
#include "undo/UndoRecords.h"

namespace {

class Quiet final : public Undo {
public:
    void undo() override {}
    void redo() override {}
    void clearRedo() override {}
    void forgetOldest() override {}
    [[nodiscard]] bool keepsBranches() const noexcept override { return true; }
};

// A seed: the fuzzer's two bytes that say which undoers it gives (`count` of
// them, less one, and the flags: 1 the last null, 2 the one before it the
// first again), then the saved bytes.
void write(const std::string& folder, const std::string& name, const std::string& bytes, unsigned char count = 2,
    unsigned char flags = 0)
{
    std::ofstream(folder + "/" + name, std::ios::binary)
        << static_cast<char>(count) << static_cast<char>(flags) << bytes;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        return 2;
    }
    const std::string folder = argv[1];
    std::array<Quiet, 3> quiet;
    const std::array<Undo*, 3> undoers{&quiet[0], &quiet[1], &quiet[2]};

    UndoFrontEnd empty;
    write(folder, "empty", empty.save(undoers, "fuzz"));

    UndoFrontEnd steps;
    for (std::size_t i = 0; i < 20; ++i) {
        steps.addUndo(undoers[i % 3]);
    }
    steps.goTo(12);
    write(folder, "ungrouped", steps.save(undoers, "fuzz"));

    UndoFrontEnd groups;
    groups.setUndoLimit(5);
    for (std::size_t i = 0; i < 8; ++i) {
        groups.beginGroup(i % 3 == 0 ? "Move shape" : "Type");
        groups.addUndo(undoers[i % 3]);
        groups.addUndo(undoers[(i + 1) % 3]);
        groups.endGroup();
        groups.addUndo(undoers[2]);
    }
    groups.undo();
    groups.markClean();
    groups.undo();
    groups.undo();
    write(folder, "groups", groups.save(undoers, "fuzz"));

    // A tree: branches from the root, from the path and from a branch, a
    // group's label among them and the mark in a branch.
    UndoFrontEnd tree;
    tree.setBranching(true);
    for (std::size_t i = 0; i < 4; ++i) {
        tree.addUndo(undoers[i % 3]);
    }
    tree.goTo(2);
    tree.markClean();
    tree.undo();
    tree.beginGroup("Move shape");
    tree.addUndo(undoers[1]);
    tree.addUndo(undoers[2]);
    tree.endGroup();
    tree.goToStep(3);
    tree.addUndo(undoers[0]);
    tree.goTo(0);
    tree.addUndo(undoers[2]);
    write(folder, "tree", tree.save(undoers, "fuzz"));

    std::vector<Quiet> many(200);
    std::vector<Undo*> manyUndoers(many.size());
    std::transform(many.begin(), many.end(), manyUndoers.begin(), [](Quiet& undoer) { return &undoer; });
    UndoFrontEnd wide;
    for (std::size_t i = 0; i < many.size(); i += 7) {
        wide.addUndo(manyUndoers[i]);
    }
    const std::string wideBytes = wide.save(manyUndoers, "fuzz");
    write(folder, "wide", wideBytes, 199);
    // The same file given a null where it names an undoer, and one undoer at
    // two indices it names.
    write(folder, "wide-null", wideBytes, 196, 1);  // index 196, the last, is named
    write(folder, "wide-twice", wideBytes, 197, 2); // and so is 196, the second-last

    UndoRecords<std::string> records;
    UndoFrontEnd history;
    for (const char* text : {"one", "", "three"}) {
        records.add(text, history, quiet[0]);
    }
    std::string saved;
    SavedWriter out(saved);
    records.save(out, [](SavedWriter& to, const std::string& record) { to.bytes(record); });
    write(folder, "records", saved);
    return 0;
}
