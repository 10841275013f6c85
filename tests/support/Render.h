#pragma once

#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "models/Numbers.h"
#include "models/StrClass.h"
#include "undo/UndoFrontEnd.h"

// Renders a list oldest first, entries separated by ", ": "5, 7".
template <typename List, typename RenderEntry>
std::string render(const List& list, RenderEntry renderEntry)
{
    std::ostringstream text;
    const char* separator = "";
    for (const auto& entry : list) {
        text << separator << renderEntry(entry);
        separator = ", ";
    }
    return text.str();
}

inline std::string render(const std::vector<std::int32_t>& values)
{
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
        const char* type = record.type == Numbers::ActionType::Add        ? "Add"
                           : record.type == Numbers::ActionType::Subtract ? "Subtract"
                                                                          : "NewNumber";
        return "(" + std::string(type) + ", " + std::to_string(record.value) + ")";
    });
}

// Performs one typed step directly on the models: "U" or "u" and "R" or "r"
// go to the history, "+" and "-" to `numbers`, digits are pushed, anything else is a
// string.
inline void perform(std::string_view step, Numbers& numbers)
{
    if (step == "U" || step == "u") {
        undoFrontEnd.undo();
    } else if (step == "R" || step == "r") {
        undoFrontEnd.redo();
    } else if (step == "+") {
        numbers.add();
    } else if (step == "-") {
        numbers.subtract();
    } else if (step.find_first_not_of("0123456789") == std::string_view::npos) {
        numbers.addNumber(static_cast<std::int32_t>(static_cast<std::uint32_t>(std::stoul(std::string(step)))));
    } else {
        strClass.add(std::string(step).c_str());
    }
}

// Performs each space-separated step of `session`.
inline void performAll(std::string_view session, Numbers& numbers)
{
    std::istringstream steps{std::string(session)};
    for (std::string step; steps >> step;) {
        perform(step, numbers);
    }
}
