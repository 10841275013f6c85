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

// Stands in for a model: undoing and redoing below call it, but a saved history needs only which
// undoer took each step, so it keeps no records.
class Quiet final : public Undo {
public:
    void undo() override {}
    void redo() override {}
    void clearRedo() override {}
    void forgetOldest() override {}
};

void write(const std::string& folder, const std::string& name, const std::string& bytes)
{
    // Binary mode keeps newline bytes in a seed from being translated on some platforms. The
    // stream creates the file but not the folder.
    std::ofstream(folder + "/" + name, std::ios::binary) << bytes;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        return 2;
    }
    const std::string folder = argv[1];
    std::array<Quiet, 3> quiet;
    // Three undoers and the name "fuzz", as the load fuzzer passes them to `load`.
    const std::array<Undo*, 3> undoers{&quiet[0], &quiet[1], &quiet[2]};

    UndoFrontEnd empty;
    write(folder, "empty", empty.save(undoers, "fuzz"));

    UndoFrontEnd steps;
    for (std::size_t i = 0; i < 20; ++i) {
        steps.addUndo(undoers[i % 3]);
    }
    // Stops partway, so that 12 steps are left to undo and 8 to redo.
    steps.goTo(12);
    write(folder, "ungrouped", steps.save(undoers, "fuzz"));

    UndoFrontEnd groups;
    groups.setUndoLimit(5);
    // Each turn records two steps, a labelled group of two entries and a single one, so 16 steps
    // run into the limit of 5.
    for (std::size_t i = 0; i < 8; ++i) {
        groups.beginGroup(i % 3 == 0 ? "Move shape" : "Type");
        groups.addUndo(undoers[i % 3]);
        groups.addUndo(undoers[(i + 1) % 3]);
        groups.endGroup();
        groups.addUndo(undoers[2]);
    }
    groups.undo();
    // Marked with 4 steps done; the two undos after it leave the clean state among the redo steps.
    groups.markClean();
    groups.undo();
    groups.undo();
    write(folder, "groups", groups.save(undoers, "fuzz"));

    std::vector<Quiet> many(200);
    std::vector<Undo*> manyUndoers(many.size());
    std::transform(many.begin(), many.end(), manyUndoers.begin(), [](Quiet& undoer) { return &undoer; });
    UndoFrontEnd wide;
    // Every seventh undoer from 0 to 196 takes a step, 29 in all, so most undoers have none.
    for (std::size_t i = 0; i < many.size(); i += 7) {
        wide.addUndo(manyUndoers[i]);
    }
    write(folder, "wide", wide.save(manyUndoers, "fuzz"));

    UndoRecords<std::string> records;
    UndoFrontEnd history;
    for (const char* text : {"one", "", "three"}) {
        records.add(text, history, quiet[0]);
    }
    std::string saved;
    SavedWriter out(saved);
    // One byte string per record, the layout the load fuzzer's record reader expects; the empty
    // text gives a record of length zero.
    records.save(out, [](SavedWriter& to, const std::string& record) { to.bytes(record); });
    write(folder, "records", saved);
    return 0;
}
