// SPDX-License-Identifier: MIT
#include "io/Descriptor.h"

#include <cerrno>

#include <poll.h>
#include <unistd.h>

namespace {

// Waits until `descriptor` is ready for `events`. False when it cannot be
// waited on, which the caller treats like the error of the call it retries.
bool waitFor(int descriptor, short events)
{
    pollfd watched{descriptor, events, 0};
    for (;;) {
        const int ready = ::poll(&watched, 1, -1);
        if (ready > 0) {
            // Ready, or in error or hung up: the next call says which.
            return true;
        }
        if (ready < 0 && errno != EINTR) {
            return false;
        }
    }
}

// Whether a call on `descriptor` that failed with `errno` should be made
// again: it was interrupted, or it would have blocked and the descriptor is
// now ready for `events`. Every other error is final.
bool retry(int descriptor, short events)
{
    const int error = errno;
    if (error == EINTR) {
        return true;
    }
    return (error == EAGAIN || error == EWOULDBLOCK) && waitFor(descriptor, events);
}

} // namespace

DescriptorSink DescriptorSink::standardOutput()
{
    return DescriptorSink(STDOUT_FILENO);
}

void DescriptorSink::write(std::string_view bytes) const
{
    while (!bytes.empty()) {
        const ssize_t written = ::write(descriptor, bytes.data(), bytes.size());
        if (written > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(written));
        } else if (written == 0 || !retry(descriptor, POLLOUT)) {
            return;
        }
    }
}

DescriptorSource DescriptorSource::standardInput()
{
    return DescriptorSource(STDIN_FILENO);
}

std::size_t DescriptorSource::read(std::span<char> block) const
{
    for (;;) {
        const ssize_t got = ::read(descriptor, block.data(), block.size());
        if (got >= 0) {
            return static_cast<std::size_t>(got);
        }
        if (!retry(descriptor, POLLIN)) {
            return 0;
        }
    }
}
