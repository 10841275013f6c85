// SPDX-License-Identifier: MIT
// Misuse of a history. Every misuse is told to the history's handler once;
// a handler that returns has the call refused, changing nothing, except
// where it cannot be refused and the program ends. The default handler ends
// the program in a library built with assertions, and writes the message and
// returns in one built without (undo-misuse-release-tests, whose framework
// and tests are built with NDEBUG).

#include "undo/UndoFrontEnd.h"

#include "RecordingUndoer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>

namespace {

#ifdef NDEBUG
// Runs a table of wrong calls through two parameterised tests, one with a recording handler
// installed and one with the default handler restored. The fixture builds the same small history
// before every case; the test then either expects the process to die with the case's message, or
// makes the call and compares the history with a snapshot taken just before. Which of the two
// happens depends on the case and, under the default handler, on `assertions`. A last test, for
// builds with assertions, makes a list of operations from two places inside a history.
constexpr bool assertions = false;
#else
constexpr bool assertions = true;
#endif

struct Misuse {
    // Also the source of the test's name, and searched by `expectRefused` for "group open": a case
    // that leaves a group open must have those words here, and no other case may.
    const char* what;
    std::function<void(HistoryScriptTest&)> call;
    // A fragment of what the handler is told. The death tests join it into a regular expression,
    // so it must hold no character special to one.
    const char* message;
    bool refusable; // without assertions: refused rather than fatal
    // The state after the call, when the call itself changes something
    // around the refused misuse; otherwise the state stays as it was.
    const char* after = nullptr;
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter; without it, a
// failure would show the struct's raw bytes.
void PrintTo(const Misuse& misuse, std::ostream* out)
{
    *out << misuse.what;
}

const char* const reentry = "called back into its history";

// Each call starts from the state `SetUp` leaves, "A {1} | B {1} dirty": two steps in all, so
// goTo(3) and stepLabel(2) are each the first value out of range. C is not registered yet.
const Misuse misuses[] = {
    {"addUndo of null", [](HistoryScriptTest& t) { t.history.addUndo(nullptr); }, "null undoer", true},
    {"addUndo from undo",
        [](HistoryScriptTest& t) {
            // The undoer that calls back must be the one the script reaches: "U" undoes A's
            // action, while "R" in the next case redoes B's.
            t.a.callBack = [&t] { t.history.addUndo(&t.a); };
            t.run("U");
        },
        reentry,
        false},
    {"addUndo from redo",
        [](HistoryScriptTest& t) {
            t.b.callBack = [&t] { t.history.addUndo(&t.b); };
            t.run("R");
        },
        reentry,
        false},
    {"undo from the listener",
        [](HistoryScriptTest& t) {
            // The new action of C is complete when the listener runs, so it stays and B's redo
            // step is gone; had the nested undo worked, one step would be in effect instead of
            // two.
            t.history.setListener([&t](const UndoFrontEnd&, UndoFrontEnd::Changes) { t.history.undo(); });
            t.run("C");
        },
        reentry,
        true,
        "A C {2} | {0} dirty"},
    {"goTo from clearRedo",
        [](HistoryScriptTest& t) {
            // Adding C's action calls clearRedo on C too, which is where this runs.
            t.c.callBack = [&t] { t.history.goTo(0); };
            t.run("C");
        },
        reentry,
        true,
        "A C {2} | {0} dirty"},
    {"removeUndoer from the listener",
        [](HistoryScriptTest& t) {
            // Undoing A leaves no step in effect, where the history began clean; B still listed on
            // the redo side shows that its removal was refused.
            t.history.setListener([&t](const UndoFrontEnd&, UndoFrontEnd::Changes) { t.history.removeUndoer(&t.b); });
            t.run("U");
        },
        reentry,
        true,
        "{0} | B A {2} clean"},
    {"undo with a group open", [](HistoryScriptTest& t) { t.run("(g U"); }, "group open", true},
    {"redo with a group open", [](HistoryScriptTest& t) { t.run("(g R"); }, "group open", true},
    {"markClean with a group open", [](HistoryScriptTest& t) { t.run("(g M"); }, "group open", true},
    {"clear with a group open", [](HistoryScriptTest& t) { t.run("(g X"); }, "group open", true},
    {"goTo with a group open", [](HistoryScriptTest& t) { t.run("(g G0"); }, "group open", true},
    {"unmatched endGroup", [](HistoryScriptTest& t) { t.run(")"); }, "without a matching beginGroup", true},
    {"unmatched cancelGroup", [](HistoryScriptTest& t) { t.run("^"); }, "without a matching beginGroup", true},
    {"amendLast without canAmend", [](HistoryScriptTest& t) { t.history.amendLast(&t.b); }, "without canAmend", true},
    {"goTo beyond the last step", [](HistoryScriptTest& t) { t.run("G3"); }, "beyond the last step", true},
    {"stepLabel beyond the last step",
        [](HistoryScriptTest& t) { EXPECT_EQ(t.history.stepLabel(2), ""); },
        "beyond the last step",
        true},
    {"removeUndoer with a group open", [](HistoryScriptTest& t) { t.run("(g -A"); }, "group open", true},
    {"setBranching with an undoer that keeps none",
        [](HistoryScriptTest& t) { t.history.setBranching(true); },
        "keeps no branches",
        true},
    {"setBranching with a group open",
        [](HistoryScriptTest& t) {
            t.run("(g");
            // A and B keep no branches here either, so expecting this one message also requires
            // the open group to be reported first.
            t.history.setBranching(true);
        },
        "group open",
        true},
    {"goToStep to a step not kept", [](HistoryScriptTest& t) { t.history.goToStep(3); }, "not kept", true},
    {"goToStep in a tree to a step not kept",
        [](HistoryScriptTest& t) {
            // Both registered undoers must keep branches before branching is turned on; otherwise
            // setBranching would be a misuse of its own, and the handler would be told twice.
            t.a.keeping = t.b.keeping = true;
            t.history.setBranching(true);
            t.history.goToStep(3);
        },
        "not kept",
        true},
    {"goToStep with a group open",
        [](HistoryScriptTest& t) {
            t.run("(g");
            t.history.goToStep(0);
        },
        "group open",
        true},
    {"earlier with a group open",
        [](HistoryScriptTest& t) {
            t.run("(g");
            t.history.earlier();
        },
        "group open",
        true},
    {"later with a group open",
        [](HistoryScriptTest& t) {
            t.run("(g");
            t.history.later();
        },
        "group open",
        true},
    {"chooseRedoBranch beyond the children",
        [](HistoryScriptTest& t) { t.history.chooseRedoBranch(1); },
        "beyond the current step's children",
        true},
    {"an undoer that keeps no branches joins a tree",
        [](HistoryScriptTest& t) {
            t.a.keeping = t.b.keeping = true;
            t.history.setBranching(true);
            // A and B keep branches but C does not, and its first action would register it in the
            // tree.
            t.run("C");
        },
        "keeps no branches",
        false},
    {"forgetCleanMark from the listener",
        [](HistoryScriptTest& t) {
            t.history.setListener([&t](const UndoFrontEnd&, UndoFrontEnd::Changes) { t.history.forgetCleanMark(); });
            // Marking moves the clean mark from 0 steps to 1, so the listener is called; a state
            // that still reads clean shows that the mark was not forgotten.
            t.run("M");
        },
        reentry,
        true,
        "A {1} | B {1} clean"},
};

// HistoryScriptTest already derives from testing::Test, so only the parameter interface is added:
// TestWithParam would bring in a second Test base.
class MisuseTest : public HistoryScriptTest, public ::testing::WithParamInterface<Misuse> {
protected:
    // One step in effect and one to redo, so that a change would show. The
    // handler records into this test, as an application's into its logger:
    // one line each, also written to standard error for the death tests.
    void SetUp() override
    {
        run("A B U");
        history.setMisuseHandler([this](std::string_view what) {
            // One newline for each telling, so counting newlines counts tellings.
            told += std::string(what) + '\n';
            // A string_view need not end in a null character, hence the explicit length.
            static_cast<void>(std::fprintf(stderr, "told: %.*s\n", static_cast<int>(what.size()), what.data()));
        });
    }

