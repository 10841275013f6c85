// SPDX-License-Identifier: MIT
// A history that keeps every branch: the tree's paths and members.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <limits>
#include <memory>
#include <numeric>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "undo/GeneralPaths.h"
#include "undo/HistoryTree.h"
#include "undo/UndoFrontEnd.h"

// Calls `each` on the undoers in order with the `busy` bit set in `mode`, then puts back the mode
// it found, so a nested call leaves an outer busy state in place. It is `noexcept`: an undoer that
// throws here ends the program, so only steps that cannot be taken back go through it.
template <typename Each>
void UndoFrontEnd::Branching::everyUndoer(UndoFrontEnd& history, Each each) noexcept
{
    const unsigned calm = history.mode;
    history.mode = calm | busy;
    for (Undo* undoer : history.undoers) {
        each(*undoer);
    }
    history.mode = calm;
}

// Asks each undoer to put its redo records aside under `number`, all or none. `asked` counts those
// that have agreed: if the third of three throws, it is 2, and undoers 1 and 0 are told to resume
// before the exception goes on. The one that threw gets no such call.
void UndoFrontEnd::Branching::askToPark(UndoFrontEnd& history, std::uint64_t number)
{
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
        throw;
    }
    history.mode = calm;
}

// Takes the clean mark out of the history if it lies among the steps to redo, and returns its
// distance in entries from the current position. With `undoList.end()` at 5 and the mark at 8 that
// is 3. A distance stays right when entries before the branch's parent go.
std::size_t UndoFrontEnd::Branching::takeMarkToRedo(UndoFrontEnd& history) noexcept
{
    if (history.cleanPosition == unreachable || history.cleanPosition <= history.undoList.end()) {
        return Tree::none;
    }
    const std::size_t mark = history.cleanPosition - history.undoList.end();
    history.loseMark();
    history.tree->markParked = true;
    return mark;
}

// The inverse of `takeMarkToRedo`: 3 entries past an end of 5 puts the mark back at 8. The sum
// only holds while the history stands where the branch begins; both callers have already swapped
// the branch's side into `redoList`.
void UndoFrontEnd::Branching::putMarkToRedo(UndoFrontEnd& history, std::size_t mark) noexcept
{
    if (mark != Tree::none) {
        history.cleanPosition = history.undoList.end() + mark;
        history.cleanStep = history.stepsAtMark();
        history.tree->markParked = false;
    }
}

// Turns the steps to redo into a new branch at the end of `branches`, leaving nothing to redo.
// What can fail comes first: the empty branch is added before the undoers are asked, and goes
// again if one refuses. The number is used up only once all have agreed.
void UndoFrontEnd::Branching::park(UndoFrontEnd& history)
{
    Tree& tree = *history.tree;
    tree.gather();
    tree.branches.emplace_back();
    const std::uint64_t number = tree.lastBranch + 1;
    try {
        askToPark(history, number);
    } catch (...) {
        tree.branches.pop_back();
        throw;
    }
    tree.lastBranch = number;
    Branch& branch = tree.branches.back();
    branch.number = number;
    branch.parent = tree.current();
    std::swap(branch.side, history.redoList);
    branch.steps.swap(tree.toRedo);
    tree.parkedSteps += branch.steps.size();
    branch.mark = takeMarkToRedo(history);
}

// Makes the branch at index `at` the steps to redo again. REQUIRES: nothing to redo, since
// whatever `redoList` held would be swapped into the branch and erased with it.
void UndoFrontEnd::Branching::resume(UndoFrontEnd& history, std::size_t at) noexcept
{
    Tree& tree = *history.tree;
    Branch& branch = tree.branches[at];
    // Copied because the erase below ends the branch, while the undoers are told last, when the
    // history is whole again.
    const std::uint64_t number = branch.number;
    tree.unindex(branch);
    std::swap(history.redoList, branch.side);
    tree.toRedo.swap(branch.steps);
    tree.parkedSteps -= tree.toRedo.size();
    putMarkToRedo(history, branch.mark);
    tree.branches.erase(tree.branches.begin() + static_cast<std::ptrdiff_t>(at));
    everyUndoer(history, [number](Undo& undoer) { undoer.resumeRedo(number); });
}

