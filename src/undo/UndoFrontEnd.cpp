// SPDX-License-Identifier: MIT
#include "undo/UndoFrontEnd.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "undo/ProcessWide.h"
#include "undo/detail/Inlining.h"

UNDO_PROCESS_WIDE UndoFrontEnd undoFrontEnd;

namespace {

const char* const reentry = "an undoer or the listener called back into its history";

void writeMisuse(std::string_view what) noexcept
{
    static_cast<void>(std::fprintf(stderr, "UndoFrontEnd: %.*s\n", static_cast<int>(what.size()), what.data()));
}

// Fatal in a library built with assertions; else the call is refused.
void defaultMisuseHandler(std::string_view what) noexcept
{
    writeMisuse(what);
#ifndef NDEBUG
    std::abort();
#endif
}

enum class Direction { undo, redo };

template <Direction direction>
void perform(Undo& undoer)
{
    if constexpr (direction == Direction::undo) {
        undoer.undo();
    } else {
        undoer.redo();
    }
}

} // namespace

// The general paths' helpers, with the history's access but no place in its
// header.
struct UNDO_FRAMEWORK_NO_EXPORT UndoFrontEnd::General {
    using Group = undo_detail::Group;

    // Where the clean mark stood before an operation, to tell the listener
    // whether it changed.
    struct CleanState {
        bool clean;
        bool reachable;
    };

    static void tell(const UndoFrontEnd& history, std::string_view what) noexcept
    {
        if (history.misuseHandler) {
            (*history.misuseHandler)(what);
        } else {
            defaultMisuseHandler(what);
        }
    }

    // Reports a misuse and says whether to refuse the call.
    static bool refuse(const UndoFrontEnd& history, bool misused, std::string_view what) noexcept
    {
        if (misused) [[unlikely]] {
            tell(history, what);
        }
        return misused;
    }

    // Reports a misuse that cannot be refused, and ends the program.
    [[noreturn]] static void fail(const UndoFrontEnd& history, std::string_view what) noexcept
    {
        tell(history, what);
        writeMisuse("a misuse that cannot be refused ends the program");
        std::abort();
    }

    static bool refuseReentry(const UndoFrontEnd& history) noexcept
    {
        return refuse(history, (history.mode & busy) != 0, reentry);
    }

    static CleanState cleanState(const UndoFrontEnd& history) noexcept
    {
        return {history.isClean(), history.cleanPosition != unreachable};
    }

    // Reports `changes`, with `cleanChanged` if the mark changed since
    // `before`: `isClean()` differs, or the mark became unreachable.
    static void report(UndoFrontEnd& history, Changes changes, CleanState before) noexcept
    {
        if (!history.listener) {
            return;
        }
        const bool lost = before.reachable && history.cleanPosition == unreachable;
        if (history.isClean() != before.clean || lost) {
            changes.add(Change::cleanChanged);
        }
        report(history, changes);
    }

    static void report(UndoFrontEnd& history, Changes changes) noexcept
    {
        if (history.listener && !changes.empty()) {
            callListener(history, changes);
        }
    }

    static void callListener(UndoFrontEnd& history, Changes changes) noexcept
    {
        const unsigned calm = history.mode;
        history.mode = calm | busy;
        (*history.listener)(history, changes);
        history.mode = calm;
    }

    // Moves the group on top of `from` to `to`, entry by entry around the
    // undoers' calls, all the room made first. If a call throws, the entries
    // already moved stay a group of the same label on `to`, the others on
    // `from`: one step more, which a mark above them counts. `calm` is
    // `mode` before and after, as for moveEntries.
    template <Direction direction>
    UNDO_WHOLE static void moveGroup(UndoFrontEnd& history, unsigned calm, Side& from, Side& to)
    {
        Side::moveTopGroup(
            from,
            to,
            [&](std::size_t count) { moveEntries<direction>(history, calm, from, to, count); },
            [&history] {
                // Both parts now lie below the top of the undo side.
                if (history.cleanPosition != unreachable && history.cleanPosition > history.undoList.end()) {
                    ++history.cleanStep;
                }
            });
    }

    // Moves the `count` ungrouped entries on top of `from` to `to`, one
    // undoer's call each; if a call throws, those already moved stay moved.
    // `calm` is `mode` before and after, as the caller knows it: the busy
    // mark is then two stores of constants, and one step's mark does not
    // wait for the last one's (as in moveLast).
    // REQUIRES: room for `count` more entries in `to`
    template <Direction direction>
    UNDO_WHOLE static void moveEntries(UndoFrontEnd& history, unsigned calm, Side& from, Side& to, std::size_t count)
    {
        try {
            history.mode = calm | busy;
            for (; count > 0; --count) {
                Undo* undoer = from.top();
                to.pushInRoom(undoer);
                perform<direction>(*undoer);
                from.pop();
            }
        } catch (...) {
            history.mode = calm;
            to.pop();
            throw;
        }
        history.mode = calm;
    }

