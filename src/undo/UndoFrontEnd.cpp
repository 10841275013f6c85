// SPDX-License-Identifier: MIT
#include "undo/UndoFrontEnd.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <numeric>
#include <utility>

#include "undo/GeneralPaths.h"
#include "undo/HistoryTree.h"
#include "undo/ProcessWide.h"
#include "undo/detail/Inlining.h"

// Carries out the history operations that are too rare or too involved for the header's inline
// paths: groups, labels, the clean mark, the limit, removal and misuse. Public calls arrive
// directly, or from the inline functions once `mode` is nonzero. An operation typically refuses
// misuse first, notes the clean state, changes the two sides, and reports to the listener last,
// when the history is consistent again. Entries are addressed by position, so open groups and the
// clean mark are plain numbers compared with `undoList.end()`, and must be adjusted whenever
// entries are renumbered.
UNDO_PROCESS_WIDE UndoFrontEnd undoFrontEnd;

UndoFrontEnd::~UndoFrontEnd() = default;

// Called by the inline `addUndo` after it has pushed the entry but before it calls any undoer, so
// popping that entry is all the rollback a failed allocation needs.
void UndoFrontEnd::registerLast(Undo* undoer)
{
    try {
        General::roomForFirstEntries(*this);
        undoers.push_back(undoer);
    } catch (...) {
        undoList.pop(); // the entry goes again: nothing changed
        throw;
    }
}

void UndoFrontEnd::addGenerally(Undo* undoer)
{
    // Both rare modes share one test. Busy is examined first because the undoer has already
    // recorded its action: re-entry here is a failure, not a refusal.
    if ((mode & (busy | branchingOn)) != 0) [[unlikely]] {
        if ((mode & busy) != 0) {
            General::fail(*this, General::reentry);
        }
        if (!General::refuse(*this, undoer == nullptr, "addUndo of a null undoer")) {
            Branching::add(*this, undoer);
        }
        return;
    }
    if (General::refuse(*this, undoer == nullptr, "addUndo of a null undoer")) {
        return;
    }
    // The listener test is made once, here, and passed on as a template argument.
    if (listener) {
        General::add<true>(*this, undoer);
    } else {
        General::add<false>(*this, undoer);
    }
}

void UndoFrontEnd::undoGenerally()
{
    General::take<General::Direction::undo>(*this, undoList, redoList);
}

void UndoFrontEnd::redoGenerally()
{
    General::take<General::Direction::redo>(*this, redoList, undoList);
}

void UndoFrontEnd::beginGroup(std::string_view label)
{
    if (General::refuseReentry(*this)) {
        return;
    }
    // An inner group keeps only its start position, which `cancelGroup` needs; its label is
    // dropped, and the state saved for the outermost group must not be overwritten.
    if (!openGroups.empty()) {
        openGroups.push_back(undoList.end());
        return;
    }
    // Everything that can throw comes first; endGroup then needs no memory.
    // A gesture repeated (a drag after a drag) shares its label with the
    // last group's rather than allocating it again.
    const std::span<const undo_detail::Group> records = undoList.groupRecords();
    const bool again = !records.empty() && records.back().label.view() == label;
    Label made = again ? records.back().label : Label(label);
    undoList.reserveGroups(1);
    openGroups.push_back(undoList.end());
    openLabel = std::move(made);
    // The clean state at opening is kept so that closing can compare against it, whatever the
    // actions in between did to the mark.
    openClean = isClean();
    openReachable = General::markReachable(*this);
    pending = {};
    // The bit stays set after the group closes, so later calls keep to the general paths.
    mode |= general;
}

void UndoFrontEnd::endGroup() noexcept
{
    if (General::refuseReentry(*this) ||
        General::refuse(*this, openGroups.empty(), "endGroup without a matching beginGroup")) {
        return;
    }
    const std::size_t bottom = openGroups.back();
    openGroups.pop_back();
    // Closing an inner group makes no record: its entries simply remain part of the enclosing
    // range.
    if (!openGroups.empty()) {
        return;
    }
    Changes changes = std::exchange(pending, {});
    // With the outermost group opened at position 5 and the end now at 8, the record covers the
    // three entries from 5. A size of 0 makes no step and leaves the redo history alone.
    if (const std::size_t size = undoList.end() - bottom; size != 0) {
        // Its actions counted as steps of their own until now.
        undoList.addGroup(bottom, size, std::move(openLabel));
        if ((mode & branchingOn) != 0) [[unlikely]] {
            tree->groupNumbered = false;
            changes.add(Branching::forget(*this));
        } else {
            changes.add(General::forgetBeyondLimit(*this));
        }
    } else if (tree) {
        Branching::closeEmptyGroup(*this);
    }
    // Needed for the empty group too, whose label was never moved into a record.
    openLabel = Label();
    General::report(*this, changes, {openClean, openReachable});
}

