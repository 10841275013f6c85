// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string_view>

#include "undo/UndoFrameworkExport.h"

// Saved bytes that `UndoFrontEnd::load` or `UndoRecords::load` refused (also
// reachable as UndoFrontEnd::SavedHistoryError): what was wrong, and at which
// byte.
class UNDO_FRAMEWORK_EXPORT SavedHistoryError : public std::runtime_error {
public:
    // The message is "`what` at byte `byte`".
    SavedHistoryError(std::string_view what, std::size_t byte);
    SavedHistoryError(const SavedHistoryError&) noexcept = default;
    SavedHistoryError& operator=(const SavedHistoryError&) noexcept = default;
    ~SavedHistoryError() override;

    // The offset in the saved bytes where they went wrong.
    [[nodiscard]] std::size_t byte() const noexcept { return at; }

private:
    std::size_t at;
};