    // Takes `steps` steps from `from` to `to`, room for all of them made
    // first, a run of ungrouped entries in one loop, then tells the listener
    // once of what moved, also when an undoer's exception then passes on.
    // REQUIRES: 0 < steps <= from.steps()
    template <Direction direction>
    static void takeStepsTelling(UndoFrontEnd& history, Side& from, Side& to, std::size_t steps)
    {
        const CleanState before = cleanState(history);
        const std::size_t moved = to.size();
        const Changes changes{direction == Direction::undo ? Change::undone : Change::redone};
        const unsigned calm = history.mode;
        try {
            while (steps > 0) {
                if (const std::size_t run = std::min(steps, from.ungroupedOnTop()); run != 0) {
                    moveEntries<direction>(history, calm, from, to, run);
                    steps -= run;
                } else {
                    moveGroup<direction>(history, calm, from, to); // the top entry is a group's
                    --steps;
                }
            }
        } catch (...) {
            if (to.size() != moved) {
                report(history, changes, before);
            }
            throw;
        }
        report(history, changes, before);
    }

    // An undo or a redo: the step on top of `from` to `to`. Both kinds of
    // step are taken in this one frame: jumping on to a frame of its own
    // cost a group of one a fifth of its time.
    template <Direction direction>
    UNDO_WHOLE static void take(UndoFrontEnd& history, Side& from, Side& to)
    {
        // Not busy, no group open, a step to take; then a group or an entry.
        if (history.mode != general || !history.openGroups.empty() || from.size() == 0) {
            refuseStep(history);
        } else if (from.topGroup() != nullptr) {
            takeGroup<direction>(history, from, to);
        } else {
            takeEntryTelling<direction>(history, from, to);
        }
    }

    // An undo or a redo that misuses the history, or finds no step.
    UNDO_APART static void refuseStep(const UndoFrontEnd& history) noexcept
    {
        static_cast<void>(
            refuseReentry(history) || refuse(history, !history.openGroups.empty(), "undo or redo with a group open"));
    }

    // Moves the group on top of `from` to `to`, telling the listener if there
    // is one.
    template <Direction direction>
    UNDO_WHOLE static void takeGroup(UndoFrontEnd& history, Side& from, Side& to)
    {
        if (history.listener) {
            takeStepsTelling<direction>(history, from, to, 1);
        } else {
            moveGroup<direction>(history, general, from, to); // as take found it
        }
    }

    // Moves the ungrouped entry on top of `from` to `to` and tells the
    // listener; if its undoer throws, nothing moved and there is nothing to
    // tell.
    template <Direction direction>
    UNDO_WHOLE static void takeEntryTelling(UndoFrontEnd& history, Side& from, Side& to)
    {
        // The position moves by one and the mark stays: `isClean()` changes
        // when the mark is at either end of the move.
        const std::size_t here = history.undoList.end();
        const std::size_t there = direction == Direction::undo ? here - 1 : here + 1;
        const bool markPassed = history.cleanPosition == here || history.cleanPosition == there;
        history.moveLast(from, to, history.mode, [](Undo& undoer) { perform<direction>(undoer); });
        Changes changes{direction == Direction::undo ? Change::undone : Change::redone};
        report(history, markPassed ? changes.add(Change::cleanChanged) : changes);
    }

    // Takes `steps` steps from `from` to `to` and tells the listener once.
    template <Direction direction>
    UNDO_WHOLE static void jump(UndoFrontEnd& history, Side& from, Side& to, std::size_t steps)
    {
        if (steps == 1 && from.topGroup() == nullptr) {
            takeEntryTelling<direction>(history, from, to); // a panel's click on the next step
        } else {
            jumpSteps<direction>(history, from, to, steps);
        }
    }

    // The same, room for all the steps made first.
    template <Direction direction>
    UNDO_APART static void jumpSteps(UndoFrontEnd& history, Side& from, Side& to, std::size_t steps)
    {
        const auto [entries, groups] = from.topSteps(steps);
        to.reserveEntries(entries);
        to.reserveGroups(groups);
        takeStepsTelling<direction>(history, from, to, steps);
    }

