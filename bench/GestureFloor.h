// SPDX-License-Identifier: MIT
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "FloorHistory.h"
#include "undo/UndoFrontEnd.h"

namespace bench {

// Group records kept and taken as one step by undo and redo (jumps take
// their entries one by one), searched for a label or read in order through
// a cursor, the clean mark as a
// stored step count, a re-entry flag set around every call
// out, and a listener of the same type as the history's, told what the
// contract says (`cleanChanged` when the mark's state changed, `inGroup`
// inside a group), undo, redo and jumps refused while a group is open: the
// work each gesture cannot avoid. What the history runs in its library is a
// call here too; `amendLast` and the queries are inline in both.
class GestureFloor {
public:
    using Listener = std::function<void(const GestureFloor&, UndoFrontEnd::Changes)>;
    using Change = UndoFrontEnd::Change;

    UNDO_APART void setListener(Listener f) { listener = std::move(f); }

    UNDO_APART void addUndo(Undo* undoer)
    {
        refuseReentry();
        const Mark before = mark();
        undoable.push_back(undoer);
        busy = true;
        registerAndClearRedo(undoers, undoable, undoer);
        busy = false;
        redoable.clear();
        redoGroups.clear();
        loseMarkAboveTop();
        tell(before, Change::added, openAt != none);
    }
    UNDO_APART void undo() { move<true>(undoable, groups, redoable, redoGroups); }
    UNDO_APART void redo() { move<false>(redoable, redoGroups, undoable, groups); }

    // A group keeps a record with its label, shared with the group before
    // when it is the same.
    UNDO_APART void beginGroup(std::string_view text)
    {
        if (groups.capacity() == groups.size()) {
            groups.reserve(2 * groups.size() + 1);
        }
        if (groups.empty() || *groups.back().label != text) {
            openLabel = std::make_shared<const std::string>(text);
        }
        openAt = undoable.size();
        openMark = mark();
    }
    UNDO_APART void endGroup()
    {
        const std::size_t bottom = std::exchange(openAt, none);
        if (undoable.size() != bottom) {
            groups.push_back(Group{bottom, undoable.size() - bottom, openLabel});
            tell(openMark, Change::added, false);
        }
    }
    UNDO_APART void cancelGroup()
    {
        const std::size_t bottom = openAt;
        busy = true;
        while (undoable.size() > bottom) {
            undoable.back()->undo();
            undoable.pop_back();
        }
        for (Undo* registered : undoers) {
            registered->clearRedo();
        }
        busy = false;
        openAt = none;
        tell(openMark, Change::cancelled, false);
    }

    [[nodiscard]] bool canAmend(const Undo* undoer) const
    {
        if (undoable.empty() || undoable.back() != undoer || isClean()) {
            return false;
        }
        if (openAt != none) {
            return undoable.size() > openAt;
        }
        return groups.empty() || groups.back().bottom + groups.back().size != undoable.size() ||
               groups.back().size == 1;
    }
    void amendLast(Undo* /*undoer*/)
    {
        refuseReentry();
        const Mark before = mark();
        if (openAt == none) {
            busy = true;
            for (Undo* registered : undoers) {
                registered->clearRedo();
            }
            busy = false;
            redoable.clear();
            redoGroups.clear();
            loseMarkAboveTop();
        }
        tell(before, Change::amended, openAt != none);
    }

    UNDO_APART void goTo(std::size_t steps)
    {
        refuseReentry();
        if (openAt != none) {
            return;
        }
        const Mark before = mark();
        reserveFor(redoable, undoable.size() - std::min(steps, undoable.size()));
        reserveFor(undoable, redoable.size());
        busy = true;
        while (undoable.size() > steps) {
            undoable.back()->undo();
            redoable.push_back(undoable.back());
            undoable.pop_back();
        }
        while (undoable.size() < steps) {
            redoable.back()->redo();
            undoable.push_back(redoable.back());
            redoable.pop_back();
        }
        busy = false;
        tell(before, Change::undone, false);
    }

