// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "undo/Undo.h"
#include "undo/UndoFrameworkExport.h"
#include "undo/detail/HistorySide.h"

// An undo/redo history over every undoer at once; `undoFrontEnd` below is the
// program's one history.
//
// Invariants between any two operations:
// - The undo history holds one entry for each action in effect, most recent
//   last; an entry is the undoer that performed the action.
// - The redo history holds one entry for each undone action that can be
//   performed again, the most recently undone last. A new action discards
//   every undoer's redo records and the redo history with them, and so makes
//   a clean mark that lay among them unreachable.
// - `undoers` holds every undoer passed to `addUndo` and not removed since,
//   each once, in the order of its first `addUndo`. Every entry of the two
//   histories is in it.
// - For each undoer, its entries in the undo history match its own undo
//   records one for one, and its entries in the redo history its redo
//   records. The front end keeps its side of this; the undoers keep theirs
//   (see Undo.h).
//
// A step is what one `undo` takes back: one action recorded outside any
// group, or all the actions recorded inside one outermost group. Entries stay
// one per action; a group adds one record (its entries and its label) beside
// them, an ungrouped action nothing. Steps are numbered from the oldest kept
// step in effect (0) through those in effect and then those waiting to be
// redone, in the order `redo` would perform them.
//
// With no group, limit or listener ever used, `addUndo`, `undo` and `redo` do
// exactly what their comments say and nothing else, inline. Once one has been
// used, the history takes its general paths, in the library, for the rest of
// its life.
//
// Exceptions: every operation either completes or, if it throws `bad_alloc`,
// has called no undoer and changed nothing. An exception from an undoer's
// `undo` or `redo` reaches the caller with the history still in step with the
// undoers: entries already moved stay moved, the failing one stays where it
// was (a group is then split in two, both parts keeping its label), and the
// listener has been told of what moved. `clearRedo`, `forgetOldest`, the
// listener and the misuse handler must not throw: the program terminates if
// they do.
//
// Misuse, in every build: each operation's REQUIRES says what happens when
// its requirement is broken. Every misuse is first reported to the misuse
// handler (see setMisuseHandler). Then the call is refused (it does nothing
// and changes nothing), except where refusing would leave the history out of
// step or dangling: the program then ends. Calling an operation that changes
// the history from an undoer's operation or from the listener is misuse of
// that operation ("re-entry").
//
// The history holds non-owning pointers: it never creates, frees or destroys
// an undoer, and destroying it calls none. Histories are independent:
// destroying one with its undoers leaves every other whole. A history can be
// neither copied nor moved: undoers and models refer to it where it is.
// Not safe for concurrent use, queries included.
class UNDO_FRAMEWORK_EXPORT UndoFrontEnd {
public:
    // What an operation did, as the listener is told.
    enum class Change : unsigned char {
        added,        // a new step, or an action joined the open group's step
        amended,      // `amendLast` merged a change into the last step
        undone,       // steps were taken back
        redone,       // steps were performed again
        forgotten,    // the limit forgot the oldest steps
        cancelled,    // `cancelGroup` took actions back
        cleanChanged, // `isClean()` changed, or the mark was set or became unreachable
        cleared,      // `clear` started over
        removed,      // `removeUndoer` took an undoer's entries out
        inGroup,      // beside `added`, `amended` or `cancelled`: a group is still open
        loaded,       // `load` replaced the whole history
    };

    // Why `load` refused saved bytes; see load.
    class SavedHistoryError;

    // A set of changes.
    class Changes {
    public:
        constexpr Changes() noexcept = default;
        constexpr Changes(std::initializer_list<Change> changes) noexcept
        {
            for (const Change change : changes) {
                add(change);
            }
        }
        [[nodiscard]] constexpr bool contains(Change change) const noexcept { return (bits & bit(change)) != 0; }
        [[nodiscard]] constexpr bool empty() const noexcept { return bits == 0; }
        constexpr Changes& add(Change change) noexcept
        {
            bits |= bit(change);
            return *this;
        }
        constexpr Changes& add(Changes changes) noexcept
        {
            bits |= changes.bits;
            return *this;
        }
        friend constexpr bool operator==(Changes, Changes) noexcept = default;