void UndoFrontEnd::Branching::switchTo(UndoFrontEnd& history, std::size_t at)
{
    Tree& tree = *history.tree;
    if (history.redoList.size() == 0) {
        resume(history, at);
        return;
    }
    // `park` appends, so `at` still names the same branch afterwards. For the newest branch,
    // parking and resuming would leave the parked steps in the very slot that `at` has now: with
    // three branches and `at` 2, they would go to 3 and move down to 2. That case therefore
    // exchanges the contents in place below.
    if (at + 1 != tree.branches.size()) {
        park(history);
        resume(history, at);
        return;
    }
    tree.gather();
    const std::uint64_t number = tree.lastBranch + 1;
    askToPark(history, number);
    tree.lastBranch = number;
    Branch& branch = tree.branches[at];
    const std::uint64_t resumed = branch.number;
    tree.unindex(branch);
    // The current mark has to be taken before `putMarkToRedo` overwrites `cleanPosition`, and kept
    // aside until the branch's own mark has been read.
    const std::size_t parkedMark = takeMarkToRedo(history);
    std::swap(history.redoList, branch.side);
    tree.toRedo.swap(branch.steps);
    // After the swap `branch.steps` holds the steps just parked and `toRedo` those resumed: with
    // 10 parked, exchanging 3 steps to redo for a branch of 5 leaves 8.
    tree.parkedSteps = tree.parkedSteps + branch.steps.size() - tree.toRedo.size();
    putMarkToRedo(history, branch.mark);
    branch.mark = parkedMark;
    branch.number = number;
    branch.parent = tree.current();
    everyUndoer(history, [resumed](Undo& undoer) { undoer.resumeRedo(resumed); });
}

// Removes one branch for good, with the clean mark if it was parked there. The undoers hear of it
// last, by the number copied before the branch goes.
void UndoFrontEnd::Branching::drop(UndoFrontEnd& history, std::size_t at) noexcept
{
    Tree& tree = *history.tree;
    const Branch& branch = tree.branches[at];
    const std::uint64_t number = branch.number;
    tree.unindex(branch);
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

void UndoFrontEnd::Branching::dropAll(UndoFrontEnd& history) noexcept
{
    // Newest first, so no remaining branch has to move up.
    while (!history.tree->branches.empty()) {
        drop(history, history.tree->branches.size() - 1);
    }
}

// Out of line: inlined into load, it made save, in the same file, 40 per
// cent slower.
void UndoFrontEnd::Tree::checkEnds()
{
    // The last step of the current path and of every branch. A branch whose parent is among them
    // continues a path that has run out: with a path of steps 1 to 3 and a branch on 3, redoing up
    // to 3 leaves nothing to redo although the branch goes on. `looseEnds` tells `numbered` that
    // `settle` is needed for such cases.
    std::vector<std::uint64_t> ends;
    ends.reserve(branches.size() + 1);
    ends.push_back(pathEnd());
    std::transform(branches.begin(), branches.end(), std::back_inserter(ends), [](const Branch& branch) {
        return branch.steps.front(); // the farthest from its parent
    });
    std::sort(ends.begin(), ends.end());
    looseEnds = std::any_of(branches.begin(), branches.end(), [&ends](const Branch& branch) {
        return std::binary_search(ends.begin(), ends.end(), branch.parent);
    });
    endsChecked = true;
}

// When nothing is left to redo, resumes the newest branch that starts at the current step, if
// there is one. The search runs from the back because new branches are appended.
void UndoFrontEnd::Branching::settle(UndoFrontEnd& history) noexcept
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

// Numbers a history without branches from 1, oldest step first: 3 steps in effect and 2 to redo
// give a path of 1 to 5, and the next new step gets 6. Number 0 stays free for the position before
// the first step. The vector is built before the tree is touched, so a failed allocation changes
// nothing.
void UndoFrontEnd::Branching::numberPath(Tree& tree, std::size_t inEffect, std::size_t toRedo)
{
    std::vector<std::uint64_t> numbers(inEffect + toRedo);
    std::iota(numbers.begin(), numbers.end(), std::uint64_t{1});
    tree.path.swap(numbers);
    tree.toRedo.clear();
    tree.dead = 0;
    tree.effectSteps = inEffect;
    tree.lastStep = inEffect + toRedo;
}

void UndoFrontEnd::Branching::add(UndoFrontEnd& history, Undo* undoer)
{
    Tree& tree = *history.tree;
    const bool known = history.isRegistered(undoer);
    if (!known && !undoer->keepsBranches()) {
        General::fail(history, "an undoer that keeps no branches joined a history that keeps every branch");
    }
    // A group is one step with one number, given at its first entry; later entries in the group
    // neither number nor park anything.
    const bool newStep = history.openGroups.empty() || !tree.groupNumbered;
    const bool parks = newStep && history.redoList.size() != 0;
    const General::CleanState before = General::cleanState(history);
    // Everything that can throw first.
    history.undoList.reserveEntries(1);
    if (!known) {
        General::roomForFirstEntries(history);
        history.undoers.reserve(history.undoers.size() + 1);
    }
    // Room for the number pushed below, which must not fail once the entry is in `undoList`.
    Tree::makeRoom(tree.path, 1);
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
        tree.path.push_back(++tree.lastStep);
        ++tree.effectSteps;
    }
    if (!history.openGroups.empty()) {
        tree.groupNumbered = true;
        history.pending.add(changes);
        General::report(history, changes.add(Change::inGroup), before);
    } else {
        // The step limit is applied only here, outside a group, so an open group never loses steps
        // to its own additions.
        General::report(history, changes.add(forget(history)), before);
    }
}