void UndoFrontEnd::cancelGroup()
{
    if (General::refuseReentry(*this) ||
        General::refuse(*this, openGroups.empty(), "cancelGroup without a matching beginGroup")) {
        return;
    }
    const std::size_t bottom = openGroups.back();
    const General::CleanState before = General::cleanState(*this);
    bool tookBack = false;
    // The actions taken back go from the undoers' records too; while a group
    // stays open, the listener hears it.
    const auto discardTaken = [&](bool stillOpen) {
        // A group that recorded nothing must not cost the undoers their redo records.
        if (!tookBack) {
            return;
        }
        clearEveryRedo();
        pending.add(Change::cancelled);
        if (stillOpen) {
            General::report(*this, {Change::cancelled, Change::inGroup}, before);
        }
    };
    // `busy` makes a call back into the history from an undoer's `undo` count as re-entry. It is
    // lifted before anything is discarded or reported.
    const unsigned calm = mode;
    try {
        mode = calm | busy;
        while (undoList.end() > bottom) {
            // The entry is popped only after `undo` returns, so an undoer that throws keeps its
            // entry and the history still matches its records.
            undoList.top()->undo();
            undoList.pop();
            tookBack = true;
        }
    } catch (...) {
        mode = calm;
        discardTaken(true); // the group stays open
        throw;
    }
    mode = calm;
    openGroups.pop_back();
    discardTaken(!openGroups.empty());
    if (!openGroups.empty()) {
        return;
    }
    // The outermost group closed with no step of its own: all it did was
    // taken back, bar the redo history its first action discarded.
    const Changes changes = pending.contains(Change::cancelled) ? Changes{Change::cancelled} : Changes{};
    pending = {};
    openLabel = Label();
    if (tree) {
        Branching::closeEmptyGroup(*this);
    }
    General::report(*this, changes, {openClean, openReachable});
}

std::string_view UndoFrontEnd::undoLabel() const noexcept
{
    const undo_detail::Group* top = undoList.topGroup();
    return openGroups.empty() && top != nullptr ? top->label.view() : std::string_view();
}

std::string_view UndoFrontEnd::redoLabel() const noexcept
{
    const undo_detail::Group* top = redoList.topGroup();
    return openGroups.empty() && top != nullptr ? top->label.view() : std::string_view();
}

std::string_view UndoFrontEnd::stepLabel(std::size_t step) const noexcept
{
    const std::size_t inEffect = undoSteps();
    const std::size_t total = inEffect + redoSteps();
    if (General::refuse(*this, step >= total, "stepLabel beyond the last step")) {
        return {};
    }
    // The open group has no record yet, so its label is found here rather than among the group
    // records.
    if (step + 1 == inEffect && openActions() != 0) {
        return openLabel.view();
    }
    // The redo side is numbered from its top down.
    const Side& side = step < inEffect ? undoList : redoList;
    // With 3 steps in effect and 2 to redo, step 3 is index 5 - 1 - 3 = 1 on the redo side, its
    // top, and step 4 is index 0.
    const std::size_t at = side.groupAtStep(step < inEffect ? step : total - 1 - step);
    return at != side.liveGroups() ? side.groupRecords()[at].label.view() : std::string_view();
}

void UndoFrontEnd::goTo(std::size_t steps)
{
    if (mode == (general | branchingOn)) [[unlikely]] { // busy, it is refused as re-entry below
        Branching::goTo(*this, steps);
    } else {
        General::goTo(*this, steps);
    }
}

void UndoFrontEnd::markClean() noexcept
{
    if (General::refuseReentry(*this) || General::refuse(*this, !openGroups.empty(), "markClean with a group open") ||
        isClean()) {
        return;
    }
    // The old mark goes first; in the other order this call would wipe out the new one.
    General::loseMarkEverywhere(*this);
    cleanPosition = undoList.end();
    cleanStep = undoList.steps();
    General::report(*this, {Change::cleanChanged});
}

void UndoFrontEnd::forgetCleanMark() noexcept
{
    if (General::refuseReentry(*this) || !General::markReachable(*this)) {
        return;
    }
    General::loseMarkEverywhere(*this);
    // While a group is open the report waits: closing the outermost group passes on the
    // reachability saved when it opened.
    if (openGroups.empty()) {
        General::report(*this, {Change::cleanChanged});
    }
}

std::size_t UndoFrontEnd::stepsAtMark() const noexcept
{
    // `unreachable` is the largest value, so without this test it would pass for a position among
    // the steps to redo.
    if (cleanPosition == unreachable) {
        return unreachable;
    }
    if (cleanPosition <= undoList.end()) {
        return undoList.stepsBelow(cleanPosition);
    }
    // Among the steps to redo: those down to the mark are redone first.
    const std::size_t below = redoList.stepsBelow(redoList.end() - (cleanPosition - undoList.end()));
    return undoList.steps() + redoList.steps() - below;
}

