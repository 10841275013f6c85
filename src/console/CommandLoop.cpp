#include "console/CommandLoop.h"

#include <cstdint>
#include <string_view>

#include "console/IsNumber.h"
#include "models/StrClass.h"
#include "undo/UndoFrontEnd.h"

namespace {

constexpr std::string_view banner = "Undo and redo over a stack of numbers and a list of strings\n"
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

} // namespace

void CommandLoop::writeBanner()
{
    out.write(banner);
}

bool CommandLoop::handleNextLine()
{
    if (ended) {
        return false;
    }
    readLine();
    if (line[0] == '\0') {
        ended = true;
        return false;
    }
    apply();
    list();
    return true;
}

// Writes the prompt and reads the next line. The prompt is flushed first, so
// that it is on screen before the program waits.
void CommandLoop::readLine()
{
    out.write(prompt);
    out.flush();
    in.read(line);
}

// Makes the one call that the line asks for.
void CommandLoop::apply()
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

// Lists both models, whatever the line did.
void CommandLoop::list()
{
    numbers.display();
    strClass.display(out);
}

void runCommandLoop(LineReader& in, Output& out)
{
    CommandLoop loop(in, out);
    loop.writeBanner();
    while (loop.handleNextLine()) {
    }
}
