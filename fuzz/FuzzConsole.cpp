// SPDX-License-Identifier: MIT
// Drives the whole command loop in-process on arbitrary bytes. On every input
// it checks that the history keeps its invariants after every line and that a
// second run of the same input writes exactly the same output.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "models/Numbers.h"
#include "testing/HistoryInvariants.h"
#include "testing/ProcessState.h"
#include "testing/Session.h"

namespace {

// Runs one session from a fresh start and returns its flushed output.
std::vector<std::string> checkedSession(const std::string& input)
{
    resetProcessState();
    HistoryShape before = historyShape();
    auto flushed = runSession(input, [&before](const Numbers& numbers) {
        if (const std::string violation = historyViolation(numbers, before); !violation.empty()) {
            std::fprintf(stderr, "fuzz-console: %s\n", violation.c_str());
            std::abort();
        }
        before = historyShape();
    });
    // The history now points at the loop's destroyed numbers.
    resetProcessState();
    return flushed;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string input(data, data + size);
    if (checkedSession(input) != checkedSession(input)) {
        std::fputs("fuzz-console: the same input wrote different output\n", stderr);
        std::abort();
    }
    return 0;
}
