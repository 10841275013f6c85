// SPDX-License-Identifier: MIT
#pragma once

// The bookkeeping types of a history: not part of the interface, which is
// UndoFrontEnd.h.

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <new>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "undo/Undo.h"

// UNDO_RARELY keeps the history's general paths out of its inline
// operations, so that the common path stays a few instructions with nothing
// to save and restore around it; UNDO_WHOLE keeps the steps of a general path
// in its one frame, where the compiler would otherwise call them.
#if defined(__GNUC__)
#define UNDO_RARELY __attribute__((noinline))
#define UNDO_WHOLE __attribute__((always_inline)) inline
#elif defined(_MSC_VER)
#define UNDO_RARELY __declspec(noinline)
#define UNDO_WHOLE __forceinline
#else
#define UNDO_RARELY
#define UNDO_WHOLE inline
#endif

namespace undo_detail {

// An immutable text shared by every copy: copying never allocates and never
// throws, so that a group split by a throwing undoer gives both parts its
// label without a copy made in advance. Empty texts hold no memory.
class SharedLabel {
public:
    constexpr SharedLabel() noexcept = default;
    // Throws only `bad_alloc`.
    explicit SharedLabel(std::string_view text)
    {
        if (!text.empty()) {
            storage = static_cast<char*>(::operator new(sizeof(Header) + text.size()));
            ::new (storage) Header{1, text.size()};
            std::memcpy(storage + sizeof(Header), text.data(), text.size());
        }
    }
    SharedLabel(const SharedLabel& other) noexcept : storage(other.storage)
    {
        if (storage != nullptr) {
            ++header().references;
        }
    }
    SharedLabel(SharedLabel&& other) noexcept : storage(std::exchange(other.storage, nullptr)) {}
    // Both assignments work in place: a temporary label to destroy would put
    // a guarded stack slot in every path that assigns one.
    SharedLabel& operator=(SharedLabel&& other) noexcept
    {
        if (this != &other) {
            release();
            storage = std::exchange(other.storage, nullptr);
        }
        return *this;
    }
    SharedLabel& operator=(const SharedLabel& other) noexcept
    {
        if (this != &other) {
            release();
            storage = other.storage;
            if (storage != nullptr) {
                ++header().references;
            }
        }
        return *this;
    }
    ~SharedLabel() { release(); }

    [[nodiscard]] std::string_view view() const noexcept
    {
        return storage == nullptr ? std::string_view() : std::string_view(storage + sizeof(Header), header().length);
    }

private:
    struct Header {
        std::size_t references;
        std::size_t length;
    };

    void release() noexcept
    {
        if (storage != nullptr && --header().references == 0) {
            ::operator delete(storage);
        }
    }

    [[nodiscard]] Header& header() const noexcept { return *std::launder(reinterpret_cast<Header*>(storage)); }

    // A Header, then the text's characters; null for an empty text.
    char* storage = nullptr;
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
struct HistorySide {
    // Live from entries[dead] on; the most recent last.
    std::vector<Undo*> entries;
    // Live from groups[deadGroups] on, in the order of their entries.
    std::vector<Group> groups;
    std::size_t dead = 0;
    std::size_t deadGroups = 0;
    // The position of entries[0], the number of the first live step, and the
    // groups dropped from the front of `groups`.
    std::size_t origin = 0;
    std::size_t firstStep = 0;
    std::size_t droppedGroups = 0;
    // Entries that belong to a group: live, and forgotten.
    std::size_t groupedEntries = 0;
    std::size_t groupedForgotten = 0;

    [[nodiscard]] std::size_t size() const noexcept { return entries.size() - dead; }
    [[nodiscard]] std::size_t bottom() const noexcept { return origin + dead; }
    [[nodiscard]] std::size_t end() const noexcept { return origin + entries.size(); }
    [[nodiscard]] std::size_t liveGroups() const noexcept { return groups.size() - deadGroups; }
    [[nodiscard]] std::size_t steps() const noexcept { return size() - groupedEntries + liveGroups(); }
    // The step number of groups[index].
    [[nodiscard]] std::size_t stepOf(std::size_t index) const noexcept
    {
        const Group& group = groups[index];
        return group.bottom - group.groupedBelow + droppedGroups + index; // ungrouped entries and groups below
    }
    [[nodiscard]] std::span<Undo* const> live() const noexcept { return std::span<Undo* const>(entries).subspan(dead); }

