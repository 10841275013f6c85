// SPDX-License-Identifier: MIT
#include "console/Classify.h"

#include "console/IsNumber.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>

namespace {

struct NumberCase {
    const char* text;
    bool isNumber;
    std::int32_t value; // what `value` holds afterwards; untouched is 12345
};

void PrintTo(const NumberCase& row, std::ostream* os)
{
    *os << testing::PrintToString(std::string(row.text));
}

class IsNumberTest : public testing::TestWithParam<NumberCase> {};

TEST_P(IsNumberTest, ClassifiesAndWraps)
{
    std::int32_t value = 12345;
    EXPECT_EQ(isNumber(GetParam().text, value), GetParam().isNumber);
    EXPECT_EQ(value, GetParam().value);
}

const NumberCase numberCases[] = {
    {"0", true, 0},
    {"007", true, 7},
    {"2147483647", true, 2147483647},
    // Digits are accumulated modulo 2^32 and read as two's complement.
    {"2147483648", true, INT32_MIN},
    {"4294967295", true, -1},
    {"4294967296", true, 0},
    {"99999999999999999999", true, 1661992959},
    {"", true, 0},
    // Anything but '0'..'9' makes it text and leaves `value` alone.
    {" 12", false, 12345},
    {"12 ", false, 12345},
    {"1,000", false, 12345},
    {"12a", false, 12345},
    {"-5", false, 12345},
    {"+7", false, 12345},
    {"1\xb2", false, 12345},
    {"\xb9", false, 12345},
};

INSTANTIATE_TEST_SUITE_P(Texts, IsNumberTest, testing::ValuesIn(numberCases));

struct LineCase {
    const char* line;
    LineKind kind;
};

// The first character decides a command, whatever follows; only then do
// digits make a number; everything else is text.
TEST(ClassifyTest, ByFirstCharacterThenDigits)
{
    const LineCase lines[] = {
        {"-", LineKind::Subtract},
        {"-5", LineKind::Subtract},
        {"+", LineKind::Add},
        {"+7", LineKind::Add},
        {"U", LineKind::Undo},
        {"u", LineKind::Undo},
        {"unicorn", LineKind::Undo},
        {"Undo", LineKind::Undo},
        {"R", LineKind::Redo},
        {"r", LineKind::Redo},
        {"rabbit", LineKind::Redo},
        {"Redo", LineKind::Redo},
        {"007", LineKind::Number},
        {"4294967296", LineKind::Number},
        {" u", LineKind::Text},
        {"x+", LineKind::Text},
        {" 12", LineKind::Text},
        {"12a", LineKind::Text},
        {"\xd5", LineKind::Text}, // 'U' + 0x80: no case folding above 0x7F
        {"\xf2", LineKind::Text}, // 'r' + 0x80
        {"\x80", LineKind::Text},
    };
    for (const LineCase& row : lines) {
        SCOPED_TRACE(row.line);
        std::int32_t value = 12345;
        EXPECT_EQ(classify(row.line, value), row.kind);
        if (row.kind != LineKind::Number) {
            EXPECT_EQ(value, 12345);
        }
    }
    std::int32_t value = 0;
    ASSERT_EQ(classify("4294967295", value), LineKind::Number);
    EXPECT_EQ(value, -1);
}

#if GTEST_HAS_DEATH_TEST && !defined(NDEBUG) && !defined(_WIN32)
// The loop ends at an empty line and never classifies one.
TEST(ClassifyDeathTest, EmptyLineIsCaught)
{
    std::int32_t value = 0;
    EXPECT_DEATH(classify("", value), "line");
}
#endif

} // namespace
