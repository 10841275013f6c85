// SPDX-License-Identifier: MIT
// Runs a session in-process and writes what the program writes, one record
// per flush point, so that the I/O floor can replay exactly those writes:
// each record is a 4-byte little-endian length followed by the bytes.
//
// Usage: capture-session < SESSION > TRACE

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "testing/Session.h"

namespace {

std::string readAll(std::FILE* file)
{
    std::string bytes;
    std::array<char, 1 << 16> block{};
    for (std::size_t got = 0; (got = std::fread(block.data(), 1, block.size(), file)) > 0;) {
        bytes.append(block.data(), got);
    }
    return bytes;
}

void writeRecord(const std::string& piece, std::FILE* file)
{
    const auto length = static_cast<std::uint32_t>(piece.size());
    const std::array<unsigned char, 4> header = {
        static_cast<unsigned char>(length & 0xFFU),
        static_cast<unsigned char>((length >> 8U) & 0xFFU),
        static_cast<unsigned char>((length >> 16U) & 0xFFU),
        static_cast<unsigned char>((length >> 24U) & 0xFFU),
    };
    static_cast<void>(std::fwrite(header.data(), 1, header.size(), file));
    static_cast<void>(std::fwrite(piece.data(), 1, piece.size(), file));
}

} // namespace

int main()
{
    for (const std::string& piece : runSession(readAll(stdin))) {
        writeRecord(piece, stdout);
    }
    return 0;
}
