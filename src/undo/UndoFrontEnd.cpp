// SPDX-License-Identifier: MIT
#include "undo/UndoFrontEnd.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

#include "undo/ProcessWide.h"

UNDO_PROCESS_WIDE UndoFrontEnd undoFrontEnd;

// UNDO_WHOLE keeps the steps of an undo or a redo in the one frame of the
// operation, where the compiler would otherwise call each of them; UNDO_APART
// keeps a function in a frame of its own: a rare step (growing storage) out
// of its caller's, or a common path out of a larger one that would make it
// save registers it does not use.
#if defined(__GNUC__)
#define UNDO_WHOLE [[gnu::always_inline]] inline
#define UNDO_APART [[gnu::noinline]]
#else
#define UNDO_WHOLE inline
#define UNDO_APART
#endif

namespace undo_detail {

SharedLabel::SharedLabel(std::string_view text)
{
    if (!text.empty()) {
        void* block = ::operator new(sizeof(Header) + text.size());
        header = ::new (block) Header{1, text.size()};
        std::memcpy(header + 1, text.data(), text.size());
    }
}

void SharedLabel::free() noexcept
{
    ::operator delete(header);
}

void HistorySide::discard() noexcept
{
    entries.clear();
    groups.clear();
    dead = deadGroups = origin = droppedGroups = groupedEntries = groupedForgotten = 0;
}

void HistorySide::release() noexcept
{
    std::vector<Undo*>().swap(entries);
    std::vector<Group>().swap(groups);
    discard();
}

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

void HistorySide::forgetOldestStep() noexcept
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

// Whether compact() has anything to drop: asked inline on every step that a
// full limit forgets, so that the call is made once in many.
static bool entriesHalfDead(const HistorySide& side) noexcept
{
    return side.dead != 0 && side.dead >= side.size();
}

static bool groupsHalfDead(const HistorySide& side) noexcept
{
    return side.deadGroups != 0 && side.deadGroups >= side.liveGroups();
}

void HistorySide::compact() noexcept
{
    if (entriesHalfDead(*this)) {
        entries.erase(entries.begin(), entries.begin() + static_cast<std::ptrdiff_t>(dead));
        origin += dead;
        dead = 0;
    }
    if (groupsHalfDead(*this)) {
        groups.erase(groups.begin(), groups.begin() + static_cast<std::ptrdiff_t>(deadGroups));
        droppedGroups += deadGroups;
        deadGroups = 0;
    }
}

std::size_t HistorySide::stepsBelow(std::size_t position) const noexcept
{
    const auto first = groups.begin() + static_cast<std::ptrdiff_t>(deadGroups);
    const auto above =
        std::lower_bound(first, groups.end(), position, [](const Group& g, std::size_t p) { return g.bottom < p; });
    if (above == first) {
        return position - bottom();
    }
    const auto index = static_cast<std::size_t>(above - groups.begin()) - 1;
    const Group& below = groups[index];
    return stepOf(index) + 1 + (position - below.bottom - below.size) - firstStep();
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
            group.label = std::move(groups[g].label);
            group.bottom = keptBelow;
            group.size = kept - keptBelow;
            group.groupedBelow = groupedKept;
            groupedKept += group.size;
        }
    }
    kept = sweep({next, entries.size()}, kept);
    entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(kept), entries.end());
    groups.erase(groups.begin() + static_cast<std::ptrdiff_t>(keptGroups), groups.end());
    dead = deadGroups = origin = droppedGroups = groupedForgotten = 0;
    groupedEntries = groupedKept;
    return removal;
}

