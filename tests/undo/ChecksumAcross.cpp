// SPDX-License-Identifier: MIT
// Prints the checksum of parts of a fixed pseudo-random text, by the fastest
// way this processor has and by tables, and fails if the two differ: the
// same lines on every processor (checksum_across.sh compares them).
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "undo/Checksum.h"

int main()
{
    std::string bytes(4096 + 8, '\0');
    std::uint32_t seed = 20270104;
    for (char& byte : bytes) {
        seed = seed * 1664525U + 1013904223U;
        byte = static_cast<char>(seed >> 24U);
    }
    int status = 0;
    for (std::size_t start = 0; start < 8; ++start) {
        for (const std::size_t length : {0U, 1U, 7U, 8U, 9U, 15U, 16U, 17U, 63U, 64U, 65U, 1000U, 4096U}) {
            const std::string_view part = std::string_view(bytes).substr(start, length);
            const std::uint32_t fast = undo_detail::checksumOf(part);
            const std::uint32_t tables = undo_detail::checksumByTables(part);
            std::printf("%zu %zu %08x\n", start, length, static_cast<unsigned>(fast));
            if (fast != tables) {
                std::printf("  by tables %08x\n", static_cast<unsigned>(tables));
                status = 1;
            }
        }
    }
    return status;
}
