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

} // namespace
