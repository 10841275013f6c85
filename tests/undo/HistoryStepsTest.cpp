// SPDX-License-Identifier: MIT
// Steps, groups, labels, the clean mark, the limit, amending, clear and the
// listener, as scripted sessions over recording undoers; then the history
// under throwing undoers, failing allocations and misuse.

#include "undo/UndoFrontEnd.h"

#include "FailingAllocator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <new>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

// An undoer that counts its records, logs each call made on it ("A.undo")
// and can be told to throw from its next undo or redo.
class RecordingUndoer final : public Undo {
public:
    RecordingUndoer(char probeName, std::string& callLog) : name(probeName), log(callLog) {}

    void act() { ++undoRecords; }
    void takeBackAct() { --undoRecords; }
    void reset()
    {
        undoRecords = 0;
        redoRecords = 0;
        failNext = false;
    }
    void undo() override { step(true); }
    void redo() override { step(false); }
    void clearRedo() override { redoRecords = 0; }
    void forgetOldest() override
    {
        EXPECT_GT(undoRecords, 0) << name << " has no undo record to forget";
        --undoRecords;
        note(".forget");
    }

    const char name;
    int undoRecords = 0;
    int redoRecords = 0;
    bool failNext = false;

private:
    // Moves one record from the undo records to the redo records or back.
    void step(bool undoing)
    {
        int& from = undoing ? undoRecords : redoRecords;
        int& to = undoing ? redoRecords : undoRecords;
        const char* call = undoing ? ".undo" : ".redo";
        note(call);
        if (failNext) {
            failNext = false;
            throw std::runtime_error("undoer failed");
        }
        EXPECT_GT(from, 0) << name << call << " without a record";
        --from;
        ++to;
    }

    void note(const char* call) { log += (log.empty() ? "" : " ") + (name + std::string(call)); }

    std::string& log;
};

class HistoryStepsTest : public ::testing::Test {
protected:
    std::string calls;
    RecordingUndoer a{'A', calls};
    RecordingUndoer b{'B', calls};
    RecordingUndoer c{'C', calls};
    UndoFrontEnd history;

    RecordingUndoer& undoer(char name) { return name == 'A' ? a : name == 'B' ? b : c; }

    // A fresh history over undoers without records, and an empty log.
    void startOver()
    {
        history = UndoFrontEnd();
        for (RecordingUndoer* probe : {&a, &b, &c}) {
            probe->reset();
        }
        calls.clear();
    }

    // Installs a listener that logs "!" and the steps then in effect.
    void listen()
    {
        history.setListener([this](const UndoFrontEnd& changed) {
            calls += (calls.empty() ? "!" : " !") + std::to_string(changed.undoSteps());
        });
    }

    // Runs a script of space-separated operations: "A" a new action of
    // undoer A, "U" undo, "R" redo, "(label" beginGroup, ")" endGroup, "M"
    // markClean, "L2" setUndoLimit(2), "~A" amendLast(A), "X" clear.
    void run(const std::string& script)
    {
        std::istringstream words(script);
        for (std::string word; words >> word;) {
            const char first = word[0];
            if (word == "U") {
                history.undo();
            } else if (word == "R") {
                history.redo();
            } else if (first == '(') {
                history.beginGroup(word.substr(1));
            } else if (word == ")") {
                history.endGroup();
            } else if (word == "M") {
                history.markClean();
            } else if (word == "X") {
                history.clear();
            } else if (first == 'L') {
                history.setUndoLimit(std::stoul(word.substr(1)));
            } else if (first == '~') {
                ASSERT_TRUE(history.canAmend(&undoer(word[1]))) << word;
                history.amendLast(&undoer(word[1]));
            } else {
                // A model keeps its own strong guarantee: its record goes
                // again if the history could not take the action.
                RecordingUndoer& actor = undoer(first);
                actor.act();
                try {
                    history.addUndo(&actor);
                } catch (...) {
                    actor.takeBackAct();
                    throw;
                }
            }
        }
    }

