#include <cstdio>

#include "console/CommandLoop.h"
#include "console/LineReader.h"
#include "io/Output.h"

int main()
{
    // Output keeps its own buffer and flushes it with one write at each flush
    // point; a second buffer in stdio would split or delay those writes.
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    Output out(stdout);
    LineReader in(stdin);
    runCommandLoop(in, out);
    out.flush();
    return 0;
}
