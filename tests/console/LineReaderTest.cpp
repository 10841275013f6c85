// SPDX-License-Identifier: MIT
#include "console/LineReader.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <ostream>
#include <string>

#include "io/ByteSource.h"
#include "testing/MemorySource.h"

namespace {

const std::string longest(maxLineLength, 'a');

// Reads lines until the first empty one; renders them joined by "|", with
// "(end)" when every later read also delivers nothing.
std::string readAll(LineReader& reader)
{
    std::string lines;
    LineBuffer line{};
    for (reader.read(line); line[0] != '\0'; reader.read(line)) {
        lines += std::string(line.data()) + "|";
    }
    reader.read(line);
    return lines + (line[0] == '\0' ? "(end)" : "(empty line)");
}

struct ReadCase {
    const char* name;
    std::string input;
    std::string lines;
};

void PrintTo(const ReadCase& row, std::ostream* os)
{
    *os << row.name;
}

class LineReaderTest : public testing::TestWithParam<ReadCase> {};

// The same lines however the input arrives: all at once, a byte at a time,
// or in blocks that split lines, CR LF pairs and the look-ahead.
TEST_P(LineReaderTest, ReadsLines)
{
    for (const std::size_t blockSize : {std::size_t{1 << 16}, std::size_t{1}, std::size_t{3}, maxLineLength}) {
        SCOPED_TRACE(testing::Message() << "blocks of " << blockSize);
        MemorySource source(GetParam().input, blockSize);
        LineReader reader{ByteSource(source)};
        EXPECT_EQ(readAll(reader), GetParam().lines);
    }
}

const ReadCase readCases[] = {
    {"Lines", "one\ntwo\n", "one|two|(end)"},
    {"EmptyLineIsNotTheEnd", "one\n\ntwo\n", "one|(empty line)"},
    {"EmptyInput", "", "(end)"},
    {"LastLineWithoutLineFeed", "one\ntwo", "one|two|(end)"},
    {"CarriageReturnsDropped", "one\r\ntwo\r\n", "one|two|(end)"},
    {"LoneCarriageReturnDropsOut", "o\rne\r\r\n", "one|(end)"},
    {"CarriageReturnOnlyIsEmptyLine", "\r\ntwo\n", "(empty line)"},
    {"CtrlZEndsInputMidLine", "one\ntw\x1Ao\nthree\n", "one|tw|(end)"},
    {"CtrlZAtLineStart", "one\n\x1Atwo\n", "one|(end)"},
    {"BytesKept", " \t\x80\xff\x7f\n", " \t\x80\xff\x7f|(end)"},
    {"NulCutsTheText", std::string("12\0ab\nnext\n", 11), "12|next|(end)"},
    {"LongestLine", longest + "\nnext\n", longest + "|next|(end)"},
    {"LongestLineWithCrLf", longest + "\r\nnext\n", longest + "|next|(end)"},
    {"LongestLineAtEnd", longest, longest + "|(end)"},
    {"LongestLineBeforeCtrlZ", longest + "\x1A", longest + "|(end)"},
    {"TooLongLineFails", longest + "b\nnext\n", longest + "|(end)"},
    {"TooLongLineOfCarriageReturns", longest + "\r\r\rb\n", longest + "|(end)"},
};

INSTANTIATE_TEST_SUITE_P(Inputs, LineReaderTest, testing::ValuesIn(readCases),
    [](const testing::TestParamInfo<ReadCase>& row) { return std::string(row.param.name); });

// Once a read has failed or met the end, the reader never reads its source
// again: a failed read leaves the rest of the input unread.
TEST(LineReaderEndTest, TakesNothingMoreOnceEnded)
{
    const std::string inputs[] = {longest + "bc\nnext\n", "one\x1Atwo\n", "one\n"};
    for (const std::string& input : inputs) {
        SCOPED_TRACE(input);
        MemorySource source(input, 1);
        LineReader reader{ByteSource(source)};
        LineBuffer line{};
        reader.read(line);
        reader.read(line);
        EXPECT_EQ(line[0], '\0');
        const std::size_t reads = source.reads();
        reader.read(line);
        reader.read(line);
        EXPECT_EQ(line[0], '\0');
        // cppcheck-suppress knownConditionTrueFalse ; reader.read() reads `source` through the seam
        EXPECT_EQ(source.reads(), reads);
    }
}

// A line is delivered as soon as it is there: the reader does not wait for
// more input than the line it delivers.
TEST(LineReaderEndTest, ReadsNoFurtherThanTheLine)
{
    MemorySource source("one\ntwo\n", 4);
    LineReader reader{ByteSource(source)};
    LineBuffer line{};
    reader.read(line);
    EXPECT_EQ(std::string(line.data()), "one");
    EXPECT_EQ(source.reads(), 1U);
}

} // namespace
