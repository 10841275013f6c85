// SPDX-License-Identifier: MIT
#include "console/CommandLoop.h"

#include <cstdint>
#include <string_view>

#include "console/Classify.h"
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
// that it is on screen before the program waits. Once the output has failed,
// the next line is empty, read from nowhere: handling more input would help
// no one, and the output stays a prefix of what the session would write.
void CommandLoop::readLine()
{
    out.write(prompt);
    out.flush();
    if (out.closed()) {
        line[0] = '\0';
        return;
    }
    in.read(line);
}

// Makes the one call that the line asks for.
void CommandLoop::apply()
{
    applyLine(line.data(), numbers);
}

void applyLine(const char* line, Numbers& numbers)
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
        strClass.add(line);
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
