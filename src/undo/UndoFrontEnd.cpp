// SPDX-License-Identifier: MIT
#include "undo/UndoFrontEnd.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <numeric>
#include <utility>

#include "undo/HistoryTree.h"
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

// A history's first registration makes room for the first 16 entries (128
// bytes on 64 bits, one of the allocator's small sizes): a session's first
// steps then cost what later ones do, where growing from 1 would allocate at
// 1, 2, 4, 8 and 16. Past 16 the entries grow as they would have, so a long
// history holds no more, a history of one step at most 120 bytes more, and
// an empty one nothing.
constexpr std::size_t firstEntries = 16;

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
        if (history.tree && history.openGroups.empty()) {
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

    static void goTo(UndoFrontEnd& history, std::size_t steps)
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

// The paths of a history that keeps every branch.
struct UNDO_FRAMEWORK_NO_EXPORT UndoFrontEnd::Branching {
    using Branch = Tree::Branch;

    // Calls `each` on every registered undoer, the history busy meanwhile.
    template <typename Each>
    static void everyUndoer(UndoFrontEnd& history, Each each) noexcept
    {
        const unsigned calm = history.mode;
        history.mode = calm | busy;
        for (Undo* undoer : history.undoers) {
            each(*undoer);
        }
        history.mode = calm;
    }

    // Sets the steps to redo aside as a new branch hanging from the current
    // step, `parkRedo` on every registered undoer. If one throws, those
    // already asked resume it: nothing changed.
    // REQUIRES: steps to redo
    static void park(UndoFrontEnd& history)
    {
        Tree& tree = *history.tree;
        tree.branches.emplace_back();
        const std::uint64_t number = tree.lastBranch + 1;
        const unsigned calm = history.mode;
        history.mode = calm | busy;
        std::size_t asked = 0;
        try {
            for (; asked < history.undoers.size(); ++asked) {
                history.undoers[asked]->parkRedo(number);
            }
        } catch (...) {
            while (asked > 0) {
                history.undoers[--asked]->resumeRedo(number);
            }
            history.mode = calm;
            tree.branches.pop_back();
            throw;
        }
        history.mode = calm;
        tree.lastBranch = number;
        Branch& branch = tree.branches.back();
        branch.number = number;
        branch.parent = tree.current();
        std::swap(branch.side, history.redoList);
        branch.steps.swap(tree.toRedo);
        tree.parkedSteps += branch.steps.size();
        if (history.cleanPosition != unreachable && history.cleanPosition > history.undoList.end()) {
            branch.mark = history.cleanPosition - history.undoList.end();
            history.loseMark();
            tree.markParked = true;
        }
    }

    // Makes branch `at` the steps to redo, `resumeRedo` on every registered
    // undoer. REQUIRES: none to redo, and it hangs from the current step
    static void resume(UndoFrontEnd& history, std::size_t at) noexcept
    {
        Tree& tree = *history.tree;
        Branch& branch = tree.branches[at];
        const std::uint64_t number = branch.number;
        std::swap(history.redoList, branch.side);
        tree.toRedo.swap(branch.steps);
        tree.parkedSteps -= tree.toRedo.size();
        if (branch.mark != Tree::none) {
            history.cleanPosition = history.undoList.end() + branch.mark;
            history.cleanStep = history.stepsAtMark();
            tree.markParked = false;
        }
        tree.branches.erase(tree.branches.begin() + static_cast<std::ptrdiff_t>(at));
        everyUndoer(history, [number](Undo& undoer) { undoer.resumeRedo(number); });
    }

    // Forgets branch `at`, `dropBranch` on every registered undoer.
    static void drop(UndoFrontEnd& history, std::size_t at) noexcept
    {
        Tree& tree = *history.tree;
        const Branch& branch = tree.branches[at];
        const std::uint64_t number = branch.number;
        if (branch.mark != Tree::none) {
            tree.markParked = false;
        }
        tree.parkedSteps -= branch.steps.size();
        // Its storage serves the steps to redo, which a new action set aside
        // with theirs: the next undo then allocates nothing.
        if (history.redoList.size() == 0) {
            Branch& emptied = tree.branches[at];
            emptied.side.discard();
            emptied.steps.clear();
            std::swap(history.redoList, emptied.side);
            tree.toRedo.swap(emptied.steps);
        }
        if (at == 0) {
            tree.branches.pop_front(); // the limit's, at every new step once it is reached
        } else {
            tree.branches.erase(tree.branches.begin() + static_cast<std::ptrdiff_t>(at));
        }
        everyUndoer(history, [number](Undo& undoer) { undoer.dropBranch(number); });
    }

    // With nothing to redo, a branch hanging from the current step is the
    // one redo follows: the one set aside last.
    static void settle(UndoFrontEnd& history) noexcept
    {
        const Tree& tree = *history.tree;
        if (history.redoList.size() != 0) {
            return;
        }
        for (std::size_t at = tree.branches.size(); at > 0; --at) {
            if (tree.branches[at - 1].parent == tree.current()) {
                resume(history, at - 1);
                return;
            }
        }
    }

    // Numbers a path of `inEffect` and `toRedo` steps from 1 along it.
    // Throws only `bad_alloc`, having changed nothing.
    static void numberPath(Tree& tree, std::size_t inEffect, std::size_t toRedo)
    {
        std::vector<std::uint64_t> numbers(inEffect);
        std::vector<std::uint64_t> redoNumbers(toRedo);
        std::iota(numbers.begin(), numbers.end(), std::uint64_t{1});
        std::iota(redoNumbers.rbegin(), redoNumbers.rend(), std::uint64_t{inEffect + 1});
        tree.inEffect.swap(numbers);
        tree.toRedo.swap(redoNumbers);
        tree.dead = 0;
        tree.lastStep = inEffect + toRedo;
    }

    // A new action: as General::add, but the steps to redo are set aside.
    static void add(UndoFrontEnd& history, Undo* undoer)
    {
        Tree& tree = *history.tree;
        const bool known = history.isRegistered(undoer);
        if (!known && !undoer->keepsBranches()) {
            General::fail(history, "an undoer that keeps no branches joined a history that keeps every branch");
        }
        const bool newStep = history.openGroups.empty() || !tree.groupNumbered;
        const bool parks = newStep && history.redoList.size() != 0;
        const General::CleanState before = General::cleanState(history);
        // Everything that can throw first.
        history.undoList.reserveEntries(1);
        if (!known) {
            if (history.undoers.empty()) {
                history.undoList.reserveEntriesExactly(firstEntries);
            }
            history.undoers.reserve(history.undoers.size() + 1);
        }
        Tree::makeRoom(tree.inEffect, 1);
        if (parks) {
            park(history);
        } else {
            history.clearEveryRedo();
        }
        history.undoList.pushInRoom(undoer);
        if (!known) {
            history.undoers.push_back(undoer);
        }
        Changes changes{Change::added};
        if (parks) {
            changes.add(Change::branched);
        }
        if (newStep) {
            tree.inEffect.push_back(++tree.lastStep);
        }
        if (!history.openGroups.empty()) {
            tree.groupNumbered = true;
            history.pending.add(changes);
            General::report(history, changes.add(Change::inGroup), before);
        } else {
            General::report(history, changes.add(forget(history)), before);
        }
    }

    // The limit: whole branches first, the one set aside earliest first,
    // then the oldest steps in effect. Never with a group open.
    static Changes forget(UndoFrontEnd& history) noexcept
    {
        Tree& tree = *history.tree;
        const auto kept = [&] { return history.undoList.steps() + history.redoList.steps() + tree.parkedSteps; };
        if (history.stepLimit == 0 || kept() <= history.stepLimit) {
            return {};
        }
        while (!tree.branches.empty() && kept() > history.stepLimit) {
            drop(history, 0);
        }
        if (kept() > history.stepLimit) {
            const std::size_t excess = std::min(kept() - history.stepLimit, history.undoList.steps());
            General::forgetOldestSteps(history, excess);
            for (std::size_t k = 0; k < excess; ++k) {
                tree.forgetOldest();
            }
        }
        return {Change::forgotten};
    }

    // An outermost group closed with no step: its number is given back and
    // a branch its first action set aside is the steps to redo again.
    static void closeEmptyGroup(UndoFrontEnd& history) noexcept
    {
        Tree& tree = *history.tree;
        if (std::exchange(tree.groupNumbered, false)) {
            tree.inEffect.pop_back();
            --tree.lastStep;
            settle(history);
        }
    }

    // An undo or a redo, the numbers following.
    template <Direction direction>
    static void take(UndoFrontEnd& history, Side& from, Side& to)
    {
        Tree& tree = *history.tree;
        Tree::makeRoom(&to == &history.undoList ? tree.inEffect : tree.toRedo, 2); // one more if a group splits
        try {
            General::take<direction>(history, from, to);
        } catch (...) {
            tree.follow(history.undoList, history.redoList);
            throw;
        }
        tree.follow(history.undoList, history.redoList);
        if (tree.looseEnds) {
            settle(history);
        }
    }

    static void goTo(UndoFrontEnd& history, std::size_t steps)
    {
        Tree& tree = *history.tree;
        const std::size_t current = history.undoList.steps();
        if (steps > current) {
            Tree::makeRoom(tree.inEffect, steps - current + 1);
        } else {
            Tree::makeRoom(tree.toRedo, current - steps + 1);
        }
        try {
            General::goTo(history, steps);
        } catch (...) {
            tree.follow(history.undoList, history.redoList);
            throw;
        }
        tree.follow(history.undoList, history.redoList);
        if (tree.looseEnds) {
            settle(history);
        }
    }

    // Where `step` lies on the path: the steps in effect there, or `none`.
    static std::size_t onPath(const UndoFrontEnd& history, std::uint64_t step) noexcept
    {
        const Tree& tree = *history.tree;
        if (step == 0) {
            return 0;
        }
        const std::span<const std::uint64_t> inEffect = tree.live();
        if (const std::size_t at = find(inEffect.begin(), inEffect.end(), step, tree.inOrder); at != inEffect.size()) {
            return at + 1;
        }
        const std::size_t at = find(tree.toRedo.rbegin(), tree.toRedo.rend(), step, tree.inOrder);
        return at != tree.toRedo.size() ? inEffect.size() + at + 1 : Tree::none;
    }

    // The index of `step` among `from`..`to`, rising when `inOrder`, or their
    // count when it is not there.
    template <typename Iterator>
    static std::size_t find(Iterator from, Iterator to, std::uint64_t step, bool inOrder) noexcept
    {
        const Iterator found = inOrder ? std::lower_bound(from, to, step) : std::find(from, to, step);
        return found != to && *found == step ? static_cast<std::size_t>(found - from)
                                             : static_cast<std::size_t>(to - from);
    }

    // The branch holding `step` and the steps to redo in it to reach it, or
    // `none`.
    static std::pair<std::size_t, std::size_t> inBranch(const Tree& tree, std::uint64_t step) noexcept
    {
        for (std::size_t b = 0; b < tree.branches.size(); ++b) {
            const std::vector<std::uint64_t>& steps = tree.branches[b].steps;
            if (const std::size_t at = find(steps.rbegin(), steps.rend(), step, tree.inOrder); at != steps.size()) {
                return {b, at + 1};
            }
        }
        return {Tree::none, 0};
    }

    // The kept step next below or above `step` in number, or `step` itself.
    static std::uint64_t nextInTime(const Tree& tree, std::uint64_t step, bool below) noexcept
    {
        std::uint64_t best = step;
        const auto consider = [&](std::uint64_t number) {
            if (below ? number < step && (best == step || number > best)
                      : number > step && (best == step || number < best)) {
                best = number;
            }
        };
        // A rising range gives its candidate by a search; else each number is looked at.
        const auto among = [&](auto from, auto to) {
            if (!tree.inOrder) {
                std::for_each(from, to, consider);
            } else if (below) {
                if (const auto at = std::lower_bound(from, to, step); at != from) {
                    consider(*std::prev(at));
                }
            } else if (const auto at = std::upper_bound(from, to, step); at != to) {
                consider(*at);
            }
        };
        const std::span<const std::uint64_t> inEffect = tree.live();
        among(inEffect.begin(), inEffect.end());
        among(tree.toRedo.rbegin(), tree.toRedo.rend());
        for (const Branch& branch : tree.branches) {
            among(branch.steps.rbegin(), branch.steps.rend());
        }
        if (below && best == step && step != 0) {
            best = 0; // the root, below the lowest
        }
        return best;
    }

    static void goToStep(UndoFrontEnd& history, std::uint64_t step)
    {
        Tree& tree = *history.tree;
        // The way: along the path to where it leaves it, then into each
        // branch from the outermost, by its number and the steps to redo.
        std::uint64_t at = step;
        std::size_t along = onPath(history, at);
        if (along != Tree::none) {
            goTo(history, along); // the listener hears what goTo tells
            return;
        }
        std::vector<std::pair<std::uint64_t, std::size_t>> way;
        while (along == Tree::none) {
            const auto [branch, steps] = inBranch(tree, at);
            if (General::refuse(history, branch == Tree::none, "goToStep to a step that is not kept")) {
                return;
            }
            way.emplace_back(tree.branches[branch].number, steps);
            at = tree.branches[branch].parent;
            along = onPath(history, at);
        }
        // The listener hears once, at the end, what the whole way did.
        std::unique_ptr<Listener> held = std::move(history.listener);
        const General::CleanState before = General::cleanState(history);
        Changes changes;
        const auto move = [&](std::size_t steps) {
            const std::size_t was = history.undoList.steps();
            const auto moved = [&] {
                if (history.undoList.steps() < was) {
                    changes.add(Change::undone);
                } else if (history.undoList.steps() > was) {
                    changes.add(Change::redone);
                }
            };
            try {
                goTo(history, steps);
            } catch (...) {
                moved();
                throw;
            }
            moved();
        };
        const auto tell = [&] {
            history.listener = std::move(held);
            General::report(history, changes, before);
        };
        try {
            move(along);
            for (std::size_t k = way.size(); k > 0; --k) {
                if (history.redoList.size() != 0) {
                    park(history);
                }
                const std::uint64_t number = way[k - 1].first;
                const auto found = std::find_if(tree.branches.begin(), tree.branches.end(), [number](const Branch& b) {
                    return b.number == number;
                });
                resume(history, static_cast<std::size_t>(found - tree.branches.begin()));
                changes.add(Change::branched);
                move(history.undoList.steps() + way[k - 1].second);
            }
        } catch (...) {
            tell();
            throw;
        }
        tell();
    }

    // removeUndoer's part for the numbers and the branches, before the path's
    // sides lose `undoer`'s entries: a step left with none goes, and what
    // hung from it hangs from its parent. Says how many entries left the
    // branches. Never allocates.
    static std::size_t remove(UndoFrontEnd& history, const Undo* undoer) noexcept
    {
        Tree& tree = *history.tree;
        const auto goes = [undoer](std::span<Undo* const> step) {
            return std::all_of(step.begin(), step.end(), [undoer](const Undo* entry) { return entry == undoer; });
        };
        // The steps in effect, oldest first, kept in place.
        std::uint64_t parent = 0;
        std::size_t read = tree.dead;
        std::size_t kept = read;
        history.undoList.forEachStep<false>([&](std::span<Undo* const> step) {
            const std::uint64_t number = tree.inEffect[read++];
            if (goes(step)) {
                tree.rehang(number, parent);
            } else {
                tree.inEffect[kept++] = number;
                parent = number;
            }
        });
        tree.inEffect.resize(kept);
        // A side to redo, the first to redo first, its numbers kept at the end.
        const auto downward = [&](const Side& side, std::vector<std::uint64_t>& numbers, std::uint64_t from) {
            std::size_t next = numbers.size();
            std::size_t top = next;
            side.forEachStep<true>([&](std::span<Undo* const> step) {
                const std::uint64_t number = numbers[--next];
                if (goes(step)) {
                    tree.rehang(number, from);
                } else {
                    numbers[--top] = number;
                    from = number;
                }
            });
            numbers.erase(numbers.begin(), numbers.begin() + static_cast<std::ptrdiff_t>(top));
        };
        downward(history.redoList, tree.toRedo, parent);
        std::size_t removed = 0;
        for (Branch& branch : tree.branches) {
            downward(branch.side, branch.steps, branch.parent);
            const std::size_t end = branch.side.end();
            if (branch.mark == Tree::none) {
                removed += branch.side.remove(undoer, {}).removed;
                continue;
            }
            const Side::Removal removal = branch.side.remove(undoer, {end - branch.mark, end});
            removed += removal.removed;
            if (removal.within) {
                branch.mark = Tree::none; // an entry between it and the path went
                tree.markParked = false;
            }
        }
        for (std::size_t at = tree.branches.size(); at > 0; --at) {
            if (tree.branches[at - 1].side.size() == 0) {
                drop(history, at - 1);
            }
        }
        tree.parkedSteps = 0;
        for (const Branch& branch : tree.branches) {
            tree.parkedSteps += branch.steps.size();
        }
        tree.looseEnds = true;
        return removed;
    }
};

UndoFrontEnd::~UndoFrontEnd() = default;

void UndoFrontEnd::FreeTree::operator()(Tree* unused) const noexcept
{
    delete unused; // NOLINT(cppcoreguidelines-owning-memory): the unique_ptr's deleter
}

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
    if (tree) {
        Branching::add(*this, undoer);
    } else if (listener) {
        General::add<true>(*this, undoer);
    } else {
        General::add<false>(*this, undoer);
    }
}

