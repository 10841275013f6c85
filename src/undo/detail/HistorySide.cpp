// SPDX-License-Identifier: MIT
#include "undo/detail/HistorySide.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace undo_detail {

// Stores undo entries and the groups among them as positions that stay valid while the oldest
// steps are forgotten, and translates between positions and step numbers. Entry i of the storage
// sits at position `origin + i`; dropping dead storage in compact() raises `origin`, so group
// records need no change. Step numbers come from each group's `bottom` and `groupedBelow`, which
// the searches here read by bisection. When a group's move throws partway, its record is split
// over the two sides. Labels are reference-counted blocks, so such a split can share the text
// without allocating.
SharedLabel::SharedLabel(std::string_view text)
{
    if (!text.empty()) {
        // One block holds header and characters. If this throws, `header` is still null.
        void* block = ::operator new(sizeof(Header) + text.size());
        header = ::new (block) Header{1, text.size()};
        std::memcpy(header + 1, text.data(), text.size());
    }
}

// Reached from release() when the last reference goes. Header is trivially destructible, so
// returning the memory is enough; `header` is left dangling, and callers must overwrite it or be
// ending.
void SharedLabel::free() noexcept
{
    ::operator delete(header);
}

void HistorySide::discard() noexcept
{
    entries.clear();
    groups.clear();
    dead = deadGroups = origin = groupedEntries = groupedForgotten = 0;
}

void HistorySide::release() noexcept
{
    // Swapping with a temporary gives the capacity back, which clear() alone would keep.
    std::vector<Undo*>().swap(entries);
    std::vector<Group>().swap(groups);
    discard();
}

UNDO_APART void HistorySide::growEntries(std::size_t count)
{
    // At least doubles a full vector: with size and capacity 8 and `count` 1 it reserves 16.
    // Reserving only size + count could reallocate on each append.
    entries.reserve(entries.size() + std::max(count, entries.capacity()));
}

UNDO_APART void HistorySide::growGroups(std::size_t count)
{
    groups.reserve(groups.size() + std::max(count, groups.capacity()));
}

// addGroup has already counted all `count` entries on `to` and taken the label from `from`. For a
// group of 5 that threw after 2 moved, `from` keeps a group of 3, `to` gets one of 2 and gives
// back 3 in `groupedEntries`. The entries left are the lower ones, so `bottom` and `groupedBelow`
// of the old record still hold.
bool HistorySide::splitMovedGroup(HistorySide& from, HistorySide& to, std::size_t count) noexcept
{
    Group& group = from.groups.back();
    Group& split = to.groups.back();
    const std::size_t moved = to.end() - split.bottom;
    group.size -= moved;
    from.groupedEntries -= moved;
    to.groupedEntries -= count - moved;
    if (moved == 0) {
        // Hand the label back before pop_back destroys the record holding it.
        group.label = std::move(split.label);
        to.groups.pop_back();
    } else {
        group.label = split.label;
        split.size = moved;
    }
    return moved != 0;
}

// With two ungrouped entries, a group of 3 and one more entry on top, the top 3 steps are the
// single entry, the group and one entry below it: the result is {5, 1}.
std::pair<std::size_t, std::size_t> HistorySide::topSteps(std::size_t count) const noexcept
{
    // A run of ungrouped entries at a time, then the group below it.
    std::size_t position = end();
    std::size_t group = groups.size();
    std::size_t grouped = 0;
    while (count > 0) {
        const std::size_t above = group > deadGroups ? groups[group - 1].bottom + groups[group - 1].size : bottom();
        const std::size_t run = std::min(count, position - above);
        position -= run;
        count -= run;
        if (count == 0 || group == deadGroups) {
            break;
        }
        position = groups[--group].bottom;
        ++grouped;
        --count;
    }
    return {end() - position, grouped};
}

void HistorySide::compact() noexcept
{
    // Waiting until the dead are at least as many as the live means erase shifts no more entries
    // than it drops.
    if (dead != 0 && dead >= size()) {
        entries.erase(entries.begin(), entries.begin() + static_cast<std::ptrdiff_t>(dead));
        // Makes up for `dead` going to 0, so bottom() and end() give the same positions as before.
        origin += dead;
        dead = 0;
    }
    if (deadGroups != 0 && deadGroups >= liveGroups()) {
        groups.erase(groups.begin(), groups.begin() + static_cast<std::ptrdiff_t>(deadGroups));
        deadGroups = 0;
    }
}

// The comparison is strict: a group starting exactly at `position` is not counted.
std::size_t HistorySide::groupsBelow(std::size_t position) const noexcept
{
    const std::span<const Group> records = groupRecords();
    return static_cast<std::size_t>(
        std::lower_bound(
            records.begin(), records.end(), position, [](const Group& g, std::size_t p) { return g.bottom < p; }) -
        records.begin());
}

std::size_t HistorySide::stepsBelow(std::size_t position) const noexcept
{
    const std::size_t below = groupsBelow(position);
    if (below == 0) {
        return position - bottom();
    }
    const Group& last = groupRecords()[below - 1];
    // The last group's step, that group itself, then the ungrouped entries above it. A `position`
    // inside the group would wrap the subtraction, hence the boundary requirement.
    return stepOf(below - 1) + 1 + (position - last.bottom - last.size);
}