    private:
        static constexpr unsigned bit(Change change) noexcept { return 1U << static_cast<unsigned>(change); }
        unsigned bits = 0;
    };

    // Called after each operation that changed the history, with everything
    // it did; see setListener.
    using Listener = std::function<void(const UndoFrontEnd&, Changes)>;

    // Told of every misuse, with a message saying what was misused; see
    // setMisuseHandler.
    using MisuseHandler = void (*)(std::string_view what);

    // Empty and clean, with no limit, no listener and the default misuse
    // handler. Constant (constexpr) wherever std::vector's default constructor
    // is; see `undoFrontEnd` below.
    UndoFrontEnd() = default;

    // Undoers and models refer to a history where it is: a copy or a move
    // would leave them recording into another object.
    UndoFrontEnd(const UndoFrontEnd&) = delete;
    UndoFrontEnd& operator=(const UndoFrontEnd&) = delete;
    // Calls no undoer and not the listener.
    ~UndoFrontEnd();

    // Records a new action performed by `undoer`: registers `undoer` if this
    // is its first action, calls `clearRedo` on every registered undoer (first
    // registered first, `undoer` included), empties the redo history and
    // appends `undoer` to the undo history. Inside a group the action joins
    // the group's step, and the listener hears `added` with `inGroup`.
    // Outside one, the limit then forgets what it must and the listener hears
    // `added`.
    // Throws only `bad_alloc`, and then before calling any undoer: nothing
    // changed.
    // REQUIRES: `undoer` is not null (else refused) and has finished the
    // action, its undo record included. Not re-entered: the undoer has
    // already recorded the action, so that cannot be refused, and the program
    // ends.
    void addUndo(Undo* undoer);

    // Takes back the most recent step in effect: calls `undo` on the undoer of
    // each of its entries, most recent first, moving each entry to the end of
    // the redo history. Does nothing when no step is in effect. Never calls
    // `clearRedo`. The listener hears `undone` when a step went back. A
    // `bad_alloc` comes before any undoer's call; an undoer's exception leaves
    // the entries already moved moved and the failing one in place.
    // REQUIRES: no group is open, not re-entered (else refused).
    void undo();

    // Performs again the most recently undone step: calls `redo` on the
    // undoer of each of its entries, oldest first, moving each entry back to
    // the end of the undo history. Does nothing when no step waits to be
    // redone. Never calls `clearRedo`. The listener hears `redone` when a
    // step was performed. Exceptions as for `undo`.
    // REQUIRES: no group is open, not re-entered (else refused).
    void redo();

    // Opens a group: the actions recorded until the matching `endGroup`
    // become one step carrying `label`. Pairs nest; the outermost one makes
    // the step, and the labels of inner ones are ignored. Calls no undoer and
    // not the listener. Throws only `bad_alloc`, having changed nothing.
    // UndoGroup.h holds a guard that closes the group on every path.
    // REQUIRES: not re-entered (else refused).
    void beginGroup(std::string_view label = {});

    // Closes the innermost open group. Closing the outermost makes its actions
    // one step, if it recorded any (a group that recorded none is no step and
    // keeps the redo history); then the limit forgets what it must, and the
    // listener hears in one call what the whole group did, without `inGroup`.
    // An empty group calls nothing. Never throws.
    // REQUIRES: a group is open, not re-entered (else refused).
    void endGroup() noexcept;

