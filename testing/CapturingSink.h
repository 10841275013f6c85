// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

// Output kept in memory, as a `ByteSink` target: one element per piece
// written, so that tests see the flush points as well as the bytes. It can be
// made to fail for good after a number of pieces, as a full disk would.
class CapturingSink {
public:
    explicit CapturingSink(std::size_t piecesTaken = std::numeric_limits<std::size_t>::max()) : room(piecesTaken) {}

    bool write(std::string_view bytes)
    {
        ++calls;
        if (written.size() == room) {
            return false;
        }
        written.emplace_back(bytes);
        return true;
    }

    // Every piece written so far, oldest first.
    [[nodiscard]] const std::vector<std::string>& pieces() const { return written; }
    // How often `write` was called, failed calls included.
    [[nodiscard]] std::size_t writes() const { return calls; }

private:
    std::vector<std::string> written;
    std::size_t room;
    std::size_t calls = 0;
};
