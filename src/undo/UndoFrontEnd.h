// SPDX-License-Identifier: MIT
#pragma once

#include <cassert>
#include <cstddef>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "undo/Undo.h"
#include "undo/UndoFrameworkExport.h"

// Keeps the history's rare paths (groups, the listener, a first
// registration) out of its inline operations, so that the common path stays
// a few instructions with nothing to save and restore around it.
#if defined(__GNUC__)
#define UNDO_RARELY __attribute__((noinline, cold))
#elif defined(_MSC_VER)
#define UNDO_RARELY __declspec(noinline)
#else
#define UNDO_RARELY
#endif

// An undo/redo history over every undoer at once; `undoFrontEnd` below is the
// program's one history.
//
// Invariants between any two operations:
// - `undoList` holds one entry for each action in effect, most recent last;
//   an entry is the undoer that performed the action.
// - `redoList` holds one entry for each undone action that can be performed
//   again, the most recently undone last. It is empty right after every
//   `addUndo` and `amendLast`: a new action discards every undoer's redo
//   records.
// - `undoers` holds every undoer ever passed to `addUndo`, each once, in the
//   order of its first `addUndo`, and never shrinks. Every entry of the other
//   two lists is in it.
// - For each undoer, its entries in `undoList` match its own undo records one
//   for one, and its entries in `redoList` its redo records. The front end
//   keeps its side of this; the undoers keep theirs (see Undo.h).
//
// A step is what one `undo` takes back: one action recorded outside any
// group, or all the actions recorded inside one outermost group. Entries stay
// one per action; a group adds one record (its entries and its label) beside
// them, an ungrouped action nothing.
//
// With no group open, no limit and no listener, `addUndo`, `undo` and `redo`
// do exactly what their comments say and nothing else: the groups, the clean
// mark, the limit and the listener are additions that cost nothing unused.
//
// Exceptions: every operation either completes or, if it throws `bad_alloc`,
// has called no undoer and changed nothing. An exception from an undoer's
// `undo` or `redo` reaches the caller with the history still in step with the
// undoers: entries already moved stay moved, the failing one stays where it
// was (a group is then split in two, both parts keeping its label).
// `clearRedo`, `forgetOldest` and the listener must not throw: the program
// terminates if they do.
//
// All three lists hold non-owning pointers: the front end never creates,
// frees or destroys an undoer, and destroying it calls none. Histories are
// independent: destroying one with its undoers leaves every other whole.
//
// The operations are defined here, in the header, so that a caller's compiler
// sees through them: each is a few vector operations around the virtual calls
// it makes, and as cheap as a history through `Undo` can be. The installed
// library holds only `undoFrontEnd` itself. Not safe for concurrent use.
class UndoFrontEnd {
public:
    // Called after each operation that changed the history; see setListener.
    using Listener = std::function<void(const UndoFrontEnd&)>;

    // Empty and clean, with no limit and no listener. Constant (constexpr)
    // wherever std::vector's default constructor is; see `undoFrontEnd` below.
    UndoFrontEnd() = default;

    // Not copyable: a copy would drive the same undoers as the original, and
    // the two histories would disagree with the undoers' records. Moving
    // leaves the moved-from history as a fresh one.
    UndoFrontEnd(const UndoFrontEnd&) = delete;
    UndoFrontEnd& operator=(const UndoFrontEnd&) = delete;
    UndoFrontEnd(UndoFrontEnd&& other) noexcept : UndoFrontEnd() { swap(other); }
    UndoFrontEnd& operator=(UndoFrontEnd&& other) noexcept
    {
        UndoFrontEnd taken(std::move(other));
        swap(taken);
        return *this;
    }
    ~UndoFrontEnd() = default;