    // Closes the innermost open group and takes back every action recorded
    // since it opened (`undo` on each, most recent first), then discards
    // their records (`clearRedo` on every registered undoer). No step remains
    // of it. A group that recorded nothing is closed and keeps the redo
    // history. If an undoer throws, the actions already taken back are
    // discarded, the others stay in the still open group, and the exception
    // reaches the caller. The listener hears `cancelled` if actions went back:
    // with `inGroup` while an outer group stays open, else once for the whole
    // outermost group.
    // REQUIRES: a group is open, not re-entered (else refused).
    void cancelGroup();

    // Whether `undo` / `redo` would take a step: false while a group is open.
    [[nodiscard]] bool canUndo() const noexcept { return openGroups.empty() && undoList.size() != 0; }
    [[nodiscard]] bool canRedo() const noexcept { return openGroups.empty() && redoList.size() != 0; }

    // The steps in effect and those waiting to be redone. While a group is
    // open, the actions it recorded so far count as the last step in effect.
    [[nodiscard]] std::size_t undoSteps() const noexcept
    {
        const std::size_t grouping = openActions();
        return undoList.steps() - grouping + (grouping != 0 ? 1 : 0);
    }
    [[nodiscard]] std::size_t redoSteps() const noexcept { return redoList.steps(); }

    // The label of the step that `undo` / `redo` would take; empty for an
    // ungrouped action, an unlabelled group, while a group is open, or when
    // there is none. Valid until the next operation that changes the history.
    [[nodiscard]] std::string_view undoLabel() const noexcept;
    [[nodiscard]] std::string_view redoLabel() const noexcept;

    // The label of step `step` (see the numbering above): while a group is
    // open, its label for its actions so far. Valid as undoLabel's is. O(1)
    // when the step before or after was the last one asked for, as when a
    // panel lists every step in order (then mostly inline); else
    // O(log groups).
    // REQUIRES: step < undoSteps() + redoSteps() (else refused: empty).
    [[nodiscard]] std::string_view stepLabel(std::size_t step) const noexcept
    {
        if (step != labelNext) {
            return findStepLabel(step);
        }
        if (step < labelRunEnd) {
            labelNext = step + 1;
            return {};
        }
        return labelGroup != nullptr ? nextGroupLabel(step) : findStepLabel(step);
    }

    // Undoes or redoes whole steps until `undoSteps() == steps`; the listener
    // hears once that steps moved. Room for the whole jump is made first, so
    // a `bad_alloc` comes before any undoer's call. If an undoer throws, the
    // history stays in step where it got to, the listener is called once if
    // anything moved, and the exception reaches the caller.
    // REQUIRES: no group is open, steps <= undoSteps() + redoSteps(), not
    // re-entered (else refused).
    void goTo(std::size_t steps);

    // Marks the current position, the steps now in effect, as clean (saved).
    // A fresh history is clean. The listener hears `cleanChanged` unless the
    // position was already marked. Never throws.
    // REQUIRES: no group is open, not re-entered (else refused).
    void markClean() noexcept;

    // Forgets the clean mark, as when the saved state is gone: `isClean()`
    // is false and `cleanSteps()` empty until the next `markClean`. The
    // listener hears `cleanChanged` if the mark could be reached; with a
    // group open, when the outermost group closes. Never throws.
    // REQUIRES: not re-entered (else refused).
    void forgetCleanMark() noexcept;

    // Whether the history stands at the marked position again. A new step
    // recorded while the mark lies among the steps that could be redone, and
    // forgetting the step that leads from the mark, make it unreachable:
    // never clean again until the next `markClean`.
    [[nodiscard]] bool isClean() const noexcept { return cleanPosition == undoList.end(); }

    // The steps in effect at the clean mark, for `goTo`; empty when the mark
    // cannot be reached. "Revert to saved" is `goTo(*cleanSteps())`. O(1)
    // once asked since the last change; else O(log groups).
    [[nodiscard]] std::optional<std::size_t> cleanSteps() const noexcept
    {
        std::size_t steps = cleanStepsSeen;
        if (steps >= unknownSteps) [[unlikely]] {
            steps = findCleanSteps();
        }
        return steps != unreachable ? std::optional<std::size_t>(steps) : std::nullopt;
    }

