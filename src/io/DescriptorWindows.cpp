// SPDX-License-Identifier: MIT
#include "io/Descriptor.h"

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

bool DescriptorSink::write(std::string_view bytes)
{
    while (!bytes.empty() && !failed) {
        const int written = _write(descriptor, bytes.data(), chunk(bytes.size()));
        if (written > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(written));
        } else {
            failed = true; // a pipe whose reader closed, a full disk: the rest is dropped, and everything after it
        }
    }
    return !failed;
}

DescriptorSource::DescriptorSource(int open) : descriptor(open)
{
}

DescriptorSource DescriptorSource::standardInput()
{
    return DescriptorSource(_fileno(stdin));
}

std::size_t DescriptorSource::read(std::span<char> block) const
{
    const int got = _read(descriptor, block.data(), chunk(block.size()));
    return got > 0 ? static_cast<std::size_t>(got) : 0;
}
