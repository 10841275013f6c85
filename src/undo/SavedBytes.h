// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

#include "undo/SavedHistoryError.h"
#include "undo/UndoFrameworkExport.h"

// The bytes of a saved history and of the records saved beside it
// (saved-history.md, installed beside the framework's guide): unsigned
// numbers in LEB128 (seven bits a byte, least significant first, the high
// bit set on every byte but the last), integers of a fixed width in
// little-endian order, and byte strings after their length as a number. The
// same bytes on every platform. Each of them is written here and nowhere
// else.

namespace undo_detail {

// The longest number, and how long `value` is.
inline constexpr std::size_t longestNumber = 10;
[[nodiscard]] constexpr std::size_t numberSize(std::uint64_t value) noexcept
{
    std::size_t size = 1;
    for (; value >= 0x80; value >>= 7U) {
        ++size;
    }
    return size;
}

// Writes `value` at `at`, which has room for it; returns the byte after it.
inline char* putNumber(char* at, std::uint64_t value) noexcept
{
    for (; value >= 0x80; value >>= 7U) {
        *at++ = static_cast<char>((value & 0x7FU) | 0x80U);
    }
    *at++ = static_cast<char>(value);
    return at;
}

// The integer in the sizeof(Integer) bytes from `bytes`, and the other way.
template <std::integral Integer>
[[nodiscard]] Integer fromLittleEndian(const char* bytes) noexcept
{
    std::make_unsigned_t<Integer> bits = 0;
    for (std::size_t i = sizeof(Integer); i > 0; --i) {
        bits = static_cast<std::make_unsigned_t<Integer>>(bits << 4U << 4U); // never a shift by the width
        bits = static_cast<std::make_unsigned_t<Integer>>(bits | static_cast<unsigned char>(bytes[i - 1]));
    }
    return static_cast<Integer>(bits);
}

template <std::integral Integer>
void putLittleEndian(char* at, Integer value) noexcept
{
    auto bits = static_cast<std::make_unsigned_t<Integer>>(value);
    for (std::size_t i = 0; i < sizeof(Integer); ++i) {
        at[i] = static_cast<char>(bits & 0xFFU);
        bits = static_cast<std::make_unsigned_t<Integer>>(bits >> 4U >> 4U);
    }
}

// The version of the layout of the records saved beside a history, their
// first number (0.7's had none: see UndoRecords::loadUnchecked).
inline constexpr std::uint64_t recordsVersion = 2;

// CRC-32C (Castagnoli, reflected, initial value and final XOR FFFFFFFF), the
// checksum of saved bytes: by the processor's instruction where it has one
// (x86-64 with SSE4.2, 64-bit ARM with its CRC32 extension), else by tables.
[[nodiscard]] UNDO_FRAMEWORK_EXPORT std::uint32_t checksumOf(std::string_view bytes) noexcept;

} // namespace undo_detail

// Appends to a string. Each call throws only `bad_alloc`.
class SavedWriter {
public:
    // REQUIRES: `bytes` outlives this writer.
    explicit SavedWriter(std::string& bytes) noexcept : out(&bytes) {}

    void number(std::uint64_t value)
    {
        std::array<char, undo_detail::longestNumber> encoded{};
        out->append(
            encoded.data(), static_cast<std::size_t>(undo_detail::putNumber(encoded.data(), value) - encoded.data()));
    }

    template <std::integral Integer>
    void littleEndian(Integer value)
    {
        std::array<char, sizeof(Integer)> encoded{};
        undo_detail::putLittleEndian(encoded.data(), value);
        out->append(encoded.data(), encoded.size());
    }

    void bytes(std::string_view text)
    {
        number(text.size());
        out->append(text);
    }

    [[nodiscard]] std::string& target() const noexcept { return *out; }

private:
    std::string* out;
};

// Reads what a `SavedWriter` wrote, never outside `bytes`. Every read that
// finds something other than what it reads throws
// `SavedHistoryError` saying what and at which byte.
class SavedReader {
public:
    // `start`: the offset of `bytes` in the whole file, for the messages.
    // REQUIRES: the bytes outlive this reader.
    explicit SavedReader(std::string_view bytes, std::size_t start = 0) noexcept : rest(bytes), at(start) {}

    // One encoding for each number: a last byte of 0 after others, longer
    // than the number needs, is refused, so that bytes read and written
    // again are the same bytes. Every refusal is at the number's first byte.
    std::uint64_t number()
    {
        std::uint64_t value = 0;
        for (unsigned shift = 0; shift < 70; shift += 7) {
            if (shift / 7 == rest.size()) {
                fail("a number cut short");
            }
            const auto byte = static_cast<unsigned char>(rest[shift / 7]);
            if (shift == 63 && byte > 1) {
                fail("a number beyond 64 bits");
            }
            value |= static_cast<std::uint64_t>(byte & 0x7FU) << shift;
            if ((byte & 0x80U) == 0) {
                if (byte == 0 && shift != 0) {
                    fail("a number written longer than it needs");
                }
                skip(shift / 7 + 1);
                return value;
            }
        }
        return value; // not reached: the tenth byte has no high bit
    }

    template <std::integral Integer>
    Integer littleEndian()
    {
        return undo_detail::fromLittleEndian<Integer>(take(sizeof(Integer), "an integer cut short").data());
    }

    std::string_view bytes()
    {
        const std::uint64_t size = number();
        if (size > rest.size()) {
            fail("a string longer than the bytes left");
        }
        return take(static_cast<std::size_t>(size), "");
    }

    // A string as a reader of its own, whose offsets stay those of the file.
    SavedReader part()
    {
        const std::uint64_t size = number();
        if (size > rest.size()) {
            fail("a part longer than the bytes left");
        }
        const std::size_t start = at;
        return SavedReader(take(static_cast<std::size_t>(size), ""), start);
    }

    // A count of items of at least `smallest` bytes each, refused when the
    // bytes left cannot hold that many: no count read from a file makes its
    // reader allocate or loop beyond what the file's size calls for.
    // REQUIRES: smallest >= 1
    std::size_t count(std::size_t smallest = 1)
    {
        const std::size_t countAt = at;
        const std::uint64_t value = number();
        if (value > rest.size() / smallest) {
            at = countAt;
            fail("a count larger than the bytes left can hold");
        }
        return static_cast<std::size_t>(value);
    }

    // Throws if anything is left unread.
    void expectEnd() const
    {
        if (!rest.empty()) {
            fail("bytes left over");
        }
    }

    [[nodiscard]] bool atEnd() const noexcept { return rest.empty(); }
    [[nodiscard]] std::size_t offset() const noexcept { return at; }
    [[nodiscard]] std::string_view left() const noexcept { return rest; }

    // Throws `SavedHistoryError`: "`what` at byte N".
    [[noreturn]] void fail(std::string_view what) const { throw SavedHistoryError(what, at); }

private:
    std::string_view take(std::size_t size, std::string_view cutShort)
    {
        if (size > rest.size()) {
            fail(cutShort);
        }
        const std::string_view taken = rest.substr(0, size);
        skip(size);
        return taken;
    }

    void skip(std::size_t size) noexcept
    {
        rest.remove_prefix(size);
        at += size;
    }

    std::string_view rest;
    std::size_t at;
};
