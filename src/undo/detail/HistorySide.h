// SPDX-License-Identifier: MIT
#pragma once

// The bookkeeping types of a history: its layout, not its interface, which is
// UndoFrontEnd.h. What is not inline here is defined in HistorySide.cpp.

#include <cstddef>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "undo/Undo.h"
#include "undo/UndoFrameworkExport.h"
#include "undo/detail/Inlining.h"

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

// The entries of one grouped step: `size` entries from position `bottom` up,
// above `groupedBelow` grouped entries of its side (forgotten ones included).
// Counts of its side below it, rather than its step number, so that a group
// moved between the sides is numbered with what the move updates anyway.
// Plain data that HistorySide keeps consistent.
struct Group {
    // NOLINTNEXTLINE(bugprone-easily-swappable-parameters): built in one place, in member order
    Group(std::size_t lowest, std::size_t entries, std::size_t grouped, SharedLabel text) noexcept
        : bottom(lowest), size(entries), groupedBelow(grouped), label(std::move(text))
    {
    }

    // NOLINTBEGIN(misc-non-private-member-variables-in-classes)
    std::size_t bottom;
    std::size_t size;
    std::size_t groupedBelow;
    SharedLabel label;
    // NOLINTEND(misc-non-private-member-variables-in-classes)
};

// One side of a history, the steps in effect or those waiting to be redone:
// its entries oldest first and the groups among them. A position counts
// entries from the side's first since it was last emptied, forgotten ones
// included, so that forgetting moves no record; steps are counted from the
// side's oldest live one (0) up.
//
// Invariants between any two calls, each operation keeping them:
// - the live groups lie in the order of their entries, apart, each within
//   the live entries and holding at least one;
// - `groupedEntries` is the number of live entries in a group, and every
//   group's `groupedBelow` the grouped entries below it since the side was
//   last emptied, forgotten ones (`groupedForgotten`) included.
//
// Forgetting the oldest steps (the undo side only) marks their entries and
// groups dead in place; the storage drops the dead ones only when they are
// at least half of it, so that forgetting is O(1) amortised per entry and
// per group, and the storage holds at most twice what is live.
class UNDO_FRAMEWORK_EXPORT HistorySide {
public:
    // The live entries and groups, oldest first.
    [[nodiscard]] std::span<Undo* const> live() const noexcept { return std::span<Undo* const>(entries).subspan(dead); }
    [[nodiscard]] std::span<const Group> groupRecords() const noexcept
    {
        return std::span<const Group>(groups).subspan(deadGroups);
    }
    [[nodiscard]] std::size_t size() const noexcept { return entries.size() - dead; }
    [[nodiscard]] std::size_t liveGroups() const noexcept { return groups.size() - deadGroups; }
    [[nodiscard]] std::size_t steps() const noexcept { return size() - groupedEntries + liveGroups(); }
    // The positions of the oldest live entry and past the newest.
    [[nodiscard]] std::size_t bottom() const noexcept { return origin + dead; }
    [[nodiscard]] std::size_t end() const noexcept { return origin + entries.size(); }
    // end() and size() == 0 of a side that has forgotten nothing since it
    // was last emptied, as the inline paths' sides are: its positions start
    // at its storage's, which holds no dead entry.
    [[nodiscard]] std::size_t endUnforgotten() const noexcept { return entries.size(); }
    [[nodiscard]] bool emptyUnforgotten() const noexcept { return entries.empty(); }
    // REQUIRES: size() != 0
    [[nodiscard]] Undo* top() const noexcept { return entries.back(); }

    // The group of the top entry, or null when that entry is ungrouped. A
    // dead group ends at or below the live entries, so whether the top entry
    // is grouped needs no count of them.
    [[nodiscard]] const Group* topGroup() const noexcept
    {
        return !groups.empty() && groups.back().bottom + groups.back().size == end() ? &groups.back() : nullptr;
    }
    // The ungrouped entries on top, above the top group.
    [[nodiscard]] std::size_t ungroupedOnTop() const noexcept
    {
        return end() - (liveGroups() != 0 ? groups.back().bottom + groups.back().size : bottom());
    }
    // The live steps below groupRecords()[index], the step it is.
    [[nodiscard]] std::size_t stepOf(std::size_t index) const noexcept
    {
        const Group& group = groups[deadGroups + index];
        return group.bottom - bottom() - (group.groupedBelow - groupedForgotten) + index;
    }
    // The live steps below `position`, a boundary between steps. O(log groups).
    [[nodiscard]] std::size_t stepsBelow(std::size_t position) const noexcept;
    // The index in groupRecords() of the group that is step `step`, or
    // liveGroups() if that step is an ungrouped entry. O(log groups).
    [[nodiscard]] std::size_t groupAtStep(std::size_t step) const noexcept;
    // Whether `position` lies between two steps, not inside a group.
    [[nodiscard]] bool onBoundary(std::size_t position) const noexcept;
    // Entries and groups of the `count` steps on top.
    // REQUIRES: count <= steps()
    [[nodiscard]] std::pair<std::size_t, std::size_t> topSteps(std::size_t count) const noexcept;

