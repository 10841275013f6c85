// SPDX-License-Identifier: MIT
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>

#include "undo/UndoFrontEnd.h"

// An undoer that counts its records and logs each call made on it ("A.undo";
// "A.clearRedo" only when asked), and can be told to throw from its next undo
// or redo.
class RecordingUndoer final : public Undo {
public:
    RecordingUndoer(char probeName, std::string& callLog) : name(probeName), log(callLog) {}

    void undo() override { step(true); }
    void redo() override { step(false); }
    void clearRedo() override
    {
        callingBack();
        redoRecords = 0;
        if (logClearRedo) {
            note(".clearRedo");
        }
    }
    void forgetOldest() override
    {
        EXPECT_GT(undoRecords, 0) << name << " has no undo record to forget";
        --undoRecords;
        note(".forget");
    }

    [[nodiscard]] bool keepsBranches() const noexcept override { return keeping; }

    const char name;
    bool keeping = false;
    int undoRecords = 0;
    int redoRecords = 0;
    bool failNext = false;
    bool logClearRedo = false;
    // Called at the start of every call made on this undoer, when set: for
    // calls back into the history.
    std::function<void()> callBack;

private:
    void callingBack() const
    {
        if (callBack) {
            callBack();
        }
    }

    // Moves one record from the undo records to the redo records or back.
    void step(bool undoing)
    {
        int& from = undoing ? undoRecords : redoRecords;
        int& to = undoing ? redoRecords : undoRecords;
        const char* call = undoing ? ".undo" : ".redo";
        note(call);
        callingBack();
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

// The undoers' names in a history view, oldest first: "A B A".
inline std::string names(std::span<Undo* const> list)
{
    std::string text;
    for (const Undo* entry : list) {
        text += std::string(text.empty() ? "" : " ") + dynamic_cast<const RecordingUndoer&>(*entry).name;
    }
    return text;
}

// A history over three recording undoers A, B and C, driven by scripts.
// Public, so that tables of lambdas can drive it.
class HistoryScriptTest : public ::testing::Test {
public:
    std::string calls;
    RecordingUndoer a{'A', calls};
    RecordingUndoer b{'B', calls};
    RecordingUndoer c{'C', calls};
    // A history cannot move; a fresh one is made in the same place.
    std::optional<UndoFrontEnd> storage;
    UndoFrontEnd& history = storage.emplace();

    RecordingUndoer& undoer(char name) { return name == 'A' ? a : name == 'B' ? b : c; }

    // Logs "!" and the steps then in effect for every listener call, "+"
    // for a call while a group is open.
    void listen()
    {
        history.setListener([this](const UndoFrontEnd& changed, UndoFrontEnd::Changes changes) {
            const char* mark = changes.contains(UndoFrontEnd::Change::inGroup) ? "+" : "!";
            calls += (calls.empty() ? "" : " ") + (mark + std::to_string(changed.undoSteps()));
        });
    }

    // Runs a script of space-separated operations: "A" a new action of
    // undoer A, "U" undo, "R" redo, "(label" beginGroup, ")" endGroup, "^"
    // cancelGroup, "M" markClean, "F" forgetCleanMark, "L2" setUndoLimit(2),
    // "G2" goTo(2), "S" goTo the clean mark, "~A" amendLast(A), "X" clear,
    // "-A" removeUndoer(A).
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
            } else if (word == "^") {
                history.cancelGroup();
            } else if (word == "M") {
                history.markClean();
            } else if (word == "F") {
                history.forgetCleanMark();
            } else if (word == "X") {
                history.clear();
            } else if (first == 'L') {
                history.setUndoLimit(std::stoul(word.substr(1)));
            } else if (first == 'G') {
                history.goTo(std::stoul(word.substr(1)));
            } else if (first == '~') {
                ASSERT_TRUE(history.canAmend(&undoer(word[1]))) << word;
                history.amendLast(&undoer(word[1]));
            } else if (word == "S") {
                ASSERT_TRUE(history.cleanSteps().has_value()) << "no saved state to revert to";
                history.goTo(*history.cleanSteps());
            } else if (first == '-') {
                RecordingUndoer& leaving = undoer(word[1]);
                history.removeUndoer(&leaving);
                const auto registered = history.registeredUndoers();
                if (std::find(registered.begin(), registered.end(), &leaving) == registered.end()) {
                    leaving.undoRecords = leaving.redoRecords = 0; // its records go with it
                }
            } else {
                // A model keeps its own strong guarantee: its record goes
                // again if the history could not take the action.
                RecordingUndoer& actor = undoer(first);
                ++actor.undoRecords;
                try {
                    history.addUndo(&actor);
                } catch (...) {
                    --actor.undoRecords;
                    throw;
                }
            }
        }
    }

    // The whole visible state: "A B {2 label} | C {1} clean", each side's
    // entries oldest first, its steps and the label of its next step.
    [[nodiscard]] std::string state() const
    {
        const auto side = [](std::span<Undo* const> list, std::size_t steps, std::string_view label) {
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
            const auto entries = [probe](std::span<Undo* const> list) {
                return static_cast<int>(std::count(list.begin(), list.end(), probe));
            };
            EXPECT_EQ(entries(history.undoHistory()), probe->undoRecords) << probe->name << "'s undo records";
            EXPECT_EQ(entries(history.redoHistory()), probe->redoRecords) << probe->name << "'s redo records";
        }
    }

    // A session: a script, what the undoers and the listener saw ("!n" a
    // listener call with n steps in effect, "+n" one inside a group), and
    // the state it leaves.
    struct Session {
        const char* script;
        const char* calls;
        const char* state;
    };

    template <std::size_t count>
    void expectSessions(const Session (&sessions)[count])
    {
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

    // A fresh history over undoers without records, and an empty log.
    void startOver()
    {
        storage.emplace();
        for (RecordingUndoer* probe : {&a, &b, &c}) {
            probe->undoRecords = 0;
            probe->redoRecords = 0;
            probe->failNext = false;
        }
        calls.clear();
    }
};
