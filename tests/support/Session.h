#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "console/CommandLoop.h"
#include "console/LineReader.h"
#include "io/Output.h"

// Runs a whole session on `input`, in-process, and returns what the program
// flushed, one element per flush point. Works on the process-wide objects as
// it finds them.
inline std::vector<std::string> runSession(std::string_view input)
{
    std::vector<std::string> flushed;
    Output out(flushed);
    LineReader in(input);
    runCommandLoop(in, out);
    out.flush();
    return flushed;
}
