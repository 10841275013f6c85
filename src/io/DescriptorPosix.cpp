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

// The waits between attempts of a call that would block, with the bounds
// stated in Descriptor.h.
class Waiter {
public:
    Waiter(int descriptor, short events) : watched{descriptor, events, 0} {}

    // Returns when the call is worth making again.
    void wait()
    {
        if (sleepFirst) {
            // The last wake did not make the call progress, and `poll` would
            // answer at once again: sleep before asking.
            static_cast<void>(::poll(nullptr, 0, backOff));
            backOff = std::min(backOff * 2, longestBackOff);
        }
        watched.revents = 0;
        const int ready = ::poll(&watched, 1, idle);
        if (ready > 0 && (watched.revents & watched.events) != 0) {
            // Readiness that another reader or writer may take first: the
            // call again at once, unless that keeps happening.
            sleepFirst = ++readyWakes > patience;
        } else {
            // An error or a hang-up alone, or a failed `poll`: the call at
            // once, and a sleep before the next wait if it would still block.
            sleepFirst = ready != 0 && !(ready < 0 && errno == EINTR);
        }
        if (ready == 0) {
            idle = std::min(idle * 2, longestIdle);
        }
    }

    // The call made progress: the next waits start short again.
    void progressed()
    {
        idle = shortest;
        backOff = shortest;
        readyWakes = 0;
        sleepFirst = false;
    }

private:
    // Milliseconds, and readiness wakes not borne out before they are slept on.
    static constexpr int shortest = 1;
    static constexpr int longestIdle = 1000;
    static constexpr int longestBackOff = 16;
    static constexpr int patience = 16;

    pollfd watched;
    int idle = shortest;
    int backOff = shortest;
    int readyWakes = 0;
    bool sleepFirst = false;
};

} // namespace

DescriptorSink DescriptorSink::standardOutput()
{
    return DescriptorSink(STDOUT_FILENO);
}

bool DescriptorSink::write(std::string_view bytes)
{
    Waiter waiter(descriptor, POLLOUT);
    while (!bytes.empty() && !failed) {
        const ssize_t written = ::write(descriptor, bytes.data(), bytes.size());
        if (written > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(written));
            waiter.progressed();
            continue;
        }
        const int error = written < 0 ? errno : 0;
        if (wouldBlock(error)) {
            waiter.wait();
        } else if (error != EINTR) {
            failed = true; // the rest is dropped, and everything after it
        }
    }
    return !failed;
}

DescriptorSource DescriptorSource::standardInput()
{
    return DescriptorSource(STDIN_FILENO);
}

std::size_t DescriptorSource::read(std::span<char> block) const
{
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
