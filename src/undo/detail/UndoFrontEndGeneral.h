// SPDX-License-Identifier: MIT
#pragma once

// The history's general paths: groups, the clean mark, the limit, the
// listener and misuse. Included by UndoFrontEnd.h, after the class; not to be
// included on its own.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <utility>

inline bool UndoFrontEnd::refuse(bool misused, const char* what) noexcept
{
#ifndef NDEBUG
    if (misused) {
        fail(what);
    }
#else
    static_cast<void>(what);
#endif
    return misused;
}

void UndoFrontEnd::fail(const char* what) noexcept
{
    static_cast<void>(std::fprintf(stderr, "UndoFrontEnd: %s\n", what));
    std::abort();
}

inline bool UndoFrontEnd::refuseReentry() const noexcept
{
    return refuse((mode & busy) != 0, "an undoer or the listener called back into its history");
}

// Actions recorded by the open groups so far.
inline std::size_t UndoFrontEnd::openActions() const noexcept
{
    return openGroups.empty() ? 0 : undoList.end() - openGroups.front();
}

inline UndoFrontEnd::CleanState UndoFrontEnd::cleanState() const noexcept
{
    return {isClean(), cleanPosition != unreachable};
}

inline UndoFrontEnd::Changes UndoFrontEnd::cleanChangeSince(CleanState before) const noexcept
{
    const bool lost = before.reachable && cleanPosition == unreachable;
    return isClean() != before.clean || lost ? Changes{Change::cleanChanged} : Changes{};
}

inline void UndoFrontEnd::report(Changes changes) noexcept
{
    if (!changes.empty() && listener) {
        const BusyScope calling(mode);
        (*listener)(*this, changes);
    }
}

void UndoFrontEnd::registerLast(Undo* undoer)
{
    try {
        undoers.push_back(undoer);
    } catch (...) {
        undoList.entries.pop_back(); // the entry goes again: nothing changed
        throw;
    }
}

void UndoFrontEnd::addGenerally(Undo* undoer)
{
    if ((mode & busy) != 0) {
        fail("an undoer or the listener called back into its history: addUndo");
    }
    if (refuse(undoer == nullptr, "addUndo of a null undoer")) {
        return;
    }
    const CleanState before = cleanState();
    undoList.entries.push_back(undoer);
    if (!isRegistered(undoer)) {
        registerLast(undoer);
    }
    clearEveryRedo();
    redoList.discard();
    if (cleanPosition >= undoList.end()) {
        cleanPosition = unreachable;
    }
    if (!openGroups.empty()) {
        pending.add(Change::added);
        return;
    }
    Changes changes{Change::added};
    changes.add(forgetBeyondLimit());
    report(changes.add(cleanChangeSince(before)));
}

template <UndoFrontEnd::Direction direction>
void UndoFrontEnd::stepGenerally(Side& from, Side& to)
{
    if (refuseReentry() || refuse(!openGroups.empty(), "undo or redo with a group open") || from.size() == 0) {
        return;
    }
    if (!listener) {
        takeStep<direction>(from, to); // nobody to tell what changed
        return;
    }
    takeStepsTelling<direction>(from, to, 1);
}

// Takes `steps` steps from `from` to `to`, then tells the listener once of
// what moved, also when an undoer's exception then passes on.
// REQUIRES: steps <= from.steps()
template <UndoFrontEnd::Direction direction>
void UndoFrontEnd::takeStepsTelling(Side& from, Side& to, std::size_t steps)
{
    const CleanState before = cleanState();
    const std::size_t moved = to.size();
    const Changes changes{direction == Direction::undo ? Change::undone : Change::redone};
    try {
        for (std::size_t i = 0; i < steps; ++i) {
            takeStep<direction>(from, to);
        }
    } catch (...) {
        if (to.size() != moved) {
            report(Changes(changes).add(cleanChangeSince(before)));
        }
        throw;
    }
    report(Changes(changes).add(cleanChangeSince(before)));
}

// Moves the step on top of `from` (a group or one entry) to `to`.
// REQUIRES: from.size() != 0
template <UndoFrontEnd::Direction direction>
void UndoFrontEnd::takeStep(Side& from, Side& to)
{
    if (undo_detail::Group* group = from.topGroup()) {
        moveGroup<direction>(from, *group, to);
    } else {
        moveLast<direction>(from.entries, to.entries, mode);
    }
}

