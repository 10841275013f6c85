// SPDX-License-Identifier: MIT
#pragma once

#include <cassert>
#include <concepts>
#include <cstddef>
#include <span>
#include <type_traits>

// Where `LineReader` takes its input from, a block at a time: any object with
// `std::size_t read(std::span<char>)` that fills the front of the span with
// the next bytes and returns how many, at least one, or 0 once the input has
// ended or failed. The seam is a plain pair of an object and the one function
// that reads from it; the descriptor of standard input is the program's, and
// bytes in memory are the tests'.
//
// Intentionally copyable: it refers to its origin, it does not own it.
class ByteSource {
public:
    // REQUIRES: `origin` outlives this source and every copy of it.
    // (A source given a source is copied, not wrapped.)
    template <typename Origin>
    requires(!std::same_as<std::remove_const_t<Origin>, ByteSource>) && requires(Origin& origin, std::span<char> block)
    {
        {
            origin.read(block)
            } -> std::same_as<std::size_t>;
    }
    explicit ByteSource(Origin& origin)
        : object(&origin),
          readFrom([](void* erased, std::span<char> block) { return static_cast<Origin*>(erased)->read(block); })
    {
    }

    // Reads the next bytes into the front of `block`: returns how many, or 0
    // when the input has ended or failed.
    // REQUIRES: `block` is not empty.
    [[nodiscard]] std::size_t read(std::span<char> block) const
    {
        assert(!block.empty());
        return readFrom(object, block);
    }

private:
    void* object;
    std::size_t (*readFrom)(void* object, std::span<char> block);
};