std::size_t UndoFrontEnd::Branching::keptSteps(const UndoFrontEnd& history) noexcept
{
    return history.undoList.steps() + history.redoList.steps() + history.tree->parkedSteps;
}

// Brings the history back to its step limit; a limit of 0 means none. Whole branches go first,
// oldest first: with a limit of 10, 9 steps in effect and branches of 3 and 1, dropping the first
// is enough.
UndoFrontEnd::Changes UndoFrontEnd::Branching::forget(UndoFrontEnd& history) noexcept
{
    Tree& tree = *history.tree;
    const auto kept = [&history] { return keptSteps(history); };
    if (history.stepLimit == 0 || kept() <= history.stepLimit) {
        return {};
    }
    while (!tree.branches.empty() && kept() > history.stepLimit) {
        drop(history, 0);
    }
    if (kept() > history.stepLimit) {
        // By now no branch is left, so none can hang on a step forgotten here. Steps to redo count
        // toward the limit but are not forgotten, hence the `min`.
        const std::size_t excess = std::min(kept() - history.stepLimit, history.undoList.steps());
        General::forgetOldestSteps(history, excess);
        for (std::size_t k = 0; k < excess; ++k) {
            tree.forgetOldest();
        }
    }
    return {Change::forgotten};
}

// Takes back the number of a group that ended with no entries. Its first entry may have parked the
// steps to redo, so `settle` then looks for a branch to resume at the step before it.
void UndoFrontEnd::Branching::closeEmptyGroup(UndoFrontEnd& history) noexcept
{
    Tree& tree = *history.tree;
    if (std::exchange(tree.groupNumbered, false)) {
        tree.path.pop_back();
        --tree.effectSteps;
        --tree.lastStep;
        settle(history);
    }
}

// Runs a move of the two lists and brings the step numbers after them. A move that throws may have
// gone part of the way, so `follow` runs then too, before the exception goes on.
template <typename Move>
void UndoFrontEnd::Branching::numbered(UndoFrontEnd& history, Move move)
{
    Tree& tree = *history.tree;
    if (!tree.endsChecked) {
        tree.checkEnds(); // may throw, before anything moved
    }
    try {
        move();
    } catch (...) {
        tree.follow(history.undoList, history.redoList);
        throw;
    }
    tree.follow(history.undoList, history.redoList);
    if (tree.looseEnds) {
        settle(history);
    }
}

template <UndoFrontEnd::General::Direction direction>
void UndoFrontEnd::Branching::take(UndoFrontEnd& history, Side& from, Side& to)
{
    Tree& tree = *history.tree;
    Tree::makeRoom(tree.path, 2); // one more if a group splits
    numbered(history, [&] { General::take<direction, true>(history, from, to); });
}

void UndoFrontEnd::Branching::goTo(UndoFrontEnd& history, std::size_t steps)
{
    Tree& tree = *history.tree;
    const std::size_t current = history.undoList.steps();
    // Going from step 4 to step 9 makes room for 6 numbers, going back for 1.
    Tree::makeRoom(tree.path, (steps > current ? steps - current : 0) + 1); // one more if a group splits
    numbered(history, [&] { General::goTo(history, steps); });
}