    // Records a new action, `telling` whether a listener hears of it: without
    // one, nothing of what changed is worked out.
    template <bool telling>
    UNDO_WHOLE static void add(UndoFrontEnd& history, Undo* undoer)
    {
        Side& side = history.undoList;
        // Never clean after: the mark changes when it was here, or lay among
        // the steps to redo, which go.
        Changes changes{Change::added};
        if constexpr (telling) {
            if (history.cleanPosition != unreachable && history.cleanPosition >= side.end()) {
                changes.add(Change::cleanChanged);
            }
        }
        side.push(undoer);
        if (!history.isRegistered(undoer)) {
            history.registerLast(undoer);
        }
        history.clearEveryRedo();
        if (history.redoList.size() != 0) {
            history.redoList.discard();
            if (history.cleanPosition >= side.end()) { // the mark lay among them
                history.loseMark();
            }
        }
        if (!history.openGroups.empty()) {
            history.pending.add(Change::added);
            if constexpr (telling) {
                report(history, changes.add(Change::inGroup));
            }
        } else if constexpr (!telling) {
            forgetBeyondLimit(history);
        } else if (history.stepLimit != 0) {
            const CleanState before = cleanState(history);
            report(history, changes.add(forgetBeyondLimit(history)), before);
        } else {
            report(history, changes);
        }
    }

    // Forgets the oldest steps in effect while more are kept than the limit
    // allows. Never with a group open.
    static Changes forgetBeyondLimit(UndoFrontEnd& history) noexcept
    {
        Side& side = history.undoList;
        if (history.stepLimit == 0 || side.steps() <= history.stepLimit) {
            return {};
        }
        const std::size_t excess = side.steps() - history.stepLimit;
        const unsigned calm = history.mode;
        history.mode = calm | busy;
        for (std::size_t left = excess; left > 0; --left) {
            side.forgetOldestStep();
        }
        history.mode = calm;
        if (side.halfDead()) {
            side.compact();
        }
        if (history.cleanPosition != unreachable) {
            if (history.cleanPosition < side.bottom()) {
                history.loseMark();
            } else {
                history.cleanStep -= excess; // the steps are numbered from the oldest kept
            }
        }
        return {Change::forgotten};
    }
};

UndoFrontEnd::~UndoFrontEnd() = default;

bool UndoFrontEnd::refuseMisuse(bool misused, std::string_view what) const noexcept
{
    return General::refuse(*this, misused, what);
}

bool UndoFrontEnd::refuseReentry() const noexcept
{
    return General::refuseReentry(*this);
}

void UndoFrontEnd::report(Changes changes) noexcept
{
    General::report(*this, changes);
}

// A history's first registration makes room for the first 16 entries (128
// bytes on 64 bits, one of the allocator's small sizes): a session's first
// steps then cost what later ones do, where growing from 1 would allocate at
// 1, 2, 4, 8 and 16. Past 16 the entries grow as they would have, so a long
// history holds no more, a history of one step at most 120 bytes more, and
// an empty one nothing.
constexpr std::size_t firstEntries = 16;

void UndoFrontEnd::registerLast(Undo* undoer)
{
    try {
        if (undoers.empty()) {
            undoList.reserveEntriesExactly(firstEntries);
        }
        undoers.push_back(undoer);
    } catch (...) {
        undoList.pop(); // the entry goes again: nothing changed
        throw;
    }
}

void UndoFrontEnd::addGenerally(Undo* undoer)
{
    if ((mode & busy) != 0) {
        General::fail(*this, reentry);
    }
    if (General::refuse(*this, undoer == nullptr, "addUndo of a null undoer")) {
        return;
    }
    if (listener) {
        General::add<true>(*this, undoer);
    } else {
        General::add<false>(*this, undoer);
    }
}

void UndoFrontEnd::undoGenerally()
{
    General::take<Direction::undo>(*this, undoList, redoList);
}

void UndoFrontEnd::redoGenerally()
{
    General::take<Direction::redo>(*this, redoList, undoList);
}

