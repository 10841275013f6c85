// SPDX-License-Identifier: MIT
// Loads arbitrary bytes as a saved history and as saved records. A load
// either throws SavedHistoryError with the history unchanged, or gives a
// history that saves to bytes which load again to the same history, and
// whose every step undoes and redoes.
//
// The input's first two bytes say which undoers the load is given: the
// first, how many (1 to 256, so that indices of two bytes are reached); the
// second, bit 0, that the last is a null pointer, and bit 1, that the one
// before it is the first undoer again. The rest is the saved history.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <map>
#include <numeric>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "undo/SavedBytes.h"
#include "undo/UndoFrontEnd.h"
#include "undo/UndoRecords.h"

namespace {

void check(bool holds, const char* what)
{
    if (!holds) {
        std::fprintf(stderr, "fuzz-load: %s\n", what);
        std::abort();
    }
}

// Counts its records, so that a loaded history's calls can be checked.
class Counted final : public Undo {
public:
    void undo() override { move(undone, redone); }
    void redo() override { move(redone, undone); }
    void clearRedo() override { redone = 0; }
    void forgetOldest() override { move(undone, forgotten); }
    [[nodiscard]] bool keepsBranches() const noexcept override { return true; }
    void parkRedo(std::uint64_t branch) override
    {
        if (redone != 0) {
            parked[branch] = std::exchange(redone, 0);
        }
    }
    void resumeRedo(std::uint64_t branch) noexcept override
    {
        check(redone == 0, "a branch resumed with records to redo");
        if (const auto found = parked.find(branch); found != parked.end()) {
            redone = found->second;
            parked.erase(found);
        }
    }
    void dropBranch(std::uint64_t branch) noexcept override { parked.erase(branch); }

    std::map<std::uint64_t, std::size_t> parked;
    std::size_t undone = 0;
    std::size_t redone = 0;
    std::size_t forgotten = 0;

private:
    static void move(std::size_t& from, std::size_t& to)
    {
        if (from == 0) {
            std::fputs("fuzz-load: an undoer was called with no record\n", stderr);
            std::abort();
        }
        --from;
        ++to;
    }
};

// The undoers a load is given, as the input's first two bytes say.
struct Given {
    Given(unsigned char count, unsigned char flags) : counted(std::size_t{count} + 1), undoers(counted.size())
    {
        std::transform(counted.begin(), counted.end(), undoers.begin(), [](Counted& undoer) { return &undoer; });
        if ((flags & 2U) != 0 && undoers.size() >= 2) {
            undoers[undoers.size() - 2] = undoers[0];
        }
        if ((flags & 1U) != 0) {
            undoers.back() = nullptr;
        }
    }

    // Which of `counted` an entry is, as a number.
    [[nodiscard]] std::string index(const Undo* undoer) const
    {
        return std::to_string(static_cast<const Counted*>(undoer) - counted.data());
    }