    static std::string names(const std::vector<Undo*>& list)
    {
        std::string text;
        for (const Undo* entry : list) {
            text += std::string(text.empty() ? "" : " ") + dynamic_cast<const RecordingUndoer&>(*entry).name;
        }
        return text;
    }

    // The whole visible state: "A B {2 label} | C {1} clean", each side's
    // entries oldest first, its steps and the label of its next step.
    [[nodiscard]] std::string state() const
    {
        const auto side = [](const std::vector<Undo*>& list, std::size_t steps, std::string_view label) {
            std::string text = names(list) + (list.empty() ? "{" : " {") + std::to_string(steps);
            return text + (label.empty() ? "" : " ") + std::string(label) + "}";
        };
        return side(history.undoHistory(), history.undoSteps(), history.undoLabel()) + " | " +
               side(history.redoHistory(), history.redoSteps(), history.redoLabel()) +
               (history.isClean() ? " clean" : " dirty");
    }

    // Every undoer's records match its entries on both sides.
    void expectInStep() const
    {
        for (const RecordingUndoer* probe : {&a, &b, &c}) {
            const auto entries = [probe](const std::vector<Undo*>& list) {
                return static_cast<int>(std::count(list.begin(), list.end(), probe));
            };
            EXPECT_EQ(entries(history.undoHistory()), probe->undoRecords) << probe->name << "'s undo records";
            EXPECT_EQ(entries(history.redoHistory()), probe->redoRecords) << probe->name << "'s redo records";
        }
    }
};

struct Session {
    const char* script;
    const char* calls; // what the undoers saw; "!n" a listener call with n steps in effect
    const char* state;
};

TEST_F(HistoryStepsTest, ScriptedSessions)
{
    const Session sessions[] = {
        // Nothing to do is silent, for the listener too.
        {"U R X M ( )", "", "{0} | {0} clean"},
        // A group is one step, undone most recent first and redone oldest first.
        {"(Edit A B ) U R", "!1 B.undo A.undo !0 A.redo B.redo !1", "A B {1 Edit} | {0} dirty"},
        // Nested groups join the outermost; inner labels are ignored.
        {"(Outer A (Inner B ) C ) U", "!1 C.undo B.undo A.undo !0", "{0} | C B A {1 Outer} clean"},
        // A group that recorded nothing is no step and keeps the redo history.
        {"A U ( ) R", "!1 A.undo !0 A.redo !1", "A {1} | {0} dirty"},
        {"A (g B C ) C U U U", "!1 !2 !3 C.undo !2 C.undo B.undo !1 A.undo !0", "{0} | C C B A {3} clean"},
        {"(g A ) B U", "!1 !2 B.undo !1", "A {1 g} | B {1} dirty"},
        // The clean mark: reached again by undo, lost once a new step replaces
        // the steps that led to it.
        {"A M B U", "!1 !1 !2 B.undo !1", "A {1} | B {1} clean"},
        {"A M M", "!1 !1", "A {1} | {0} clean"},
        {"A B M U U C U", "!1 !2 !2 B.undo !1 A.undo !0 !1 C.undo !0", "{0} | C {1} dirty"},
        // The limit: the oldest steps in effect go, a group as a whole; steps
        // waiting to be redone count but are never forgotten.
        {"A B C L2", "!1 !2 !3 A.forget !2", "B C {2} | {0} dirty"},
        {"(g A B ) C A L2", "!1 !2 !3 A.forget B.forget !2", "C A {2} | {0} dirty"},
        {"L2 A B C", "!1 !2 A.forget !2", "B C {2} | {0} dirty"},
        {"A B C U L2", "!1 !2 !3 C.undo !2 A.forget !1", "B {1} | C {1} dirty"},
        {"A B U U L1 C", "!1 !2 B.undo !1 A.undo !0 !1", "C {1} | {0} dirty"},
        {"L1 A (g B C )", "!1 A.forget !1", "B C {1 g} | {0} dirty"},
        {"L5 A B C L0 A", "!1 !2 !3 !4", "A B C A {4} | {0} dirty"},
        // A mark moves down with forgetting, and is lost with the step after it.
        {"A M B C L2 U U", "!1 !1 !2 !3 A.forget !2 C.undo !1 B.undo !0", "{0} | C B {2} clean"},
        {"A M B C L1 U", "!1 !1 !2 !3 A.forget B.forget !1 C.undo !0", "{0} | C {1} dirty"},
        // Amending keeps one step and discards the redo history, a clean mark in it too.
        {"A ~A U", "!1 !1 A.undo !0", "{0} | A {1} clean"},
        {"A B M U ~A R", "!1 !2 !2 B.undo !1 !1", "A {1} | {0} dirty"},
        // Clear forgets what is in effect and drops what waits to be redone.
        {"A (g B C ) U X", "!1 !2 C.undo B.undo !1 A.forget !0", "{0} | {0} clean"},
        {"A M X A", "!1 !1 A.forget !0 !1", "A {1} | {0} dirty"},
    };
    for (const Session& session : sessions) {
        SCOPED_TRACE(session.script);
        startOver();
        listen();
        run(session.script);
        EXPECT_EQ(calls, session.calls);
        EXPECT_EQ(state(), session.state);
        expectInStep();
    }
}

