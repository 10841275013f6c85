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
    // A reader that goes away makes writes fail, and the program then ends
    // before its next line, with its own exit status; by default the signal
    // would kill it instead.
    static_cast<void>(std::signal(SIGPIPE, SIG_IGN));
#endif
#ifdef SIGXFSZ
    // A file-size limit makes writes fail, which ends the program as a full
    // disk does; by default the signal would kill it.
    static_cast<void>(std::signal(SIGXFSZ, SIG_IGN));
#endif
    DescriptorSink output = DescriptorSink::standardOutput();
    DescriptorSource input = DescriptorSource::standardInput();
    LineReader in{ByteSource(input)};
    Output out{ByteSink(output)};
    runCommandLoop(in, out);
    out.flush();
    return 0;
}
