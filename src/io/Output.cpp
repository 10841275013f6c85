#include "io/Output.h"

#include <algorithm>

void Output::flush()
{
    if (used == 0) {
        return;
    }
    const std::string_view written(pending.data(), used);
    if (file) {
        file->write(written);
    } else {
        pieces->emplace_back(written);
    }
    used = 0;
}

void Output::grow(std::size_t size)
{
    pending.resize(std::max(2 * pending.size(), used + size));
}
