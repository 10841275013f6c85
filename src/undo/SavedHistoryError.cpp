// SPDX-License-Identifier: MIT
#include "undo/SavedHistoryError.h"

#include <string>

// Formats the offset into the message and keeps it numerically for `byte()`.
SavedHistoryError::SavedHistoryError(std::string_view what, std::size_t byte)
    : std::runtime_error(std::string(what) + " at byte " + std::to_string(byte)), at(byte)
{
}

// The key function, anchoring vtable and type information here.
SavedHistoryError::~SavedHistoryError() = default;