// Moves `group`, the top of `from`, to `to`, entry by entry around the
// undoers' calls. Its record is built on `to` first, so that all the room is
// made before any call. If a call throws, the entries already moved stay a
// group of the same label on `to`, the others on `from`.
template <UndoFrontEnd::Direction direction>
void UndoFrontEnd::moveGroup(Side& from, undo_detail::Group& group, Side& to)
{
    const std::size_t size = group.size;
    undo_detail::reserveFor(to.entries, size);
    to.addGroup(to.end(), size, std::move(group.label));
    const unsigned calm = mode; // plain stores around the calls, as in moveLast
    std::size_t moved = 0;
    try {
        mode = calm | busy;
        for (; moved < size; ++moved) {
            Undo* undoer = from.entries.back();
            to.entries.push_back(undoer);
            perform<direction>(*undoer);
            from.entries.pop_back();
        }
    } catch (...) {
        mode = calm;
        to.entries.pop_back();
        undo_detail::Group& moving = to.groups.back();
        group.size -= moved;
        from.groupedEntries -= moved;
        to.groupedEntries -= size - moved;
        if (moved == 0) {
            group.label = std::move(moving.label);
            to.groups.pop_back();
        } else {
            group.label = moving.label;
            moving.size = moved;
        }
        throw;
    }
    mode = calm;
    from.groupedEntries -= size;
    from.groups.pop_back();
}

inline void UndoFrontEnd::beginGroup(std::string_view label)
{
    if (refuseReentry()) {
        return;
    }
    if (!openGroups.empty()) {
        openGroups.push_back(undoList.end());
        return;
    }
    // Everything that can throw comes first; endGroup then needs no memory.
    Label made(label);
    undo_detail::reserveFor(undoList.groups, 1);
    openGroups.push_back(undoList.end());
    openLabel = std::move(made);
    openClean = cleanState();
    pending = {};
    mode |= general;
}

inline void UndoFrontEnd::endGroup() noexcept
{
    if (refuseReentry() || refuse(openGroups.empty(), "endGroup without a matching beginGroup")) {
        return;
    }
    const std::size_t bottom = openGroups.back();
    openGroups.pop_back();
    if (!openGroups.empty()) {
        return;
    }
    Changes changes = std::exchange(pending, {});
    if (const std::size_t size = undoList.end() - bottom; size != 0) {
        // Its actions counted as steps of their own until now.
        undoList.addGroup(bottom, size, std::move(openLabel));
        changes.add(forgetBeyondLimit());
    }
    openLabel = Label();
    report(changes.add(cleanChangeSince(openClean)));
}

inline void UndoFrontEnd::cancelGroup()
{
    if (refuseReentry() || refuse(openGroups.empty(), "cancelGroup without a matching beginGroup")) {
        return;
    }
    const std::size_t bottom = openGroups.back();
    bool tookBack = false;
    try {
        const BusyScope calling(mode);
        while (undoList.end() > bottom) {
            undoList.entries.back()->undo();
            undoList.entries.pop_back();
            tookBack = true;
        }
    } catch (...) {
        if (tookBack) {
            clearEveryRedo();
            pending.add(Change::cancelled);
        }
        throw; // the group stays open, so the listener waits
    }
    if (tookBack) {
        clearEveryRedo();
        pending.add(Change::cancelled);
    }
    openGroups.pop_back();
    if (!openGroups.empty()) {
        return;
    }
    // The outermost group closed with no step of its own: all it did was
    // taken back, bar the redo history its first action discarded.
    Changes changes;
    if (pending.contains(Change::cancelled)) {
        changes.add(Change::cancelled);
    }
    pending = {};
    openLabel = Label();
    report(changes.add(cleanChangeSince(openClean)));
}

inline bool UndoFrontEnd::canUndo() const noexcept
{
    return openGroups.empty() && undoList.size() != 0;
}

inline bool UndoFrontEnd::canRedo() const noexcept
{
    return openGroups.empty() && redoList.size() != 0;
}

inline std::size_t UndoFrontEnd::undoSteps() const noexcept
{
    const std::size_t grouping = openActions();
    return undoList.steps() - grouping + (grouping != 0 ? 1 : 0);
}

inline std::string_view UndoFrontEnd::undoLabel() const noexcept
{
    const undo_detail::Group* top = undoList.topGroup();
    return openGroups.empty() && top != nullptr ? top->label.view() : std::string_view();
}

inline std::string_view UndoFrontEnd::redoLabel() const noexcept
{
    const undo_detail::Group* top = redoList.topGroup();
    return openGroups.empty() && top != nullptr ? top->label.view() : std::string_view();
}

inline std::string_view UndoFrontEnd::stepLabel(std::size_t step) const noexcept
{
    const std::size_t inEffect = undoSteps();
    if (refuse(step >= inEffect + redoSteps(), "stepLabel beyond the last step")) {
        return {};
    }
    if (step >= inEffect) {
        return redoList.labelOf(redoList.steps() - 1 - (step - inEffect));
    }
    if (openActions() != 0 && step + 1 == inEffect) {
        return openLabel.view();
    }
    return undoList.labelOf(step);
}