// Brings the tree in line with the removal of `undoer`, and returns how many entries left the
// branches. It only reads `undoList` and `redoList`, so it has to run while their steps still
// match the numbers. A step goes only if every entry in it is the undoer's; branches hanging on it
// move to the nearest kept step before it. With 2 gone from path 1, 2, 3, its branches hang on 1
// and the path is 1, 3.
std::size_t UndoFrontEnd::Branching::remove(UndoFrontEnd& history, const Undo* undoer) noexcept
{
    Tree& tree = *history.tree;
    tree.clearIndex(); // the branches' numbers change
    const auto goes = [undoer](std::span<Undo* const> step) {
        return std::all_of(step.begin(), step.end(), [undoer](const Undo* entry) { return entry == undoer; });
    };
    // The path's steps, oldest first, kept in place: those in effect, then
    // those to redo, first the ones held in `path`, then toRedo's from its
    // back, their numbers kept at its end.
    std::uint64_t parent = 0;
    std::size_t read = tree.dead;
    std::size_t kept = read;
    history.undoList.forEachStep<false>([&](std::span<Undo* const> step) {
        const std::uint64_t number = tree.path[read++];
        if (goes(step)) {
            tree.rehang(number, parent);
        } else {
            tree.path[kept++] = number;
            parent = number;
        }
    });
    tree.effectSteps = kept - tree.dead;
    // `toRedo` has its next step at the back, so it is read downward from there and the kept
    // numbers are packed against its end; the unused front is erased afterwards.
    std::size_t next = tree.toRedo.size();
    std::size_t top = next;
    history.redoList.forEachStep<true>([&](std::span<Undo* const> step) {
        const bool held = read < tree.path.size();
        const std::uint64_t number = held ? tree.path[read++] : tree.toRedo[--next];
        if (goes(step)) {
            tree.rehang(number, parent);
        } else {
            (held ? tree.path[kept++] : tree.toRedo[--top]) = number;
            parent = number;
        }
    });
    tree.path.resize(kept);
    tree.toRedo.erase(tree.toRedo.begin(), tree.toRedo.begin() + static_cast<std::ptrdiff_t>(top));
    // A branch's side, the first to redo first, its numbers kept at the end.
    const auto downward = [&](const Side& side, std::vector<std::uint64_t>& numbers, std::uint64_t from) {
        std::size_t nextNumber = numbers.size();
        std::size_t topNumber = nextNumber;
        side.forEachStep<true>([&](std::span<Undo* const> step) {
            const std::uint64_t number = numbers[--nextNumber];
            if (goes(step)) {
                tree.rehang(number, from);
            } else {
                numbers[--topNumber] = number;
                from = number;
            }
        });
        numbers.erase(numbers.begin(), numbers.begin() + static_cast<std::ptrdiff_t>(topNumber));
    };
    std::size_t removed = 0;
    for (Branch& branch : tree.branches) {
        // Needs the side's steps as they were, so it comes before the entries are removed from it.
        downward(branch.side, branch.steps, branch.parent);
        const std::size_t end = branch.side.end();
        if (branch.mark == Tree::none) {
            removed += branch.side.remove(undoer, {}).removed;
            continue;
        }
        // The range covers the entries between the parent and the mark: with the side's end at 8
        // and a mark of 3, positions 5 to 8. Losing one of them means the clean state can no
        // longer be reached.
        const Side::Removal removal = branch.side.remove(undoer, {end - branch.mark, end});
        removed += removal.removed;
        if (removal.within) {
            branch.mark = Tree::none; // an entry between it and the path went
            tree.markParked = false;
        }
    }
    // Backward, so that a drop does not shift the branches still to be looked at.
    for (std::size_t at = tree.branches.size(); at > 0; --at) {
        if (tree.branches[at - 1].side.size() == 0) {
            drop(history, at - 1);
        }
    }
    tree.parkedSteps = 0;
    for (const Branch& branch : tree.branches) {
        tree.parkedSteps += branch.steps.size();
    }
    tree.looseEnds = true; // until the next move looks
    tree.endsChecked = false;
    return removed;
}

void UndoFrontEnd::FreeTree::operator()(Tree* unused) const noexcept
{
    delete unused; // NOLINT(cppcoreguidelines-owning-memory): the unique_ptr's deleter
}

// Turns the run-time choice into the template's direction: undo moves a step from `undoList` to
// `redoList`, redo the other way.
void UndoFrontEnd::takeInTree(bool undoing)
{
    if (undoing) {
        Branching::take<General::Direction::undo>(*this, undoList, redoList);
    } else {
        Branching::take<General::Direction::redo>(*this, redoList, undoList);
    }
}

void UndoFrontEnd::setBranching(bool keep)
{
    if (General::refuseReentry(*this) ||
        General::refuse(*this, !openGroups.empty(), "setBranching with a group open") || keep == branching()) {
        return;
    }
    // Turning it off drops the branches but keeps the current path, both to undo and to redo. The
    // `general` bit stays set.
    if (!keep) {
        const General::CleanState before = General::cleanState(*this);
        Branching::dropAll(*this);
        tree.reset();
        mode &= ~branchingOn;
        General::report(*this, {}, before);
        return;
    }
    const bool keepsNone =
        std::any_of(undoers.begin(), undoers.end(), [](const Undo* undoer) { return !undoer->keepsBranches(); });
    if (General::refuse(*this, keepsNone, "setBranching with an undoer registered that keeps no branches")) {
        return;
    }
    // Built and numbered aside, so that an allocation that fails leaves the history without a tree
    // and its mode unchanged.
    std::unique_ptr<Tree, FreeTree> made(new Tree());
    Branching::numberPath(*made, undoList.steps(), redoList.steps());
    tree = std::move(made);
    mode |= general | branchingOn;
}