// Makes room for `count` more elements, growing geometrically so that
// appending stays amortised O(1). The check is inline, the growth is not.
template <typename Element>
UNDO_APART void grow(std::vector<Element>& list, std::size_t count)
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
        (history.misuseHandler != nullptr ? history.misuseHandler : defaultMisuseHandler)(what);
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

    // The first live group of `side` numbered `number` or more, or
    // groups.size(): looked for from the one the last look found, then the
    // one after or before it, as a panel asks for every step in order.
    UNDO_WHOLE static std::size_t groupFrom(const Side& side, std::size_t number) noexcept
    {
        const std::size_t end = side.groups.size();
        // Every live group below `at` is numbered less; `at` reaches `number`.
        const auto below = [&](std::size_t at) { return at == side.deadGroups || side.stepOf(at - 1) < number; };
        const auto reaches = [&](std::size_t at) { return at == end || side.stepOf(at) >= number; };
        std::size_t at = std::clamp(side.labelHint, side.deadGroups, end);
        if (!reaches(at)) {
            at = reaches(at + 1) ? at + 1 : searchGroups(side, number);
        } else if (!below(at)) {
            at = below(at - 1) ? at - 1 : searchGroups(side, number);
        }
        side.labelHint = at;
        return at;
    }

    UNDO_APART static std::size_t searchGroups(const Side& side, std::size_t number) noexcept
    {
        std::size_t low = side.deadGroups;
        std::size_t high = side.groups.size();
        while (low < high) {
            const std::size_t middle = low + (high - low) / 2;
            if (side.stepOf(middle) < number) {
                low = middle + 1;
            } else {
                high = middle;
            }
        }
        return low;
    }

    static CleanState cleanState(const UndoFrontEnd& history) noexcept
    {
        return {history.isClean(), history.cleanPosition != unreachable};
    }

    // Reports `changes`, with `cleanChanged` if the mark changed since
    // `before`: `isClean()` differs, or the mark became unreachable.
    static void report(UndoFrontEnd& history, Changes changes, CleanState before) noexcept
    {
        if (!history.listener) {
            return;
        }
        const bool lost = before.reachable && history.cleanPosition == unreachable;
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
        const unsigned calm = history.mode;
        history.mode = calm | busy;
        (*history.listener)(history, changes);
        history.mode = calm;
    }

    // Moves the group on top of `from` to `to`, entry by entry around the
    // undoers' calls. Its record is built on `to` first, so that all the room
    // is made before any call. If a call throws, the entries already moved
    // stay a group of the same label on `to`, the others on `from`. `calm`
    // is `mode` before and after, as for moveEntries.
    template <Direction direction>
    UNDO_WHOLE static void moveGroup(UndoFrontEnd& history, unsigned calm, Side& from, Side& to)
    {
        Group& group = from.groups.back();
        const std::size_t size = group.size;
        undo_detail::reserveFor(to.entries, size);
        to.addGroup(to.end(), size, std::move(group.label));
        try {
            moveEntries<direction>(history, calm, from, to, size);
        } catch (...) {
            // What moved lies above the new record: nothing is kept aside
            // for this path on every step that does not throw.
            Group& split = to.groups.back();
            const std::size_t moved = to.end() - split.bottom;
            group.size -= moved;
            from.groupedEntries -= moved;
            to.groupedEntries -= size - moved;
            if (moved == 0) {
                group.label = std::move(split.label);
                to.groups.pop_back();
            } else {
                group.label = split.label;
                split.size = moved;
            }
            throw;
        }
        from.groupedEntries -= size;
        from.groups.pop_back();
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
                Undo* undoer = from.entries.back();
                to.entries.push_back(undoer); // never grows: room was made
                perform<direction>(*undoer);
                from.entries.pop_back();
            }
        } catch (...) {
            history.mode = calm;
            to.entries.pop_back();
            throw;
        }
        history.mode = calm;
    }

    // The ungrouped entries on top of `side`, above its top group.
    static std::size_t ungroupedOnTop(const Side& side) noexcept
    {
        const std::size_t below = side.liveGroups() != 0 ? side.groups.back().bottom + side.groups.back().size
                                                         : side.bottom();
        return side.end() - below;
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
        history.forgetAnswers();
        try {
            while (steps > 0) {
                if (const std::size_t run = std::min(steps, ungroupedOnTop(from)); run != 0) {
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
        } else if (groupOnTop(from)) {
            takeGroup<direction>(history, from, to);
        } else {
            takeEntryTelling<direction>(history, from, to);
        }
    }

    // Whether the top entry of `side`, which has live entries, is a group's:
    // the last record ends at the top. A dead group ends at or below the
    // live entries, so the count of dead ones need not be read.
    static bool groupOnTop(const Side& side) noexcept
    {
        return !side.groups.empty() && side.groups.back().bottom + side.groups.back().size == side.end();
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
            history.forgetAnswers();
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
        history.forgetAnswers();
        history.moveLast(from.entries, to.entries, history.mode, [](Undo& undoer) { perform<direction>(undoer); });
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
        undo_detail::reserveFor(to.entries, entries);
        undo_detail::reserveFor(to.groups, groups);
        takeStepsTelling<direction>(history, from, to, steps);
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
        side.entries.push_back(undoer);
        if (!history.isRegistered(undoer)) {
            history.registerLast(undoer);
        }
        history.clearEveryRedo();
        if (!history.redoList.entries.empty()) {
            history.redoList.discard();
            if (history.cleanPosition >= side.end()) { // the mark lay among them
                history.cleanPosition = unreachable;
            }
        }
        history.forgetAnswers();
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
        const unsigned calm = history.mode;
        history.mode = calm | busy;
        for (std::size_t excess = side.steps() - history.stepLimit; excess > 0; --excess) {
            side.forgetOldestStep();
        }
        history.mode = calm;
        if (undo_detail::entriesHalfDead(side) || undo_detail::groupsHalfDead(side)) {
            side.compact();
        }
        if (history.cleanPosition != unreachable && history.cleanPosition < side.bottom()) {
            history.cleanPosition = unreachable;
        }
        history.forgetAnswers();
        return {Change::forgotten};
    }
};

UndoFrontEnd::~UndoFrontEnd() = default;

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

// A history's first registration makes room for the first 16 entries (128
// bytes on 64 bits, one of the allocator's small sizes): a session's first
// steps then cost what later ones do, where growing from 1 would allocate at
// 1, 2, 4, 8 and 16. Past 16 the entries grow as they would have, so a long
// history holds no more, a history of one step at most 120 bytes more, and
// an empty one nothing.
constexpr std::size_t firstEntries = 16;

void UndoFrontEnd::registerLast(Undo* undoer)
{
    try {
        if (undoers.empty()) {
            undoList.entries.reserve(firstEntries);
        }
        undoers.push_back(undoer);
    } catch (...) {
        undoList.entries.pop_back(); // the entry goes again: nothing changed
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
    if (listener) {
        General::add<true>(*this, undoer);
    } else {
        General::add<false>(*this, undoer);
    }
}

void UndoFrontEnd::undoGenerally()
{
    General::take<Direction::undo>(*this, undoList, redoList);
}

void UndoFrontEnd::redoGenerally()
{
    General::take<Direction::redo>(*this, redoList, undoList);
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
    const bool again = !undoList.groups.empty() && undoList.groups.back().label.view() == label;
    Label made = again ? undoList.groups.back().label : Label(label);
    undo_detail::reserveFor(undoList.groups, 1);
    forgetAnswers(); // the room made may have moved the group records remembered
    openGroups.push_back(undoList.end());
    openLabel = std::move(made);
    openClean = isClean();
    openReachable = cleanPosition != unreachable;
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
        forgetAnswers();
        changes.add(General::forgetBeyondLimit(*this));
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
        forgetAnswers();
        if (stillOpen) {
            General::report(*this, {Change::cancelled, Change::inGroup}, before);
        }
    };
    const unsigned calm = mode;
    try {
        mode = calm | busy;
        while (undoList.end() > bottom) {
            undoList.entries.back()->undo();
            undoList.entries.pop_back();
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

// Also remembers how far the steps after `step` belong to no group, so that
// stepLabel answers them inline: up to the next group, the open group's step
// or the end of the side; and the group there, whose label it then answers
// inline too.
std::string_view UndoFrontEnd::findStepLabel(std::size_t step) const noexcept
{
    const std::size_t inEffect = undoSteps();
    const std::size_t total = inEffect + redoSteps();
    if (General::refuse(*this, step >= total, "stepLabel beyond the last step")) {
        return {};
    }
    std::string_view label;
    std::size_t runEnd = inEffect;
    const undo_detail::Group* next = nullptr;
    bool upward = false;
    if (step >= inEffect) {
        // Numbered down the redo side, `total - 1 - step` from its oldest:
        // the next group is the one below.
        const std::size_t first = redoList.firstStep();
        const std::size_t number = first + (total - 1 - step);
        const std::size_t at = General::groupFrom(redoList, number);
        if (at != redoList.groups.size() && redoList.stepOf(at) == number) {
            label = redoList.groups[at].label.view();
        }
        if (at > redoList.deadGroups) {
            runEnd = total - 1 - (redoList.stepOf(at - 1) - first);
            next = &redoList.groups[at - 1];
            redoList.labelHint = at - 1; // where the next step in order is looked for
        } else {
            runEnd = total;
        }
    } else if (step + 1 != inEffect || openActions() == 0) {
        const std::size_t first = undoList.firstStep();
        const std::size_t number = first + step;
        std::size_t at = General::groupFrom(undoList, number);
        if (at != undoList.groups.size() && undoList.stepOf(at) == number) {
            label = undoList.groups[at++].label.view();
        }
        undoList.labelHint = at; // where the next step in order is looked for
        if (at != undoList.groups.size()) {
            runEnd = undoList.stepOf(at) - first;
            next = &undoList.groups[at];
            upward = true;
        } else if (openActions() != 0) {
            runEnd = inEffect - 1;
        }
    } else {
        label = openLabel.view();
    }
    if ((mode & general) != 0) {
        labelNext = step + 1;
        labelRunEnd = runEnd;
        labelGroup = next;
        labelUpward = upward;
    }
    return label;
}

void UndoFrontEnd::goTo(std::size_t steps)
{
    if (General::refuseReentry(*this) || General::refuse(*this, !openGroups.empty(), "goTo with a group open")) {
        return;
    }
    // The redo side's steps are counted only for a jump forward.
    const std::size_t current = undoList.steps(); // undoSteps(), with no group open
    if (steps < current) {
        General::jump<Direction::undo>(*this, undoList, redoList, current - steps);
    } else if (steps > current &&
               !General::refuse(*this, steps - current > redoList.steps(), "goTo beyond the last step")) {
        General::jump<Direction::redo>(*this, redoList, undoList, steps - current);
    }
}

void UndoFrontEnd::markClean() noexcept
{
    if (General::refuseReentry(*this) || General::refuse(*this, !openGroups.empty(), "markClean with a group open") ||
        isClean()) {
        return;
    }
    cleanPosition = undoList.end();
    forgetAnswers();
    General::report(*this, {Change::cleanChanged});
}

void UndoFrontEnd::forgetCleanMark() noexcept
{
    if (General::refuseReentry(*this) || cleanPosition == unreachable) {
        return;
    }
    cleanPosition = unreachable;
    forgetAnswers();
    if (openGroups.empty()) {
        General::report(*this, {Change::cleanChanged});
    }
}

// `unreachable` when the mark cannot be reached.
std::size_t UndoFrontEnd::findCleanSteps() const noexcept
{
    std::size_t steps = unreachable;
    if (cleanPosition <= undoList.end()) {
        steps = undoList.stepsBelow(cleanPosition);
    } else if (cleanPosition != unreachable) {
        // Among the steps to redo: those down to the mark are redone first.
        const std::size_t below = redoList.stepsBelow(redoList.end() - (cleanPosition - undoList.end()));
        steps = undoList.steps() + redoList.steps() - below;
    }
    // Only the general paths move groups, and each forgets the answer.
    if ((mode & general) != 0) {
        cleanStepsSeen = steps;
    }
    return steps;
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
        General::report(*this, General::forgetBeyondLimit(*this), before);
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
    const bool changed = undoList.size() != 0 || redoList.size() != 0 || !isClean();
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
    forgetAnswers();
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
    forgetAnswers();
    if (removed != 0) {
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
