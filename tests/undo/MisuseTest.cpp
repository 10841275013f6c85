// SPDX-License-Identifier: MIT
// Misuse of a history, built twice: with assertions every misuse stops the
// program with its message; without them (undo-misuse-release-tests) a
// misuse is refused and changes nothing, or, where it cannot be refused,
// still ends the program with its message.

#include "undo/UndoFrontEnd.h"

#include "RecordingUndoer.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

namespace {

#ifdef NDEBUG
constexpr bool assertions = false;
#else
constexpr bool assertions = true;
#endif

struct Misuse {
    const char* what;
    std::function<void(HistoryScriptTest&)> call;
    const char* message;
    bool refusable; // without assertions: refused rather than fatal
    // The state after the call, when the call itself changes something
    // around the refused misuse; otherwise the state stays as it was.
    const char* after = nullptr;
};

void PrintTo(const Misuse& misuse, std::ostream* out)
{
    *out << misuse.what;
}

const char* const reentry = "called back into its history";

const Misuse misuses[] = {
    {"addUndo of null", [](HistoryScriptTest& t) { t.history.addUndo(nullptr); }, "null undoer", true},
    {"addUndo from undo",
        [](HistoryScriptTest& t) {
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
            t.history.setListener([&t](const UndoFrontEnd&, UndoFrontEnd::Changes) { t.history.undo(); });
            t.run("C");
        },
        reentry,
        true,
        "A C {2} | {0} dirty"},
    {"goTo from clearRedo",
        [](HistoryScriptTest& t) {
            t.c.callBack = [&t] { t.history.goTo(0); };
            t.run("C");
        },
        reentry,
        true,
        "A C {2} | {0} dirty"},
    {"removeUndoer from the listener",
        [](HistoryScriptTest& t) {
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
    {"removeUndoer with entries",
        [](HistoryScriptTest& t) { t.history.removeUndoer(&t.a); },
        "removeUndoer of an undoer with entries",
        false},
};

class MisuseTest : public HistoryScriptTest, public ::testing::WithParamInterface<Misuse> {
protected:
    // One step in effect and one to redo, so that a change would show.
    void SetUp() override { run("A B U"); }
};

TEST_P(MisuseTest, IsCaught)
{
    const Misuse& misuse = GetParam();
    if (assertions || !misuse.refusable) {
        testing::FLAGS_gtest_death_test_style = "threadsafe";
        EXPECT_DEATH(misuse.call(*this), misuse.message);
        return;
    }
    const std::string before = state();
    const std::string registered = names(history.registeredUndoers());
    calls.clear();
    misuse.call(*this);
    a.callBack = nullptr;
    b.callBack = nullptr;
    c.callBack = nullptr;
    history.setListener({});
    if (std::string(misuse.what).find("group open") != std::string::npos) {
        run(")"); // the group it opened, empty
    }
    EXPECT_EQ(state(), misuse.after != nullptr ? std::string(misuse.after) : before);
    if (misuse.after == nullptr) {
        EXPECT_EQ(names(history.registeredUndoers()), registered);
    }
    expectInStep();
}

// Death tests need fork(): not on Windows.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(MisuseTest);

#if GTEST_HAS_DEATH_TEST && !defined(_WIN32)
INSTANTIATE_TEST_SUITE_P(
    EveryMisuse, MisuseTest, testing::ValuesIn(misuses), [](const testing::TestParamInfo<Misuse>& described) {
        std::string name;
        for (const char* c = described.param.what; *c != '\0'; ++c) {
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
        {"setListener", [](UndoFrontEnd& h, Undo&) { h.setListener({}); }},
    };
    testing::FLAGS_gtest_death_test_style = "threadsafe";
    for (const auto& [name, operation] : operations) {
        SCOPED_TRACE(name);
        const auto& call = operation;
        EXPECT_DEATH(
            {
                std::string log;
                UndoFrontEnd history;
                RecordingUndoer undoer('A', log);
                undoer.callBack = [&] { call(history, undoer); };
                history.addUndo(&undoer);
            },
            reentry);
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
