#pragma once

#include "console/LineReader.h"
#include "io/Output.h"

// The program's whole control flow: writes the banner, then, line by line,
// writes the prompt, reads a line, makes the line's one call (a number stack
// operation, undo, redo, or a new string) and lists the numbers and then the
// strings. Ends, writing nothing more, at an empty line, at the end of the
// input or after a line too long to read. Flushes `out` before every read and
// after every listing line; the caller flushes once more at the end.
//
// Runs on `undoFrontEnd`, `strClass` and `strClassUndoer` as it finds them,
// and on a `Numbers` of its own that is destroyed when it returns: afterwards
// the history may still point at it, so no front-end operation may run again
// until the history is replaced.
void runCommandLoop(LineReader& in, Output& out);