void UndoFrontEnd::undoGenerally()
{
    if (tree) [[unlikely]] {
        Branching::take<Direction::undo>(*this, undoList, redoList);
    } else {
        General::take<Direction::undo>(*this, undoList, redoList);
    }
}

void UndoFrontEnd::redoGenerally()
{
    if (tree) [[unlikely]] {
        Branching::take<Direction::redo>(*this, redoList, undoList);
    } else {
        General::take<Direction::redo>(*this, redoList, undoList);
    }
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
    openReachable = General::markReachable(*this);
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
        if (tree) {
            tree->groupNumbered = false;
            changes.add(Branching::forget(*this));
        } else {
            changes.add(General::forgetBeyondLimit(*this));
        }
    } else if (tree) {
        Branching::closeEmptyGroup(*this);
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
    if (tree) {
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
        General::report(*this, tree ? Branching::forget(*this) : General::forgetBeyondLimit(*this), before);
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
    cleanPosition = 0;
    cleanStep = 0;
    if (tree) {
        while (!tree->branches.empty()) {
            Branching::drop(*this, tree->branches.size() - 1);
        }
        *tree = Tree(); // numbered from 1 again, as a new history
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
    if (tree) {
        Branching::settle(*this);
    }
    if (removed + removedOffPath != 0) {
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

void UndoFrontEnd::setBranching(bool keep)
{
    if (General::refuseReentry(*this) ||
        General::refuse(*this, !openGroups.empty(), "setBranching with a group open") || keep == branching()) {
        return;
    }
    if (!keep) {
        const General::CleanState before = General::cleanState(*this);
        while (!tree->branches.empty()) {
            Branching::drop(*this, tree->branches.size() - 1);
        }
        tree.reset();
        General::report(*this, {}, before);
        return;
    }
    const bool keepsNone =
        std::any_of(undoers.begin(), undoers.end(), [](const Undo* undoer) { return !undoer->keepsBranches(); });
    if (General::refuse(*this, keepsNone, "setBranching with an undoer registered that keeps no branches")) {
        return;
    }
    std::unique_ptr<Tree, FreeTree> made(new Tree());
    Branching::numberPath(*made, undoList.steps(), redoList.steps());
    tree = std::move(made);
    mode |= general;
}

std::uint64_t UndoFrontEnd::currentStep() const noexcept
{
    return tree ? tree->current() : undoSteps();
}

std::uint64_t UndoFrontEnd::lastStep() const noexcept
{
    return tree ? tree->lastStep : undoSteps() + redoSteps();
}

std::vector<UndoFrontEnd::StepNode> UndoFrontEnd::stepTree() const
{
    std::vector<StepNode> nodes;
    nodes.reserve(undoSteps() + redoSteps() + (tree ? tree->parkedSteps : 0));
    std::uint64_t parent = 0;
    for (StepIterator at = steps().begin(); at != steps().end(); ++at) {
        const std::uint64_t step =
            tree ? (at.step() < tree->effect() ? tree->live()[at.step()]
                                               : tree->toRedo[tree->toRedo.size() - 1 - (at.step() - tree->effect())])
                 : at.step() + 1;
        nodes.push_back({step, parent, *at});
        parent = step;
    }
    if (tree) {
        for (const Tree::Branch& branch : tree->branches) {
            parent = branch.parent;
            const std::size_t count = branch.steps.size();
            for (std::size_t k = 0; k < count; ++k) {
                // The side's steps from its top down: the first to redo first.
                const std::size_t group = branch.side.groupAtStep(count - 1 - k);
                const std::string_view label = group != branch.side.liveGroups()
                                                   ? branch.side.groupRecords()[group].label.view()
                                                   : std::string_view();
                const std::uint64_t step = branch.steps[count - 1 - k];
                nodes.push_back({step, parent, label});
                parent = step;
            }
        }
        std::sort(nodes.begin(), nodes.end(), [](const StepNode& one, const StepNode& other) {
            return one.step < other.step;
        });
    }
    return nodes;
}

std::size_t UndoFrontEnd::redoBranches() const noexcept
{
    if (!openGroups.empty()) {
        return 0;
    }
    std::size_t children = redoList.size() != 0 ? 1U : 0U;
    if (tree) {
        const std::uint64_t current = tree->current();
        children += static_cast<std::size_t>(std::count_if(tree->branches.begin(),
            tree->branches.end(),
            [current](const Tree::Branch& branch) { return branch.parent == current; }));
    }
    return children;
}

void UndoFrontEnd::chooseRedoBranch(std::size_t i)
{
    if (General::refuseReentry(*this) ||
        General::refuse(*this, !openGroups.empty(), "chooseRedoBranch with a group open") ||
        General::refuse(*this, i >= redoBranches(), "chooseRedoBranch beyond the current step's children") || !tree) {
        return;
    }
    // The children by number: the path's, and the first step of each branch
    // hanging here. The `i`th is the one with `i` smaller ones.
    const std::uint64_t current = tree->current();
    const std::uint64_t onPath = redoList.size() != 0 ? tree->toRedo.back() : 0;
    const auto smaller = [&](std::uint64_t step) {
        return std::accumulate(tree->branches.begin(),
            tree->branches.end(),
            onPath != 0 && onPath < step ? 1U : 0U,
            [&](std::size_t below, const Tree::Branch& branch) {
                return below + (branch.parent == current && branch.steps.back() < step ? 1U : 0U);
            });
    };
    if (onPath != 0 && smaller(onPath) == i) {
        return;
    }
    std::size_t chosen = 0;
    while (tree->branches[chosen].parent != current || smaller(tree->branches[chosen].steps.back()) != i) {
        ++chosen;
    }
    const General::CleanState before = General::cleanState(*this);
    const std::uint64_t number = tree->branches[chosen].number;
    if (redoList.size() != 0) {
        Branching::park(*this);
    }
    const auto found = std::find_if(tree->branches.begin(), tree->branches.end(), [number](const Tree::Branch& branch) {
        return branch.number == number;
    });
    Branching::resume(*this, static_cast<std::size_t>(found - tree->branches.begin()));
    General::report(*this, {Change::branched}, before);
}

void UndoFrontEnd::goToStep(std::uint64_t step)
{
    if (General::refuseReentry(*this) || General::refuse(*this, !openGroups.empty(), "goToStep with a group open")) {
        return;
    }
    if (tree) {
        Branching::goToStep(*this, step);
    } else if (!General::refuse(*this, step > lastStep(), "goToStep to a step that is not kept")) {
        General::goTo(*this, static_cast<std::size_t>(step));
    }
}

void UndoFrontEnd::earlier()
{
    if (General::refuseReentry(*this) || General::refuse(*this, !openGroups.empty(), "earlier with a group open")) {
        return;
    }
    const std::uint64_t current = currentStep();
    const std::uint64_t next = tree ? Branching::nextInTime(*tree, current, true) : (current != 0 ? current - 1 : 0);
    if (next != current) {
        goToStep(next);
    }
}

void UndoFrontEnd::later()
{
    if (General::refuseReentry(*this) || General::refuse(*this, !openGroups.empty(), "later with a group open")) {
        return;
    }
    const std::uint64_t current = currentStep();
    const std::uint64_t next = tree ? Branching::nextInTime(*tree, current, false)
                                    : (current < lastStep() ? current + 1 : current);
    if (next != current) {
        goToStep(next);
    }
}
