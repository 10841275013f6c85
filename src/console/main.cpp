#include <array>
#include <csignal>
#include <cstddef>
#include <cstdio>

#include "console/CommandLoop.h"
#include "console/LineReader.h"
#include "io/Output.h"

int main()
{
#ifdef SIGPIPE
    // A reader that goes away makes writes fail, which the program ignores as
    // it ignores a full disk; by default the signal would end it instead.
    static_cast<void>(std::signal(SIGPIPE, SIG_IGN));
#endif
    // Output keeps its own buffer and flushes it with one write at each flush
    // point; a second buffer in stdio would split or delay those writes.
    static_cast<void>(std::setvbuf(stdout, nullptr, _IONBF, 0));
    // Input is read through stdio's buffer in large blocks: a file or a pipe
    // takes one read per 64 KiB, a terminal one per line as it is typed.
    // (Without a buffer of its own, glibc would keep its default size.)
    static std::array<char, std::size_t{1} << 16U> inputBuffer{};
    static_cast<void>(std::setvbuf(stdin, inputBuffer.data(), _IOFBF, inputBuffer.size()));
    Output out(stdout);
    LineReader in(stdin);
    runCommandLoop(in, out);
    out.flush();
    return 0;
}