    // Records a new action performed by `undoer`: registers `undoer` if this
    // is its first action, calls `clearRedo` on every registered undoer (first
    // registered first, `undoer` included), empties the redo history and
    // appends `undoer` to the undo history. Inside a group the action joins
    // the group's step. Outside one, the limit then forgets what it must and
    // the listener is called.
    // Throws only `bad_alloc`, and then before calling any undoer: nothing
    // changed.
    // REQUIRES: `undoer` is not null and has finished the action, its undo
    // record included.
    void addUndo(Undo* undoer)
    {
        assert(undoer != nullptr);
        [[maybe_unused]] const ChangeGuard guard(busy);
        undoList.push_back(undoer); // the one allocation, before anything changed
        if (!isRegistered(undoer)) [[unlikely]] {
            registerLast(undoer);
        }
        clearEveryRedo();
        redoList.clear();
        if (cleanPosition >= undoList.size()) {
            cleanPosition = unreachable; // the mark was among the steps to redo
        }
        if (rare || stepLimit != 0) [[unlikely]] {
            addedRarely();
        }
    }

    // Takes back the most recent step in effect: calls `undo` on the undoer of
    // each of its entries, most recent first, moving each entry to the end of
    // the redo history. Does nothing when no step is in effect. Never calls
    // `clearRedo`. Calls the listener when it took a step back. A `bad_alloc`
    // comes before any undoer's call; an undoer's exception leaves the entries
    // already moved moved and the failing one in place.
    // REQUIRES: no group is open (without assertions: does nothing).
    void undo()
    {
        [[maybe_unused]] const ChangeGuard guard(busy);
        assert(openDepth == 0 && "undo or redo with a group open");
        if (undoList.empty()) {
            return;
        }
        if (rare) [[unlikely]] {
            takeStep(undoList, undoGroups, forgottenEntries, redoList, redoGroups, 0, undoCall);
        } else {
            moveLast(undoList, redoList, undoCall);
        }
    }

    // Performs again the most recently undone step: calls `redo` on the
    // undoer of each of its entries, oldest first, moving each entry back to
    // the end of the undo history. Does nothing when no step waits to be
    // redone. Never calls `clearRedo`. Calls the listener when it performed a
    // step. Exceptions as for `undo`.
    // REQUIRES: no group is open (without assertions: does nothing).
    void redo()
    {
        [[maybe_unused]] const ChangeGuard guard(busy);
        assert(openDepth == 0 && "undo or redo with a group open");
        if (redoList.empty()) {
            return;
        }
        if (rare) [[unlikely]] {
            takeStep(redoList, redoGroups, 0, undoList, undoGroups, forgottenEntries, redoCall);
        } else {
            moveLast(redoList, undoList, redoCall);
        }
    }

    // Opens a group: the actions recorded until the matching `endGroup`
    // become one step carrying `label`. Pairs nest; the outermost one makes
    // the step, and the labels of inner ones are ignored. Calls no undoer and
    // not the listener. Throws only `bad_alloc`, having changed nothing.
    void beginGroup(std::string_view label = {})
    {
        [[maybe_unused]] const ChangeGuard guard(busy);
        if (openDepth == 0) {
            // The group's record, its size still 0, waits on top of the
            // others until the group closes; endGroup needs no memory.
            undoGroups.records.push_back(Group{forgottenEntries + undoList.size(), 0, std::string(label)});
        }
        ++openDepth;
        rare = true;
    }

    // Closes the innermost open group. Closing the outermost makes its actions
    // one step, if it recorded any (a group that recorded none is no step);
    // then the limit forgets what it must and the listener is called if
    // either happened. Never throws.
    // REQUIRES: a group is open (without assertions: does nothing).
    void endGroup() noexcept
    {
        [[maybe_unused]] const ChangeGuard guard(busy);
        assert(openDepth != 0 && "endGroup without a matching beginGroup");
        if (openDepth == 0 || --openDepth != 0) {
            return;
        }
        Group& group = undoGroups.records.back();
        const std::size_t size = forgottenEntries + undoList.size() - group.bottom;
        if (size == 0) {
            undoGroups.records.pop_back();
        } else {
            group.size = size;
            undoGroups.entries += size;
        }
        noteRareState();
        const bool forgot = forgetBeyondLimit();
        if (size != 0 || forgot) {
            notify();
        }
    }

    // Whether `undo` / `redo` would take a step: false while a group is open.
    [[nodiscard]] bool canUndo() const noexcept { return openDepth == 0 && !undoList.empty(); }
    [[nodiscard]] bool canRedo() const noexcept { return openDepth == 0 && !redoList.empty(); }

