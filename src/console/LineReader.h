#pragma once

#include <array>
#include <cstddef>
#include <cstdio>
#include <string_view>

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
//   delivers an empty line at once and takes nothing more.
// Nothing is read beyond the line being delivered and, after `maxLineLength`
// characters, one more character, looked at but not taken.
class LineReader {
public:
    // Reads `source` through its own stdio buffer, so that a terminal or a pipe
    // is read a block at a time and a line is delivered as soon as it is
    // there. REQUIRES: `source` outlives this object.
    explicit LineReader(std::FILE* source) : file(source) {}

    // Reads the bytes of `input`, for tests and in-process drivers.
    // REQUIRES: the bytes outlive this object.
    explicit LineReader(std::string_view input) : bytes(input) {}

    LineReader(const LineReader&) = delete;
    LineReader& operator=(const LineReader&) = delete;
    ~LineReader() = default;

    // Reads the next line into `line`, NUL-terminated; an empty `line` when
    // the input has ended or a read has failed.
    void read(LineBuffer& line);

private:
    static constexpr int end = EOF;

    int take();
    int peek();
    int nextByte();
    void putBack(int byte);

    std::FILE* file = nullptr;
    std::string_view bytes;
    std::size_t position = 0;
    bool ended = false;
};