void UndoFrontEnd::beginGroup(std::string_view label)
{
    if (General::refuseReentry(*this)) {
        return;
    }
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
    openClean = isClean();
    openReachable = cleanPosition != unreachable;
    pending = {};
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
    if (!openGroups.empty()) {
        return;
    }
    Changes changes = std::exchange(pending, {});
    if (const std::size_t size = undoList.end() - bottom; size != 0) {
        // Its actions counted as steps of their own until now.
        undoList.addGroup(bottom, size, std::move(openLabel));
        changes.add(General::forgetBeyondLimit(*this));
    }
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
        if (!tookBack) {
            return;
        }
        clearEveryRedo();
        pending.add(Change::cancelled);
        if (stillOpen) {
            General::report(*this, {Change::cancelled, Change::inGroup}, before);
        }
    };
    const unsigned calm = mode;
    try {
        mode = calm | busy;
        while (undoList.end() > bottom) {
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
    if (step + 1 == inEffect && openActions() != 0) {
        return openLabel.view();
    }
    // The redo side is numbered from its top down.
    const Side& side = step < inEffect ? undoList : redoList;
    const std::size_t at = side.groupAtStep(step < inEffect ? step : total - 1 - step);
    return at != side.liveGroups() ? side.groupRecords()[at].label.view() : std::string_view();
}

void UndoFrontEnd::goTo(std::size_t steps)
{
    if (General::refuseReentry(*this) || General::refuse(*this, !openGroups.empty(), "goTo with a group open")) {
        return;
    }
    // The redo side's steps are counted only for a jump forward.
    const std::size_t current = undoList.steps(); // undoSteps(), with no group open
    if (steps < current) {
        General::jump<Direction::undo>(*this, undoList, redoList, current - steps);
    } else if (steps > current &&
               !General::refuse(*this, steps - current > redoList.steps(), "goTo beyond the last step")) {
        General::jump<Direction::redo>(*this, redoList, undoList, steps - current);
    }
}

void UndoFrontEnd::markClean() noexcept
{
    if (General::refuseReentry(*this) || General::refuse(*this, !openGroups.empty(), "markClean with a group open") ||
        isClean()) {
        return;
    }
    cleanPosition = undoList.end();
    cleanStep = undoList.steps();
    General::report(*this, {Change::cleanChanged});
}

void UndoFrontEnd::forgetCleanMark() noexcept
{
    if (General::refuseReentry(*this) || cleanPosition == unreachable) {
        return;
    }
    loseMark();
    if (openGroups.empty()) {
        General::report(*this, {Change::cleanChanged});
    }
}

std::size_t UndoFrontEnd::stepsAtMark() const noexcept
{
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
    if (openGroups.empty()) {
        const General::CleanState before = General::cleanState(*this);
        General::report(*this, General::forgetBeyondLimit(*this), before);
    }
}

// The misuses of amendLast, which is inline.
void UndoFrontEnd::refuseAmending(const Undo* undoer) const noexcept
{
    static_cast<void>(
        General::refuseReentry(*this) || General::refuse(*this, !canAmend(undoer), "amendLast without canAmend"));
}

void UndoFrontEnd::clear() noexcept
{
    if (General::refuseReentry(*this) || General::refuse(*this, !openGroups.empty(), "clear with a group open")) {
        return;
    }
    const bool changed = undoList.size() != 0 || redoList.size() != 0 || !isClean();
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
    cleanPosition = 0;
    cleanStep = 0;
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
    // Both sides are renumbered from 0; the mark moves with the entries
    // below it, and is lost if an entry between it and here went.
    const General::CleanState before = General::cleanState(*this);
    std::size_t removed = 0;
    if (cleanPosition == unreachable) {
        removed = undoList.remove(undoer, {}).removed + redoList.remove(undoer, {}).removed;
    } else if (cleanPosition <= undoList.end()) {
        const std::size_t bottom = undoList.bottom();
        const Side::Removal inEffect = undoList.remove(undoer, {cleanPosition, undoList.end()});
        removed = inEffect.removed + redoList.remove(undoer, {}).removed;
        cleanPosition = inEffect.within ? unreachable : cleanPosition - bottom - inEffect.below;
    } else {
        const std::size_t above = cleanPosition - undoList.end();
        const std::size_t low = redoList.end() - above;
        removed = undoList.remove(undoer, {}).removed;
        const Side::Removal toRedo = redoList.remove(undoer, {low, redoList.end()});
        removed += toRedo.removed;
        cleanPosition = toRedo.within ? unreachable : undoList.end() + above;
    }
    cleanStep = stepsAtMark();
    if (removed != 0) {
        General::report(*this, {Change::removed}, before);
    }
}

void UndoFrontEnd::setListener(Listener newListener)
{
    if (General::refuseReentry(*this)) {
        return;
    }
    listener = newListener ? std::make_unique<Listener>(std::move(newListener)) : nullptr;
    if (listener) {
        mode |= general;
    }
}

void UndoFrontEnd::setMisuseHandler(MisuseHandler handler)
{
    misuseHandler = handler ? std::make_unique<MisuseHandler>(std::move(handler)) : nullptr;
}