    // The steps in effect and those waiting to be redone. While a group is
    // open, the actions it recorded so far count as one step.
    [[nodiscard]] std::size_t undoSteps() const noexcept
    {
        if (openDepth != 0) {
            const std::size_t before = undoGroups.records.back().bottom - forgottenEntries;
            return stepsAmong(before, undoGroups) - 1 + (undoList.size() > before ? 1 : 0);
        }
        return stepsAmong(undoList.size(), undoGroups);
    }
    [[nodiscard]] std::size_t redoSteps() const noexcept { return stepsAmong(redoList.size(), redoGroups); }

    // The label of the step that `undo` / `redo` would take; empty for an
    // ungrouped action, an unlabelled group, or when there is none. Valid
    // until the next operation that changes the history.
    [[nodiscard]] std::string_view undoLabel() const noexcept
    {
        return openDepth == 0 && topIsGroup(undoList, undoGroups, forgottenEntries)
                   ? std::string_view(undoGroups.records.back().label)
                   : std::string_view();
    }
    [[nodiscard]] std::string_view redoLabel() const noexcept
    {
        return topIsGroup(redoList, redoGroups, 0) ? std::string_view(redoGroups.records.back().label)
                                                   : std::string_view();
    }

    // Marks the current position, the steps now in effect, as clean (saved).
    // A fresh history is clean. Calls the listener unless the position was
    // already marked. Never throws.
    // REQUIRES: no group is open (without assertions: does nothing).
    void markClean() noexcept
    {
        [[maybe_unused]] const ChangeGuard guard(busy);
        assert(openDepth == 0 && "markClean with a group open");
        if (openDepth != 0 || cleanPosition == undoList.size()) {
            return;
        }
        cleanPosition = undoList.size();
        notify();
    }

    // Whether the history stands at the marked position again. A new step
    // recorded while the mark lies among the steps that could be redone, and
    // forgetting the step that leads from the mark, make it unreachable:
    // never clean again until the next `markClean`.
    [[nodiscard]] bool isClean() const noexcept { return cleanPosition == undoList.size(); }

    // Keeps at most `steps` steps, in effect and waiting to be redone together
    // (0: no limit, the default). Whenever more are kept, now or after a new
    // step, the oldest steps in effect are forgotten, oldest first: each of
    // their entries leaves the undo history and its undoer's `forgetOldest`
    // is called, entry by entry. Steps waiting to be redone are never
    // forgotten; the next new step discards them. With a group open, the
    // forgetting waits until it closes. Calls the listener if a step was
    // forgotten. Registrations never shrink. Forgetting moves the remaining
    // entries down: a limit of L costs up to L pointer moves per new step.
    // Never throws.
    void setUndoLimit(std::size_t steps) noexcept
    {
        [[maybe_unused]] const ChangeGuard guard(busy);
        stepLimit = steps;
        if (openDepth == 0 && forgetBeyondLimit()) {
            notify();
        }
    }
    [[nodiscard]] std::size_t undoLimit() const noexcept { return stepLimit; }

    // Whether `undoer` may fold a new change into its most recent undo record
    // and call `amendLast` instead of recording a new action: no group is
    // open, the most recent step in effect is one ungrouped action of
    // `undoer`, and the history is not clean at its current position (the
    // saved state must stay reachable).
    [[nodiscard]] bool canAmend(const Undo* undoer) const noexcept
    {
        return openDepth == 0 && !undoList.empty() && undoList.back() == undoer &&
               !topIsGroup(undoList, undoGroups, forgottenEntries) && !isClean();
    }

    // Records that `undoer` changed its most recent action in place: discards
    // the redo history as `addUndo` does (`clearRedo` on every registered
    // undoer, the redo history emptied) and keeps the entry, still one step.
    // Calls the listener. Never throws.
    // REQUIRES: canAmend(undoer), and the undoer's record already amended.
    void amendLast(Undo* undoer) noexcept
    {
        [[maybe_unused]] const ChangeGuard guard(busy);
        assert(canAmend(undoer) && "amendLast without canAmend");
        static_cast<void>(undoer);
        clearEveryRedo();
        discardRedo(undoList.size());
        notify();
    }

