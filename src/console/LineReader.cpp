// SPDX-License-Identifier: MIT
#include "console/LineReader.h"

namespace {

constexpr int carriageReturn = '\r';
constexpr int endOfText = 0x1A;

} // namespace

void LineReader::read(LineBuffer& line)
{
    std::size_t length = 0;
    while (!ended) {
        if (length == maxLineLength) {
            // A line of exactly maxLineLength characters ends here; anything else
            // means the line is too long, and that character stays unread.
            if (peek() == '\n') {
                take();
            } else {
                ended = true;
            }
            break;
        }
        const int c = take();
        if (c == end) {
            ended = true;
        } else if (c == '\n') {
            break;
        } else {
            line[length++] = static_cast<char>(c);
        }
    }
    line[length] = '\0';
}

// The next character with carriage returns dropped, or `end` at the end of the
// input or at 0x1A.
int LineReader::take()
{
    int c = nextByte();
    while (c == carriageReturn) {
        c = nextByte();
    }
    if (c == endOfText) {
        return end;
    }
    return c;
}

// Every byte that `take` skips or returns is in the current block, so the
// one just taken can always be put back.
int LineReader::peek()
{
    const int c = take();
    if (c != end) {
        --position;
    }
    return c;
}

// The next raw byte as an unsigned value, or `end`. Reads the next block only
// when this one is used up.
int LineReader::nextByte()
{
    if (position == filled) {
        filled = source.read(block);
        position = 0;
        if (filled == 0) {
            return end;
        }
    }
    return static_cast<unsigned char>(block[position++]);
}
