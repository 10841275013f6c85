// SPDX-License-Identifier: MIT
#include <csignal>

#include "console/CommandLoop.h"
#include "console/LineReader.h"
#include "io/ByteSink.h"
#include "io/ByteSource.h"
#include "io/Descriptor.h"
#include "io/Output.h"

int main()
{
#ifdef SIGPIPE
    // A reader that goes away makes writes fail, which the program ignores as
    // it ignores a full disk; by default the signal would end it instead.
    static_cast<void>(std::signal(SIGPIPE, SIG_IGN));
#endif
    DescriptorSource input = DescriptorSource::standardInput();
    DescriptorSink output = DescriptorSink::standardOutput();
    LineReader in{ByteSource(input)};
    Output out{ByteSink(output)};
    runCommandLoop(in, out);
    out.flush();
    return 0;
}
