// SPDX-License-Identifier: MIT
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "undo/Undo.h"
#include "undo/detail/Inlining.h"

// A floor's operation that the history runs in its library is UNDO_APART,
// so that the floor pays the same call: inline, the compiler would fold the
// operation into a benchmark's loop, which no caller of a library can have.
// What the history keeps inline in its header stays inline in the floors too
// (UNDO_WHOLE).

// What every new action costs whatever the history, once its entry is in
// `entries`: `undoer` registered once (the entry taken off again if that
// fails), then `clearRedo` on every registered undoer.
// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): both floors call it with their own two lists, named
inline void registerAndClearRedo(std::vector<Undo*>& undoers, std::vector<Undo*>& entries, Undo* undoer)
{
    if (std::find(undoers.begin(), undoers.end(), undoer) == undoers.end()) {
        try {
            undoers.push_back(undoer);
        } catch (...) {
            entries.pop_back();
            throw;
        }
    }
    for (Undo* registered : undoers) {
        registered->clearRedo();
    }
}

// Moves the last entry of `from` to `to` around the undoer's call, with the
// strong guarantee at no cost until something throws: the entry is appended
// before the call (the only allocation) and taken off again if the call throws.
template <typename Perform>
void moveLastEntry(std::vector<Undo*>& from, std::vector<Undo*>& to, Perform perform)
{
    Undo* undoer = from.back();
    to.push_back(undoer);
    try {
        perform(*undoer);
    } catch (...) {
        to.pop_back();
        throw;
    }
    from.pop_back();
}

// The least any history can do through the same `Undo` interface while
// keeping the framework's contract, all inline: an undoer is registered once;
// each new action calls `clearRedo` on every registered undoer and discards
// the redo history; an undo or a redo moves one pointer between the two
// histories and makes one virtual call; an operation that throws changes
// nothing (or, when the undoer threw, leaves the entry where it was). For
// benchmarks only: the real history is `UndoFrontEnd`.
class FloorHistory {
public:
    void addUndo(Undo* undoer)
    {
        undoable.push_back(undoer);
        registerAndClearRedo(undoers, undoable, undoer);
        redoable.clear();
    }

    void undo()
    {
        if (!undoable.empty()) {
            moveLastEntry(undoable, redoable, [](Undo& undoer) { undoer.undo(); });
        }
    }

    void redo()
    {
        if (!redoable.empty()) {
            moveLastEntry(redoable, undoable, [](Undo& undoer) { undoer.redo(); });
        }
    }

private:
    std::vector<Undo*> undoers;
    std::vector<Undo*> undoable;
    std::vector<Undo*> redoable;
};

// Another design, for comparison: one list and a cursor, so that an undo or a
// redo moves the cursor alone and nothing is copied between lists. Entries
// beyond the cursor wait to be redone.
class CursorHistory {
public:
    // Appended first, so that a failure changes nothing; then moved down over
    // the entries that waited to be redone.
    void addUndo(Undo* undoer)
    {
        entries.push_back(undoer);
        registerAndClearRedo(undoers, entries, undoer);
        entries[inEffect] = undoer;
        entries.resize(++inEffect);
    }

    void undo()
    {
        if (inEffect > 0) {
            entries[--inEffect]->undo();
        }
    }

    void redo()
    {
        if (inEffect < entries.size()) {
            entries[inEffect++]->redo();
        }
    }

private:
    std::vector<Undo*> undoers;
    // Entries [0, inEffect) are in effect, the rest wait to be redone.
    std::vector<Undo*> entries;
    std::size_t inEffect = 0;
};

// A floor's group record: `size` entries from position `bottom` of its side.
struct FloorGroup {
    std::size_t bottom;
    std::size_t size;
    std::shared_ptr<const std::string> label;
};