inline void UndoFrontEnd::goTo(std::size_t steps)
{
    if (refuseReentry() || refuse(!openGroups.empty(), "goTo with a group open") ||
        refuse(steps > undoSteps() + redoSteps(), "goTo beyond the last step")) {
        return;
    }
    const std::size_t current = undoList.steps();
    if (steps < current) {
        jump<Direction::undo>(undoList, redoList, current - steps);
    } else if (steps > current) {
        jump<Direction::redo>(redoList, undoList, steps - current);
    }
}

// Takes `steps` steps from `from` to `to`, room for all of them made first,
// and tells the listener once.
template <UndoFrontEnd::Direction direction>
void UndoFrontEnd::jump(Side& from, Side& to, std::size_t steps)
{
    const auto [entries, groups] = from.topSteps(steps);
    undo_detail::reserveFor(to.entries, entries);
    undo_detail::reserveFor(to.groups, groups);
    takeStepsTelling<direction>(from, to, steps);
}

inline void UndoFrontEnd::markClean() noexcept
{
    if (refuseReentry() || refuse(!openGroups.empty(), "markClean with a group open") || isClean()) {
        return;
    }
    cleanPosition = undoList.end();
    report({Change::cleanChanged});
}

inline std::optional<std::size_t> UndoFrontEnd::cleanSteps() const noexcept
{
    if (cleanPosition == unreachable) {
        return std::nullopt;
    }
    if (cleanPosition <= undoList.end()) {
        return undoList.stepsBelow(cleanPosition);
    }
    // Among the steps to redo: those down to the mark are redone first.
    const std::size_t below = redoList.stepsBelow(redoList.end() - (cleanPosition - undoList.end()));
    return undoList.steps() + redoList.steps() - below;
}

inline void UndoFrontEnd::setUndoLimit(std::size_t steps) noexcept
{
    if (refuseReentry()) {
        return;
    }
    stepLimit = steps;
    if (steps != 0) {
        mode |= general;
    }
    if (openGroups.empty()) {
        const CleanState before = cleanState();
        Changes changes = forgetBeyondLimit();
        report(changes.add(cleanChangeSince(before)));
    }
}

// Forgets the oldest steps in effect while more are kept than the limit
// allows. Never with a group open.
inline UndoFrontEnd::Changes UndoFrontEnd::forgetBeyondLimit() noexcept
{
    if (stepLimit == 0 || undoList.steps() <= stepLimit) {
        return {};
    }
    {
        const BusyScope calling(mode);
        for (std::size_t excess = undoList.steps() - stepLimit; excess > 0; --excess) {
            undoList.forgetOldestStep();
        }
    }
    undoList.compact();
    if (cleanPosition != unreachable && cleanPosition < undoList.bottom()) {
        cleanPosition = unreachable;
    }
    return {Change::forgotten};
}

inline bool UndoFrontEnd::canAmend(const Undo* undoer) const noexcept
{
    if (!openGroups.empty() || undoList.size() == 0 || undoList.entries.back() != undoer || isClean()) {
        return false;
    }
    const undo_detail::Group* top = undoList.topGroup();
    return top == nullptr || top->size == 1;
}

inline void UndoFrontEnd::amendLast(Undo* undoer) noexcept
{
    if (refuseReentry() || refuse(!canAmend(undoer), "amendLast without canAmend")) {
        return;
    }
    const CleanState before = cleanState();
    clearEveryRedo();
    redoList.discard();
    if (cleanPosition > undoList.end()) {
        cleanPosition = unreachable;
    }
    report(Changes{Change::amended}.add(cleanChangeSince(before)));
}

inline void UndoFrontEnd::clear() noexcept
{
    if (refuseReentry() || refuse(!openGroups.empty(), "clear with a group open")) {
        return;
    }
    const bool changed = undoList.size() != 0 || redoList.size() != 0 || !isClean();
    const CleanState before = cleanState();
    {
        const BusyScope calling(mode);
        for (Undo* entry : undoList.live()) {
            entry->forgetOldest();
        }
    }
    clearEveryRedo();
    undoList.release();
    redoList.release();
    cleanPosition = 0;
    if (changed) {
        report(Changes{Change::cleared}.add(cleanChangeSince(before)));
    }
}

inline void UndoFrontEnd::removeUndoer(Undo* undoer) noexcept
{
    if (refuseReentry()) {
        return;
    }
    if (undoList.holds(undoer) || redoList.holds(undoer)) {
        fail("removeUndoer of an undoer with entries in the history");
    }
    if (const auto registered = std::find(undoers.begin(), undoers.end(), undoer); registered != undoers.end()) {
        undoers.erase(registered);
    }
}

inline void UndoFrontEnd::setListener(Listener newListener)
{
    if (refuseReentry()) {
        return;
    }
    listener = newListener ? std::make_unique<Listener>(std::move(newListener)) : nullptr;
    if (listener) {
        mode |= general;
    }
}
