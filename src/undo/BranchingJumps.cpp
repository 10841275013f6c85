// SPDX-License-Identifier: MIT
// A history that keeps every branch: finding steps by number and going to
// them, and the tree's views. A file of its own, so that the paths that
// record and move steps (BranchingHistory.cpp) stay within GCC's limit on a
// unit's growth, which otherwise stops inlining their small helpers.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "undo/GeneralPaths.h"
#include "undo/HistoryTree.h"
#include "undo/UndoFrontEnd.h"

std::size_t UndoFrontEnd::Branching::onPath(const UndoFrontEnd& history, std::uint64_t step) noexcept
{
    const Tree& tree = *history.tree;
    if (step == 0) {
        return 0;
    }
    const std::span<const std::uint64_t> held = tree.live();
    if (const std::size_t at = find(held.begin(), held.end(), step, tree.inOrder); at != held.size()) {
        return at + 1;
    }
    const std::size_t at = find(tree.toRedo.rbegin(), tree.toRedo.rend(), step, tree.inOrder);
    return at != tree.toRedo.size() ? held.size() + at + 1 : Tree::none;
}

template <typename Iterator>
std::size_t UndoFrontEnd::Branching::find(Iterator from, Iterator to, std::uint64_t step, bool inOrder) noexcept
{
    const auto count = static_cast<std::size_t>(to - from);
    if (inOrder && count != 0 && *std::prev(to) - *from == count - 1) {
        // Consecutive numbers, as along a line: the place by a subtraction.
        return step >= *from && step - *from < count ? static_cast<std::size_t>(step - *from) : count;
    }
    const Iterator found = inOrder ? std::lower_bound(from, to, step) : std::find(from, to, step);
    return found != to && *found == step ? static_cast<std::size_t>(found - from) : static_cast<std::size_t>(to - from);
}

std::uint64_t UndoFrontEnd::Branching::nextInTime(const Tree& tree, std::uint64_t step, bool below) noexcept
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
    const std::span<const std::uint64_t> held = tree.live();
    among(held.begin(), held.end());
    among(tree.toRedo.rbegin(), tree.toRedo.rend());
    // The branches' runs never hold `step`, which lies on the path.
    if (below) {
        if (auto run = tree.runs.lower_bound(step); run != tree.runs.begin()) {
            --run;
            consider(run->first + run->second.length - 1);
        }
    } else if (const auto run = tree.runs.upper_bound(step); run != tree.runs.end()) {
        consider(run->first);
    }
    if (below && best == step && step != 0) {
        best = 0; // the root, below the lowest
    }
    return best;
}

void UndoFrontEnd::Branching::goToStep(UndoFrontEnd& history, std::uint64_t step)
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
    const bool indexed = tree.branches.size() > Tree::fewBranches;
    if (indexed) {
        tree.index();
    }
    std::vector<std::pair<std::uint64_t, std::size_t>>& way = tree.way;
    way.clear();
    while (along == Tree::none) {
        const auto [branch, steps] = indexed ? tree.locate(at) : tree.lookThrough(at);
        if (General::refuse(history, branch == 0, "goToStep to a step that is not kept")) {
            return;
        }
        way.emplace_back(branch, steps);
        at = tree.branches[tree.branchNumbered(branch)].parent;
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
            // A move that ended at a loose end may have made this branch the
            // steps to redo already.
            if (const std::size_t next = tree.branchNumbered(way[k - 1].first);
                next != tree.branches.size() && tree.branches[next].number == way[k - 1].first) {
                switchTo(history, next);
            }
            changes.add(Change::branched);
            move(history.undoList.steps() + way[k - 1].second);
        }
    } catch (...) {
        tell();
        throw;
    }
    tell();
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
        const std::uint64_t step = tree ? tree->onPath(at.step()) : at.step() + 1;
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
    // The children by first step: the path's (branch 0), and each branch's
    // hanging here; the `i`th of them in that order. O(branches).
    const std::uint64_t current = tree->current();
    std::vector<std::pair<std::uint64_t, std::uint64_t>> children; // first step, branch
    children.reserve(redoBranches());
    if (redoList.size() != 0) {
        children.emplace_back(tree->onPath(tree->effect()), 0);
    }
    for (const Tree::Branch& branch : tree->branches) {
        if (branch.parent == current) {
            children.emplace_back(branch.steps.back(), branch.number);
        }
    }
    const auto chosen = children.begin() + static_cast<std::ptrdiff_t>(i);
    std::nth_element(children.begin(), chosen, children.end());
    const std::uint64_t number = chosen->second;
    if (number == 0) {
        return; // the path's already
    }
    const General::CleanState before = General::cleanState(*this);
    Branching::switchTo(*this, tree->branchNumbered(number));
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

void UndoFrontEnd::Branching::stepInTime(UndoFrontEnd& history, bool below, std::string_view misuse)
{
    if (General::refuseReentry(history) || General::refuse(history, !history.openGroups.empty(), misuse)) {
        return;
    }
    // Off, the numbers are the line's places.
    const std::uint64_t current = history.currentStep();
    if (history.tree) {
        history.tree->index();
    }
    const std::uint64_t next = history.tree ? nextInTime(*history.tree, current, below)
                               : below      ? (current != 0 ? current - 1 : 0)
                                            : (current < history.lastStep() ? current + 1 : current);
    if (next != current) {
        history.goToStep(next);
    }
}

void UndoFrontEnd::earlier()
{
    Branching::stepInTime(*this, true, "earlier with a group open");
}

void UndoFrontEnd::later()
{
    Branching::stepInTime(*this, false, "later with a group open");
}