    // Keeps at most `steps` steps in effect (0: no limit, the default); steps
    // waiting to be redone are neither counted nor forgotten (the next new
    // step discards them). Forgetting happens here and wherever a step is
    // added (`addUndo` outside a group, an outermost `endGroup` that made a
    // step), never in a `redo`, `goTo` or query: the oldest steps go first,
    // `forgetOldest` called for each of their entries, oldest first. With a
    // group open, it waits for the next step added. Forgetting costs O(1)
    // amortised per entry and per group whatever the limit, and the history
    // keeps at most about twice the entries and groups it holds live; an
    // undoer's records, only through its `forgetOldest` (see `Undo`).
    // The listener hears `forgotten` if a step was forgotten. Never throws.
    // REQUIRES: not re-entered (else refused).
    void setUndoLimit(std::size_t steps) noexcept;
    [[nodiscard]] std::size_t undoLimit() const noexcept { return stepLimit; }

    // Whether `undoer` may fold a new change into its most recent undo record
    // and call `amendLast` instead of recording a new action. With no group
    // open: the most recent step in effect is one action of `undoer`
    // (ungrouped, or a group holding that one action), and the history is not
    // clean at its current position (the saved state must stay reachable).
    // With a group open: the innermost open group has recorded an action and
    // its most recent one is `undoer`'s, so that a drag inside a group that
    // can still be cancelled keeps one record.
    [[nodiscard]] bool canAmend(const Undo* undoer) const noexcept
    {
        if (undoList.size() == 0 || undoList.entries.back() != undoer || isClean()) {
            return false;
        }
        if (!openGroups.empty()) {
            return undoList.end() > openGroups.back();
        }
        const undo_detail::Group* top = undoList.topGroup();
        return top == nullptr || top->size == 1;
    }

    // Records that `undoer` changed its most recent action in place and keeps
    // the step and its label. With no group open it discards the redo history
    // as `addUndo` does (`clearRedo` on every registered undoer, the redo
    // history emptied); inside a group, whose first action already did, it
    // calls no undoer. The listener hears `amended` (with `inGroup` inside a
    // group). Never throws.
    // REQUIRES: canAmend(undoer), and the undoer's record already amended;
    // not re-entered (else refused).
    void amendLast(Undo* undoer) noexcept;

    // Starts over: forgets every step in effect (`forgetOldest` for each
    // entry, oldest first), calls `clearRedo` on every registered undoer and
    // empties both histories, giving their memory back; the history is then
    // clean. Registrations stay (see removeUndoer). The listener hears
    // `cleared` unless the history was already empty and clean. Never throws.
    // REQUIRES: no group is open, not re-entered (else refused).
    void clear() noexcept;

    // The history never calls `undoer` again: it leaves the registered
    // undoers, which keep their order, and every entry of it leaves both
    // histories, calling no undoer (its records go with it). A step left with
    // no entry vanishes, the later steps moving down one; a group that keeps
    // entries keeps its label. The clean mark keeps its place among the
    // entries that stay, unless an entry taken out lay between it and the
    // current position: the saved state then cannot be reached again. The
    // other undoers' steps undo and redo as before. An undoer that is not
    // registered changes nothing. The listener hears `removed` if entries
    // left. O(entries). Never throws.
    // REQUIRES: no group is open, not re-entered (else refused).
    void removeUndoer(Undo* undoer) noexcept;

    // The whole history as bytes (saved-history.md, installed beside the
    // framework's guide), to keep with the
    // document: the steps in effect and those waiting to be redone, every
    // group with its label, the clean mark, the limit and the registered
    // undoers in their order, each undoer written as its index in `given`
    // (the first, if it is there twice), and `document`, a fingerprint the
    // application chooses (a hash of the saved text, say) that `load` must
    // be given again. Registered undoers with no entry that are not in
    // `given` are left out. Calls no undoer. Throws only `bad_alloc`.
    // REQUIRES: no group is open; every undoer with an entry is in `given`
    // (else refused: empty).
    [[nodiscard]] std::string save(std::span<Undo* const> given, std::string_view document = {}) const;

