// SPDX-License-Identifier: MIT
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <limits>
#include <span>
#include <string_view>

// Input held in memory, as a `ByteSource` origin: delivers the bytes of
// `input` in blocks of at most `blockSize`, then 0 for ever.
class MemorySource {
public:
    // REQUIRES: the bytes of `input` outlive this object; `blockSize` > 0.
    explicit MemorySource(std::string_view input, std::size_t blockSize = std::numeric_limits<std::size_t>::max())
        : bytes(input), most(blockSize)
    {
    }

    [[nodiscard]] std::size_t read(std::span<char> block)
    {
        ++calls;
        const std::size_t size = std::min({block.size(), bytes.size(), most});
        std::memcpy(block.data(), bytes.data(), size);
        bytes.remove_prefix(size);
        return size;
    }

    // How often `read` was called.
    [[nodiscard]] std::size_t reads() const { return calls; }

private:
    std::string_view bytes;
    std::size_t most;
    std::size_t calls = 0;
};