    // Calls `each(entries)` with the live entries of every step, the oldest
    // step first, or the newest first when `downward`.
    template <bool downward, typename Each>
    void forEachStep(Each each) const
    {
        const std::span<Undo* const> all = live();
        const std::span<const Group> records = groupRecords();
        const auto ungrouped = [&](std::size_t from, std::size_t to) {
            for (std::size_t k = 0; k < to - from; ++k) {
                each(all.subspan(downward ? to - 1 - k : from + k, 1));
            }
        };
        std::size_t done = downward ? all.size() : 0; // where the steps not yet passed end or start
        for (std::size_t g = 0; g < records.size(); ++g) {
            const Group& group = records[downward ? records.size() - 1 - g : g];
            const std::size_t low = group.bottom - bottom();
            if constexpr (downward) {
                ungrouped(low + group.size, done);
                done = low;
            } else {
                ungrouped(done, low);
                done = low + group.size;
            }
            each(all.subspan(low, group.size));
        }
        downward ? ungrouped(0, done) : ungrouped(done, all.size());
    }

    // Makes room for `count` more entries, groups, growing geometrically so
    // that appending stays amortised O(1): the check inline, the growth not.
    // Throw only `bad_alloc`, having changed nothing.
    void reserveEntries(std::size_t count)
    {
        if (entries.capacity() - entries.size() < count) [[unlikely]] {
            growEntries(count);
        }
    }
    void reserveGroups(std::size_t count)
    {
        if (groups.capacity() - groups.size() < count) [[unlikely]] {
            growGroups(count);
        }
    }
    // Room for `count` entries, groups, exactly: a first allocation.
    void reserveEntriesExactly(std::size_t count) { entries.reserve(count); }
    void reserveGroupsExactly(std::size_t count) { groups.reserve(count); }

    // Appends an ungrouped entry. Throws only `bad_alloc`, with nothing changed.
    void push(Undo* undoer) { entries.push_back(undoer); }
    // Appends an ungrouped entry where room was made.
    void pushInRoom(Undo* undoer) noexcept { entries.push_back(undoer); }
    // Takes the top entry off.
    // REQUIRES: it is ungrouped, or a move of its group is under way
    void pop() noexcept { entries.pop_back(); }
    // Empties a side that has held no group and forgotten nothing since it
    // was last emptied, as the inline paths' sides are.
    void clearUngrouped() noexcept { entries.clear(); }

    // Records a group of the `count` entries from position `lowest`, the top
    // ones or those about to be appended. Throws only `bad_alloc`, with
    // nothing changed and `label` kept.
    void addGroup(std::size_t lowest, std::size_t count, SharedLabel&& label)
    {
        groups.emplace_back(lowest, count, groupedEntries + groupedForgotten, std::move(label));
        groupedEntries += count;
    }

    // Moves the group on top of `from` to the top of `to`, its entries one by
    // one through `moveEntries(count)`, which moves that many ungrouped
    // entries from the top of `from` to the top of `to`. All the room is made
    // first, so that only `moveEntries` can throw; then the entries already
    // moved stay a group of the same label on `to`, the others on `from`,
    // one step more, and `split()` is called.
    // REQUIRES: from.topGroup() != nullptr
    template <typename MoveEntries, typename Split>
    UNDO_WHOLE static void moveTopGroup(HistorySide& from, HistorySide& to, MoveEntries moveEntries, Split split)
    {
        Group& group = from.groups.back();
        const std::size_t count = group.size;
        to.reserveEntries(count);
        to.addGroup(to.end(), count, std::move(group.label));
        try {
            moveEntries(count);
        } catch (...) {
            if (splitMovedGroup(from, to, count)) {
                split();
            }
            throw;
        }
        from.groupedEntries -= count;
        from.groups.pop_back();
    }

    // Empties the side, its positions starting again from 0; its storage
    // stays for what comes next.
    void discard() noexcept;
    // Empties the side and gives its storage back.
    void release() noexcept;
    // Marks the oldest live step dead, calling `forgetOldest` on each of its
    // undoers, oldest first. Inline: a full limit does it on every step.
    // REQUIRES: size() != 0
    void forgetOldestStep() noexcept
    {
        std::size_t count = 1;
        if (liveGroups() != 0 && groups[deadGroups].bottom == bottom()) {
            Group& oldest = groups[deadGroups++];
            count = oldest.size;
            groupedEntries -= count;
            groupedForgotten += count;
            oldest.label = SharedLabel(); // its memory goes now, the record at the next compaction
        }
        for (std::size_t i = 0; i < count; ++i) {
            entries[dead + i]->forgetOldest();
        }
        dead += count;
    }
    // Whether compact() has anything to drop: asked inline on every step that
    // a full limit forgets, so that the call is made once in many.
    [[nodiscard]] bool halfDead() const noexcept
    {
        return (dead != 0 && dead >= size()) || (deadGroups != 0 && deadGroups >= liveGroups());
    }
    // Drops dead entries and groups once they are half of the storage.
    void compact() noexcept;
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

private:
    // The live groups that start below `position`.
    [[nodiscard]] std::size_t groupsBelow(std::size_t position) const noexcept;
    void growEntries(std::size_t count);
    void growGroups(std::size_t count);
    // Mends moveTopGroup's records when `moveEntries` threw; says whether
    // any entry had moved, splitting the group.
    static bool splitMovedGroup(HistorySide& from, HistorySide& to, std::size_t count) noexcept;

    // Live from entries[dead] on; the most recent last.
    std::vector<Undo*> entries;
    // Live from groups[deadGroups] on, in the order of their entries.
    std::vector<Group> groups;
    std::size_t dead = 0;
    std::size_t deadGroups = 0;
    // The position of entries[0].
    std::size_t origin = 0;
    // Entries that belong to a group: live, and forgotten.
    std::size_t groupedEntries = 0;
    std::size_t groupedForgotten = 0;
};

} // namespace undo_detail