    // Replaces the whole history with one that `save` wrote, `given[i]`
    // standing for the undoer saved as index `i`: its steps, groups, labels,
    // clean mark and limit, and the registered undoers become those saved,
    // in their order. Calls no undoer: the undoers' own records are loaded
    // beside it (UndoRecords.h), first. The listener hears `loaded`, with
    // `cleanChanged` if `isClean()` changed or the mark can no longer be
    // reached, as after `clear`.
    // Throws `SavedHistoryError` when `saved` is not a whole, consistent
    // history in a format this version reads, when `document` is not the
    // fingerprint saved with it, or when an index lies outside `given` or
    // stands for a null undoer; throws `bad_alloc`. Either way nothing
    // changed. What it allocates is bounded by the size of `saved`.
    // REQUIRES: no group is open, not re-entered (else refused).
    void load(std::string_view saved, std::span<Undo* const> given, std::string_view document = {});

    // Sets the function called, with this history and what changed, after
    // every operation that changed the history, an operation that then threw
    // included (before the exception leaves); the operations above say what
    // each reports. While a group is open it hears each action joining it,
    // with `inGroup`, and the open group's actions then count as the last
    // step in effect. An operation that changed nothing calls it not at all.
    // An empty function removes it. The listener may read the history, not
    // change it, and must not throw.
    // Throws only `bad_alloc`, keeping the listener it had.
    // REQUIRES: not re-entered (else refused).
    void setListener(Listener newListener);

    // Sets the function told of every misuse of this history, once, with a
    // message, before the call is refused or the program ends. Null restores
    // the default: in a library built with assertions (without NDEBUG) it
    // writes the message to standard error and ends the program; without
    // them it writes the message and returns, and the call is refused. A
    // handler that returns lets the refusal happen; where a misuse cannot be
    // refused, the program still ends after it. It must not throw and must
    // not change this history.
    void setMisuseHandler(MisuseHandler handler) noexcept { misuseHandler = handler; }

    // Read-only views of the registered undoers and of the two histories,
    // oldest first. Valid until the next operation that changes the history.
    [[nodiscard]] std::span<Undo* const> registeredUndoers() const noexcept { return undoers; }
    [[nodiscard]] std::span<Undo* const> redoHistory() const noexcept { return redoList.live(); }
    [[nodiscard]] std::span<Undo* const> undoHistory() const noexcept { return undoList.live(); }

private:
    using Side = undo_detail::HistorySide;
    using Label = undo_detail::SharedLabel;

    // Bits of `mode`; while it is 0 the inline paths do everything.
    static constexpr unsigned general = 1; // groups, a limit or a listener have been used
    static constexpr unsigned busy = 2;    // an undoer or the listener is being called

    static constexpr std::size_t unreachable = std::numeric_limits<std::size_t>::max();
    // `cleanStepsSeen` when it must be found again.
    static constexpr std::size_t unknownSteps = unreachable - 1;