    // Starts over: forgets every step in effect (`forgetOldest` for each
    // entry, oldest first), calls `clearRedo` on every registered undoer and
    // empties both histories, which is then clean. Registrations stay. Calls
    // the listener unless the history was already empty and clean. Never
    // throws.
    // REQUIRES: no group is open (without assertions: does nothing).
    void clear() noexcept
    {
        [[maybe_unused]] const ChangeGuard guard(busy);
        assert(openDepth == 0 && "clear with a group open");
        if (openDepth != 0) {
            return;
        }
        const bool changed = !undoList.empty() || !redoList.empty() || !isClean();
        forgetOldestEntries(undoList.size());
        clearEveryRedo();
        discardRedo(0);
        forgottenEntries = 0;
        cleanPosition = 0;
        if (changed) {
            notify();
        }
    }

    // Sets the function called, with this history, once after every `addUndo`
    // outside a group, every outermost `endGroup` that recorded an action,
    // `amendLast`, every `undo` and `redo` that took a step, every `markClean`
    // and `clear` that changed something, and every `setUndoLimit` or
    // `endGroup` that forgot a step. Never while a group is open, never for an
    // operation that did nothing or threw. An empty function removes it. The
    // listener may read the history, not change it, and must not throw.
    // Throws only `bad_alloc`, keeping the listener it had.
    void setListener(Listener newListener)
    {
        [[maybe_unused]] const ChangeGuard guard(busy);
        listener = newListener ? std::make_unique<Listener>(std::move(newListener)) : nullptr;
        noteRareState();
    }

    // Read-only views of the three lists, oldest entry first.
    [[nodiscard]] const std::vector<Undo*>& registeredUndoers() const noexcept { return undoers; }
    [[nodiscard]] const std::vector<Undo*>& redoHistory() const noexcept { return redoList; }
    [[nodiscard]] const std::vector<Undo*>& undoHistory() const noexcept { return undoList; }

private:
    // The entries of one grouped step, the last `size` entries of its list
    // when it is on top (`size` is 0 while the group is open). `bottom` is the
    // position of its lowest entry in its list, counted on the undo side from
    // the first entry since the last `clear`, forgotten ones included, so that
    // forgetting moves no record.
    struct Group {
        std::size_t bottom = 0;
        std::size_t size = 0;
        std::string label;
    };

    // The groups of one side, oldest first, and how many entries they hold.
    struct GroupStack {
        std::vector<Group> records;
        std::size_t entries = 0;
    };

    static constexpr std::size_t unreachable = std::numeric_limits<std::size_t>::max();

#ifdef NDEBUG
    struct ChangeGuard {
        explicit constexpr ChangeGuard(bool& /*busy*/) noexcept {}
    };
#else
    // Held by every operation that changes the history: one entered again from
    // an undoer or the listener fails the assertion.
    class ChangeGuard {
    public:
        explicit ChangeGuard(bool& flag) noexcept : busy(flag)
        {
            assert(!busy && "an undoer or the listener called back into its history");
            busy = true;
        }
        ChangeGuard(const ChangeGuard&) = delete;
        ChangeGuard& operator=(const ChangeGuard&) = delete;
        ~ChangeGuard() { busy = false; }

    private:
        bool& busy;
    };
#endif

    // Makes room for `count` more elements, growing geometrically so that
    // appending stays amortised O(1).
    template <typename Element>
    static void reserveFor(std::vector<Element>& list, std::size_t count)
    {
        if (list.capacity() - list.size() < count) {
            list.reserve(list.size() + (count > list.capacity() ? count : list.capacity()));
        }
    }

    // Steps among `entries` entries of a side whose groups are `groups`.
    static std::size_t stepsAmong(std::size_t entries, const GroupStack& groups) noexcept
    {
        return entries - groups.entries + groups.records.size();
    }

    // Whether the top entry of `list` belongs to a group (`base`: where the
    // side's positions start).
    static bool topIsGroup(const std::vector<Undo*>& list, const GroupStack& groups, std::size_t base) noexcept
    {
        return !groups.records.empty() &&
               groups.records.back().bottom + groups.records.back().size == base + list.size();
    }