    std::vector<Counted> counted;
    std::vector<Undo*> undoers;
};

// What a history shows of itself, undoers by index.
std::string shape(const UndoFrontEnd& history, const Given& given)
{
    const auto indices = [&given](std::span<Undo* const> list) {
        return std::accumulate(list.begin(), list.end(), std::string(), [&given](std::string so, const Undo* undoer) {
            return std::move(so) + given.index(undoer) + ' ';
        });
    };
    std::string out = indices(history.registeredUndoers()) + '|' + indices(history.undoHistory()) + '|' +
                      indices(history.redoHistory());
    for (std::size_t step = 0; step < history.undoSteps() + history.redoSteps(); ++step) {
        out += '|';
        out += history.stepLabel(step);
    }
    const auto clean = history.cleanSteps();
    out += '|' + (clean ? std::to_string(*clean) : "-") + '|' + std::to_string(history.undoLimit());
    for (const UndoFrontEnd::StepNode& node : history.stepTree()) {
        out += '|' + std::to_string(node.step) + '<' + std::to_string(node.parent) + std::string(node.label);
    }
    return out + '|' + std::to_string(history.currentStep()) + '/' + std::to_string(history.lastStep());
}

void loadHistory(Given& given, std::string_view bytes)
{
    const std::vector<Undo*>& undoers = given.undoers;
    UndoFrontEnd history;
    history.addUndo(&given.counted[0]);
    given.counted[0].undone = 1;
    const std::string before = shape(history, given);
    try {
        history.load(bytes, undoers, "fuzz");
    } catch (const UndoFrontEnd::SavedHistoryError& error) {
        check(error.byte() <= bytes.size(), "an error beyond the bytes");
        check(shape(history, given) == before, "a refused load changed the history");
        return;
    }
    const std::string loaded = shape(history, given);
    const std::string saved = history.save(undoers, "fuzz");
    UndoFrontEnd again;
    again.load(saved, undoers, "fuzz");
    check(shape(again, given) == loaded, "a saved history loads to another");
    check(again.save(undoers, "fuzz") == saved, "a saved history saves to other bytes");
    // One encoding for each history: bytes of this version load and save as themselves.
    check(bytes[8] != 2 || saved == bytes, "a history loaded from bytes saves to other bytes");
    // Every undoer's records as the loaded history needs them.
    for (Counted& undoer : given.counted) {
        undoer.undone = 0;
        undoer.redone = 0;
    }
    for (Undo* entry : history.undoHistory()) {
        ++static_cast<Counted*>(entry)->undone;
    }
    for (Undo* entry : history.redoHistory()) {
        ++static_cast<Counted*>(entry)->redone;
    }
    // A tree's branches go first: their records were never loaded beside it,
    // and redo would follow one hanging from the path's end.
    const bool branching = history.branching();
    history.setBranching(false);
    for (Counted& undoer : given.counted) {
        undoer.parked.clear();
    }
    history.goTo(history.undoSteps() + history.redoSteps());
    history.goTo(0);
    check(history.undoHistory().empty(), "steps left after going to the start");
    // Then the path, numbered again, step by step by number; the undoers'
    // counts check every call.
    if (branching) {
        history.setBranching(true);
        const std::vector<UndoFrontEnd::StepNode> tree = history.stepTree();
        for (std::size_t k = 0; k < tree.size() && k < 8; ++k) {
            history.goToStep(tree[k].step);
            check(history.currentStep() == tree[k].step, "goToStep went elsewhere");
        }
    }
}

// Checked, and without the checksum, so that arbitrary bytes reach the
// records' parser too.
void loadRecords(std::string_view bytes)
{
    const auto read = [](SavedReader& from) { return std::string(from.bytes()); };
    for (const bool checked : {true, false}) {
        UndoRecords<std::string> records;
        try {
            SavedReader in(bytes);
            if (checked) {
                records.load(in, read);
            } else {
                records.loadUnchecked(in, read);
            }
        } catch (const SavedHistoryError&) {
            check(records.undoRecords().empty() && records.redoRecords().empty(), "a refused load changed the records");
        }
    }
}

// The bytes with their last four replaced by the checksum of the others, so
// that a change in the body reaches the parser behind the checksum.
std::string resealed(std::string_view bytes)
{
    std::string sealed(bytes.substr(0, bytes.size() < 4 ? 0 : bytes.size() - 4));
    std::uint32_t crc = 0xFFFFFFFFU;
    for (const char c : sealed) {
        crc ^= static_cast<unsigned char>(c);
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc >> 1U) ^ ((crc & 1U) != 0 ? 0x82F63B78U : 0U);
        }
    }
    SavedWriter(sealed).littleEndian(~crc);
    return sealed;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    if (input.size() < 2) {
        return 0;
    }
    Given given(static_cast<unsigned char>(input[0]), static_cast<unsigned char>(input[1]));
    const std::string_view bytes = input.substr(2);
    loadHistory(given, bytes);
    loadHistory(given, resealed(bytes));
    loadRecords(bytes);
    return 0;
}
