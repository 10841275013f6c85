// SPDX-License-Identifier: MIT
#include "io/Output.h"

#include <algorithm>

void Output::flush()
{
    if (used != 0 && !lost) {
        lost = !sink.write(std::string_view(pending.data(), used));
    }
    used = 0;
}

void Output::grow(std::size_t size)
{
    // Doubling alone can fall short: 1000 used of 1024 plus 3000 more needs 4000, not 2048.
    pending.resize(std::max(2 * pending.size(), used + size));
}
