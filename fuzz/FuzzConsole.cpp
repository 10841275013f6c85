// Drives the whole command loop in-process on arbitrary bytes. On every input
// it checks that the history keeps its invariants after every line and that a
// second run of the same input writes exactly the same output.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "console/CommandLoop.h"
#include "console/LineReader.h"
#include "io/Output.h"
#include "support/HistoryInvariants.h"
#include "support/ProcessState.h"

namespace {

[[noreturn]] void fail(const std::string& what)
{
    std::fprintf(stderr, "fuzz-console: %s\n", what.c_str());
    std::abort();
}

// Runs one session from a fresh start and returns its flushed output.
std::vector<std::string> runSession(std::string_view input)
{
    resetProcessState();
    std::vector<std::string> flushed;
    Output out(flushed);
    LineReader in(input);
    {
        CommandLoop loop(in, out);
        loop.writeBanner();
        HistoryShape before = historyShape();
        while (loop.handleNextLine()) {
            if (const std::string violation = historyViolation(loop.numberStack(), before); !violation.empty()) {
                fail(violation);
            }
            before = historyShape();
        }
    }
    out.flush();
    // The history now points at the loop's destroyed numbers.
    resetProcessState();
    return flushed;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string input(data, data + size);
    if (runSession(input) != runSession(input)) {
        fail("the same input wrote different output");
    }
    return 0;
}