// Takes the group on top of `from` to `to` as one step, room made first, one
// direct virtual call per entry, counting in `moved` the entries taken. If a
// call throws, those taken stay a group of the same label on `to`, the
// others on `from`. The caller marks itself busy around the call. Always in
// the caller's frame: out of line, `moved` lives in memory and the floor's
// group of one costs 8.5 ns against 6.0.
template <bool undoing>
UNDO_WHOLE void moveGroupStep(std::vector<Undo*>& from, std::vector<FloorGroup>& fromGroups, std::vector<Undo*>& to,
    std::vector<FloorGroup>& toGroups, std::size_t& moved)
{
    FloorGroup& group = fromGroups.back();
    if (to.capacity() - to.size() < group.size) {
        to.reserve(to.size() + std::max(group.size, to.capacity()));
    }
    toGroups.push_back(FloorGroup{to.size(), group.size, std::move(group.label)});
    try {
        for (; moved < group.size; ++moved) {
            Undo* undoer = from.back();
            to.push_back(undoer);
            if constexpr (undoing) {
                undoer->undo();
            } else {
                undoer->redo();
            }
            from.pop_back();
        }
    } catch (...) {
        to.pop_back();
        group.size -= moved;
        if (moved == 0) {
            group.label = std::move(toGroups.back().label);
            toGroups.pop_back();
        } else {
            group.label = toGroups.back().label;
            toGroups.back().size = moved;
        }
        throw;
    }
    fromGroups.pop_back();
}

// The least a history can do that keeps the whole contract of groups and a
// limit, the cheapest way known: a group is a record {bottom, size} with a
// shared label beside its entries; undo and redo of a group make one direct
// virtual call per entry, with room made first; a limit counts the steps
// kept as they come and go and forgets whole steps from the bottom in one
// loop by moving an offset, the storage compacted when half of it is dead;
// the listener is one test of a pointer. As the contract asks, a re-entry
// flag is set around every call out and tested by every operation, undo and
// redo are refused while a group is open, a group whose undoer throws is
// split so that the history stays in step, and a new action loses a clean
// mark that lay among the steps to redo. No step numbers or misuse reports.
// Each operation is a call, as the history's general paths are. For
// benchmarks only.
class ContractFloorHistory {
public:
    UNDO_APART void setUndoLimit(std::size_t steps) { limit = steps; }

    UNDO_APART void addUndo(Undo* undoer)
    {
        refuseReentry();
        undoable.push_back(undoer);
        busy = true;
        registerAndClearRedo(undoers, undoable, undoer);
        busy = false;
        redoable.clear();
        redoGroups.clear();
        if (clean != none && clean > undoable.size()) {
            clean = none;
        }
        if (openAt == none) {
            ++liveSteps;
            stepAdded();
        }
    }

    UNDO_APART void beginGroup(const std::shared_ptr<const std::string>& text)
    {
        refuseReentry();
        if (undoGroups.capacity() == undoGroups.size()) {
            undoGroups.reserve(2 * undoGroups.size() + 1);
        }
        openAt = undoable.size();
        label = text;
    }

    UNDO_APART void endGroup()
    {
        refuseReentry();
        if (undoable.size() != openAt) {
            undoGroups.push_back(Group{openAt, undoable.size() - openAt, std::move(label)});
            grouped += undoGroups.back().size;
            openAt = none;
            ++liveSteps;
            stepAdded();
        }
        openAt = none;
    }

    UNDO_APART void undo() { step<true>(undoable, undoGroups, redoable, redoGroups); }
    UNDO_APART void redo() { step<false>(redoable, redoGroups, undoable, undoGroups); }

private:
    // Never set: what the contract's listener costs is the test of it.
    void (*listener)() = nullptr;

    using Group = FloorGroup;
    static constexpr std::size_t none = static_cast<std::size_t>(-1);

    void refuseReentry() const
    {
        if (busy) {
            std::abort();
        }
    }

