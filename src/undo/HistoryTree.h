// SPDX-License-Identifier: MIT
#pragma once

// The library's own: what a history keeps while it keeps every branch, for
// the files that define the history's members. Not installed.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <iterator>
#include <limits>
#include <map>
#include <span>
#include <utility>
#include <vector>

#include "undo/UndoFrontEnd.h"
#include "undo/detail/Inlining.h"

// What a history keeps while branching is on: every step's number, and the
// chains of steps set aside.
struct UNDO_FRAMEWORK_NO_EXPORT UndoFrontEnd::Tree {
    static constexpr std::size_t none = std::numeric_limits<std::size_t>::max();

    // A chain of steps set aside, as the steps to redo were: the first to
    // redo on top of its side, the numbers in the side's order.
    struct Branch {
        std::uint64_t number = 0;
        std::uint64_t parent = 0;
        Side side;
        std::vector<std::uint64_t> steps;
        // The clean mark, as the entries from the top down to it, or none.
        std::size_t mark = none;
    };

    // Plain data that the paths below keep consistent.
    // NOLINTBEGIN(misc-non-private-member-variables-in-classes)
    // The numbers along the path, the oldest first: from path[dead] on,
    // then on from toRedo's back to its front. The first `effectSteps` are
    // the steps in effect (the open group's once it recorded an action),
    // the others the steps to redo. An undo moves no number: those undone
    // stay at the end of `path` until their steps are set aside, which
    // gathers them into toRedo, so that walking along a line moves none.
    std::vector<std::uint64_t> path;
    std::size_t dead = 0;
    std::size_t effectSteps = 0;
    std::vector<std::uint64_t> toRedo;
    // In the order they were set aside: the limit drops the first.
    std::deque<Branch> branches;
    std::uint64_t lastStep = 0;
    std::uint64_t lastBranch = 0;
    std::size_t parkedSteps = 0;
    bool markParked = false;    // the clean mark lies in a branch
    bool inOrder = true;        // numbers rise along every chain: a split group breaks it
    bool looseEnds = false;     // a branch may hang from a chain's last step
    bool endsChecked = true;    // looseEnds says whether one does
    bool groupNumbered = false; // the open group took its number
    // Where the branches' steps lie by number, for those set aside up to
    // number `indexedTo`: each run of consecutive numbers along a branch,
    // from its first number, with the steps to redo in the branch to reach
    // that one. Runs never overlap, each step lying in one chain. Made when
    // a step is looked for, not when a branch is set aside, which then costs
    // no more; what changes a branch's numbers clears it.
    struct Run {
        std::uint64_t branch = 0;
        std::size_t length = 0;
        std::size_t depth = 0;
    };
    std::map<std::uint64_t, Run> runs;
    std::uint64_t indexedTo = 0;
    // The record of a run taken out, for the next run put in: moving between
    // two branches then allocates nothing.
    std::map<std::uint64_t, Run>::node_type spareRun;
    // goToStep's way into the branches, each by number and the steps to
    // redo in it: kept, so that a jump allocates only when it goes deeper.
    std::vector<std::pair<std::uint64_t, std::size_t>> way;
    // NOLINTEND(misc-non-private-member-variables-in-classes)

    // Numbered from 1 again, as a new history, its storage kept: a new
    // Tree would allocate (a deque does, empty). REQUIRES: no branches
    void restart() noexcept
    {
        path.clear();
        dead = effectSteps = 0;
        toRedo.clear();
        lastStep = lastBranch = 0;
        parkedSteps = 0;
        markParked = groupNumbered = looseEnds = false;
        inOrder = endsChecked = true;
        clearIndex();
    }

    [[nodiscard]] std::size_t effect() const noexcept { return effectSteps; }
    [[nodiscard]] std::uint64_t current() const noexcept { return effectSteps == 0 ? 0 : path[dead + effectSteps - 1]; }
    // The path's numbers held in `path`: those in effect, then perhaps the
    // first to redo.
    [[nodiscard]] std::span<const std::uint64_t> live() const noexcept
    {
        return std::span<const std::uint64_t>(path).subspan(dead);
    }
    [[nodiscard]] std::size_t held() const noexcept { return path.size() - dead; }
    // The number of the path's step `at`, counted from the oldest at 0.
    [[nodiscard]] std::uint64_t onPath(std::size_t at) const noexcept
    {
        return at < held() ? path[dead + at] : toRedo[toRedo.size() - 1 - (at - held())];
    }
    // The path's last step, the farthest to redo; 0 for an empty path.
    [[nodiscard]] std::uint64_t pathEnd() const noexcept
    {
        return !toRedo.empty() ? toRedo.front() : held() != 0 ? path.back() : 0;
    }

