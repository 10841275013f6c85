// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>
#include <vector>

// Output kept in memory, as a `ByteSink` target: one element per piece
// written, so that tests see the flush points as well as the bytes.
class CapturingSink {
public:
    void write(std::string_view bytes) { written.emplace_back(bytes); }

    // Every piece written so far, oldest first.
    [[nodiscard]] const std::vector<std::string>& pieces() const { return written; }

private:
    std::vector<std::string> written;
};
