// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <charconv>
#include <concepts>
#include <cstddef>
#include <cstring>
#include <limits>
#include <string_view>
#include <vector>

#include "io/ByteSink.h"

// The program's text output: collects what is written and hands it on only at
// `flush`, as one piece. The program flushes at fixed points (before every
// read, after every listing line, at exit), so each flush point costs exactly
// one write to the destination and nothing reaches it in between.
//
// Line feeds are passed on as they are; the sink writes them as the
// platform's line end.
class Output {
public:
    // Hands each flushed piece to `destination`, whole, in one call.
    // REQUIRES: `destination`'s target outlives this object.
    explicit Output(ByteSink destination) : sink(destination) {}

    Output(const Output&) = delete;
    Output& operator=(const Output&) = delete;

    // Text still waiting for the next flush is dropped, not written: only an
    // explicit `flush` writes.
    ~Output() = default;

    void write(std::string_view text)
    {
        std::memcpy(room(text.size()), text.data(), text.size());
        used += text.size();
    }

    // Writes `number` in plain decimal: a leading '-' when negative, no
    // grouping, no padding, whatever the locale.
    template <std::integral Number>
    void writeNumber(Number number)
    {
        // Formatted aside, then copied as one block of fixed size, which
        // compiles to a few moves where a copy of the exact length would call
        // memcpy; only the digits count.
        constexpr std::size_t longest = std::numeric_limits<Number>::digits10 + 2;
        std::array<char, longest> digits{};
        const char* const end = std::to_chars(digits.data(), digits.data() + digits.size(), number).ptr;
        std::memcpy(room(longest), digits.data(), longest);
        used += static_cast<std::size_t>(end - digits.data());
    }

    // Passes everything written since the last flush on to the destination.
    // With nothing written, does nothing. Once the destination has failed,
    // drops it instead.
    void flush();

    // Whether the destination has failed for good (its reader has gone, it
    // is full, it is closed): nothing written from then on reaches it.
    [[nodiscard]] bool closed() const { return lost; }

private:
    // Where the next `size` bytes go, growing the buffer if need be. Listing
    // lines are built in place, a copy and a pointer move per piece.
    char* room(std::size_t size)
    {
        if (pending.size() - used < size) {
            grow(size);
        }
        return pending.data() + used;
    }

    void grow(std::size_t size);

    ByteSink sink;
    // Bytes written since the last flush are the first `used` of `pending`.
    std::vector<char> pending = std::vector<char>(1024);
    std::size_t used = 0;
    bool lost = false;
};
