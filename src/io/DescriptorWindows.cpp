// SPDX-License-Identifier: MIT
#include "io/Descriptor.h"

#include <cerrno>
#include <climits>
#include <cstdio>

#include <io.h>

// Windows descriptors are in text mode: `_write` turns each line feed into
// CR LF, and `_read` turns CR LF into a line feed and ends at Ctrl-Z, as the
// line reader would anyway. `_read` of a console returns each line as it is
// typed. Windows has no non-blocking standard descriptors to wait on.

namespace {

// The most one call may move: the C runtime counts in unsigned int.
unsigned int chunk(std::size_t size)
{
    return static_cast<unsigned int>(size < INT_MAX ? size : INT_MAX);
}

} // namespace

DescriptorSink DescriptorSink::standardOutput()
{
    return DescriptorSink(_fileno(stdout));
}

void DescriptorSink::write(std::string_view bytes)
{
    if (readerGone) {
        return;
    }
    while (!bytes.empty()) {
        const int written = _write(descriptor, bytes.data(), chunk(bytes.size()));
        if (written <= 0) {
            readerGone = written < 0 && errno == EPIPE; // a pipe whose reader closed
            return;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

DescriptorSource DescriptorSource::standardInput()
{
    return DescriptorSource(_fileno(stdin));
}

std::size_t DescriptorSource::read(std::span<char> block) const
{
    if (output != nullptr && output->readerHasGone()) {
        return 0;
    }
    const int got = _read(descriptor, block.data(), chunk(block.size()));
    return got > 0 ? static_cast<std::size_t>(got) : 0;
}
