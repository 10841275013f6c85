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

int LineReader::peek()
{
    const int c = take();
    if (c != end) {
        putBack(c);
    }
    return c;
}

// The next raw byte as an unsigned value, or `end`.
int LineReader::nextByte()
{
    if (file != nullptr) {
        return std::getc(file);
    }
    if (position == bytes.size()) {
        return end;
    }
    return static_cast<unsigned char>(bytes[position++]);
}

void LineReader::putBack(int byte)
{
    if (file != nullptr) {
        // Pushing back the one character just read always succeeds.
        static_cast<void>(std::ungetc(byte, file));
    } else {
        --position;
    }
}
