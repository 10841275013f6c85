// SPDX-License-Identifier: MIT
#include "console/IsNumber.h"

#include <cassert>

bool isNumber(const char* text, std::int32_t& value)
{
    assert(text != nullptr);
    // Accumulated in unsigned arithmetic, which wraps modulo 2^32 where signed
    // overflow would be undefined; std::from_chars would reject such input.
    std::uint32_t accumulated = 0;
    for (const char* p = text; *p != '\0'; ++p) {
        const auto c = static_cast<unsigned char>(*p);
        if (c < '0' || c > '9') {
            return false;
        }
        accumulated = accumulated * 10U + (c - unsigned{'0'});
    }
    value = static_cast<std::int32_t>(accumulated);
    return true;
}
