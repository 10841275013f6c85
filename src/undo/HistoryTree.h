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
    // The numbers of the steps in effect, the oldest first from
    // inEffect[dead] on (the open group's once it recorded an action), and
    // of the steps to redo in the redo side's order.
    std::vector<std::uint64_t> inEffect;
    std::size_t dead = 0;
    std::vector<std::uint64_t> toRedo;
    // In the order they were set aside: the limit drops the first.
    std::deque<Branch> branches;
    std::uint64_t lastStep = 0;
    std::uint64_t lastBranch = 0;
    std::size_t parkedSteps = 0;
    bool markParked = false;    // the clean mark lies in a branch
    bool inOrder = true;        // numbers rise along every chain: a split group breaks it
    bool looseEnds = false;     // a branch may hang from a chain's last step
    bool groupNumbered = false; // the open group took its number
    // goToStep's way into the branches, each by number and the steps to
    // redo in it: kept, so that a jump allocates only when it goes deeper.
    std::vector<std::pair<std::uint64_t, std::size_t>> way;
    // NOLINTEND(misc-non-private-member-variables-in-classes)

    [[nodiscard]] std::size_t effect() const noexcept { return inEffect.size() - dead; }
    [[nodiscard]] std::uint64_t current() const noexcept { return effect() == 0 ? 0 : inEffect.back(); }
    [[nodiscard]] std::span<const std::uint64_t> live() const noexcept
    {
        return std::span<const std::uint64_t>(inEffect).subspan(dead);
    }

    // Room for `count` more numbers in `numbers` (inEffect or toRedo), so
    // that moving steps to it never allocates; growing geometrically, as
    // the sides do. Throws only `bad_alloc`.
    static void makeRoom(std::vector<std::uint64_t>& numbers, std::size_t count)
    {
        if (numbers.capacity() - numbers.size() < count) {
            numbers.reserve(numbers.size() + std::max(count, numbers.capacity()));
        }
    }

    void forgetOldest() noexcept
    {
        if (++dead >= effect()) {
            inEffect.erase(inEffect.begin(), inEffect.begin() + static_cast<std::ptrdiff_t>(dead));
            dead = 0;
        }
    }

    // Moves numbers between the two sides as undo and redo moved steps
    // between `undoSide` and `redoSide`; a group split by a throwing undoer
    // is one step more: its later part, on the redo side, keeps the number
    // and its children, the earlier one is a new step. Room was made.
    UNDO_APART void follow(const Side& undoSide, const Side& redoSide) noexcept
    {
        const std::size_t undoneTo = undoSide.steps();
        const std::size_t redoneTo = redoSide.steps();
        const bool split = undoneTo + redoneTo > effect() + toRedo.size();
        if (undoneTo < effect() || redoneTo > toRedo.size()) {
            moveTop(inEffect, toRedo, effect() - undoneTo);
            if (split) {
                toRedo.push_back(inEffect.back());
                inEffect.back() = ++lastStep;
                inOrder = false;
            }
        } else if (undoneTo > effect()) {
            moveTop(toRedo, inEffect, toRedo.size() - redoneTo);
            if (split) {
                inEffect.push_back(++lastStep);
                inOrder = false;
            }
        }
    }

    // The index of the branch numbered `number`.
    // REQUIRES: it is there
    [[nodiscard]] std::size_t branchNumbered(std::uint64_t number) const noexcept
    {
        const auto found = std::find_if(
            branches.begin(), branches.end(), [number](const Branch& branch) { return branch.number == number; });
        return static_cast<std::size_t>(found - branches.begin());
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