    // Room for `count` more numbers in `numbers` (path or toRedo), so
    // that moving steps to it never allocates; growing geometrically, as
    // the sides do. Throws only `bad_alloc`.
    static void makeRoom(std::vector<std::uint64_t>& numbers, std::size_t count)
    {
        if (numbers.capacity() - numbers.size() < count) {
            numbers.reserve(numbers.size() + std::max(count, numbers.capacity()));
        }
    }
    // The numbers of the steps to redo still in `path` moved to toRedo, so
    // that toRedo holds them all, as a branch set aside does. Throws only
    // `bad_alloc`, before any moved (which changes no number anyway).
    void gather()
    {
        makeRoom(toRedo, held() - effectSteps);
        moveTop(path, toRedo, held() - effectSteps);
    }

    void forgetOldest() noexcept
    {
        --effectSteps;
        ++dead;
        if (dead >= held()) {
            path.erase(path.begin(), path.begin() + static_cast<std::ptrdiff_t>(dead));
            dead = 0;
        }
    }

    // Counts the steps in effect as undo and redo moved steps between
    // `undoSide` and `redoSide`, bringing numbers from toRedo when a redo
    // goes past those held in `path`. A group split by a throwing undoer is
    // one step more: its later part, on the redo side, keeps the number and
    // its children, the earlier one is a new step. Room was made in `path`
    // for the numbers brought and one more.
    UNDO_APART void follow(const Side& undoSide, const Side& redoSide) noexcept
    {
        const std::size_t undone = undoSide.steps();
        const bool split = undone + redoSide.steps() > held() + toRedo.size();
        const std::size_t reached = undone - (split ? 1 : 0); // the steps in effect that were steps before
        if (reached > held()) {
            moveTop(toRedo, path, reached - held());
        }
        if (split) {
            path.insert(path.begin() + static_cast<std::ptrdiff_t>(dead + undone - 1), ++lastStep);
            inOrder = false;
        }
        effectSteps = undone;
    }

    // The index of the branch numbered `number`: the branches lie in the
    // order they were set aside, which is their numbers'.
    // REQUIRES: it is there
    [[nodiscard]] std::size_t branchNumbered(std::uint64_t number) const noexcept
    {
        const auto found =
            std::lower_bound(branches.begin(), branches.end(), number, [](const Branch& branch, std::uint64_t n) {
                return branch.number < n;
            });
        return static_cast<std::size_t>(found - branches.begin());
    }

    // Calls `each(first, length, depth)` for each run of consecutive numbers
    // along `branch`, from the step nearest its parent out: its first number,
    // how many, and the steps to redo in the branch to reach the first. With
    // numbers rising along every chain, a run ends where a number rises by
    // more than one, found by a doubling and then a binary search: a branch
    // of one run is O(log steps), not O(steps).
    template <typename Each>
    void forEachRun(const Branch& branch, Each each) const
    {
        const std::vector<std::uint64_t>& steps = branch.steps; // the nearest last
        const std::size_t count = steps.size();
        // Whether the `k`th step out from depth `depth` still continues its run.
        const auto continues = [&](std::size_t depth, std::size_t k) {
            return steps[count - depth - k] - steps[count - depth] == k;
        };
        std::size_t depth = 1;
        while (depth <= count) {
            std::size_t length = 1; // continues(depth, length - 1) holds
            if (!inOrder) {
                while (depth + length <= count && steps[count - depth - length] == steps[count - depth] + length) {
                    ++length;
                }
            } else {
                std::size_t beyond = 1; // the first k known not to continue, or past the end
                while (depth + beyond <= count && continues(depth, beyond)) {
                    length = beyond + 1;
                    beyond *= 2;
                }
                beyond = std::min(beyond, count - depth + 1);
                while (beyond - length > 0) { // continues(depth, length - 1), not at beyond
                    const std::size_t middle = length + (beyond - length) / 2;
                    if (continues(depth, middle)) {
                        length = middle + 1;
                    } else {
                        beyond = middle;
                    }
                }
            }
            each(steps[count - depth], length, depth);
            depth += length;
        }
    }