    // Both kinds of step in one frame, as the history takes them: split, the
    // floor would pay calls the history does not (docs/performance.md).
    template <bool undoing>
    // NOLINTNEXTLINE(readability-function-cognitive-complexity)
    void step(
        std::vector<Undo*>& from, std::vector<Group>& fromGroups, std::vector<Undo*>& to, std::vector<Group>& toGroups)
    {
        refuseReentry();
        const std::size_t live = undoing ? from.size() - dead : from.size();
        if (live == 0 || openAt != none) {
            return;
        }
        const std::size_t firstGroup = undoing ? deadGroups : 0;
        if (fromGroups.size() > firstGroup && fromGroups.back().bottom + fromGroups.back().size == from.size()) {
            std::size_t moved = 0;
            busy = true;
            try {
                moveGroupStep<undoing>(from, fromGroups, to, toGroups, moved);
            } catch (...) {
                busy = false;
                (undoing ? grouped : redoGrouped) -= moved;
                (undoing ? redoGrouped : grouped) += moved;
                // cppcheck-suppress knownConditionTrueFalse ; moveGroupStep counts `moved` before it throws
                if (!undoing && moved != 0) {
                    ++liveSteps; // the part redone is a step of the undo side
                }
                throw;
            }
            busy = false;
            (undoing ? grouped : redoGrouped) -= moved;
            (undoing ? redoGrouped : grouped) += moved;
        } else {
            busy = true;
            moveLastEntry(from, to, [this](Undo& undoer) {
                try {
                    if constexpr (undoing) {
                        undoer.undo();
                    } else {
                        undoer.redo();
                    }
                } catch (...) {
                    busy = false;
                    throw;
                }
            });
            busy = false;
        }
        liveSteps = undoing ? liveSteps - 1 : liveSteps + 1;
        if (listener != nullptr) {
            listener();
        }
    }

    // The limit forgets the oldest steps, by offset, as many as the count of
    // steps kept is above it.
    void stepAdded()
    {
        if (limit != 0) {
            for (; liveSteps > limit; --liveSteps) {
                std::size_t count = 1;
                if (undoGroups.size() > deadGroups && undoGroups[deadGroups].bottom == dead) {
                    count = undoGroups[deadGroups].size;
                    grouped -= count;
                    undoGroups[deadGroups++].label.reset();
                }
                busy = true;
                for (std::size_t i = 0; i < count; ++i) {
                    undoable[dead + i]->forgetOldest();
                }
                busy = false;
                dead += count;
            }
            if (dead != 0 && 2 * dead >= undoable.size()) {
                undoable.erase(undoable.begin(), undoable.begin() + static_cast<std::ptrdiff_t>(dead));
                for (std::size_t g = deadGroups; g < undoGroups.size(); ++g) {
                    undoGroups[g].bottom -= dead;
                }
                dead = 0;
            }
            if (deadGroups != 0 && 2 * deadGroups >= undoGroups.size()) {
                undoGroups.erase(undoGroups.begin(), undoGroups.begin() + static_cast<std::ptrdiff_t>(deadGroups));
                deadGroups = 0;
            }
        }
        if (listener != nullptr) {
            listener();
        }
    }

    std::vector<Undo*> undoers;
    std::vector<Undo*> undoable;
    std::vector<Undo*> redoable;
    std::vector<Group> undoGroups;
    std::vector<Group> redoGroups;
    std::size_t dead = 0;
    std::size_t deadGroups = 0;
    std::size_t grouped = 0;
    std::size_t redoGrouped = 0;
    // The steps in effect, counted as they come and go.
    std::size_t liveSteps = 0;
    std::size_t openAt = none;
    std::size_t limit = 0;
    std::size_t clean = 0;
    bool busy = false;
    std::shared_ptr<const std::string> label;
};

// An undoer that does nothing, so that only the history is timed. Its bodies
// are out of line (NoopUndoer.cpp), so that every history pays one real
// virtual call per entry, as with an application's undoers: a body the
// compiler could see would let it drop the call from the paths it inlines and
// not from the others.
class NoopUndoer : public Undo {
public:
    void undo() override;
    void redo() override;
    void clearRedo() override;
};

namespace bench {

// The two undoers that the scenarios' actions take turns between.
inline NoopUndoer first;
inline NoopUndoer second;

// Every scenario's history starts a cache line (`alignas(line)`), so that
// which of its fields share a line is the same in every build, whatever the
// layout of the benchmark's stack frame.
inline constexpr std::size_t line = 64;

} // namespace bench
