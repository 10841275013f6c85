// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string_view>

#include "undo/SavedBytes.h"

// The checksum of saved bytes, `undo_detail::checksumOf`, is declared in
// SavedBytes.h, for the records' templates. It finds every change of up to
// 32 bits in a row, so every byte changed on its own. Internal to the
// library, beside it:
namespace undo_detail {

// By tables, eight bytes a step: the way of every processor, and the same
// value as checksumOf.
[[nodiscard]] std::uint32_t checksumByTables(std::string_view bytes) noexcept;

} // namespace undo_detail
