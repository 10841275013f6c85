// SPDX-License-Identifier: MIT
// Steps and what works on them, a table per behaviour of scripted sessions
// over recording undoers; then the history under throwing undoers and
// failing allocations.

#include "undo/UndoFrontEnd.h"

#include "FailingAllocator.h"
#include "RecordingUndoer.h"

#include <gtest/gtest.h>

#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using HistoryStepsTest = HistoryScriptTest;

TEST_F(HistoryStepsTest, AGroupIsOneStep)
{
    const Session sessions[] = {
        // Nothing to do is silent, for the listener too.
        {"U R X M ( ) ( ^", "", "{0} | {0} clean"},
        // Undone most recent first and redone oldest first.
        {"(Edit A B ) U R", "+1 +1 !1 B.undo A.undo !0 A.redo B.redo !1", "A B {1 Edit} | {0} dirty"},
        // Nested groups join the outermost; inner labels are ignored.
        {"(Outer A (Inner B ) C ) U", "+1 +1 +1 !1 C.undo B.undo A.undo !0", "{0} | C B A {1 Outer} clean"},
        // A group that recorded nothing is no step and keeps the redo history.
        {"A U ( ) R", "!1 A.undo !0 A.redo !1", "A {1} | {0} dirty"},
        {"A (g B C ) C U U U", "!1 +2 +2 !2 !3 C.undo !2 C.undo B.undo !1 A.undo !0", "{0} | C C B A {3} clean"},
        {"(g A ) B U", "+1 !1 !2 B.undo !1", "A {1 g} | B {1} dirty"},
        // While open, its actions so far are the last step, as the listener hears.
        {"A (g B C", "!1 +2 +2", "A B C {2} | {0} dirty"},
    };
    expectSessions(sessions);
}

TEST_F(HistoryStepsTest, TheCleanMarkIsReachedAgainUntilItsStepsAreReplaced)
{
    const Session sessions[] = {
        {"A M B U", "!1 !1 !2 B.undo !1", "A {1} | B {1} clean"},
        {"A M M", "!1 !1", "A {1} | {0} clean"},
        {"A B M U U C U", "!1 !2 !2 B.undo !1 A.undo !0 !1 C.undo !0", "{0} | C {1} dirty"},
    };
    expectSessions(sessions);
}

TEST_F(HistoryStepsTest, TheLimitForgetsTheOldestStepsInEffect)
{
    const Session sessions[] = {
        {"A B C L2", "!1 !2 !3 A.forget !2", "B C {2} | {0} dirty"},
        {"(g A B ) C A L2", "+1 +1 !1 !2 !3 A.forget B.forget !2", "C A {2} | {0} dirty"},
        {"L2 A B C", "!1 !2 A.forget !2", "B C {2} | {0} dirty"},
        {"L1 A (g B C )", "!1 +2 +2 A.forget !1", "B C {1 g} | {0} dirty"},
        {"L5 A B C L0 A", "!1 !2 !3 !4", "A B C A {4} | {0} dirty"},
        // Steps waiting to be redone are neither counted nor forgotten, and a
        // redo forgets nothing.
        {"A B C U L2", "!1 !2 !3 C.undo !2", "A B {2} | C {1} dirty"},
        {"A B U U L1 C", "!1 !2 B.undo !1 A.undo !0 !1", "C {1} | {0} dirty"},
        {"A B C U U L1 R R", "!1 !2 !3 C.undo !2 B.undo !1 B.redo !2 C.redo !3", "A B C {3} | {0} dirty"},
        // With a group open it waits for the next step; an empty group is none.
        {"A B ( L1 ) C", "!1 !2 A.forget B.forget !1", "C {1} | {0} dirty"},
        // Forgotten storage is reused: positions stay right across it.
        {"L2 A B A B A B U U R R",
            "!1 !2 A.forget !2 B.forget !2 A.forget !2 B.forget !2 B.undo !1 A.undo !0 A.redo !1 "
            "B.redo !2",
            "A B {2} | {0} dirty"},
        {"L1 (g A B ) (h C A ) (i B C ) U R",
            "+1 +1 !1 +2 +2 A.forget B.forget !1 +2 +2 C.forget A.forget !1 C.undo B.undo !0 B.redo C.redo !1",
            "B C {1 i} | {0} dirty"},
        // A mark moves down with forgetting, and is lost with the step after it.
        {"A M B C L2 U U", "!1 !1 !2 !3 A.forget !2 C.undo !1 B.undo !0", "{0} | C B {2} clean"},
        {"A M B C L1 U", "!1 !1 !2 !3 A.forget B.forget !1 C.undo !0", "{0} | C {1} dirty"},
    };
    expectSessions(sessions);
}

