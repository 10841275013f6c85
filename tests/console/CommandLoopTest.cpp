// SPDX-License-Identifier: MIT
#include "console/CommandLoop.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "testing/ProcessStateTest.h"
#include "testing/Session.h"

namespace {

constexpr std::string_view prompt = "\nEnter something, or 'Enter' to exit: ";

using CommandLoopTest = ProcessStateTest;

TEST_F(CommandLoopTest, EmptyLineEndsAfterBannerAndOnePrompt)
{
    const auto flushed = runSession("\nnot read\n");
    ASSERT_EQ(flushed.size(), 1U);
    EXPECT_TRUE(flushed[0].ends_with("This test only uses positive integers and strings.\n"
                                     "Use first line character of:\n"
                                     " '-' for subtract command\n '+' for add command\n"
                                     " 'R' for redo command\n 'U' for undo command\n"
                                     "(This only allows positive number input for numbers)\n"
                                     "\nEnter something, or 'Enter' to exit: "));
    // The title is a single line of its own.
    EXPECT_EQ(flushed[0].find('\n'), flushed[0].find("This test") - 1);
}

// Each listing line is flushed on its own; a message rides with the next flush;
// the prompt is flushed before every read, so it is on screen before the wait.
TEST_F(CommandLoopTest, FlushesBeforeEveryReadAndAfterEveryListingLine)
{
    auto flushed = runSession("5\nx\n-\nu\n");
    flushed.erase(flushed.begin()); // banner and first prompt
    const std::vector<std::string> expected = {
        "Last vector value (typically your answer) is: 5\n",
        "numbers[0]: 5\n",
        std::string(prompt),
        "Last vector value (typically your answer) is: 5\n",
        "numbers[0]: 5\n",
        "string [0]: x\n",
        std::string(prompt),
        "Not enough numbers to subtract\nLast vector value (typically your answer) is: 5\n",
        "numbers[0]: 5\n",
        "string [0]: x\n",
        std::string(prompt),
        "Last vector value (typically your answer) is: 5\n",
        "numbers[0]: 5\n",
        std::string(prompt),
    };
    EXPECT_EQ(flushed, expected);
}

TEST_F(CommandLoopTest, NothingToListStillPromptsAgain)
{
    auto flushed = runSession("U\n+\nR");
    flushed.erase(flushed.begin());
    const std::vector<std::string> expected = {
        std::string(prompt),
        "Not enough numbers to add\n" + std::string(prompt),
        std::string(prompt),
    };
    EXPECT_EQ(flushed, expected);
}

} // namespace