    // The out-of-line paths, in the library, and the helpers they share.
    struct General;
    void addGenerally(Undo* undoer);
    void refuseAmending(const Undo* undoer) const noexcept;
    void registerLast(Undo* undoer);
    void undoGenerally();
    void redoGenerally();
    [[nodiscard]] std::size_t findCleanSteps() const noexcept;
    [[nodiscard]] std::string_view findStepLabel(std::size_t step) const noexcept;
    // Actions recorded by the open groups so far.
    [[nodiscard]] std::size_t openActions() const noexcept
    {
        return openGroups.empty() ? 0 : undoList.end() - openGroups.front();
    }
    // Discards the redo history, which new actions and amending do.
    void discardRedo() noexcept
    {
        clearEveryRedo();
        if (!redoList.entries.empty()) {
            redoList.discard();
        }
    }
    // Every remembered answer is stale once the history changed.
    void forgetAnswers() noexcept
    {
        cleanStepsSeen = unknownSteps;
        labelRunEnd = 0;
        labelGroup = nullptr;
    }
    // The label of `labelGroup`, step `step`, the next in order after the
    // last one answered; remembers the run of ungrouped steps after it and
    // the group that ends the run, the next record of the same side.
    [[nodiscard]] std::string_view nextGroupLabel(std::size_t step) const noexcept
    {
        const undo_detail::Group& group = *labelGroup;
        labelNext = step + 1;
        labelRunEnd = step + 1;
        labelGroup = nullptr;
        if (labelUpward) {
            if (&group + 1 != undoList.groups.data() + undoList.groups.size()) {
                labelGroup = &group + 1;
                labelRunEnd += labelGroup->bottom - (group.bottom + group.size);
            }
        } else if (&group != redoList.groups.data()) {
            labelGroup = &group - 1; // the redo side is numbered from its top down
            labelRunEnd += group.bottom - (labelGroup->bottom + labelGroup->size);
        }
        return group.label.view();
    }
    // For the paths in other files: reports a misuse and says whether to
    // refuse the call; tells the listener.
    [[nodiscard]] bool refuseMisuse(bool misused, std::string_view what) const noexcept;
    [[nodiscard]] bool refuseReentry() const noexcept;
    void report(Changes changes) noexcept;

    // Moves the last entry of `from` to `to` around the undoer's call `perform`.
    template <typename Perform>
    void moveLast(std::vector<Undo*>& from, std::vector<Undo*>& to, unsigned calm, Perform perform);
    [[nodiscard]] bool isRegistered(const Undo* undoer) const noexcept;
    void clearEveryRedo() noexcept;

    std::vector<Undo*> undoers;
    Side redoList;
    Side undoList;
    // Where each open group began, the outermost first, and its label.
    std::vector<std::size_t> openGroups;
    Label openLabel;
    // What the open groups did so far, and the mark when the outermost opened.
    Changes pending;
    bool openClean = true;
    bool openReachable = true;
    // Answers remembered until the next change (see forgetAnswers), only
    // once the general paths are in use: the clean mark's steps as
    // `cleanSteps` last found them (`unreachable` for none), or
    // `unknownSteps`; and the step after the one `stepLabel` last answered,
    // which with those after it below `labelRunEnd` belongs to no group;
    // then, unless null, `labelGroup` is step `labelRunEnd`, a group of the
    // undo side (`labelUpward`) or of the redo side.
    mutable std::size_t cleanStepsSeen = unknownSteps;
    mutable std::size_t labelNext = 0;
    mutable std::size_t labelRunEnd = 0;
    mutable const undo_detail::Group* labelGroup = nullptr;
    // The position of the clean mark, or `unreachable`.
    std::size_t cleanPosition = 0;
    std::size_t stepLimit = 0;
    // Behind a pointer, so that an empty history stays constant-initialisable.
    std::unique_ptr<Listener> listener;
    MisuseHandler misuseHandler = nullptr;
    unsigned mode = 0;
    mutable bool labelUpward = false; // see labelGroup; here, where it takes no room
};

// Saved bytes that `load` refused: what was wrong, and at which byte.
class UNDO_FRAMEWORK_EXPORT UndoFrontEnd::SavedHistoryError : public std::runtime_error {
public:
    // The message is "`what` at byte `byte`".
    SavedHistoryError(std::string_view what, std::size_t byte);
    SavedHistoryError(const SavedHistoryError&) noexcept = default;
    SavedHistoryError& operator=(const SavedHistoryError&) noexcept = default;
    ~SavedHistoryError() override;