// An undoer that keeps nothing and logs nothing: what the history itself
// allocates, alone.
class Silent final : public Undo {
public:
    void undo() override {}
    void redo() override {}
    void clearRedo() override {}
};

// A full limit reuses its storage: after a while, entries and group records
// alike are compacted in place, and no step allocates, so that the history
// holds a bounded size however long it runs.
TEST(HistoryLimitTest, AFullLimitAllocatesNothingOnceItsStorageIsReused)
{
    UndoFrontEnd history;
    Silent grouped;
    Silent alone;
    history.setUndoLimit(8);
    const auto steps = [&](int count) {
        for (int i = 0; i < count; ++i) {
            history.beginGroup();
            history.addUndo(&grouped);
            history.addUndo(&grouped);
            history.endGroup();
            history.addUndo(&alone);
        }
    };
    steps(100);
    bool allocated = false;
    allowAllocations(0);
    try {
        steps(10'000);
    } catch (const std::bad_alloc&) {
        allocated = true;
    }
    allowEveryAllocation();
    EXPECT_FALSE(allocated);
    EXPECT_EQ(history.undoSteps(), 8U);
}

struct AmendCase {
    const char* script;
    char undoer;
    bool expected;
};

TEST_F(HistoryStepsTest, AmendingMergesIntoTheLastStep)
{
    const AmendCase cases[] = {
        {"", 'A', false},
        {"A", 'A', true},
        {"A", 'B', false},
        {"A M", 'A', false},
        {"A M B U", 'A', false},
        {"(g A )", 'A', true},
        {"(g A B )", 'B', false},
        {"A (g", 'A', false},
        {"A B U", 'A', true},
        {"A U", 'A', false},
        // Inside a group: the innermost group's most recent action.
        {"(g A", 'A', true},
        {"(g A B", 'A', false},
        {"(g A (h", 'A', false},
        {"(g A (h B", 'B', true},
        {"A M (g A", 'A', true},
    };
    for (const AmendCase& amend : cases) {
        SCOPED_TRACE(testing::Message() << amend.script << " amended by " << amend.undoer);
        startOver();
        run(amend.script);
        EXPECT_EQ(history.canAmend(&undoer(amend.undoer)), amend.expected);
    }
    const Session sessions[] = {
        // One step, and the redo history goes, a clean mark in it too.
        {"A ~A U", "!1 !1 A.undo !0", "{0} | A {1} clean"},
        {"A B M U ~A R", "!1 !2 !2 B.undo !1 !1", "A {1} | {0} dirty"},
        // A labelled step of one action keeps its label.
        {"(Drag A ) ~A ~A", "+1 !1 !1 !1", "A {1 Drag} | {0} dirty"},
        // Inside a group: one entry, told while the group is open, and
        // cancelled with the group.
        {"(Drag A ~A ~A )", "+1 +1 +1 !1", "A {1 Drag} | {0} dirty"},
        {"B (Drag A ~A ~A ^", "!1 +2 +2 +2 A.undo !1", "B {1} | {0} dirty"},
        {"(g A B ~B ) U", "+1 +1 +1 !1 B.undo A.undo !0", "{0} | B A {1 g} clean"},
    };
    expectSessions(sessions);
}

TEST_F(HistoryStepsTest, ClearStartsOver)
{
    const Session sessions[] = {
        {"A (g B C ) U X", "!1 +2 +2 !2 C.undo B.undo !1 A.forget !0", "{0} | {0} clean"},
        {"A M X A", "!1 !1 A.forget !0 !1", "A {1} | {0} dirty"},
        {"L1 A B X A U", "!1 A.forget !1 B.forget !0 !1 A.undo !0", "{0} | A {1} clean"},
    };
    expectSessions(sessions);
}

// Amending and clearing discard every undoer's redo records, like a new action.
TEST_F(HistoryStepsTest, AmendAndClearCallClearRedoOnEveryUndoer)
{
    run("A B C U U ~A");
    EXPECT_EQ(b.redoRecords + c.redoRecords, 0);
    run("B C U U");
    EXPECT_EQ(b.redoRecords + c.redoRecords, 2);
    history.clear();
    expectInStep();
    EXPECT_EQ(names(history.registeredUndoers()), "A B C");
}

TEST_F(HistoryStepsTest, CancellingAGroupTakesItsActionsBack)
{
    const Session sessions[] = {
        {"A (g B C ^", "!1 +2 +2 C.undo B.undo !1", "A {1} | {0} dirty"},
        // The redo history its first action discarded stays discarded.
        {"A B U (g C ^ R", "!1 !2 B.undo !1 +2 C.undo !1", "A {1} | {0} dirty"},
        // A group that recorded nothing keeps it.
        {"A U ( ^ R", "!1 A.undo !0 A.redo !1", "A {1} | {0} dirty"},
        // The innermost group goes; the outer one goes on.
        {"(g A (h B ^ C )", "+1 +1 B.undo +1 +1 !1", "A C {1 g} | {0} dirty"},
        // Back where the group began, clean again.
        {"A M (g B ^", "!1 !1 +2 B.undo !1", "A {1} | {0} clean"},
    };
    expectSessions(sessions);
}

TEST_F(HistoryStepsTest, GoingToAStepMovesWholeStepsAndTellsOnce)
{
    const Session sessions[] = {
        {"A (g B C ) A G0", "!1 +2 +2 !2 !3 A.undo C.undo B.undo A.undo !0", "{0} | A C B A {3} clean"},
        {"A (g B C ) A G0 G2",
            "!1 +2 +2 !2 !3 A.undo C.undo B.undo A.undo !0 A.redo B.redo C.redo !2",
            "A B C {2 g} | A {1} dirty"},
        {"A B G2", "!1 !2", "A B {2} | {0} dirty"},
        // Revert to saved, forwards and backwards.
        {"A M B (g C A ) S", "!1 !1 !2 +3 +3 !3 A.undo C.undo B.undo !1", "A {1} | A C B {2} clean"},
        {"A B M U U S", "!1 !2 !2 B.undo !1 A.undo !0 A.redo B.redo !2", "A B {2} | {0} clean"},
    };
    expectSessions(sessions);
}

struct ListedSteps {
    const char* script;
    const char* labels; // every step's label oldest first, "." for none, then "@" and cleanSteps()
};

TEST_F(HistoryStepsTest, StepsAreListedOldestFirstThroughThoseToRedo)
{
    const ListedSteps cases[] = {
        {"", "@0"},
        {"A (g B C ) (h A ) U", ". g h @0"},
        {"A M B (g C ) U U", ". . g @1"},
        {"A B (g C A ) M U U U", ". . g @3"},
        {"(a A ) (b B ) (c C ) U U U", "a b c @0"},
        // The open group's actions are its step; the mark it made unreachable is gone.
        {"A M (g B ) U U (h C", "h @-"},
        {"L2 (a A ) (b B ) (c C ) M U", "b c @2"},
        {"A M B C L2", ". . @0"},
        {"A M B C L1", ". @-"},
    };
    for (const ListedSteps& listed : cases) {
        SCOPED_TRACE(listed.script);
        startOver();
        run(listed.script);
        // Step by step, and through the range of every step, which must agree.
        std::string labels;
        std::string listedByRange;
        for (std::size_t step = 0; step < history.undoSteps() + history.redoSteps(); ++step) {
            const std::string_view label = history.stepLabel(step);
            labels += (label.empty() ? std::string(".") : std::string(label)) + " ";
        }
        const UndoFrontEnd::StepRange steps = history.steps();
        std::size_t number = 0;
        for (auto it = steps.begin(); it != steps.end(); ++it, ++number) {
            EXPECT_EQ(it.step(), number);
            listedByRange += ((*it).empty() ? std::string(".") : std::string(*it)) + " ";
        }
        EXPECT_EQ(listedByRange, labels);
        EXPECT_EQ(steps.size(), history.undoSteps() + history.redoSteps());
        const std::optional<std::size_t> clean = history.cleanSteps();
        labels += "@" + (clean ? std::to_string(*clean) : std::string("-"));
        EXPECT_EQ(labels, listed.labels);
    }
}

TEST_F(HistoryStepsTest, ARemovedUndoerIsNeverCalledAgain)
{
    a.logClearRedo = true;
    run("A B X -A");
    EXPECT_EQ(names(history.registeredUndoers()), "B");
    calls.clear();
    run("B U R -C");
    EXPECT_EQ(calls, "B.undo B.redo");
    EXPECT_EQ(names(history.registeredUndoers()), "B");
    // It may come back with a new action.
    run("A");
    EXPECT_EQ(names(history.registeredUndoers()), "B A");
}

// The undoer's entries leave both sides, steps left empty vanish, groups keep
// their labels, no undoer is called, and the others go on as before.
TEST_F(HistoryStepsTest, RemovingAnUndoerTakesItsEntriesWithIt)
{
    const Session sessions[] = {
        {"A B A U -A", "!1 !2 !3 A.undo !2 !1", "B {1} | {0} dirty"},
        {"(g A B ) (h A ) C -A U U", "+1 +1 !1 +2 !2 !3 !2 C.undo !1 B.undo !0", "{0} | C B {2 g} dirty"},
        {"A B C U U -B R", "!1 !2 !3 C.undo !2 B.undo !1 !1 C.redo !2", "A C {2} | {0} dirty"},
        {"(g A B ) U -A R", "+1 +1 !1 B.undo A.undo !0 !0 B.redo !1", "B {1 g} | {0} dirty"},
        // A limit's forgotten steps are not counted.
        {"L2 A B A B -A", "!1 !2 A.forget !2 B.forget !2 !1", "B {1} | {0} dirty"},
        // The clean mark keeps its place among what stays, unless a removed
        // entry lay between it and the current position.
        {"A B M C -A U", "!1 !2 !2 !3 !2 C.undo !1", "B {1} | C {1} clean"},
        {"A M B -B", "!1 !1 !2 !1", "A {1} | {0} dirty"},
        {"A M B U U -B", "!1 !1 !2 B.undo !1 A.undo !0 !0", "{0} | A {1} dirty"},
        {"A B M U -A S", "!1 !2 !2 B.undo !1 !0 B.redo !1", "B {1} | {0} clean"},
        {"A B M U U C -C", "!1 !2 !2 B.undo !1 A.undo !0 !1 !0", "{0} | {0} dirty"},
        {"A M B U -A R", "!1 !1 !2 B.undo !1 !0 B.redo !1", "B {1} | {0} dirty"},
    };
    expectSessions(sessions);
    EXPECT_EQ(names(history.registeredUndoers()), "B");
}

TEST_F(HistoryStepsTest, ForgettingTheCleanMarkLosesTheSavedState)
{
    const Session sessions[] = {
        {"F", "!0", "{0} | {0} dirty"},
        {"A M F F", "!1 !1 !1", "A {1} | {0} dirty"},
        {"A M U F R", "!1 !1 A.undo !0 !0 A.redo !1", "A {1} | {0} dirty"},
        // With a group open, the group's end tells.
        {"A M (g B F )", "!1 !1 +2 !2", "A B {2 g} | {0} dirty"},
    };
    expectSessions(sessions);
    EXPECT_FALSE(history.cleanSteps().has_value());
}

struct ToldChanges {
    const char* before; // run before the listener is set
    const char* operation;
    const char* told; // each listener call's changes, calls separated by " ; "
};

TEST_F(HistoryStepsTest, TheListenerIsToldWhatChangedOncePerOperation)
{
    using Change = UndoFrontEnd::Change;
    const std::pair<Change, const char*> changeNames[] = {{Change::added, "added"},
        {Change::amended, "amended"},
        {Change::undone, "undone"},
        {Change::redone, "redone"},
        {Change::forgotten, "forgotten"},
        {Change::cancelled, "cancelled"},
        {Change::cleanChanged, "cleanChanged"},
        {Change::cleared, "cleared"},
        {Change::removed, "removed"},
        {Change::inGroup, "inGroup"}};
    const ToldChanges cases[] = {
        {"", "A", "added cleanChanged"},
        {"A", "A", "added"},
        {"A B M U U", "C", "added cleanChanged"},
        {"L1 A", "B", "added forgotten cleanChanged"},
        {"A B C", "L1", "forgotten cleanChanged"}, // the fresh state is forgotten with A
        {"A B C M", "L1", "forgotten"},
        {"A", "U", "undone cleanChanged"},
        {"A B", "U", "undone"},
        {"A B U U", "G2", "redone cleanChanged"},
        {"A", "~A", "amended"},
        {"A B M U", "~A", "amended cleanChanged"}, // the mark lay among the steps to redo
        {"A B", "M", "cleanChanged"},
        {"A", "X", "cleanChanged cleared"},
        {"A M", "X", "cleared"},
        {"", "(g A B )", "added cleanChanged inGroup ; added inGroup ; added cleanChanged"},
        {"A", "(g B ^", "added inGroup ; cancelled"},
        {"A", "( )", ""},
        {"A X", "-A", ""},
        {"A B M", "-A", "removed"}, // below the mark: the mark moves down with B
        {"A M B", "-A", "removed"},
        {"A M B", "-B", "cleanChanged removed"}, // B's change stays: the saved state is gone
        {"A B", "(g A ~A ~A ^", "added inGroup ; amended inGroup ; amended inGroup ; cancelled"},
        {"A",
            "(g (h B ~B ^ C )",
            "added inGroup ; amended inGroup ; cancelled inGroup ; added inGroup ; added amended cancelled"},
        {"A B", "G2 U R", "undone ; redone"},
    };
    for (const ToldChanges& expected : cases) {
        SCOPED_TRACE(testing::Message() << expected.before << ", then " << expected.operation);
        startOver();
        run(expected.before);
        std::string told;
        history.setListener([&](const UndoFrontEnd&, UndoFrontEnd::Changes changes) {
            told += told.empty() ? "" : " ; ";
            std::string call;
            for (const auto& [change, name] : changeNames) {
                call += changes.contains(change) ? (call.empty() ? "" : " ") + std::string(name) : "";
            }
            told += call;
        });
        run(expected.operation);
        EXPECT_EQ(told, expected.told);
    }
}

struct FailingCall {
    const char* script;
    char failing; // whose next undo or redo throws
    const char* operation;
    const char* calls;
    const char* state;
};

// An undoer that throws leaves the history in step: what moved stays moved,
// the failing entry stays, a group splits in two under the same label, and
// the listener hears of what moved before the exception leaves.
TEST_F(HistoryStepsTest, ThrowingUndoerLeavesTheHistoryInStep)
{
    const FailingCall cases[] = {
        {"A", 'A', "U", "A.undo", "A {1} | {0} dirty"},
        {"A U", 'A', "R", "A.redo", "{0} | A {1} clean"},
        {"A B C", 'B', "G0", "C.undo B.undo !2", "A B {2} | C {1} dirty"},
        // Taken back are discarded, the rest stays in the open group, as the
        // listener hears.
        {"A (g B C", 'B', "^", "C.undo B.undo +2", "A B {2} | {0} dirty"},
        {"(g A B A )", 'B', "U", "A.undo B.undo !1", "A B {1 g} | A {1 g} dirty"},
        {"(g A B A ) U", 'B', "R", "A.redo B.redo !1", "A {1 g} | A B {1 g} dirty"},
    };
    for (const FailingCall& failing : cases) {
        SCOPED_TRACE(testing::Message() << failing.script << ", then " << failing.operation);
        startOver();
        run(failing.script);
        listen();
        calls.clear();
        undoer(failing.failing).failNext = true;
        EXPECT_THROW(run(failing.operation), std::runtime_error);
        EXPECT_EQ(calls, failing.calls);
        EXPECT_EQ(state(), failing.state);
        expectInStep();
    }
    // Both halves of a split group go on as steps of their own.
    calls.clear();
    run("U U R R");
    EXPECT_EQ(calls, "A.undo !0 A.redo !1 B.redo A.redo !2");
    EXPECT_EQ(state(), "A B A {2 g} | {0} dirty");
    EXPECT_EQ(history.stepLabel(0), "g");
    EXPECT_EQ(history.stepLabel(1), "g");
    expectInStep();
}

// A split group is one step more: a mark above it counts it, one below not,
// and "revert to saved" still reaches the mark.
TEST_F(HistoryStepsTest, AMarkAboveASplitGroupCountsTheStepMore)
{
    const struct {
        const char* script;
        const char* operation;
        std::size_t cleanSteps;
    } cases[] = {
        {"(g A B A ) M", "U", 2},
        {"(g A B A ) M U", "R", 2},
        {"M (g A B A )", "U", 0},
        {"C M (g A B A ) U", "R", 1},
    };
    for (const auto& failing : cases) {
        SCOPED_TRACE(testing::Message() << failing.script << ", then " << failing.operation);
        startOver();
        run(failing.script);
        b.failNext = true;
        EXPECT_THROW(run(failing.operation), std::runtime_error);
        EXPECT_EQ(history.cleanSteps(), failing.cleanSteps);
        run("S");
        EXPECT_TRUE(history.isClean());
        expectInStep();
    }
}

struct AllocationCase {
    const char* script;
    const char* operation;
};

// Each operation, with its n-th allocation made to fail for n = 0, 1, ...
// until it succeeds: every failure leaves the history and the undoers as they
// were and calls no undoer.
TEST_F(HistoryStepsTest, FailedAllocationChangesNothing)
{
    const AllocationCase cases[] = {
        {"", "A"},
        {"A", "B"},
        {"A B C", "U"},
        {"A B C U U U", "R"},
        {"", "(a_label_too_long_for_the_small_string_buffer"},
        {"(g A B", ")"},
        {"(a_label_too_long_for_the_small_string_buffer A B )", "U"},
        {"(a_label_too_long_for_the_small_string_buffer A B ) U", "R"},
        {"(g A B ) C U", "U"},
        {"A (g B C ) A (h A )", "G0"},
        {"A (g B C ) A (h A ) G0", "G4"},
    };
    for (const AllocationCase& failing : cases) {
        for (long allowed = 0;; ++allowed) {
            SCOPED_TRACE(testing::Message()
                         << failing.script << ", then " << failing.operation << " with " << allowed << " allocations");
            startOver();
            run(failing.script);
            const std::string before = state();
            const std::string registered = names(history.registeredUndoers());
            calls.clear();
            calls.reserve(256); // the undoers' log must not be what runs out of memory
            allowAllocations(allowed);
            try {
                run(failing.operation);
                allowEveryAllocation();
                break;
            } catch (const std::bad_alloc&) {
                allowEveryAllocation();
            }
            EXPECT_EQ(calls, "");
            EXPECT_EQ(state(), before);
            EXPECT_EQ(names(history.registeredUndoers()), registered);
            expectInStep();
        }
    }
}

TEST_F(HistoryStepsTest, FailedAllocationKeepsTheListener)
{
    listen();
    allowAllocations(0);
    EXPECT_THROW(history.setListener([](const UndoFrontEnd&, UndoFrontEnd::Changes) {}), std::bad_alloc);
    allowEveryAllocation();
    run("A");
    EXPECT_EQ(calls, "!1");
}

// However many steps pass through a small limit, the last ones stay, grouped
// and not, across every reuse of the forgotten storage.
TEST_F(HistoryStepsTest, ManyStepsThroughASmallLimitKeepTheLastOnes)
{
    history.setUndoLimit(10);
    for (int i = 0; i < 10'000; ++i) {
        run(i % 3 == 0 ? "(g A B )" : "C");
    }
    EXPECT_EQ(history.undoSteps(), 10U);
    EXPECT_EQ(names(history.undoHistory()), "A B C C A B C C A B C C A B");
    expectInStep();
    calls.clear();
    run("G0");
    EXPECT_EQ(
        calls, "B.undo A.undo C.undo C.undo B.undo A.undo C.undo C.undo B.undo A.undo C.undo C.undo B.undo A.undo");
}

} // namespace