    // Whether a branch hangs from a chain's last step, as a removed undoer's
    // steps can leave one: looked for once, so that moves need not look
    // through every branch whenever they reach a chain's end. Throws only
    // `bad_alloc`, having changed nothing.
    void checkEnds();

    // Brings `runs` up to date with every branch. Throws only `bad_alloc`,
    // leaving it as it was for the branches it did not finish.
    void index()
    {
        const auto unindexed =
            std::upper_bound(branches.begin(), branches.end(), indexedTo, [](std::uint64_t n, const Branch& branch) {
                return n < branch.number;
            });
        for (auto branch = unindexed; branch != branches.end(); ++branch) {
            try {
                forEachRun(*branch, [&](std::uint64_t first, std::size_t length, std::size_t depth) {
                    if (spareRun.empty()) {
                        runs.emplace(first, Run{branch->number, length, depth});
                    } else {
                        spareRun.key() = first;
                        spareRun.mapped() = Run{branch->number, length, depth};
                        runs.insert(std::move(spareRun));
                    }
                });
            } catch (...) {
                forEachRun(*branch, [&](std::uint64_t first, std::size_t, std::size_t) { runs.erase(first); });
                throw;
            }
            indexedTo = branch->number;
        }
        indexedTo = lastBranch;
    }

    // Takes `branch`'s runs out of `runs`, before it leaves the branches.
    void unindex(const Branch& branch) noexcept
    {
        if (branch.number <= indexedTo) {
            forEachRun(branch, [&](std::uint64_t first, std::size_t, std::size_t) {
                auto taken = runs.extract(first);
                if (spareRun.empty()) {
                    spareRun = std::move(taken);
                }
            });
        }
    }

    // Forgets `runs`, when the branches' numbers change.
    void clearIndex() noexcept
    {
        runs.clear();
        indexedTo = 0;
    }

    // The branch holding `step`, by number, and the steps to redo in it to
    // reach it; {0, 0} when no branch holds it. REQUIRES: index() made runs
    [[nodiscard]] std::pair<std::uint64_t, std::size_t> locate(std::uint64_t step) const noexcept
    {
        auto run = runs.upper_bound(step);
        if (run == runs.begin()) {
            return {0, 0};
        }
        --run;
        if (step - run->first >= run->second.length) {
            return {0, 0};
        }
        return {run->second.branch, run->second.depth + static_cast<std::size_t>(step - run->first)};
    }

    // Up to this many branches, a step is looked for through every branch's
    // runs rather than in `runs`: keeping the index up to date as branches
    // change places would cost more than looking.
    static constexpr std::size_t fewBranches = 4;

    // As locate, looking through every branch. For few branches.
    [[nodiscard]] std::pair<std::uint64_t, std::size_t> lookThrough(std::uint64_t step) const noexcept
    {
        std::pair<std::uint64_t, std::size_t> found{0, 0};
        for (const Branch& branch : branches) {
            // NOLINTNEXTLINE(bugprone-easily-swappable-parameters): forEachRun's order
            forEachRun(branch, [&](std::uint64_t first, std::size_t length, std::size_t depth) {
                if (step >= first && step - first < length) {
                    found = {branch.number, depth + static_cast<std::size_t>(step - first)};
                }
            });
        }
        return found;
    }

    // The `count` numbers on top of `from` onto `to`, the top one first, in
    // the room made for them.
    static void moveTop(std::vector<std::uint64_t>& from, std::vector<std::uint64_t>& to, std::size_t count) noexcept
    {
        const auto top = from.end() - static_cast<std::ptrdiff_t>(count);
        // Inserted from reverse iterators, not resized and copied over: no
        // zeroing of what is then written anyway.
        to.insert(to.end(), std::make_reverse_iterator(from.end()), std::make_reverse_iterator(top));
        from.erase(top, from.end());
    }

    // Branches hanging from `from`, a step that went, hang from `to`.
    // NOLINTNEXTLINE(bugprone-easily-swappable-parameters): from, then to
    void rehang(std::uint64_t from, std::uint64_t to) noexcept
    {
        for (Branch& branch : branches) {
            if (branch.parent == from) {
                branch.parent = to;
            }
        }
    }
};
