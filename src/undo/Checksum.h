// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string_view>

// CRC-32C (Castagnoli, reflected, initial value and final XOR FFFFFFFF), the
// checksum that closes a saved history. It finds every change of up to 32
// bits in a row, so every byte changed on its own. Internal to the library.
namespace undo_detail {

// By the processor's CRC-32C instruction where it has one (x86-64 with
// SSE4.2, asked once), else by tables: the same value either way.
[[nodiscard]] std::uint32_t checksumOf(std::string_view bytes) noexcept;

// By tables, eight bytes a step: the way of every processor.
[[nodiscard]] std::uint32_t checksumByTables(std::string_view bytes) noexcept;

} // namespace undo_detail
