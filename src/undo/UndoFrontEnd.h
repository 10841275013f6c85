// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "undo/SavedHistoryError.h"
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
// Its const members only read: any number of threads may call them at once,
// as long as no thread calls another member meanwhile.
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
        branched,     // steps to redo were kept as a branch, or another branch became the steps to redo
    };

    // Why `load` refused saved bytes (SavedHistoryError.h).
    using SavedHistoryError = ::SavedHistoryError;

    class StepIterator;
    class StepRange;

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
    using MisuseHandler = std::function<void(std::string_view what)>;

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
    // open, its label for its actions so far. Valid as undoLabel's is.
    // O(log groups); steps() lists every step in O(1) a step.
    // REQUIRES: step < undoSteps() + redoSteps() (else refused: empty).
    [[nodiscard]] std::string_view stepLabel(std::size_t step) const noexcept;

    // Every step, numbered as above: the label of each, in step order, as a
    // history panel lists them. A range of the history as it is, valid until
    // the next operation that changes the history; O(1) a step.
    [[nodiscard]] StepRange steps() const noexcept;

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
    // cannot be reached. "Revert to saved" is `goTo(*cleanSteps())`. O(1).
    [[nodiscard]] std::optional<std::size_t> cleanSteps() const noexcept
    {
        return cleanStep != unreachable ? std::optional<std::size_t>(cleanStep) : std::nullopt;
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
        if (undoList.size() == 0 || undoList.top() != undoer || isClean() ||
            ((mode & branchingOn) != 0 && redoList.size() != 0)) {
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
    // group with its label, the clean mark, the limit, the tree while
    // branching is on, and the registered undoers in their order, each
    // undoer written as its index in `given`
    // (the first, if it is there twice), and `document`, a fingerprint the
    // application chooses (a hash of the saved text, say) that `load` must
    // be given again. Registered undoers with no entry that are not in
    // `given` are left out. One history has one encoding: what `load`
    // accepts saves again as the same bytes. Calls no undoer. Throws only
    // `bad_alloc`.
    // REQUIRES: no group is open; every undoer with an entry is in `given`
    // (else refused: empty).
    [[nodiscard]] std::string save(std::span<Undo* const> given, std::string_view document = {}) const;

    // Replaces the whole history with one that `save` wrote, `given[i]`
    // standing for the undoer saved as index `i`: its steps, groups, labels,
    // clean mark, limit and tree (branching on or off as saved; a file of
    // format 1 loads with it off), and the registered undoers become those
    // saved, in their order. Calls no undoer: the undoers' own records are loaded
    // beside it (UndoRecords.h), first. The listener hears `loaded`, with
    // `cleanChanged` if `isClean()` changed or the mark can no longer be
    // reached, as after `clear`.
    // Throws `SavedHistoryError` when `saved` is not a whole, consistent
    // history in a format this version reads, when `document` is not the
    // fingerprint saved with it, when an index lies outside `given` or
    // stands for a null undoer, or when a tree is given an undoer that keeps
    // no branches; throws `bad_alloc`. Either way nothing
    // changed. What it allocates is bounded by the size of `saved`.
    // REQUIRES: no group is open, not re-entered (else refused).
    void load(std::string_view saved, std::span<Undo* const> given, std::string_view document = {});

    // Keeping every branch. Off (the default), a new action made while steps
    // could be redone discards them, as `addUndo` says. On, it keeps them as
    // a branch hanging from the step they followed, so that no redo is ever
    // lost: the steps form a tree, whose path from the root (the state
    // before the oldest step kept) through the current step and on along
    // each step's chosen child is what every view above shows (`undoSteps`,
    // `redoSteps`, `stepLabel`, `steps`, `goTo`, `cleanSteps`, the two
    // histories).
    //
    // On, such an action calls no `clearRedo`: it calls `parkRedo(b)` on
    // every registered undoer, with one new branch number `b`, and the
    // listener hears `branched` beside `added`. A step is numbered 1, 2, 3...
    // in the order steps are made (a group at its first action; a cancelled
    // group takes none); turning branching on numbers the steps kept in
    // their order. While it is off, the steps are numbered along the line
    // from 1 and the tree is that line. The limit counts every step of the
    // tree: past it, whole branches go first, the one set aside earliest
    // first (`dropBranch` on every registered undoer), then the oldest steps
    // in effect as with the limit off; a mark on a forgotten step moves to
    // the root. The clean mark marks a step: `isClean()` is true exactly at
    // that step, however it was reached; `cleanSteps()` is empty while it
    // lies off the path.
    //
    // Turning it on REQUIRES no group open and every registered undoer to
    // keep branches (`keepsBranches`): else refused. While it is on,
    // registering an undoer that keeps none cannot be refused (it already
    // recorded its action): the program ends. Turning it off keeps the path
    // and drops every other branch. Throws only `bad_alloc`, having changed
    // nothing.
    // REQUIRES: not re-entered (else refused).
    void setBranching(bool keep);
    [[nodiscard]] bool branching() const noexcept { return tree != nullptr; }

    // A step of the tree: its number, its parent's (0, the root, for a step
    // made there or left there by forgetting) and its label.
    struct StepNode {
        std::uint64_t step;
        std::uint64_t parent;
        std::string_view label;
        friend bool operator==(const StepNode&, const StepNode&) = default;
    };

    // The number of the last step done on the path (0 at the root), and the
    // highest number made. While a group is open, its number.
    [[nodiscard]] std::uint64_t currentStep() const noexcept;
    [[nodiscard]] std::uint64_t lastStep() const noexcept;
    // Every step kept, in increasing number, labels valid as stepLabel's.
    // Throws only `bad_alloc`.
    [[nodiscard]] std::vector<StepNode> stepTree() const;

    // The children of the current step, ordered by number (0 with none);
    // `chooseRedoBranch(i)` makes the `i`th of them the one `redo` follows
    // and the path goes on through it at once: the branch that was to be
    // redone is set aside (`parkRedo`) and the one chosen resumed
    // (`resumeRedo`). The listener hears `branched` if the path changed.
    // O(branches). Throws `bad_alloc` and what `parkRedo` throws, having
    // changed nothing.
    // REQUIRES: no group open, i < redoBranches(), not re-entered (else refused).
    [[nodiscard]] std::size_t redoBranches() const noexcept;
    void chooseRedoBranch(std::size_t i);

    // Goes to step `step` (0: the root): undoes to the step it shares with
    // the path, then redoes along the way to it, changing branch where the
    // way does (the branch left is set aside, the one entered resumed). A
    // step off the path is found by a search, not a walk through every
    // branch. The listener hears once what moved. Exceptions as for `goTo`,
    // except that a `bad_alloc` from `parkRedo` may also stop the move, the
    // history in step where it got to. REQUIRES: no group open, `step` kept
    // (0 or in stepTree()), not re-entered (else refused).
    void goToStep(std::uint64_t step);
    // Goes to the kept step whose number is the next lower / higher than
    // currentStep() (the root below the lowest), as an editor's undo in time
    // order does; nothing at either end. REQUIRES as goToStep's.
    void earlier();
    void later();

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
    // message, before the call is refused or the program ends: any callable,
    // so that it can carry the application's logger. An empty function
    // restores the default: in a library built with assertions (without
    // NDEBUG) it writes the message to standard error and ends the program;
    // without them it writes the message and returns, and the call is
    // refused. A handler that returns lets the refusal happen; where a misuse
    // cannot be refused, the program still ends after it. It must not throw,
    // must not change this history and must not replace itself.
    // Throws only `bad_alloc`, keeping the handler it had.
    void setMisuseHandler(MisuseHandler handler);

    // Read-only views of the registered undoers and of the two histories,
    // oldest first. Valid until the next operation that changes the history.
    [[nodiscard]] std::span<Undo* const> registeredUndoers() const noexcept { return undoers; }
    [[nodiscard]] std::span<Undo* const> redoHistory() const noexcept { return redoList.live(); }
    [[nodiscard]] std::span<Undo* const> undoHistory() const noexcept { return undoList.live(); }

private:
    using Side = undo_detail::HistorySide;
    using Label = undo_detail::SharedLabel;

    // Bits of `mode`; while it is 0 the inline paths do everything.
    static constexpr unsigned general = 1;     // groups, a limit or a listener have been used
    static constexpr unsigned busy = 2;        // an undoer or the listener is being called
    static constexpr unsigned branchingOn = 4; // every branch is kept (`tree`)

    static constexpr std::size_t unreachable = std::numeric_limits<std::size_t>::max();

    // The out-of-line paths, in the library, and the helpers they share.
    struct General;
    struct Tree;
    struct Branching;
    void addGenerally(Undo* undoer);
    void refuseAmending(const Undo* undoer) const noexcept;
    void registerLast(Undo* undoer);
    void undoGenerally();
    void redoGenerally();
    void takeInTree(bool undoing);
    // The steps in effect at `cleanPosition`, or `unreachable`.
    [[nodiscard]] std::size_t stepsAtMark() const noexcept;
    // The mark can no longer be reached.
    void loseMark() noexcept
    {
        cleanPosition = unreachable;
        cleanStep = unreachable;
    }
    // Actions recorded by the open groups so far.
    [[nodiscard]] std::size_t openActions() const noexcept
    {
        return openGroups.empty() ? 0 : undoList.end() - openGroups.front();
    }
    // Discards the redo history, which new actions and amending do.
    void discardRedo() noexcept
    {
        clearEveryRedo();
        if (redoList.size() != 0) {
            redoList.discard();
        }
    }

    // Moves the ungrouped top entry of `from` to `to` around the undoer's
    // call `perform`.
    template <typename Perform>
    void moveLast(Side& from, Side& to, unsigned calm, Perform perform);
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
    // The position of the clean mark and the steps in effect there, kept as
    // the steps are renumbered below it; both `unreachable` when it cannot
    // be reached.
    std::size_t cleanPosition = 0;
    std::size_t cleanStep = 0;
    std::size_t stepLimit = 0;
    // Behind pointers, so that an empty history stays constant-initialisable.
    std::unique_ptr<Listener> listener;
    std::unique_ptr<MisuseHandler> misuseHandler;
    // The steps off the path and every step's number, while branching is on;
    // freed in the library, where the type is complete.
    struct FreeTree {
        void operator()(Tree* unused) const noexcept;
    };
    std::unique_ptr<Tree, FreeTree> tree;
    unsigned mode = 0;
};

// A step of `steps()`: its label (`*`) and its number (`step()`); moving on
// is O(1). Compared by number with another of the same range.
class UndoFrontEnd::StepIterator {
public:
    using value_type = std::string_view;
    using difference_type = std::ptrdiff_t;
    using iterator_concept = std::forward_iterator_tag;

    StepIterator() = default;

    [[nodiscard]] std::string_view operator*() const noexcept { return label; }
    [[nodiscard]] std::size_t step() const noexcept { return number; }
    StepIterator& operator++() noexcept
    {
        ++number;
        position = next;
        settle();
        return *this;
    }
    StepIterator operator++(int) noexcept // NOLINT(cert-dcl21-cpp): a copy, as every iterator's
    {
        StepIterator was = *this;
        ++*this;
        return was;
    }
    friend bool operator==(const StepIterator& one, const StepIterator& other) noexcept
    {
        return one.number == other.number;
    }

private:
    friend class StepRange;
    using Group = undo_detail::Group;

    explicit StepIterator(const UndoFrontEnd& of) noexcept
        : history(&of), position(of.undoList.bottom()), sideEnd(of.undoList.end()),
          openAt(of.openGroups.empty() ? of.undoList.end() : of.openGroups.front()),
          group(of.undoList.groupRecords().data()),
          groupsEnd(of.undoList.groupRecords().data() + of.undoList.groupRecords().size())
    {
        settle();
    }

    // Reads the step that starts at `position`: up the undo side (the open
    // group's actions one step), then down the redo side from its top.
    void settle() noexcept
    {
        if (!redoing) {
            if (position != sideEnd) {
                if (group != groupsEnd && group->bottom == position) {
                    label = group->label.view();
                    next = position + group->size;
                    ++group;
                } else if (position == openAt) {
                    label = history->openLabel.view();
                    next = sideEnd;
                } else {
                    label = {};
                    next = position + 1;
                }
                return;
            }
            const Side& redoSide = history->redoList;
            redoing = true;
            position = redoSide.end();
            sideEnd = redoSide.bottom();
            groupsEnd = redoSide.groupRecords().data(); // the lowest record, the last passed
            group = groupsEnd + redoSide.groupRecords().size();
        }
        if (position == sideEnd) {
            return; // past the last step
        }
        if (group != groupsEnd && group[-1].bottom + group[-1].size == position) {
            --group;
            label = group->label.view();
            next = group->bottom;
        } else {
            label = {};
            next = position - 1;
        }
    }

    const UndoFrontEnd* history = nullptr;
    std::size_t number = 0;
    // Where this step starts (its lowest entry's position going up the undo
    // side, past its top one going down the redo side), where the next one
    // does, and where the side's steps end; where the open group starts.
    std::size_t position = 0;
    std::size_t next = 0;
    std::size_t sideEnd = 0;
    std::size_t openAt = 0;
    // Up the undo side, the first record at or above `position`; down the
    // redo side, past the last one at or below it. `groupsEnd` is where they
    // end on the way.
    const Group* group = nullptr;
    const Group* groupsEnd = nullptr;
    std::string_view label;
    bool redoing = false;
};

// Every step of a history in step order; see `steps()`.
class UndoFrontEnd::StepRange {
public:
    [[nodiscard]] StepIterator begin() const noexcept { return StepIterator(*history); }
    [[nodiscard]] StepIterator end() const noexcept
    {
        StepIterator past;
        past.number = size();
        return past;
    }
    [[nodiscard]] std::size_t size() const noexcept { return history->undoSteps() + history->redoSteps(); }
    [[nodiscard]] bool empty() const noexcept { return size() == 0; }

private:
    friend class UndoFrontEnd;
    explicit StepRange(const UndoFrontEnd& of) noexcept : history(&of) {}
    const UndoFrontEnd* history;
};

inline UndoFrontEnd::StepRange UndoFrontEnd::steps() const noexcept
{
    return StepRange(*this);
}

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
    undoList.push(undoer); // the one allocation, before anything changed
    if (!isRegistered(undoer)) [[unlikely]] {
        registerLast(undoer);
    }
    clearEveryRedo();
    redoList.clearUngrouped();
    if (cleanPosition >= undoList.endUnforgotten()) {
        loseMark(); // it was among the steps to redo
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
            loseMark();
            changes.add(Change::cleanChanged);
        }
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
    } else if (!undoList.emptyUnforgotten()) {
        moveLast(undoList, redoList, 0, [](Undo& undoer) { undoer.undo(); });
    }
}

inline void UndoFrontEnd::redo()
{
    if (mode != 0) [[unlikely]] {
        redoGenerally();
    } else if (!redoList.emptyUnforgotten()) {
        moveLast(redoList, undoList, 0, [](Undo& undoer) { undoer.redo(); });
    }
}

// The entry is appended to `to` before the undoer's call, so that the only
// allocation comes first, and taken off again if the call throws. `mode` is
// `calm` before and after, `busy` added during the call: plain stores, where
// `calm` is known.
template <typename Perform>
inline void UndoFrontEnd::moveLast(Side& from, Side& to, unsigned calm, Perform perform)
{
    Undo* undoer = from.top();
    to.push(undoer);
    mode = calm | busy;
    try {
        perform(*undoer);
    } catch (...) {
        mode = calm;
        to.pop();
        throw;
    }
    mode = calm;
    from.pop();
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
