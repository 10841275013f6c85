// SPDX-License-Identifier: MIT
#pragma once

#include "console/LineReader.h"
#include "io/Output.h"
#include "models/Numbers.h"

// The program's read-eval-print loop, one line at a time: writes the prompt,
// reads a line, makes the line's one call (a number stack operation, undo,
// redo, or a new string) and lists the numbers and then the strings. It ends,
// writing nothing more, at an empty line, at the end of the input, after a
// line too long to read, and before the next read once `out` has failed for
// good (its reader has gone, or it can take nothing more). `out` is flushed
// before every read and after every listing line.
//
// Works on `undoFrontEnd`, `strClass` and `strClassUndoer` as it finds them,
// and on a `Numbers` of its own. Once the loop is destroyed the history may
// still point at that `Numbers`, so no front-end operation may run again
// unless the history was cleared and the stack removed from it before.
class CommandLoop {
public:
    // REQUIRES: `input` and `output` outlive this object.
    CommandLoop(LineReader& input, Output& output) : in(input), out(output), numbers(output) {}

    CommandLoop(const CommandLoop&) = delete;
    CommandLoop& operator=(const CommandLoop&) = delete;
    ~CommandLoop() = default;

    // Writes the banner that opens a session.
    void writeBanner();

    // Prompts for, reads and handles one line. Returns false, having handled
    // nothing, when the line ends the loop; once ended, the loop writes and
    // reads nothing more and every call returns false.
    bool handleNextLine();

    // The loop's own number stack.
    [[nodiscard]] const Numbers& numberStack() const { return numbers; }

private:
    void readLine();
    void apply();
    void list();

    LineReader& in;
    Output& out;
    Numbers numbers;
    LineBuffer line{};
    bool ended = false;
};

// Makes the one call that `line` asks for (see classify): a number stack
// operation, an undo or redo of `undoFrontEnd`, or a new string of `strClass`.
// REQUIRES: `line` is NUL-terminated and not empty.
void applyLine(const char* line, Numbers& numbers);

// Runs a whole session: the banner, then lines until the loop ends. The caller
// flushes `out` once more at the end.
void runCommandLoop(LineReader& in, Output& out);
