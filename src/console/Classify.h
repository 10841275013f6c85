// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

// What a console line asks for.
enum class LineKind { Subtract, Add, Undo, Redo, Number, Text };

// Classifies a line by its first character ('-', '+', 'U' or 'u', 'R' or 'r';
// the rest of such a line is ignored), then by whether it is digits only;
// anything else is text. For a Number line `value` receives the number (see
// isNumber), otherwise it is left untouched. The one classification of the
// program: the loop and every test that feeds lines use it.
// REQUIRES: `line` is NUL-terminated and not empty.
LineKind classify(const char* line, std::int32_t& value);
