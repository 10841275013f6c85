#include "console/CommandLoop.h"

#include <cstdint>
#include <string_view>

#include "console/IsNumber.h"
#include "models/Numbers.h"
#include "models/StrClass.h"
#include "undo/UndoFrontEnd.h"

namespace {

constexpr std::string_view banner =
    "Undo and redo over a stack of numbers and a list of strings\n"
    "This test only uses positive integers and strings.\n"
    "Use first line character of:\n"
    " '-' for subtract command\n '+' for add command\n"
    " 'R' for redo command\n 'U' for undo command\n"
    "(This only allows positive number input for numbers)\n";

constexpr std::string_view prompt = "\nEnter something, or 'Enter' to exit: ";

enum class LineKind { Subtract, Add, Undo, Redo, Number, Text };

// Only 'a'..'z' change; every other byte, 0x80 to 0xFF included, stays as it is.
unsigned char upperCase(unsigned char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<unsigned char>(c - 'a' + 'A') : c;
}

// Decides what a line asks for by its first character, then by whether it is
// all digits; `value` receives the number of a Number line.
LineKind classify(const LineBuffer& line, std::int32_t& value)
{
    const auto first = static_cast<unsigned char>(line[0]);
    if (first == '-') {
        return LineKind::Subtract;
    }
    if (first == '+') {
        return LineKind::Add;
    }
    if (upperCase(first) == 'U') {
        return LineKind::Undo;
    }
    if (upperCase(first) == 'R') {
        return LineKind::Redo;
    }
    if (isNumber(line.data(), value)) {
        return LineKind::Number;
    }
    return LineKind::Text;
}

// Makes the one call that the line asks for.
void apply(const LineBuffer& line, Numbers& numbers)
{
    std::int32_t value = 0;
    switch (classify(line, value)) {
    case LineKind::Subtract:
        numbers.subtract();
        break;
    case LineKind::Add:
        numbers.add();
        break;
    case LineKind::Undo:
        undoFrontEnd.undo();
        break;
    case LineKind::Redo:
        undoFrontEnd.redo();
        break;
    case LineKind::Number:
        numbers.addNumber(value);
        break;
    case LineKind::Text:
        strClass.add(line.data());
        break;
    }
}

// Writes the prompt and reads the next line; the prompt is flushed first, so
// that it is on screen before the program waits.
void readLine(LineReader& in, Output& out, LineBuffer& line)
{
    out.write(prompt);
    out.flush();
    in.read(line);
}

} // namespace

void runCommandLoop(LineReader& in, Output& out)
{
    Numbers numbers(out);
    out.write(banner);
    LineBuffer line{};
    for (;;) {
        readLine(in, out, line);
        if (line[0] == '\0') {
            return;
        }
        apply(line, numbers);
        numbers.display();
        strClass.display(out);
    }
}
