// SPDX-License-Identifier: MIT
// The benchmarks' floors against the history: on the sessions each floor's
// benchmarks run, every floor makes the same calls on its undoers as the
// history, and what it answers is what the history answers. A floor that
// computed something else would be timed doing less than the contract asks.
#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>

#include "FloorHistory.h"
#include "GestureFloor.h"
#include "SavedFloor.h"
#include "undo/UndoFrontEnd.h"

namespace {

// An undoer that logs every call made on it.
class LoggingUndoer final : public Undo {
public:
    LoggingUndoer(char undoerName, std::string& callLog) : name(undoerName), log(callLog) {}
    void undo() override { note("undo"); }
    void redo() override { note("redo"); }
    void clearRedo() override { note("clearRedo"); }
    void forgetOldest() noexcept override { note("forgetOldest"); }

private:
    void note(const char* call) { log += std::string(1, name) + "." + call + " "; }

    char name;
    std::string& log;
};

// The operations that not every history here has, each a no-op where it
// has not.
template <typename History>
void beginGroup(History& history)
{
    if constexpr (std::is_same_v<History, ContractFloorHistory>) {
        history.beginGroup(std::make_shared<const std::string>("g"));
    } else if constexpr (requires { history.endGroup(); }) {
        history.beginGroup("g");
    }
}
template <typename History>
void endGroup(History& history)
{
    if constexpr (requires { history.endGroup(); }) {
        history.endGroup();
    }
}
template <typename History>
void setUndoLimit(History& history, std::size_t steps)
{
    if constexpr (requires { history.setUndoLimit(steps); }) {
        history.setUndoLimit(steps);
    }
}
template <typename History>
void markClean(History& history)
{
    if constexpr (requires { history.markClean(); }) {
        history.markClean();
    }
}
template <typename History>
void goTo(History& history, std::size_t steps)
{
    if constexpr (requires { history.goTo(steps); }) {
        history.goTo(steps);
    }
}
template <typename History>
void amendLast(History& history, Undo* undoer)
{
    if constexpr (requires { history.amendLast(undoer); }) {
        history.amendLast(undoer);
    }
}
template <typename History>
void removeUndoer(History& history, Undo* undoer)
{
    if constexpr (requires { history.removeUndoer(undoer); }) {
        history.removeUndoer(undoer);
    }
}
template <typename History>
void cancelGroup(History& history)
{
    if constexpr (requires { history.cancelGroup(); }) {
        history.cancelGroup();
    }
}

// Runs `script` on `history`: "A" and "B" an action of that undoer, "U"
// undo, "R" redo, "(" and ")" a group labelled "g", and, where the history
// has them, "L2" a limit, "M" markClean, "G2" goTo, "~A" amendLast, "-B"
// removeUndoer, "^" cancelGroup. With `answers`, after each word it notes
// what the history answers: its steps, their labels and the clean mark's.
template <bool answers, typename History>
void run(History& history, const std::string& script, Undo& a, Undo& b, std::string& log)
{
    const auto undoer = [&](char name) -> Undo* { return name == 'A' ? &a : &b; };
    std::istringstream words(script);
    for (std::string word; words >> word;) {
        const std::size_t number = word.size() > 1 && word[1] >= '0' && word[1] <= '9' ? std::stoul(word.substr(1)) : 0;
        Undo* const named = undoer(word.back());
        if (word == "U") {
            history.undo();
        } else if (word == "R") {
            history.redo();
        } else if (word == "(") {
            beginGroup(history);
        } else if (word == ")") {
            endGroup(history);
        } else if (word[0] == 'L') {
            setUndoLimit(history, number);
        } else if (word == "M") {
            markClean(history);
        } else if (word[0] == 'G') {
            goTo(history, number);
        } else if (word[0] == '~') {
            amendLast(history, named);
        } else if (word[0] == '-') {
            removeUndoer(history, named);
        } else if (word == "^") {
            cancelGroup(history);
        } else {
            history.addUndo(named);
        }
        if constexpr (answers) {
            const std::optional<std::size_t> clean = history.cleanSteps();
            log += "| " + std::to_string(history.undoSteps()) + "/" + std::to_string(history.redoSteps()) + " @" +
                   (clean ? std::to_string(*clean) : "-") + (history.isClean() ? " clean" : "");
            for (std::size_t step = 0; step < history.undoSteps() + history.redoSteps(); ++step) {
                log += " " + std::string(history.stepLabel(step));
            }
            log += " :";
            for (const std::string_view label : history.steps()) {
                log += " " + std::string(label);
            }
            log += "\n";
        }
    }
}

template <bool answers, typename History>
std::string run(History& history, const std::string& script)
{
    std::string log;
    LoggingUndoer a('A', log);
    LoggingUndoer b('B', log);
    run<answers>(history, script, a, b, log);
    return log;
}

// Each script gives the same log on the floor as on the history.
template <typename Floor, std::size_t count>
void expectAgreement(const char* const (&scripts)[count])
{
    for (const char* script : scripts) {
        SCOPED_TRACE(script);
        UndoFrontEnd history;
        Floor floor;
        constexpr bool answers = requires
        {
            floor.cleanSteps();
        };
        const std::string expected = run<answers>(history, script);
        EXPECT_EQ(run<answers>(floor, script), expected);
    }
}

TEST(FloorAgreementTest, TheInlineFloorsMakeTheHistorysCalls)
{
    const char* const scripts[] = {
        "A B A U U R B",
        "A U U R R R B U A",
    };
    expectAgreement<FloorHistory>(scripts);
    expectAgreement<CursorHistory>(scripts);
}

TEST(FloorAgreementTest, TheContractFloorKeepsTheLimitAndTheGroups)
{
    const char* const scripts[] = {
        "L2 A B A B A U R",
        "L3 ( A B ) ( B A ) A ( A ) B U U R",
        "L1 ( A B A ) ( B ) A U R",
        "( A B ) A U U R R U B",
    };
    expectAgreement<ContractFloorHistory>(scripts);
}

TEST(FloorAgreementTest, TheGestureFloorAnswersAsTheHistory)
{
    // Its groups are of one action each, as its benchmarks' are.
    const char* const scripts[] = {
        "A ( B ) A M ( A ) B U U U R",
        "A B ~B M A U U G0 G3 G1",
        "( A ) ~A ( A ^ B M U U R",
        "A B A ( B ) A M -B U R",
        // The mark where removing an undoer keeps it, moves it or loses it.
        "A B A M U U -B R R",
        "A B M A -A U",
        "A B A B M U U U -A R R",
        "A ( B ) B A M U U U -B R R",
        "A ( B ) A ( A ) B U U U U",
    };
    expectAgreement<bench::GestureFloor>(scripts);
}

// The saved-history floor reads what the history saved and writes the same
// bytes again, and it accepts a changed file exactly where the history does.
TEST(FloorAgreementTest, TheSavedFloorWritesTheHistorysBytesAndRefusesWhatItRefuses)
{
    std::string log;
    LoggingUndoer a('A', log);
    LoggingUndoer b('B', log);
    const std::array<Undo*, 3> given{&a, &b, &a};
    const char* const scripts[] = {
        "",
        "A B A U",
        "L9 A ( B A ) ( A ) B ( B ) U U M U",
        "( A B ) ( A ) ( B A ) U M U U",
    };
    for (const char* script : scripts) {
        SCOPED_TRACE(script);
        UndoFrontEnd history;
        run<false>(history, script, a, b, log);
        const std::string saved = history.save(given, "doc");
        bench::SavedFloor floor;
        floor.load(saved, given, "doc");
        EXPECT_EQ(floor.save(given, "doc"), saved);
        // Each byte before the checksum changed, the checksum made to match,
        // so that every other check meets it.
        for (std::size_t at = 0; at + 4 < saved.size(); ++at) {
            for (const unsigned flip : {0x01U, 0x02U, 0x80U, 0xFFU}) {
                std::string changed = saved;
                changed[at] = static_cast<char>(static_cast<unsigned char>(changed[at]) ^ flip);
                const std::size_t body = changed.size() - 4;
                undo_detail::putLittleEndian(
                    changed.data() + body, undo_detail::checksumOf(std::string_view(changed).substr(0, body)));
                bool historyTook = true;
                bool floorTook = true;
                UndoFrontEnd other;
                try {
                    other.load(changed, given, "doc");
                } catch (const SavedHistoryError&) {
                    historyTook = false;
                }
                try {
                    floor.load(changed, given, "doc");
                } catch (const SavedHistoryError&) {
                    floorTook = false;
                }
                EXPECT_EQ(floorTook, historyTook) << "byte " << at << " ^ " << flip;
                if (floorTook && historyTook) {
                    EXPECT_EQ(floor.save(given, "doc"), other.save(given, "doc")) << "byte " << at << " ^ " << flip;
                }
            }
        }
    }
}

} // namespace
