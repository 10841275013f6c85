// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

// True when every character of `text` before its NUL is a decimal digit
// '0'..'9'; `value` then receives the digits' decimal value reduced modulo
// 2^32, read as a two's-complement number, so 4294967295 gives -1 and
// 4294967296 gives 0. Leading zeros are allowed. An empty text gives true and
// 0. On false, `value` is left untouched.
// REQUIRES: `text` is a NUL-terminated string, not null.
bool isNumber(const char* text, std::int32_t& value);