std::size_t HistorySide::groupAtStep(std::size_t step) const noexcept
{
    // Live group i is step `bottom - groupedBelow + i` less what lies below
    // the side's live steps (stepOf), which is added to `step` once instead.
    const std::size_t target = step + bottom() - groupedForgotten;
    const Group* const records = groups.data() + deadGroups;
    // Strictly increasing in i, since both `bottom` and `groupedBelow` grow by at least,
    // respectively exactly, the size of the group passed; the bisection relies on it. Groups at
    // bottoms 2 (size 3) and 6 give numbers 2 and 4, so step 4 finds index 1 and step 3 finds
    // none.
    const auto number = [records](std::size_t i) { return records[i].bottom - records[i].groupedBelow + i; };
    // The search reads number(0) even when its loop does not run.
    if (liveGroups() == 0) {
        return 0;
    }
    // A search without a branch on the comparison, which steps in no order
    // would mispredict half of the time.
    std::size_t low = 0;
    for (std::size_t count = liveGroups(); count > 1;) {
        const std::size_t half = count / 2;
        low = number(low + half) < target ? low + half : low;
        count -= half;
    }
    low += number(low) < target ? 1U : 0U;
    return low != liveGroups() && number(low) == target ? low : liveGroups();
}

bool HistorySide::onBoundary(std::size_t position) const noexcept
{
    const std::size_t below = groupsBelow(position);
    // Groups lie apart and in order, so only the nearest one starting below `position` can reach
    // past it.
    return below == 0 || groupRecords()[below - 1].bottom + groupRecords()[below - 1].size <= position;
}

HistorySide::Removal HistorySide::remove(const Undo* undoer, Range between) noexcept
{
    Removal removal;
    // Keeps the entries [low, high) that are not `undoer`'s, from `kept` on,
    // without a branch per entry; returns how many went.
    const auto keep = [&](std::size_t low, std::size_t high, std::size_t& kept) {
        const std::size_t first = kept;
        Undo** const data = entries.data();
        std::size_t i = low;
        for (; high - i >= 4; i += 4) { // four at a time: a quarter of the loop's own work
            Undo* const one = data[i];
            Undo* const two = data[i + 1];
            Undo* const three = data[i + 2];
            Undo* const four = data[i + 3];
            // Stores unconditionally and advances only for a kept entry. `kept` never passes the
            // read index, so no unread entry is overwritten.
            data[kept] = one;
            kept += one != undoer ? 1 : 0;
            data[kept] = two;
            kept += two != undoer ? 1 : 0;
            data[kept] = three;
            kept += three != undoer ? 1 : 0;
            data[kept] = four;
            kept += four != undoer ? 1 : 0;
        }
        for (; i != high; ++i) {
            data[kept] = data[i];
            kept += data[i] != undoer ? 1 : 0;
        }
        return (high - low) - (kept - first);
    };
    // Keeps the entries [part.low, part.high) that are not `undoer`'s, from
    // `kept` on, counting those that went below and within `between`;
    // returns where the next one goes.
    const auto sweep = [&](Range part, std::size_t kept) {
        const auto index = [&](std::size_t position) {
            // Clamping before subtracting `origin` keeps a position outside the part from
            // wrapping. With `origin` 10, part [2, 6) and `between` [13, 20), the indices are 3
            // and 6.
            return std::clamp(position, origin + part.low, origin + part.high) - origin;
        };
        const std::size_t low = index(between.low);
        const std::size_t high = std::max(low, index(between.high));
        const std::size_t below = keep(part.low, low, kept);
        const std::size_t within = keep(low, high, kept);
        removal.removed += below + within + keep(high, part.high, kept);
        removal.below += below;
        removal.within = removal.within || within != 0;
        return kept;
    };
    // Starts at 0, not at `dead`, so the live entries slide down over the dead ones.
    std::size_t kept = 0; // entries kept so far
    std::size_t keptGroups = 0;
    std::size_t groupedKept = 0;
    std::size_t next = dead; // the first entry not yet swept
    for (std::size_t g = deadGroups; g < groups.size(); ++g) {
        const std::size_t start = groups[g].bottom - origin;
        const std::size_t keptBelow = sweep({next, start}, kept); // the ungrouped entries below the group
        next = start + groups[g].size;
        kept = sweep({start, next}, keptBelow);
        if (kept != keptBelow) {
            Group& group = groups[keptGroups++];
            // `keptGroups` never passes g, so unread records stay intact. When both are the same
            // record, the self-assignment check in SharedLabel preserves the label.
            group.label = std::move(groups[g].label);
            group.bottom = keptBelow;
            group.size = kept - keptBelow;
            // Taken before this group's own entries are added; forgotten ones no longer count, as
            // `groupedForgotten` restarts at 0.
            group.groupedBelow = groupedKept;
            groupedKept += group.size;
        }
    }
    kept = sweep({next, entries.size()}, kept);
    entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(kept), entries.end());
    groups.erase(groups.begin() + static_cast<std::ptrdiff_t>(keptGroups), groups.end());
    // Only live entries remain, numbered from 0, so positions held from before the call are stale.
    dead = deadGroups = origin = groupedForgotten = 0;
    groupedEntries = groupedKept;
    return removal;
}

} // namespace undo_detail