    // The group of the top entry, or null when that entry is ungrouped.
    [[nodiscard]] Group* topGroup() noexcept { return topGrouped() ? &groups.back() : nullptr; }
    [[nodiscard]] const Group* topGroup() const noexcept { return topGrouped() ? &groups.back() : nullptr; }
    [[nodiscard]] bool topGrouped() const noexcept
    {
        return liveGroups() != 0 && groups.back().bottom + groups.back().size == end();
    }

    // Records a group of the `count` entries from position `lowest`, the top
    // ones or those about to be appended. Throws only `bad_alloc`, with
    // nothing changed and `label` kept.
    void addGroup(std::size_t lowest, std::size_t count, SharedLabel&& label)
    {
        groups.emplace_back(lowest, count, groupedEntries + groupedForgotten, std::move(label));
        groupedEntries += count;
    }

    // Empties the side, its positions starting again from 0; its storage
    // stays for what comes next.
    void discard() noexcept
    {
        entries.clear();
        groups.clear();
        dead = deadGroups = origin = firstStep = droppedGroups = groupedEntries = groupedForgotten = 0;
    }

    // Empties the side and gives its storage back.
    void release() noexcept
    {
        std::vector<Undo*>().swap(entries);
        std::vector<Group>().swap(groups);
        discard();
    }

    // Entries and groups of the `count` steps on top.
    // REQUIRES: count <= steps()
    [[nodiscard]] std::pair<std::size_t, std::size_t> topSteps(std::size_t count) const noexcept
    {
        std::size_t position = end();
        std::size_t group = groups.size();
        std::size_t grouped = 0;
        for (; count > 0; --count) {
            if (group > deadGroups && groups[group - 1].bottom + groups[group - 1].size == position) {
                position = groups[--group].bottom;
                ++grouped;
            } else {
                --position;
            }
        }
        return {end() - position, grouped};
    }

    // Marks the oldest live step dead, calling `forgetOldest` on each of its
    // undoers, oldest first.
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
        ++firstStep;
    }

    // Drops dead entries and groups once they are half of the storage.
    void compact() noexcept
    {
        if (dead != 0 && dead >= size()) {
            entries.erase(entries.begin(), entries.begin() + static_cast<std::ptrdiff_t>(dead));
            origin += dead;
            dead = 0;
        }
        if (deadGroups != 0 && deadGroups >= liveGroups()) {
            groups.erase(groups.begin(), groups.begin() + static_cast<std::ptrdiff_t>(deadGroups));
            droppedGroups += deadGroups;
            deadGroups = 0;
        }
    }

    // Whether a live entry is `undoer`'s.
    [[nodiscard]] bool holds(const Undo* undoer) const noexcept
    {
        const std::span<Undo* const> inEffect = live();
        return std::find(inEffect.begin(), inEffect.end(), undoer) != inEffect.end();
    }

    // The label of live step `index` (0: the oldest), empty if ungrouped.
    [[nodiscard]] std::string_view labelOf(std::size_t index) const noexcept
    {
        const std::size_t number = firstStep + index;
        std::size_t low = deadGroups; // the first group numbered `number` or more is in [low, high]
        std::size_t high = groups.size();
        while (low < high) {
            const std::size_t middle = low + (high - low) / 2;
            if (stepOf(middle) < number) {
                low = middle + 1;
            } else {
                high = middle;
            }
        }
        return low != groups.size() && stepOf(low) == number ? groups[low].label.view() : std::string_view();
    }

    // The live steps below `position`, a boundary between steps.
    [[nodiscard]] std::size_t stepsBelow(std::size_t position) const noexcept
    {
        const auto first = groups.begin() + static_cast<std::ptrdiff_t>(deadGroups);
        const auto above =
            std::lower_bound(first, groups.end(), position, [](const Group& g, std::size_t p) { return g.bottom < p; });
        if (above == first) {
            return position - bottom();
        }
        const auto index = static_cast<std::size_t>(above - groups.begin()) - 1;
        const Group& below = groups[index];
        return stepOf(index) + 1 + (position - below.bottom - below.size) - firstStep;
    }
};

// NOLINTEND(misc-non-private-member-variables-in-classes)

// Makes room for `count` more elements, growing geometrically so that
// appending stays amortised O(1). The check is inline, the growth is not.
template <typename Element>
UNDO_RARELY void grow(std::vector<Element>& list, std::size_t count)
{
    list.reserve(list.size() + std::max(count, list.capacity()));
}

template <typename Element>
inline void reserveFor(std::vector<Element>& list, std::size_t count)
{
    if (list.capacity() - list.size() < count) [[unlikely]] {
        grow(list, count);
    }
}

} // namespace undo_detail