    std::string told;
};

// The history's state and its registered undoers, before a misuse.
struct Before {
    // Text rather than the history's own views, which would not preserve the state from before the
    // call.
    std::string state;
    std::string registered;
};

// The state after a refused misuse, and the undoers still in step.
void expectRefused(HistoryScriptTest& t, const Misuse& misuse, const Before& before)
{
    // Disarmed first, since ending the group below could otherwise call back into the history and
    // be a fresh misuse.
    t.a.callBack = nullptr;
    t.b.callBack = nullptr;
    t.c.callBack = nullptr;
    t.history.setListener({});
    if (std::string(misuse.what).find("group open") != std::string::npos) {
        t.run(")"); // the group it opened, empty
    }
    EXPECT_EQ(t.state(), misuse.after != nullptr ? std::string(misuse.after) : before.state);
    // A case with its own end state may have registered C on the way, so the registrations are
    // compared only where nothing should have changed.
    if (misuse.after == nullptr) {
        EXPECT_EQ(names(t.history.registeredUndoers()), before.registered);
    }
    t.expectInStep();
}

TEST_P(MisuseTest, IsToldToTheHandlerOnceThenRefused)
{
    const Misuse& misuse = GetParam();
    if (!misuse.refusable) {
        // This style runs the test binary again for the child, which goes through `SetUp` afresh
        // before making the call.
        testing::FLAGS_gtest_death_test_style = "threadsafe";
        // The child's `told` is lost with it; only its standard error can be matched. The
        // handler's line there shows that it was told before the program ended.
        EXPECT_DEATH(misuse.call(*this), std::string("told: .*") + misuse.message);
        return;
    }
    const Before before{state(), names(history.registeredUndoers())};
    misuse.call(*this);
    EXPECT_EQ(std::count(told.begin(), told.end(), '\n'), 1) << told;
    EXPECT_NE(told.find(misuse.message), std::string::npos) << told;
    expectRefused(*this, misuse, before);
}

TEST_P(MisuseTest, DefaultHandlerStopsOnlyWithAssertions)
{
    history.setMisuseHandler({}); // an empty function restores it
    const Misuse& misuse = GetParam();
    // With assertions every case is fatal here, the refusable ones too; without them only those
    // that cannot be refused.
    if (assertions || !misuse.refusable) {
        testing::FLAGS_gtest_death_test_style = "threadsafe";
        EXPECT_DEATH(misuse.call(*this), std::string("UndoFrontEnd: .*") + misuse.message);
        return;
    }
    const Before before{state(), names(history.registeredUndoers())};
    testing::internal::CaptureStderr();
    misuse.call(*this);
    const std::string written = testing::internal::GetCapturedStderr();
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(written.rfind("UndoFrontEnd: ", 0), 0U) << written;
    EXPECT_NE(written.find(misuse.message), std::string::npos) << written;
    expectRefused(*this, misuse, before);
}

// Death tests need fork(): not on Windows.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(MisuseTest);

#if GTEST_HAS_DEATH_TEST && !defined(_WIN32)
INSTANTIATE_TEST_SUITE_P(
    EveryMisuse, MisuseTest, testing::ValuesIn(misuses), [](const testing::TestParamInfo<Misuse>& described) {
        std::string name;
        for (const char* c = described.param.what; *c != '\0'; ++c) {
            // Test names may hold only letters, digits and underscores: "goTo beyond the last
            // step" becomes "goTo_beyond_the_last_step". Digits turn into underscores as well, so
            // two cases must differ in more than a digit, or their names would clash.
            name += (*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z') ? *c : '_';
        }
        return name;
    });

// Every operation that changes a history, made from an undoer's clearRedo
// and from the listener, is re-entry.
TEST(MisuseDeathTest, EveryChangeFromInsideTheHistoryIsCaught)
{
    if (!assertions) {
        GTEST_SKIP() << "without assertions, refused re-entry is checked above";
    }
    // Some of these would be wrong for another reason too, such as endGroup with no group open;
    // the message expected is still the one for re-entry.
    const std::pair<const char*, std::function<void(UndoFrontEnd&, Undo&)>> operations[] = {
        {"addUndo", [](UndoFrontEnd& h, Undo& u) { h.addUndo(&u); }},
        {"undo", [](UndoFrontEnd& h, Undo&) { h.undo(); }},
        {"redo", [](UndoFrontEnd& h, Undo&) { h.redo(); }},
        {"amendLast", [](UndoFrontEnd& h, Undo& u) { h.amendLast(&u); }},
        {"clear", [](UndoFrontEnd& h, Undo&) { h.clear(); }},
        {"beginGroup", [](UndoFrontEnd& h, Undo&) { h.beginGroup(); }},
        {"endGroup", [](UndoFrontEnd& h, Undo&) { h.endGroup(); }},
        {"cancelGroup", [](UndoFrontEnd& h, Undo&) { h.cancelGroup(); }},
        {"markClean", [](UndoFrontEnd& h, Undo&) { h.markClean(); }},
        {"setUndoLimit", [](UndoFrontEnd& h, Undo&) { h.setUndoLimit(1); }},
        {"goTo", [](UndoFrontEnd& h, Undo&) { h.goTo(0); }},
        {"removeUndoer", [](UndoFrontEnd& h, Undo& u) { h.removeUndoer(&u); }},
        {"forgetCleanMark", [](UndoFrontEnd& h, Undo&) { h.forgetCleanMark(); }},
        {"setListener", [](UndoFrontEnd& h, Undo&) { h.setListener({}); }},
    };
    testing::FLAGS_gtest_death_test_style = "threadsafe";
    for (const auto& [name, operation] : operations) {
        SCOPED_TRACE(name);
        // A plain reference, because not every compiler lets a lambda capture a structured
        // binding.
        const auto& call = operation;
        // Everything is built inside the statement, so it exists in the child alone, with the
        // default handler in place. Adding the first action calls clearRedo on the undoer, which
        // makes the nested call.
        EXPECT_DEATH(
            {
                std::string log;
                UndoFrontEnd history;
                RecordingUndoer undoer('A', log);
                undoer.callBack = [&] { call(history, undoer); };
                history.addUndo(&undoer);
            },
            reentry);
        // Here the undoer stays passive, and the nested call comes from the listener, told of the
        // added action.
        EXPECT_DEATH(
            {
                std::string log;
                UndoFrontEnd history;
                RecordingUndoer undoer('A', log);
                history.setListener([&](const UndoFrontEnd&, UndoFrontEnd::Changes) { call(history, undoer); });
                history.addUndo(&undoer);
            },
            reentry);
    }
}
#endif

} // namespace