    // A step's group record searched for, as the history does. Groups here
    // are of one entry, so a group's position is its step; the redo side is
    // numbered from its top down.
    [[nodiscard]] std::string_view stepLabel(std::size_t step) const
    {
        if (openAt != none && step == openAt) {
            return *openLabel; // the open group's action so far
        }
        const bool undone = step >= undoable.size();
        const std::vector<Group>& side = undone ? redoGroups : groups;
        const std::size_t at = undone ? undoable.size() + redoable.size() - 1 - step : step;
        const auto found =
            std::lower_bound(side.begin(), side.end(), at, [](const Group& g, std::size_t p) { return g.bottom < p; });
        return found != side.end() && found->bottom == at ? std::string_view(*found->label) : std::string_view();
    }

    // Every step's label in order: a cursor over the group records, up the
    // undo side and down the redo side.
    class StepIterator {
    public:
        StepIterator(const GestureFloor& of, std::size_t at) : floor(&of), step(at) { settle(); }
        [[nodiscard]] std::string_view operator*() const { return label; }
        StepIterator& operator++()
        {
            ++step;
            settle();
            return *this;
        }
        bool operator==(const StepIterator& other) const { return step == other.step; }

    private:
        void settle()
        {
            const std::size_t done = floor->undoable.size();
            if (step == done) {
                group = floor->redoGroups.size();
            }
            label = {};
            if (step < done) {
                if (group < floor->groups.size() && floor->groups[group].bottom == step) {
                    label = *floor->groups[group++].label;
                } else if (step == floor->openAt) {
                    label = *floor->openLabel;
                }
            } else if (step < done + floor->redoable.size() && group != 0 &&
                       floor->redoGroups[group - 1].bottom == done + floor->redoable.size() - 1 - step) {
                label = *floor->redoGroups[--group].label;
            }
        }
        const GestureFloor* floor;
        std::size_t step;
        std::size_t group = 0;
        std::string_view label;
    };
    class StepRange {
    public:
        explicit StepRange(const GestureFloor& of) : floor(&of) {}
        [[nodiscard]] StepIterator begin() const { return {*floor, 0}; }
        [[nodiscard]] StepIterator end() const { return {*floor, floor->undoable.size() + floor->redoable.size()}; }

    private:
        const GestureFloor* floor;
    };
    [[nodiscard]] StepRange steps() const { return StepRange(*this); }

    [[nodiscard]] std::size_t undoSteps() const { return undoable.size(); }
    [[nodiscard]] std::size_t redoSteps() const { return redoable.size(); }

    UNDO_APART void markClean() { clean = undoable.size(); }
    [[nodiscard]] bool isClean() const { return clean == undoable.size(); }
    [[nodiscard]] std::optional<std::size_t> cleanSteps() const
    {
        return clean == none ? std::nullopt : std::optional<std::size_t>(clean);
    }

    // A history of `entries` in effect, none grouped, recorded by
    // `registered`, as a benchmark sets it up without recording each.
    void assign(const std::vector<Undo*>& registered, const std::vector<Undo*>& entries)
    {
        undoers = registered;
        undoable = entries;
    }

    // One pass a side that moves the kept entries down and their group
    // records with them; the mark keeps its place among the entries kept,
    // unless one between it and here went.
    UNDO_APART void removeUndoer(Undo* undoer)
    {
        refuseReentry();
        const auto registered = std::find(undoers.begin(), undoers.end(), undoer);
        if (openAt != none || registered == undoers.end()) {
            return;
        }
        undoers.erase(registered);
        const Mark before = mark();
        const std::size_t top = undoable.size();
        if (clean == none) {
            keepOthers(undoer, undoable, groups, 0);
            keepOthers(undoer, redoable, redoGroups, 0);
        } else if (clean <= top) {
            const auto [below, between] = keepOthers(undoer, undoable, groups, clean);
            keepOthers(undoer, redoable, redoGroups, 0);
            clean = between ? none : clean - below;
        } else {
            // Numbered on from the top of the undo side, the redo side's
            // entries from its top down: those above the mark lie below `low`.
            const std::size_t low = redoable.size() - (clean - top);
            const std::size_t went = keepOthers(undoer, undoable, groups, top).first;
            const bool between = keepOthers(undoer, redoable, redoGroups, low).second;
            clean = between ? none : clean - went;
        }
        tell(before, Change::removed, false);
    }

private:
    static constexpr std::size_t none = static_cast<std::size_t>(-1);

    // The labels read in order take a group's position as its step, as
    // their history's groups are of one entry.
    using Group = FloorGroup;

