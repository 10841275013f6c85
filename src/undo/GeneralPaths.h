// SPDX-License-Identifier: MIT
#pragma once

// The library's own: the history's general paths and those of a history that
// keeps every branch, with the history's access but no place in its header,
// for the files that define its members. Not installed.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <utility>

#include "undo/HistoryTree.h"
#include "undo/UndoFrontEnd.h"
#include "undo/detail/Inlining.h"

// The general paths' helpers.
struct UNDO_FRAMEWORK_NO_EXPORT UndoFrontEnd::General {
    // What every misuse by re-entry says.
    static constexpr const char* reentry = "an undoer or the listener called back into its history";

    static void writeMisuse(std::string_view what) noexcept
    {
        static_cast<void>(std::fprintf(stderr, "UndoFrontEnd: %.*s\n", static_cast<int>(what.size()), what.data()));
    }

    // Fatal in a library built with assertions; else the call is refused.
    static void defaultMisuseHandler(std::string_view what) noexcept
    {
        writeMisuse(what);
#ifndef NDEBUG
        std::abort();
#endif
    }

    enum class Direction { undo, redo };

    template <Direction direction>
    static void perform(Undo& undoer)
    {
        if constexpr (direction == Direction::undo) {
            undoer.undo();
        } else {
            undoer.redo();
        }
    }

