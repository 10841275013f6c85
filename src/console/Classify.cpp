// SPDX-License-Identifier: MIT
#include "console/Classify.h"

#include <cassert>

#include "console/IsNumber.h"

namespace {

// Only 'a'..'z' change; every other byte, 0x80 to 0xFF included, stays as it is.
unsigned char upperCase(unsigned char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<unsigned char>(c - 'a' + 'A') : c;
}

} // namespace

LineKind classify(const char* line, std::int32_t& value)
{
    assert(line != nullptr && line[0] != '\0');
    const auto first = static_cast<unsigned char>(line[0]);
    if (first == '-') {
        return LineKind::Subtract;
    }
    if (first == '+') {
        return LineKind::Add;
    }
    if (upperCase(first) == 'U') {
        return LineKind::Undo;
    }
    if (upperCase(first) == 'R') {
        return LineKind::Redo;
    }
    if (isNumber(line, value)) {
        return LineKind::Number;
    }
    return LineKind::Text;
}
