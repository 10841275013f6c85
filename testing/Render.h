// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "models/Numbers.h"

// Renders a list oldest first, entries separated by ", ": "5, 7".
template <typename List, typename RenderEntry>
std::string render(const List& list, RenderEntry renderEntry)
{
    std::ostringstream text;
    // Empty only before the first entry, so an empty list renders as an empty string and no
    // separator leads or trails.
    const char* separator = "";
    for (const auto& entry : list) {
        text << separator << renderEntry(entry);
        separator = ", ";
    }
    return text.str();
}

inline std::string render(const std::vector<std::int32_t>& values)
{
    // Passing a second argument selects the template above; render(values) alone would call this
    // overload again without end.
    return render(values, [](std::int32_t value) { return std::to_string(value); });
}

inline std::string render(const std::vector<std::string>& strings)
{
    return render(strings, [](const std::string& text) { return text; });
}

// "(Add, 7)", as records are written in the documentation.
inline std::string render(const std::vector<Numbers::Actions>& records)
{
    return render(records, [](const Numbers::Actions& record) {
        // Any type other than Add and Subtract is shown as NewNumber.
        const char* type = record.type == Numbers::ActionType::Add        ? "Add"
                           : record.type == Numbers::ActionType::Subtract ? "Subtract"
                                                                          : "NewNumber";
        // One operand of the first + has to be a std::string, because two character pointers
        // cannot be added.
        return "(" + std::string(type) + ", " + std::to_string(record.value) + ")";
    });
}
