// SPDX-License-Identifier: MIT
#include "io/Descriptor.h"

#include <algorithm>
#include <cerrno>

#include <poll.h>
#include <unistd.h>

namespace {

bool wouldBlock(int error)
{
    return error == EAGAIN || error == EWOULDBLOCK;
}

// The waits between attempts of a call that would block. No wait is without a
// bound: each lasts at most a delay that doubles, from 1 ms to 1 s, while the
// call makes no progress, and then the call is made again and its result
// decides. A descriptor that `poll` reports ready is served at once.
class Waiter {
public:
    Waiter(int descriptor, short events) : watched{descriptor, events, 0} {}

    // Returns when the call is worth making again.
    void wait()
    {
        watched.revents = 0;
        const int ready = ::poll(&watched, 1, delay);
        if (ready < 0 && errno == EINTR) {
            return;
        }
        if (ready > 0 && (watched.revents & watched.events) != 0 && !doubted) {
            doubted = true; // until the call makes progress
            return;
        }
        if (ready != 0) {
            // Woken by an error or a hang-up alone, by a readiness that the
            // call did not bear out, or `poll` failed: sleep instead, so that
            // a descriptor stuck in that state costs no CPU.
            static_cast<void>(::poll(nullptr, 0, delay));
        }
        delay = std::min(delay * 2, longest);
    }

    // The call made progress: the next wait starts short again.
    void progressed()
    {
        delay = shortest;
        doubted = false;
    }

private:
    static constexpr int shortest = 1; // milliseconds
    static constexpr int longest = 1000;

    pollfd watched;
    int delay = shortest;
    bool doubted = false;
};

} // namespace

DescriptorSink DescriptorSink::standardOutput()
{
    return DescriptorSink(STDOUT_FILENO);
}

void DescriptorSink::write(std::string_view bytes)
{
    if (readerGone) {
        return;
    }
    Waiter waiter(descriptor, POLLOUT);
    while (!bytes.empty()) {
        const ssize_t written = ::write(descriptor, bytes.data(), bytes.size());
        if (written > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(written));
            waiter.progressed();
            continue;
        }
        const int error = written < 0 ? errno : 0;
        if (error == EINTR) {
            continue;
        }
        if (wouldBlock(error)) {
            waiter.wait();
            continue;
        }
        readerGone = error == EPIPE || error == ECONNRESET;
        return; // the rest of the piece is dropped
    }
}

DescriptorSource DescriptorSource::standardInput()
{
    return DescriptorSource(STDIN_FILENO);
}

std::size_t DescriptorSource::read(std::span<char> block) const
{
    if (output != nullptr && output->readerHasGone()) {
        return 0;
    }
    Waiter waiter(descriptor, POLLIN);
    for (;;) {
        const ssize_t got = ::read(descriptor, block.data(), block.size());
        if (got >= 0) {
            return static_cast<std::size_t>(got);
        }
        const int error = errno;
        if (error == EINTR) {
            continue;
        }
        if (!wouldBlock(error)) {
            return 0; // an error ends the input
        }
        waiter.wait();
    }
}
