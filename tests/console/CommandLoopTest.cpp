// SPDX-License-Identifier: MIT
#include "console/CommandLoop.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "console/LineReader.h"
#include "io/ByteSink.h"
#include "io/ByteSource.h"
#include "io/Output.h"
#include "testing/CapturingSink.h"
#include "testing/MemorySource.h"
#include "testing/ProcessState.h"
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

// Once the output has failed, the loop ends before the next line, though
// more lines have already been read: nothing more is handled or written.
TEST_F(CommandLoopTest, EndsBeforeTheNextLineOnceTheOutputHasFailed)
{
    MemorySource source("5\n6\n7\n");
    CapturingSink sink(2); // the banner with its prompt, then the first listing line
    LineReader in{ByteSource(source)};
    Output out{ByteSink(sink)};
    CommandLoop loop(in, out);
    loop.writeBanner();
    int handled = 0;
    while (loop.handleNextLine()) {
        ++handled;
    }
    EXPECT_EQ(handled, 1);
    EXPECT_EQ(loop.numberStack().stack(), std::vector<std::int32_t>{5});
    EXPECT_EQ(sink.pieces().size(), 2U);
    EXPECT_EQ(sink.writes(), 3U) << "nothing is written after the failed write";
    EXPECT_FALSE(loop.handleNextLine());
    startOver(undoFrontEnd);
}

} // namespace
