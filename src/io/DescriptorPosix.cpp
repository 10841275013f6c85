// SPDX-License-Identifier: MIT
#include "io/Descriptor.h"

#include <algorithm>
#include <array>
#include <cerrno>

#include <poll.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace {

bool wouldBlock(int error)
{
    return error == EAGAIN || error == EWOULDBLOCK;
}

// The waits between attempts of a call that would block, with the bounds
// stated in Descriptor.h. With an output to watch beside it, a wait also ends
// once that output can no longer be written, and only then or once the
// descriptor itself reports something.
class Waiter {
public:
    Waiter(int descriptor, short events) : Waiter(descriptor, events, -1, false) {}
    // Watches `output` too, unless it is -1; `pipe` says that it is a pipe.
    Waiter(int descriptor, short events, int output, bool pipe)
        : watched{pollfd{descriptor, events, 0}, pollfd{output, 0, 0}}, count(output < 0 ? 1 : 2), outputIsPipe(pipe)
    {
    }

    // Returns true when the call is worth making again, false once the
    // watched output has been lost.
    bool wait()
    {
        for (;;) {
            if (sleepFirst) {
                // The last wake did not make the call progress, and `poll`
                // would answer at once again: sleep before asking.
                static_cast<void>(::poll(nullptr, 0, backOff));
                backOff = std::min(backOff * 2, longestBackOff);
            }
            watched[0].revents = 0;
            watched[1].revents = 0;
            // Beside an output, only what the two report ends the wait: a
            // read's readiness is always reported, and a timeout would only
            // cost calls.
            const int ready = ::poll(watched.data(), count, count == 1 ? idle : -1);
            if (outputLost()) {
                return false;
            }
            const short reported = watched[0].revents;
            if (ready > 0 && (reported & watched[0].events) != 0) {
                // Readiness that another reader or writer may take first: the
                // call again at once, unless that keeps happening.
                sleepFirst = ++readyWakes > patience;
            } else {
                // An error or a hang-up alone, a wake of the output that does
                // not say it is lost, or a failed `poll`: a sleep before the
                // next wait if the call would still block.
                sleepFirst = ready != 0 && !(ready < 0 && errno == EINTR);
            }
            if (ready == 0) {
                idle = std::min(idle * 2, longestIdle);
            }
            // Alone, the call is made again after every wait; beside an
            // output, only once the descriptor has something to say, as a
            // blocking call would otherwise stop watching.
            if (count == 1 || reported != 0) {
                return true;
            }
        }
    }

    // Whether the last wait saw the descriptor hang up.
    [[nodiscard]] bool hungUp() const { return (watched[0].revents & POLLHUP) != 0; }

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

    // A hang-up, or an error where it can only mean that no reader is left
    // (a pipe); a socket's error may be a queued report it can still write
    // past.
    [[nodiscard]] bool outputLost() const
    {
        const short reported = watched[1].revents;
        return (reported & (POLLHUP | POLLNVAL)) != 0 || ((reported & POLLERR) != 0 && outputIsPipe);
    }

    std::array<pollfd, 2> watched;
    nfds_t count = 1;
    bool outputIsPipe = false;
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
    // Only an output that can report its reader gone is watched, and only
    // while reads can wait: a file or a device never reports it, and reads
    // of a file never wait.
    struct stat input {};
    struct stat output {};
    if (::fstat(STDIN_FILENO, &input) != 0 || S_ISREG(input.st_mode) || ::fstat(STDOUT_FILENO, &output) != 0) {
        return DescriptorSource(STDIN_FILENO);
    }
    const bool pipe = S_ISFIFO(output.st_mode);
    if (!pipe && !S_ISSOCK(output.st_mode) && ::isatty(STDOUT_FILENO) == 0) {
        return DescriptorSource(STDIN_FILENO);
    }
    return DescriptorSource(STDIN_FILENO, Watched{STDOUT_FILENO, pipe});
}

namespace {

// Whether a read that returned no bytes found nothing typed yet on a terminal
// that does not wait for a byte (non-canonical, MIN 0), rather than the end
// of the input. A hung-up terminal fails `tcgetattr`.
bool nothingTypedYet(int descriptor)
{
    termios mode{};
    return ::tcgetattr(descriptor, &mode) == 0 && (mode.c_lflag & ICANON) == 0 && mode.c_cc[VMIN] == 0;
}

} // namespace

std::size_t DescriptorSource::read(std::span<char> block) const
{
    Waiter waiter(descriptor, POLLIN, output.descriptor, output.isPipe);
    // Watching the output, the program waits for input in `poll`, not in the
    // read, so that it can notice the output's loss.
    bool waitFirst = output.descriptor >= 0;
    for (;;) {
        if (waitFirst && !waiter.wait()) {
            return 0; // nobody can see what more input would bring
        }
        waitFirst = true;
        const ssize_t got = ::read(descriptor, block.data(), block.size());
        if (got > 0) {
            return static_cast<std::size_t>(got);
        }
        const int error = got < 0 ? errno : 0;
        if (got == 0 && (waiter.hungUp() || !nothingTypedYet(descriptor))) {
            return 0; // the end of the input
        }
        if (error == EINTR) {
            waitFirst = false;
            continue;
        }
        if (got < 0 && !wouldBlock(error)) {
            return 0; // an error ends the input
        }
    }
}