    // A history's first registration makes room for the first 16 entries (128
    // bytes on 64 bits, one of the allocator's small sizes): a session's first
    // steps then cost what later ones do, where growing from 1 would allocate at
    // 1, 2, 4, 8 and 16. Past 16 the entries grow as they would have, so a long
    // history holds no more, a history of one step at most 120 bytes more, and
    // an empty one nothing.
    static constexpr std::size_t firstEntries = 16;
    // Throws only `bad_alloc`, having changed nothing.
    static void roomForFirstEntries(UndoFrontEnd& history)
    {
        if (history.undoers.empty()) {
            history.undoList.reserveEntriesExactly(firstEntries);
        }
    }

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
        return {history.isClean(), markReachable(history)};
    }

    // The mark lies on the path, or in a branch set aside.
    static bool markReachable(const UndoFrontEnd& history) noexcept
    {
        return history.cleanPosition != unreachable || (history.tree && history.tree->markParked);
    }

    // The mark can never be reached again, wherever it was.
    static void loseMarkEverywhere(UndoFrontEnd& history) noexcept
    {
        history.loseMark();
        if (history.tree && history.tree->markParked) {
            for (Tree::Branch& branch : history.tree->branches) {
                branch.mark = Tree::none;
            }
            history.tree->markParked = false;
        }
    }

    // Reports `changes`, with `cleanChanged` if the mark changed since
    // `before`: `isClean()` differs, or the mark became unreachable.
    static void report(UndoFrontEnd& history, Changes changes, CleanState before) noexcept
    {
        if (!history.listener) {
            return;
        }
        const bool lost = before.reachable && !markReachable(history);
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
        if ((history.mode & branchingOn) != 0 && history.openGroups.empty()) {
            history.tree->follow(history.undoList, history.redoList); // what the listener reads
        }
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
    // A history that keeps every branch takes its steps here too, from its
    // own path (`inTree`); off, the test of that is the refusal's.
    template <Direction direction, bool inTree = false>
    UNDO_WHOLE static void take(UndoFrontEnd& history, Side& from, Side& to)
    {
        // Not busy, no group open, a step to take; then a group or an entry.
        constexpr unsigned calm = inTree ? general | branchingOn : general;
        if (history.mode != calm || !history.openGroups.empty() || from.size() == 0) {
            if constexpr (!inTree) {
                if (history.mode == (general | branchingOn)) {
                    history.takeInTree(direction == Direction::undo);
                    return;
                }
            }
            refuseStep(history);
        } else if (from.topGroup() != nullptr) {
            takeGroup<direction, calm>(history, from, to);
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
    template <Direction direction, unsigned calm>
    UNDO_WHOLE static void takeGroup(UndoFrontEnd& history, Side& from, Side& to)
    {
        if (history.listener) {
            takeStepsTelling<direction>(history, from, to, 1);
        } else {
            moveGroup<direction>(history, calm, from, to); // as take found it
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

    UNDO_WHOLE static void goTo(UndoFrontEnd& history, std::size_t steps)
    {
        if (refuseReentry(history) || refuse(history, !history.openGroups.empty(), "goTo with a group open")) {
            return;
        }
        // The redo side's steps are counted only for a jump forward.
        const std::size_t current = history.undoList.steps(); // undoSteps(), with no group open
        if (steps < current) {
            jump<Direction::undo>(history, history.undoList, history.redoList, current - steps);
        } else if (steps > current &&
                   !refuse(history, steps - current > history.redoList.steps(), "goTo beyond the last step")) {
            jump<Direction::redo>(history, history.redoList, history.undoList, steps - current);
        }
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
        forgetOldestSteps(history, side.steps() - history.stepLimit);
        return {Change::forgotten};
    }

    // Forgets the `excess` oldest steps in effect.
    // REQUIRES: excess <= undoList.steps()
    UNDO_WHOLE static void forgetOldestSteps(UndoFrontEnd& history, std::size_t excess) noexcept
    {
        Side& side = history.undoList;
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
    }
};

// The paths of a history that keeps every branch, in BranchingHistory.cpp.
struct UNDO_FRAMEWORK_NO_EXPORT UndoFrontEnd::Branching {
    using Branch = Tree::Branch;

    // Calls `each` on every registered undoer, the history busy meanwhile.
    template <typename Each>
    static void everyUndoer(UndoFrontEnd& history, Each each) noexcept;

    // Sets the steps to redo aside as a new branch hanging from the current
    // step, `parkRedo` on every registered undoer. If one throws, those
    // already asked resume it: nothing changed.
    // REQUIRES: steps to redo
    static void park(UndoFrontEnd& history);
    // park's part with the undoers: `parkRedo(number)` on each, undone if
    // one throws.
    static void askToPark(UndoFrontEnd& history, std::uint64_t number);
    // The clean mark, when it lies among the steps to redo, as the entries
    // from their top down to it, taken from the path: none otherwise.
    static std::size_t takeMarkToRedo(UndoFrontEnd& history) noexcept;
    // The mark `mark` of a branch made the steps to redo, put on the path.
    static void putMarkToRedo(UndoFrontEnd& history, std::size_t mark) noexcept;

    // Makes branch `at` the steps to redo, `resumeRedo` on every registered
    // undoer. REQUIRES: none to redo, and it hangs from the current step
    static void resume(UndoFrontEnd& history, std::size_t at) noexcept;

    // Makes branch `at` the steps to redo, setting those there are aside
    // first (park, then resume). The branch set aside last changes places
    // with them, which adds no branch and takes none out. Throws only what
    // park throws, having changed nothing.
    // REQUIRES: branch `at` hangs from the current step
    static void switchTo(UndoFrontEnd& history, std::size_t at);

    // Forgets branch `at`, `dropBranch` on every registered undoer.
    static void drop(UndoFrontEnd& history, std::size_t at) noexcept;
    // Forgets every branch, the last set aside first.
    static void dropAll(UndoFrontEnd& history) noexcept;

    // With nothing to redo, a branch hanging from the current step is the
    // one redo follows: the one set aside last.
    UNDO_APART static void settle(UndoFrontEnd& history) noexcept;

    // Numbers a path of `inEffect` and `toRedo` steps from 1 along it.
    // Throws only `bad_alloc`, having changed nothing.
    static void numberPath(Tree& tree, std::size_t inEffect, std::size_t toRedo);

    // A new action: as General::add, but the steps to redo are set aside.
    UNDO_APART static void add(UndoFrontEnd& history, Undo* undoer);

    // The limit: whole branches first, the one set aside earliest first,
    // then the oldest steps in effect. Never with a group open.
    UNDO_APART static Changes forget(UndoFrontEnd& history) noexcept;
    // The steps the limit counts: the path's and the branches'. Inline:
    // left out of line, as GCC left it once this unit grew, a new action at
    // the limit paid a call for each count.
    UNDO_WHOLE static std::size_t keptSteps(const UndoFrontEnd& history) noexcept;

    // An outermost group closed with no step: its number is given back and
    // a branch its first action set aside is the steps to redo again.
    UNDO_APART static void closeEmptyGroup(UndoFrontEnd& history) noexcept;

    // Runs `move`, an undo, a redo or a goTo, and moves the numbers as it
    // moved the steps, also when an undoer's exception leaves it; first
    // looks for loose ends if a removal may have left some. Room was made.
    template <typename Move>
    static void numbered(UndoFrontEnd& history, Move move);

    // An undo or a redo, the numbers following.
    template <General::Direction direction>
    UNDO_APART static void take(UndoFrontEnd& history, Side& from, Side& to);

    UNDO_APART static void goTo(UndoFrontEnd& history, std::size_t steps);

    // Where `step` lies on the path: the steps in effect there, or `none`.
    static std::size_t onPath(const UndoFrontEnd& history, std::uint64_t step) noexcept;

    // The index of `step` among `from`..`to`, rising when `inOrder`, or their
    // count when it is not there.
    template <typename Iterator>
    static std::size_t find(Iterator from, Iterator to, std::uint64_t step, bool inOrder) noexcept;

    // The kept step next below or above `step` in number, or `step` itself.
    static std::uint64_t nextInTime(const Tree& tree, std::uint64_t step, bool below) noexcept;
    // earlier() and later().
    static void stepInTime(UndoFrontEnd& history, bool below, std::string_view misuse);

    static void goToStep(UndoFrontEnd& history, std::uint64_t step);

    // removeUndoer's part for the numbers and the branches, before the path's
    // sides lose `undoer`'s entries: a step left with none goes, and what
    // hung from it hangs from its parent. Says how many entries left the
    // branches. Never allocates.
    UNDO_APART static std::size_t remove(UndoFrontEnd& history, const Undo* undoer) noexcept;
};
