// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <cstddef>
#include <vector>

#include "io/ByteSource.h"

// One input line as the command loop sees it: at most `maxLineLength` characters
// and a terminating NUL. Its text is everything before the first NUL.
inline constexpr std::size_t maxLineLength = 98;
using LineBuffer = std::array<char, 100>;

// Reads console text line by line, by the program's own rules on every
// platform:
// - every carriage return is dropped before lines are formed;
// - the character 0x1A ends the input, as the real end does;
// - a line feed ends a line and is not stored; every other byte, NUL included,
//   is stored;
// - at most `maxLineLength` characters are stored. A longer line fails the read:
//   its first `maxLineLength` characters are delivered, the rest stays unread;
// - once a read has met the end of the input or failed, every later read
//   delivers an empty line at once and takes nothing more from the source.
// The source is read a block at a time, and only when every byte already read
// has been used: a terminal or a pipe delivers a line as soon as it is there.
class LineReader {
public:
    // REQUIRES: `input`'s origin outlives this object.
    explicit LineReader(ByteSource input) : source(input) {}

    LineReader(const LineReader&) = delete;
    LineReader& operator=(const LineReader&) = delete;
    ~LineReader() = default;

    // Reads the next line into `line`, NUL-terminated; an empty `line` when
    // the input has ended or a read has failed.
    void read(LineBuffer& line);

private:
    static constexpr int end = -1;

    int take();
    int peek();
    int nextByte();

    ByteSource source;
    // Bytes read from the source and not yet used are [position, filled).
    std::vector<char> block = std::vector<char>(std::size_t{1} << 16U);
    std::size_t position = 0;
    std::size_t filled = 0;
    bool ended = false;
};