    // Moves the last entry of `from` to `to` around `perform`, its undoer's
    // call: appended first, so that the only allocation comes before the call,
    // and taken off again if the call throws.
    template <typename Perform>
    static void moveLast(std::vector<Undo*>& from, std::vector<Undo*>& to, Perform perform)
    {
        Undo* undoer = from.back();
        to.push_back(undoer);
        try {
            perform(*undoer);
        } catch (...) {
            to.pop_back();
            throw;
        }
        from.pop_back();
    }

    // Moves the group on top of `from` to `to`, entry by entry around
    // `perform`, and its record with them (`toBase`: where positions on `to`'s
    // side start). Room on `to` is made first. If a call throws, the entries
    // already moved become a group of the same label on `to`'s side.
    template <typename Perform>
    static void moveGroup(std::vector<Undo*>& from, GroupStack& fromGroups, std::vector<Undo*>& to,
        GroupStack& toGroups, std::size_t toBase, Perform perform)
    {
        Group& group = fromGroups.records.back();
        reserveFor(to, group.size);
        reserveFor(toGroups.records, 1);
        std::string splitLabel = group.size > 1 ? group.label : std::string();
        std::size_t moved = 0;
        try {
            for (; moved < group.size; ++moved) {
                to.push_back(from.back());
                perform(*to.back());
                from.pop_back();
            }
        } catch (...) {
            to.pop_back();
            if (moved != 0) {
                group.size -= moved;
                fromGroups.entries -= moved;
                toGroups.records.push_back(Group{toBase + to.size() - moved, moved, std::move(splitLabel)});
                toGroups.entries += moved;
            }
            throw;
        }
        fromGroups.entries -= moved;
        toGroups.records.push_back(Group{toBase + to.size() - moved, moved, std::move(group.label)});
        toGroups.entries += moved;
        fromGroups.records.pop_back();
    }

    // Newest first: the undoer of an action is most often the one registered last.
    [[nodiscard]] bool isRegistered(const Undo* undoer) const noexcept
    {
        for (std::size_t i = undoers.size(); i > 0; --i) {
            if (undoers[i - 1] == undoer) {
                return true;
            }
        }
        return false;
    }

    // Whether anything beyond ungrouped steps is in use: a group open or on
    // either side, or a listener. `rare` may be true when none is, never false
    // when one is: the rare paths handle every case.
    void noteRareState() noexcept
    {
        rare = openDepth != 0 || !undoGroups.records.empty() || !redoGroups.records.empty() || listener != nullptr;
    }

    static void undoCall(Undo& undoer)
    {
        undoer.undo();
    }
    static void redoCall(Undo& undoer)
    {
        undoer.redo();
    }

    // `undo` or `redo` when groups or a listener are in use: the step on top
    // of `from` (a group or one entry) goes to `to` around `perform`, then the
    // listener is called. Nothing while a group is open. (`fromBase`,
    // `toBase`: where the two sides' positions start.)
    UNDO_RARELY void takeStep(std::vector<Undo*>& from, GroupStack& fromGroups, std::size_t fromBase,
        std::vector<Undo*>& to, GroupStack& toGroups, std::size_t toBase, void (*perform)(Undo&))
    {
        if (openDepth != 0) {
            return;
        }
        if (topIsGroup(from, fromGroups, fromBase)) {
            moveGroup(from, fromGroups, to, toGroups, toBase, perform);
        } else {
            moveLast(from, to, perform);
        }
        notify();
    }

    // The rest of a new action when groups, a limit or a listener are in use:
    // the redo side's groups go, then, outside a group, the limit forgets
    // what it must and the listener is called.
    UNDO_RARELY void addedRarely() noexcept
    {
        dropRedoGroups();
        if (openDepth == 0) {
            forgetBeyondLimit();
            notify();
        }
    }

    // Registers `undoer`, whose entry is already on top of `undoList`; if
    // that fails, the entry is taken off again.
    UNDO_RARELY void registerLast(Undo* undoer)
    {
        try {
            undoers.push_back(undoer);
        } catch (...) {
            undoList.pop_back();
            throw;
        }
    }

    void clearEveryRedo() noexcept
    {
        for (Undo* registered : undoers) {
            registered->clearRedo();
        }
    }

