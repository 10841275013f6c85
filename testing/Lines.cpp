// SPDX-License-Identifier: MIT
#include "testing/Lines.h"

#include <sstream>
#include <string>

#include "console/CommandLoop.h"

// Splits test input at whitespace and passes each word to applyLine as its own NUL-terminated
// copy, since a string_view need not end in NUL.
void perform(std::string_view line, Numbers& numbers)
{
    applyLine(std::string(line).c_str(), numbers);
}

void performAll(std::string_view lines, Numbers& numbers)
{
    std::istringstream words{std::string(lines)};
    for (std::string line; words >> line;) {
        perform(line, numbers);
    }
}
