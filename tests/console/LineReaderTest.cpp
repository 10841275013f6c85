#include "console/LineReader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <ostream>
#include <string>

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

struct FileCloser {
    void operator()(std::FILE* file) const { static_cast<void>(std::fclose(file)); }
};

// A real stdio stream holding `bytes`, read from the start.
std::unique_ptr<std::FILE, FileCloser> fileHolding(const std::string& bytes)
{
    std::unique_ptr<std::FILE, FileCloser> file(std::tmpfile());
    EXPECT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), file.get()), bytes.size());
    std::rewind(file.get());
    return file;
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

// The same rules hold for bytes in memory and for a stdio stream.
TEST_P(LineReaderTest, ReadsLines)
{
    LineReader fromMemory(GetParam().input);
    EXPECT_EQ(readAll(fromMemory), GetParam().lines);

    auto file = fileHolding(GetParam().input);
    LineReader fromFile(file.get());
    EXPECT_EQ(readAll(fromFile), GetParam().lines);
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

// After a failed read the character looked at, and all that follows, stays in
// the stream: the reader never takes input it does not deliver.
TEST(LineReaderFailedReadTest, LeavesTheRestUnread)
{
    auto file = fileHolding(longest + "bc\nnext\n");
    LineReader reader(file.get());
    LineBuffer line{};
    reader.read(line);
    EXPECT_EQ(std::string(line.data()), longest);
    reader.read(line);
    EXPECT_EQ(line[0], '\0');
    EXPECT_EQ(std::getc(file.get()), 'b');
}

TEST(LineReaderFailedReadTest, EndedReaderTakesNothing)
{
    auto file = fileHolding("one\x1Atwo\n");
    LineReader reader(file.get());
    LineBuffer line{};
    reader.read(line);
    reader.read(line);
    EXPECT_EQ(line[0], '\0');
    EXPECT_EQ(std::getc(file.get()), 't');
}

} // namespace
