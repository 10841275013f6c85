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
    // A reader that goes away makes writes fail, and the program then ends as
    // at the end of its input, with its own exit status; by default the
    // signal would kill it instead.
    static_cast<void>(std::signal(SIGPIPE, SIG_IGN));
#endif
#ifdef SIGXFSZ
    // A file-size limit makes writes fail, which the program ignores as it
    // ignores a full disk; by default the signal would kill it.
    static_cast<void>(std::signal(SIGXFSZ, SIG_IGN));
#endif
    DescriptorSink output = DescriptorSink::standardOutput();
    DescriptorSource input = DescriptorSource::standardInput();
    input.endWhenUnread(output);
    LineReader in{ByteSource(input)};
    Output out{ByteSink(output)};
    runCommandLoop(in, out);
    out.flush();
    return 0;
}