    // Where the mark stood before an operation.
    struct Mark {
        bool clean;
        bool reachable;
    };

    // Keeps the entries of `list` that are not `undoer`'s, and the records
    // of their groups; says how many went below `low`, and whether one at
    // or above it did.
    static std::pair<std::size_t, bool> keepOthers(
        const Undo* undoer, std::vector<Undo*>& list, std::vector<Group>& records, std::size_t low)
    {
        const auto lowest = list.begin() + static_cast<std::ptrdiff_t>(std::min(low, list.size()));
        const auto below = static_cast<std::size_t>(std::count(list.begin(), lowest, undoer));
        if (records.empty()) {
            // std::remove's shape: what most removals meet.
            const auto end = std::remove(list.begin(), list.end(), undoer);
            const auto went = static_cast<std::size_t>(list.end() - end);
            list.erase(end, list.end());
            return {below, went != below};
        }
        std::size_t kept = 0;
        std::size_t keptRecords = 0;
        std::size_t record = 0;
        bool above = false;
        for (std::size_t i = 0; i < list.size(); ++i) {
            const bool stays = list[i] != undoer;
            if (record < records.size() && records[record].bottom == i) {
                if (stays) {
                    records[keptRecords++] = Group{kept, 1, std::move(records[record].label)};
                }
                ++record;
            }
            list[kept] = list[i];
            kept += stays ? 1 : 0;
            above = above || (!stays && i >= low);
        }
        list.resize(kept);
        records.resize(keptRecords);
        return {below, above};
    }

    static void reserveFor(std::vector<Undo*>& list, std::size_t count)
    {
        if (list.capacity() - list.size() < count) {
            list.reserve(list.size() + std::max(count, list.capacity()));
        }
    }

    void refuseReentry() const
    {
        if (busy) {
            std::abort();
        }
    }

    [[nodiscard]] Mark mark() const { return {isClean(), clean != none}; }

    // A new action or a merge while the mark lay among the steps to redo.
    void loseMarkAboveTop()
    {
        if (clean != none && clean > undoable.size()) {
            clean = none;
        }
    }

    template <bool undoing>
    void move(
        std::vector<Undo*>& from, std::vector<Group>& fromGroups, std::vector<Undo*>& to, std::vector<Group>& toGroups)
    {
        refuseReentry();
        if (openAt != none || from.empty()) {
            return;
        }
        const Mark before = mark();
        if (!fromGroups.empty() && fromGroups.back().bottom + fromGroups.back().size == from.size()) {
            moveGroup<undoing>(from, fromGroups, to, toGroups);
        } else {
            busy = true;
            moveLastEntry(from, to, [this](Undo& undoer) {
                try {
                    undoing ? undoer.undo() : undoer.redo();
                } catch (...) {
                    busy = false;
                    throw;
                }
            });
            busy = false;
        }
        tell(before, undoing ? Change::undone : Change::redone, false);
    }

    // The group on top of `from` to `to`, out of the ungrouped step's way.
    template <bool undoing>
    [[gnu::noinline]] void moveGroup(
        std::vector<Undo*>& from, std::vector<Group>& fromGroups, std::vector<Undo*>& to, std::vector<Group>& toGroups)
    {
        busy = true;
        try {
            std::size_t moved = 0;
            moveGroupStep<undoing>(from, fromGroups, to, toGroups, moved);
        } catch (...) {
            busy = false;
            throw;
        }
        busy = false;
    }

    void tell(Mark before, Change change, bool inGroup)
    {
        if (listener) {
            UndoFrontEnd::Changes changes{change};
            if (isClean() != before.clean || (before.reachable && clean == none)) {
                changes.add(Change::cleanChanged);
            }
            if (inGroup) {
                changes.add(Change::inGroup);
            }
            busy = true;
            listener(*this, changes);
            busy = false;
        }
    }

    std::vector<Undo*> undoers;
    std::vector<Undo*> undoable;
    std::vector<Undo*> redoable;
    std::vector<Group> groups;
    std::vector<Group> redoGroups;
    std::shared_ptr<const std::string> openLabel;
    std::size_t clean = 0;
    std::size_t openAt = none;
    Mark openMark{true, true};
    Listener listener;
    bool busy = false;
};

} // namespace bench