void UndoFrontEnd::setUndoLimit(std::size_t steps) noexcept
{
    if (General::refuseReentry(*this)) {
        return;
    }
    stepLimit = steps;
    if (steps != 0) {
        mode |= general;
    }
    // With a group open only the number is stored; the outermost `endGroup` applies it if the
    // group made a step.
    if (openGroups.empty()) {
        const General::CleanState before = General::cleanState(*this);
        General::report(*this, tree ? Branching::forget(*this) : General::forgetBeyondLimit(*this), before);
    }
}

// The misuses of amendLast, which is inline.
void UndoFrontEnd::refuseAmending(const Undo* undoer) const noexcept
{
    // The `||` stops at the first refusal, so one misuse is reported once.
    static_cast<void>(
        General::refuseReentry(*this) || General::refuse(*this, !canAmend(undoer), "amendLast without canAmend"));
}

void UndoFrontEnd::clear() noexcept
{
    if (General::refuseReentry(*this) || General::refuse(*this, !openGroups.empty(), "clear with a group open")) {
        return;
    }
    // Read before anything is emptied. An empty history still counts as changed if its mark was
    // elsewhere or its tree had numbered steps.
    const bool changed = undoList.size() != 0 || redoList.size() != 0 || !isClean() || (tree && tree->lastStep != 0);
    const General::CleanState before = General::cleanState(*this);
    const unsigned calm = mode;
    mode = calm | busy;
    for (Undo* entry : undoList.live()) {
        entry->forgetOldest();
    }
    mode = calm;
    clearEveryRedo();
    undoList.release();
    redoList.release();
    // Both sides are numbered from 0 again, so position 0 is the current one and the history is
    // clean.
    cleanPosition = 0;
    cleanStep = 0;
    if (tree) {
        Branching::dropAll(*this);
        tree->restart();
    }
    if (changed) {
        General::report(*this, {Change::cleared}, before);
    }
}

void UndoFrontEnd::removeUndoer(Undo* undoer) noexcept
{
    if (General::refuseReentry(*this) ||
        General::refuse(*this, !openGroups.empty(), "removeUndoer with a group open")) {
        return;
    }
    const auto registered = std::find(undoers.begin(), undoers.end(), undoer);
    if (registered == undoers.end()) {
        return;
    }
    undoers.erase(registered);
    const std::size_t removedOffPath = tree ? Branching::remove(*this, undoer) : 0;
    // Both sides are renumbered from 0; the mark moves with the entries
    // below it, and is lost if an entry between it and here went.
    const General::CleanState before = General::cleanState(*this);
    std::size_t removed = 0;
    if (cleanPosition == unreachable) {
        removed = undoList.remove(undoer, {}).removed + redoList.remove(undoer, {}).removed;
    } else if (cleanPosition <= undoList.end()) {
        const std::size_t bottom = undoList.bottom();
        // The range runs from the mark to the current position; losing an entry there makes the
        // saved state unreachable.
        const Side::Removal inEffect = undoList.remove(undoer, {cleanPosition, undoList.end()});
        removed = inEffect.removed + redoList.remove(undoer, {}).removed;
        // With the bottom at 4, the mark at 9 and two entries removed below it, the mark becomes 9
        // - 4 - 2 = 3.
        cleanPosition = inEffect.within ? unreachable : cleanPosition - bottom - inEffect.below;
    } else {
        // The distance is taken before the undo side shrinks. If no entry between here and the
        // mark goes, it still holds and is added to the new end.
        const std::size_t above = cleanPosition - undoList.end();
        const std::size_t low = redoList.end() - above;
        removed = undoList.remove(undoer, {}).removed;
        const Side::Removal toRedo = redoList.remove(undoer, {low, redoList.end()});
        removed += toRedo.removed;
        cleanPosition = toRedo.within ? unreachable : undoList.end() + above;
    }
    cleanStep = stepsAtMark();
    if (tree) {
        Branching::settle(*this);
    }
    // Dropping a registration that had no entries is not reported.
    if (removed + removedOffPath != 0) {
        General::report(*this, {Change::removed}, before);
    }
}

void UndoFrontEnd::setListener(Listener newListener)
{
    if (General::refuseReentry(*this)) {
        return;
    }
    // The new function is allocated before the old one is released, so `bad_alloc` keeps the old
    // listener. An empty function becomes null, which is what callers test.
    listener = newListener ? std::make_unique<Listener>(std::move(newListener)) : nullptr;
    if (listener) {
        // The inline `addUndo`, `undo` and `redo` never call a listener, so they must be diverted.
        mode |= general;
    }
}

void UndoFrontEnd::setMisuseHandler(MisuseHandler handler)
{
    // `mode` needs no change: the inline paths already hand misuse to the library.
    misuseHandler = handler ? std::make_unique<MisuseHandler>(std::move(handler)) : nullptr;
}