struct AmendCase {
    const char* script;
    char undoer;
    bool expected;
};

TEST_F(HistoryStepsTest, AmendingNeedsOneUngroupedActionOfTheUndoerNotAtTheCleanMark)
{
    const AmendCase cases[] = {
        {"", 'A', false},
        {"A", 'A', true},
        {"A", 'B', false},
        {"A M", 'A', false},
        {"A M B U", 'A', false},
        {"(g A )", 'A', false},
        {"A (g", 'A', false},
        {"A B U", 'A', true},
        {"A U", 'A', false},
    };
    for (const AmendCase& amend : cases) {
        SCOPED_TRACE(testing::Message() << amend.script << " amended by " << amend.undoer);
        startOver();
        run(amend.script);
        EXPECT_EQ(history.canAmend(&undoer(amend.undoer)), amend.expected);
    }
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
    EXPECT_EQ(history.registeredUndoers().size(), 3U);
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
// the listener is not called.
TEST_F(HistoryStepsTest, ThrowingUndoerLeavesTheHistoryInStep)
{
    const FailingCall cases[] = {
        {"A", 'A', "U", "A.undo", "A {1} | {0} dirty"},
        {"A U", 'A', "R", "A.redo", "{0} | A {1} clean"},
        {"(g A B A )", 'B', "U", "A.undo B.undo", "A B {1 g} | A {1 g} dirty"},
        {"(g A B A ) U", 'B', "R", "A.redo B.redo", "A {1 g} | A B {1 g} dirty"},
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
    expectInStep();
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
    };
    for (const AllocationCase& failing : cases) {
        for (long allowed = 0;; ++allowed) {
            SCOPED_TRACE(testing::Message()
                         << failing.script << ", then " << failing.operation << " with " << allowed << " allocations");
            startOver();
            run(failing.script);
            const std::string before = state();
            const std::vector<Undo*> registered = history.registeredUndoers();
            calls.clear();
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
            EXPECT_EQ(history.registeredUndoers(), registered);
            expectInStep();
        }
    }
}

TEST_F(HistoryStepsTest, FailedAllocationKeepsTheListener)
{
    listen();
    allowAllocations(0);
    EXPECT_THROW(history.setListener([](const UndoFrontEnd&) {}), std::bad_alloc);
    allowEveryAllocation();
    run("A");
    EXPECT_EQ(calls, "!1");
}

#if GTEST_HAS_DEATH_TEST && !defined(NDEBUG) && !defined(_WIN32)
// An undoer that calls back into its history from `undo`.
class ReenteringUndoer final : public Undo {
public:
    explicit ReenteringUndoer(UndoFrontEnd& owner) : history(owner) {}
    void undo() override { history.addUndo(this); }
    void redo() override {}
    void clearRedo() override {}

private:
    UndoFrontEnd& history;
};

// An undoer whose `clearRedo`, once armed, makes one call on its history.
class CallingBackUndoer final : public Undo {
public:
    void undo() override {}
    void redo() override {}
    void clearRedo() override
    {
        if (callBack) {
            callBack();
        }
    }

    std::function<void()> callBack;
};

// Every operation that changes a history, made from an undoer's clearRedo
// and from the listener, fails the assertion.
TEST(HistoryStepsDeathTest, EveryChangeFromInsideTheHistoryIsCaught)
{
    const std::pair<const char*, std::function<void(UndoFrontEnd&, Undo&)>> operations[] = {
        {"addUndo", [](UndoFrontEnd& h, Undo& u) { h.addUndo(&u); }},
        {"undo", [](UndoFrontEnd& h, Undo&) { h.undo(); }},
        {"redo", [](UndoFrontEnd& h, Undo&) { h.redo(); }},
        {"amendLast", [](UndoFrontEnd& h, Undo& u) { h.amendLast(&u); }},
        {"clear", [](UndoFrontEnd& h, Undo&) { h.clear(); }},
        {"beginGroup", [](UndoFrontEnd& h, Undo&) { h.beginGroup(); }},
        {"endGroup", [](UndoFrontEnd& h, Undo&) { h.endGroup(); }},
        {"markClean", [](UndoFrontEnd& h, Undo&) { h.markClean(); }},
        {"setUndoLimit", [](UndoFrontEnd& h, Undo&) { h.setUndoLimit(1); }},
    };
    testing::FLAGS_gtest_death_test_style = "threadsafe";
    for (const auto& named : operations) {
        SCOPED_TRACE(named.first);
        const std::function<void(UndoFrontEnd&, Undo&)>& operation = named.second;
        EXPECT_DEATH(
            {
                UndoFrontEnd history;
                CallingBackUndoer undoer;
                undoer.callBack = [&] { operation(history, undoer); };
                history.addUndo(&undoer);
            },
            "called back into its history");
        EXPECT_DEATH(
            {
                UndoFrontEnd history;
                CallingBackUndoer undoer;
                history.setListener([&](const UndoFrontEnd&) { operation(history, undoer); });
                history.addUndo(&undoer);
            },
            "called back into its history");
    }
}

struct Misuse {
    const char* what;
    std::function<void(UndoFrontEnd&, Undo&)> call;
    const char* message;
};

TEST(HistoryStepsDeathTest, MisuseIsCaught)
{
    const char* const reentry = "called back into its history";
    const Misuse misuses[] = {
        {"addUndo from undo",
            [](UndoFrontEnd& h, Undo&) {
                ReenteringUndoer undoer(h);
                h.addUndo(&undoer);
                h.undo();
            },
            reentry},
        {"undo from the listener",
            [](UndoFrontEnd& h, Undo& u) {
                h.setListener([&h](const UndoFrontEnd&) { h.undo(); });
                h.addUndo(&u);
            },
            reentry},
        {"undo with a group open",
            [](UndoFrontEnd& h, Undo& u) {
                h.addUndo(&u);
                h.beginGroup();
                h.undo();
            },
            "group open"},
        {"redo with a group open",
            [](UndoFrontEnd& h, Undo&) {
                h.beginGroup();
                h.redo();
            },
            "group open"},
        {"markClean with a group open",
            [](UndoFrontEnd& h, Undo&) {
                h.beginGroup();
                h.markClean();
            },
            "group open"},
        {"clear with a group open",
            [](UndoFrontEnd& h, Undo&) {
                h.beginGroup();
                h.clear();
            },
            "group open"},
        {"unmatched endGroup", [](UndoFrontEnd& h, Undo&) { h.endGroup(); }, "without a matching beginGroup"},
        {"amendLast without canAmend", [](UndoFrontEnd& h, Undo& u) { h.amendLast(&u); }, "without canAmend"},
    };
    testing::FLAGS_gtest_death_test_style = "threadsafe";
    for (const Misuse& misuse : misuses) {
        SCOPED_TRACE(misuse.what);
        EXPECT_DEATH(
            {
                std::string log;
                RecordingUndoer undoer('A', log);
                UndoFrontEnd history;
                misuse.call(history, undoer);
            },
            misuse.message);
    }
}
#endif

} // namespace
