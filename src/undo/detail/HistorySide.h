// SPDX-License-Identifier: MIT
#pragma once

// The bookkeeping types of a history: its layout, not its interface, which is
// UndoFrontEnd.h. What is not inline here is defined in UndoFrontEnd.cpp.

#include <cstddef>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "undo/Undo.h"
#include "undo/UndoFrameworkExport.h"

namespace undo_detail {

// An immutable text shared by every copy: copying never allocates and never
// throws, so that a group split by a throwing undoer gives both parts its
// label without a copy made in advance. Empty texts hold no memory.
class UNDO_FRAMEWORK_EXPORT SharedLabel {
public:
    constexpr SharedLabel() noexcept = default;
    // Throws only `bad_alloc`.
    explicit SharedLabel(std::string_view text);
    SharedLabel(const SharedLabel& other) noexcept : header(other.header)
    {
        if (header != nullptr) {
            ++header->references;
        }
    }
    SharedLabel(SharedLabel&& other) noexcept : header(std::exchange(other.header, nullptr)) {}
    // Both assignments work in place: a temporary label to destroy would put
    // a guarded stack slot in every path that assigns one.
    SharedLabel& operator=(SharedLabel&& other) noexcept
    {
        if (this != &other) {
            release();
            header = std::exchange(other.header, nullptr);
        }
        return *this;
    }
    SharedLabel& operator=(const SharedLabel& other) noexcept
    {
        if (this != &other) {
            release();
            header = other.header;
            if (header != nullptr) {
                ++header->references;
            }
        }
        return *this;
    }
    ~SharedLabel() { release(); }

    [[nodiscard]] std::string_view view() const noexcept
    {
        return header == nullptr ? std::string_view() : std::string_view(text(), header->length);
    }

private:
    // The text's characters follow it in the same block.
    struct Header {
        std::size_t references;
        std::size_t length;
    };

    [[nodiscard]] const char* text() const noexcept { return reinterpret_cast<const char*>(header + 1); }
    void release() noexcept
    {
        if (header != nullptr && --header->references == 0) {
            free();
        }
    }
    void free() noexcept;

    // Null for an empty text.
    Header* header = nullptr;
};

// The two records below are plain data that the history's own code works on
// directly; their invariants are the history's.
// NOLINTBEGIN(misc-non-private-member-variables-in-classes)

// The entries of one grouped step: `size` entries from position `bottom` up,
// above `groupedBelow` grouped entries of its side. Counts of its side below
// it, rather than its step number, so that a group moved between the sides
// is numbered with what the move updates anyway.
struct Group {
    // NOLINTNEXTLINE(bugprone-easily-swappable-parameters): built in one place, in member order
    Group(std::size_t lowest, std::size_t entries, std::size_t grouped, SharedLabel text) noexcept
        : bottom(lowest), size(entries), groupedBelow(grouped), label(std::move(text))
    {
    }

    std::size_t bottom;
    std::size_t size;
    std::size_t groupedBelow;
    SharedLabel label;
};

// One side of a history, the steps in effect or those waiting to be redone:
// its entries oldest first, the groups among them, and where its positions
// start. A position counts entries from the side's first since it was last
// emptied, forgotten ones included; step numbers and the counts in a group
// record are counted the same way, so that forgetting moves no record.
//
// Forgetting the oldest steps (the undo side only) marks their entries and
// groups dead in place; the storage drops the dead ones only when they are
// at least half of it, so that forgetting is O(1) amortised per entry and
// per group, and the storage holds at most twice what is live.
struct UNDO_FRAMEWORK_EXPORT HistorySide {
    // Live from entries[dead] on; the most recent last.
    std::vector<Undo*> entries;
    // Live from groups[deadGroups] on, in the order of their entries.
    std::vector<Group> groups;
    std::size_t dead = 0;
    std::size_t deadGroups = 0;
    // The position of entries[0], and the groups dropped from the front of
    // `groups`.
    std::size_t origin = 0;
    std::size_t droppedGroups = 0;
    // Entries that belong to a group: live, and forgotten.
    std::size_t groupedEntries = 0;
    std::size_t groupedForgotten = 0;
    // The group that `stepLabel` last found or passed, where the next look
    // starts: a panel asks for every step in order.
    mutable std::size_t labelHint = 0;

    [[nodiscard]] std::size_t size() const noexcept { return entries.size() - dead; }
    [[nodiscard]] std::size_t bottom() const noexcept { return origin + dead; }
    [[nodiscard]] std::size_t end() const noexcept { return origin + entries.size(); }
    [[nodiscard]] std::size_t liveGroups() const noexcept { return groups.size() - deadGroups; }
    [[nodiscard]] std::size_t steps() const noexcept { return size() - groupedEntries + liveGroups(); }
    // The number of the first live step: the steps forgotten, each an
    // ungrouped entry or a dead group.
    [[nodiscard]] std::size_t firstStep() const noexcept
    {
        return origin + dead - groupedForgotten + droppedGroups + deadGroups;
    }
    [[nodiscard]] std::span<Undo* const> live() const noexcept { return std::span<Undo* const>(entries).subspan(dead); }

    // The group of the top entry, or null when that entry is ungrouped.
    [[nodiscard]] const Group* topGroup() const noexcept
    {
        return liveGroups() != 0 && groups.back().bottom + groups.back().size == end() ? &groups.back() : nullptr;
    }

    // The step number of groups[index].
    [[nodiscard]] std::size_t stepOf(std::size_t index) const noexcept
    {
        const Group& group = groups[index];
        return group.bottom - group.groupedBelow + droppedGroups + index; // ungrouped entries and groups below
    }

    // Empties the side, its positions starting again from 0; its storage
    // stays for what comes next.
    void discard() noexcept;
    // Empties the side and gives its storage back.
    void release() noexcept;
    // Records a group of the `count` entries from position `lowest`, the top
    // ones or those about to be appended. Throws only `bad_alloc`, with
    // nothing changed and `label` kept.
    void addGroup(std::size_t lowest, std::size_t count, SharedLabel&& label)
    {
        groups.emplace_back(lowest, count, groupedEntries + groupedForgotten, std::move(label));
        groupedEntries += count;
    }
    // Entries and groups of the `count` steps on top.
    // REQUIRES: count <= steps()
    [[nodiscard]] std::pair<std::size_t, std::size_t> topSteps(std::size_t count) const noexcept;
    // Marks the oldest live step dead, calling `forgetOldest` on each of its
    // undoers, oldest first.
    // REQUIRES: size() != 0
    void forgetOldestStep() noexcept;
    // Drops dead entries and groups once they are half of the storage.
    void compact() noexcept;
    // The live steps below `position`, a boundary between steps.
    [[nodiscard]] std::size_t stepsBelow(std::size_t position) const noexcept;
    // Takes every entry of `undoer` out, with the groups left empty, and
    // renumbers the side from 0. Says how many went, how many of them lay
    // below `between` (positions of this side before the call) and whether
    // any lay within it. Never allocates.
    struct Range {
        std::size_t low = 0;
        std::size_t high = 0; // past the last position
    };
    struct Removal {
        std::size_t removed = 0;
        std::size_t below = 0;
        bool within = false;
    };
    Removal remove(const Undo* undoer, Range between) noexcept;
};

// NOLINTEND(misc-non-private-member-variables-in-classes)

} // namespace undo_detail