    void dropRedoGroups() noexcept
    {
        redoGroups.records.clear();
        redoGroups.entries = 0;
        noteRareState();
    }

    // Empties the redo side; a clean mark beyond the `inEffect` entries in
    // effect can no longer be reached.
    void discardRedo(std::size_t inEffect) noexcept
    {
        redoList.clear();
        dropRedoGroups();
        if (cleanPosition > inEffect) {
            cleanPosition = unreachable;
        }
    }

    // Forgets the oldest steps in effect while more steps are kept than the
    // limit allows. Returns whether it forgot any.
    bool forgetBeyondLimit() noexcept
    {
        if (stepLimit == 0) {
            return false;
        }
        std::size_t kept = undoSteps() + redoSteps();
        std::size_t entries = 0;
        std::size_t groups = 0;
        for (; kept > stepLimit && entries < undoList.size(); --kept) {
            const bool grouped = groups < undoGroups.records.size() &&
                                 undoGroups.records[groups].bottom == forgottenEntries + entries;
            entries += grouped ? undoGroups.records[groups++].size : 1;
        }
        forgetOldestEntries(entries);
        return entries != 0;
    }

    // Forgets the oldest `entries` entries of the undo history, whole steps:
    // `forgetOldest` on each, oldest first, then the entries and their groups.
    void forgetOldestEntries(std::size_t entries) noexcept
    {
        if (entries == 0) {
            return;
        }
        for (std::size_t i = 0; i < entries; ++i) {
            undoList[i]->forgetOldest();
        }
        undoList.erase(undoList.begin(), undoList.begin() + static_cast<std::ptrdiff_t>(entries));
        std::size_t groups = 0;
        for (; groups < undoGroups.records.size() && undoGroups.records[groups].bottom < forgottenEntries + entries;
             ++groups) {
            undoGroups.entries -= undoGroups.records[groups].size;
        }
        undoGroups.records.erase(
            undoGroups.records.begin(), undoGroups.records.begin() + static_cast<std::ptrdiff_t>(groups));
        forgottenEntries += entries;
        noteRareState();
        if (cleanPosition != unreachable) {
            cleanPosition = cleanPosition < entries ? unreachable : cleanPosition - entries;
        }
    }

    void notify() const noexcept
    {
        if (listener) [[unlikely]] {
            callListener();
        }
    }

    UNDO_RARELY void callListener() const noexcept
    {
        (*listener)(*this);
    }

    void swap(UndoFrontEnd& other) noexcept
    {
        using std::swap;
        swap(undoers, other.undoers);
        swap(redoList, other.redoList);
        swap(undoList, other.undoList);
        swap(undoGroups, other.undoGroups);
        swap(redoGroups, other.redoGroups);
        swap(forgottenEntries, other.forgottenEntries);
        swap(openDepth, other.openDepth);
        swap(cleanPosition, other.cleanPosition);
        swap(stepLimit, other.stepLimit);
        swap(listener, other.listener);
        swap(rare, other.rare);
        swap(busy, other.busy);
    }

    std::vector<Undo*> undoers;
    std::vector<Undo*> redoList;
    std::vector<Undo*> undoList;
    // The steps of several actions on each side; ungrouped actions have none.
    GroupStack undoGroups;
    GroupStack redoGroups;
    // Entries forgotten from the bottom of `undoList` since the last `clear`.
    std::size_t forgottenEntries = 0;
    // Open groups; the outermost one's record is the last of `undoGroups`.
    std::size_t openDepth = 0;
    // The entries in effect at the clean mark, or `unreachable`.
    std::size_t cleanPosition = 0;
    std::size_t stepLimit = 0;
    // Behind a pointer, so that an empty history stays constant-initialisable.
    std::unique_ptr<Listener> listener;
    // Whether groups or a listener are in use (see noteRareState).
    bool rare = false;
    // Set while an operation that changes the history runs (assertions only).
    bool busy = false;
};

// The program's one history, ready before any dynamic initialisation and not
// to be used by static destructors (why and how: src/undo/ProcessWide.h in
// the project's sources).
extern UNDO_FRAMEWORK_EXPORT UndoFrontEnd undoFrontEnd;