    // The offset in the saved bytes where they went wrong.
    [[nodiscard]] std::size_t byte() const noexcept { return at; }

private:
    std::size_t at;
};

// The program's one history. It is ready before any dynamic initialisation,
// so a static initialiser in any file may use it; no static destructor may,
// since static objects are destroyed in the link order of their files.
extern UNDO_FRAMEWORK_EXPORT UndoFrontEnd undoFrontEnd;

// The hot paths: with `mode` 0 these are the whole of each operation.

inline void UndoFrontEnd::addUndo(Undo* undoer)
{
    if (mode != 0 || undoer == nullptr) [[unlikely]] {
        addGenerally(undoer);
        return;
    }
    undoList.entries.push_back(undoer); // the one allocation, before anything changed
    if (!isRegistered(undoer)) [[unlikely]] {
        registerLast(undoer);
    }
    clearEveryRedo();
    redoList.entries.clear();
    if (cleanPosition >= undoList.entries.size()) {
        cleanPosition = unreachable; // the mark was among the steps to redo
    }
}

// Typing merged into the last step, or a drag's motion into its group, as
// often as keys are pressed or the mouse moves: inline; a misuse is reported
// by the library.
inline void UndoFrontEnd::amendLast(Undo* undoer) noexcept
{
    if ((mode & busy) != 0 || !canAmend(undoer)) [[unlikely]] {
        refuseAmending(undoer);
        return;
    }
    Changes changes{Change::amended};
    if (!openGroups.empty()) {
        // The group's first action already discarded the redo history.
        pending.add(Change::amended);
        changes.add(Change::inGroup);
    } else {
        // Not clean before (canAmend) nor after: the mark changes only when
        // it lay among the steps to redo, which go.
        const bool lost = cleanPosition != unreachable && cleanPosition > undoList.end();
        discardRedo();
        if (lost) {
            cleanPosition = unreachable;
            changes.add(Change::cleanChanged);
        }
        forgetAnswers();
    }
    if (listener) {
        mode |= busy;
        (*listener)(*this, changes);
        mode &= ~busy;
    }
}

inline void UndoFrontEnd::undo()
{
    if (mode != 0) [[unlikely]] {
        undoGenerally();
    } else if (!undoList.entries.empty()) {
        moveLast(undoList.entries, redoList.entries, 0, [](Undo& undoer) { undoer.undo(); });
    }
}

inline void UndoFrontEnd::redo()
{
    if (mode != 0) [[unlikely]] {
        redoGenerally();
    } else if (!redoList.entries.empty()) {
        moveLast(redoList.entries, undoList.entries, 0, [](Undo& undoer) { undoer.redo(); });
    }
}

// The entry is appended to `to` before the undoer's call, so that the only
// allocation comes first, and taken off again if the call throws. `mode` is
// `calm` before and after, `busy` added during the call: plain stores, where
// `calm` is known.
template <typename Perform>
inline void UndoFrontEnd::moveLast(std::vector<Undo*>& from, std::vector<Undo*>& to, unsigned calm, Perform perform)
{
    Undo* undoer = from.back();
    to.push_back(undoer);
    mode = calm | busy;
    try {
        perform(*undoer);
    } catch (...) {
        mode = calm;
        to.pop_back();
        throw;
    }
    mode = calm;
    from.pop_back();
}

// Newest first: the undoer of an action is most often the one registered last.
inline bool UndoFrontEnd::isRegistered(const Undo* undoer) const noexcept
{
    for (std::size_t i = undoers.size(); i > 0; --i) {
        if (undoers[i - 1] == undoer) {
            return true;
        }
    }
    return false;
}

// `busy` during the calls, and `mode` as it was after them: they must not throw.
inline void UndoFrontEnd::clearEveryRedo() noexcept
{
    const unsigned calm = mode;
    mode = calm | busy;
    for (Undo* registered : undoers) {
        registered->clearRedo();
    }
    mode = calm;
}
