// SPDX-License-Identifier: MIT
#pragma once

#include <algorithm>
#include <cstddef>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "models/Numbers.h"
#include "models/StrClass.h"
#include "models/StrClassUndoer.h"
#include "undo/UndoFrontEnd.h"

// The steps of the history in effect and waiting to be redone: one per entry
// of its lists unless groups join several.
struct HistoryShape {
    std::size_t undo = 0;
    std::size_t redo = 0;
};

inline HistoryShape historyShape()
{
    return {undoFrontEnd.undoSteps(), undoFrontEnd.redoSteps()};
}

// Checks the invariants of `undoFrontEnd` against the records of its two
// undoers, `numbers` and `strClassUndoer`, and the step from `before` to now:
// one line or group operation leaves the steps as they were, records a new
// step (one more to undo, nothing to redo), undoes or redoes one step. Returns
// an empty string when everything holds, otherwise what is broken.
inline std::string historyViolation(const Numbers& numbers, HistoryShape before)
{
    const std::span<Undo* const> undoers = undoFrontEnd.registeredUndoers();
    const std::span<Undo* const> undoList = undoFrontEnd.undoHistory();
    const std::span<Undo* const> redoList = undoFrontEnd.redoHistory();
    const std::set<const Undo*> distinct(undoers.begin(), undoers.end());
    if (distinct.size() != undoers.size()) {
        return "an undoer is registered twice";
    }
    const auto known = [&numbers](const Undo* undoer) { return undoer == &numbers || undoer == &strClassUndoer; };
    if (!std::all_of(undoers.begin(), undoers.end(), known)) {
        return "an unknown undoer is registered";
    }
    for (const auto* list : {&undoList, &redoList}) {
        for (const Undo* entry : *list) {
            if (!distinct.contains(entry)) {
                return "a history entry names an unregistered undoer";
            }
        }
    }
    const auto entries = [](std::span<Undo* const> list, const Undo* undoer) {
        return static_cast<std::size_t>(std::count(list.begin(), list.end(), undoer));
    };
    if (entries(undoList, &numbers) != numbers.undoRecords().size()) {
        return "undo entries of the numbers differ from their undo records";
    }
    if (entries(redoList, &numbers) != numbers.redoRecords().size()) {
        return "redo entries of the numbers differ from their redo records";
    }
    if (entries(undoList, &strClassUndoer) != strClass.entries().size()) {
        return "undo entries of the strings differ from the stored strings";
    }
    if (entries(redoList, &strClassUndoer) != strClassUndoer.redoRecords().size()) {
        return "redo entries of the strings differ from the undone strings";
    }
    if (undoFrontEnd.undoSteps() > undoList.size() || undoFrontEnd.redoSteps() > redoList.size() ||
        (undoFrontEnd.undoSteps() == 0) != undoList.empty() || (undoFrontEnd.redoSteps() == 0) != redoList.empty()) {
        return "the steps do not fit the entries";
    }
    const HistoryShape after = historyShape();
    const bool unchanged = after.undo == before.undo && after.redo == before.redo;
    const bool newAction = after.undo == before.undo + 1 && after.redo == 0;
    const bool undone = before.undo > 0 && after.undo == before.undo - 1 && after.redo == before.redo + 1;
    const bool redone = before.redo > 0 && after.undo == before.undo + 1 && after.redo == before.redo - 1;
    if (!unchanged && !newAction && !undone && !redone) {
        return "the history changed in a way no single operation can change it";
    }
    return {};
}
