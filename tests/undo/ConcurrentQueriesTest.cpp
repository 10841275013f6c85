// SPDX-License-Identifier: MIT
// A history's const members only read: several threads may call them at
// once. Every build checks that each thread sees what one thread sees; the
// tsan preset, that no two of them race.
#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <string>
#include <thread>
#include <vector>

#include "RecordingUndoer.h"

namespace {

class ConcurrentQueriesTest : public HistoryScriptTest {};

// Everything the const members answer, in one string.
std::string everyAnswer(const UndoFrontEnd& history, const std::array<Undo*, 3>& undoers)
{
    std::string answer = std::to_string(history.undoSteps()) + " " + std::to_string(history.redoSteps()) + " " +
                         std::to_string(static_cast<int>(history.canUndo())) +
                         std::to_string(static_cast<int>(history.canRedo())) +
                         std::to_string(static_cast<int>(history.isClean())) + " " +
                         std::to_string(history.cleanSteps().value_or(99)) + " " + std::to_string(history.undoLimit()) +
                         " [" + std::string(history.undoLabel()) + "|" + std::string(history.redoLabel()) + "]";
    for (std::size_t step = 0; step < history.undoSteps() + history.redoSteps(); ++step) {
        answer += " " + std::string(history.stepLabel(step));
    }
    for (const std::string_view label : history.steps()) {
        answer += " " + std::string(label);
    }
    for (const Undo* undoer : undoers) {
        answer += history.canAmend(undoer) ? " amend" : " no";
    }
    answer += " " + std::to_string(history.registeredUndoers().size()) + " " +
              std::to_string(history.undoHistory().size()) + " " + std::to_string(history.redoHistory().size());
    return answer + " " + history.save(undoers, "document");
}

TEST_F(ConcurrentQueriesTest, EveryConstMemberCanBeCalledFromSeveralThreadsAtOnce)
{
    // Groups on both sides, a limit that forgot steps, a mark to find and
    // labels that are not in order of the last one asked for.
    run("L6 A (g B C ) (h A ) B (g C ) A (k B A ) M U U (m C ) U");
    const std::array<Undo*, 3> undoers{&a, &b, &c};
    const std::string expected = everyAnswer(history, undoers);
    constexpr std::size_t threads = 4;
    constexpr int rounds = 200;
    std::vector<std::string> seen(threads);
    std::vector<std::thread> running;
    for (std::size_t t = 0; t < threads; ++t) {
        running.emplace_back([&, t] {
            for (int round = 0; round < rounds; ++round) {
                std::string answer = everyAnswer(history, undoers);
                if (answer != expected) {
                    seen[t] = std::move(answer);
                    return;
                }
            }
        });
    }
    for (std::thread& thread : running) {
        thread.join();
    }
    for (const std::string& answer : seen) {
        EXPECT_EQ(answer, "");
    }
}

} // namespace
