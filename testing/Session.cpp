// SPDX-License-Identifier: MIT
#include "testing/Session.h"

#include "console/CommandLoop.h"
#include "console/LineReader.h"
#include "io/ByteSink.h"
#include "io/ByteSource.h"
#include "io/Output.h"
#include "testing/CapturingSink.h"
#include "testing/MemorySource.h"
#include "testing/ProcessState.h"

// Wires an in-memory source and sink to a command loop and runs it until a line ends it; that last
// call returns false, so the callback is not run for it.
std::vector<std::string> runSession(std::string_view input, const std::function<void(const Numbers&)>& afterEachLine)
{
    MemorySource source(input);
    CapturingSink sink;
    LineReader in{ByteSource(source)};
    Output out{ByteSink(sink)};
    {
        CommandLoop loop(in, out);
        loop.writeBanner();
        while (loop.handleNextLine()) {
            if (afterEachLine) {
                afterEachLine(loop.numberStack());
            }
        }
        startOver(undoFrontEnd); // while the loop's number stack can still leave the history
    }
    // Hands on text still buffered when the loop ended; with nothing buffered it adds no element.
    out.flush();
    return sink.pieces();
}
