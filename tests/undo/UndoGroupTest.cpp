// SPDX-License-Identifier: MIT
// The group guard, the queries while a group is open, and the step labels
// listed in every order.

#include "undo/UndoGroup.h"
#include "undo/UndoFrontEnd.h"

#include "RecordingUndoer.h"

#include <gtest/gtest.h>

#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using UndoGroupTest = HistoryScriptTest;

TEST_F(UndoGroupTest, EndsOnLeavingItsScopeAndCancelsOnAnException)
{
    listen();
    {
        const UndoGroup step(history, "Edit");
        run("A B");
    }
    EXPECT_EQ(state(), "A B {1 Edit} | {0} dirty");
    {
        UndoGroup step(history, "Dropped");
        run("C");
        step.cancel();
    }
    EXPECT_EQ(state(), "A B {1 Edit} | {0} dirty");
    EXPECT_THROW(
        {
            const UndoGroup step(history, "Failed");
            run("C A");
            throw std::runtime_error("the edit failed");
        },
        std::runtime_error);
    EXPECT_EQ(calls, "+1 +1 !1 +2 C.undo !1 +2 +2 A.undo C.undo !1");
    EXPECT_EQ(state(), "A B {1 Edit} | {0} dirty");
    expectInStep();
}

// A guard made while another exception unwinds ends its group, as code in a
// destructor or a catch block expects.
TEST_F(UndoGroupTest, AGuardMadeDuringUnwindingEndsItsGroup)
{
    struct Closing {
        HistoryScriptTest& test;
        ~Closing()
        {
            const UndoGroup step(test.history, "Closed");
            test.run("A");
        }
    };
    EXPECT_THROW(
        {
            const Closing closing{*this};
            throw std::runtime_error("unwinding");
        },
        std::runtime_error);
    EXPECT_EQ(state(), "A {1 Closed} | {0} dirty");
}

// An undoer that throws while the guard cancels: what it could not take back
// stays a step, and the history stays in step.
TEST_F(UndoGroupTest, AThrowingUndoWhileCancellingKeepsTheRestAsAStep)
{
    EXPECT_THROW(
        {
            const UndoGroup step(history, "Failed");
            run("A B");
            a.failNext = true;
            throw std::logic_error("the edit failed");
        },
        std::logic_error);
    EXPECT_EQ(state(), "A {1 Failed} | {0} dirty");
    expectInStep();
}

TEST_F(UndoGroupTest, QueriesWhileAGroupIsOpen)
{
    run("A (Old B ) U (g C");
    EXPECT_FALSE(history.canUndo());
    EXPECT_FALSE(history.canRedo());
    EXPECT_EQ(history.undoLabel(), "");
    EXPECT_EQ(history.redoLabel(), "");
    EXPECT_EQ(history.undoSteps(), 2U);
    EXPECT_EQ(history.redoSteps(), 0U);
    EXPECT_EQ(history.stepLabel(1), "g");
    run("(h ^");
    EXPECT_EQ(history.undoSteps(), 2U) << "an empty inner group changes nothing";
    run(")");
    EXPECT_TRUE(history.canUndo());
    EXPECT_EQ(history.undoLabel(), "g");
}

// Labels asked for in order (as a panel lists them), backwards, and at
// random agree with the ones recorded, on both sides and past a limit.
TEST_F(UndoGroupTest, StepLabelsAgreeInEveryOrder)
{
    std::vector<std::string> labels;
    history.setUndoLimit(40);
    for (int i = 0; i < 60; ++i) {
        if (i % 3 == 0) {
            run("A");
            labels.emplace_back();
        } else {
            run("(s" + std::to_string(i) + " A B )");
            labels.push_back("s" + std::to_string(i));
        }
    }
    labels.erase(labels.begin(), labels.end() - 40);
    run("G25");
    ASSERT_EQ(history.undoSteps() + history.redoSteps(), labels.size());
    std::vector<std::size_t> order(labels.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        order[i] = i;
    }
    std::vector<std::vector<std::size_t>> orders{order, {order.rbegin(), order.rend()}};
    std::shuffle(order.begin(), order.end(), std::mt19937(7)); // NOLINT(cert-msc32-c,cert-msc51-cpp): repeatable
    orders.push_back(order);
    for (const auto& steps : orders) {
        for (const std::size_t step : steps) {
            ASSERT_EQ(history.stepLabel(step), labels[step]) << "step " << step;
        }
    }
}

} // namespace
