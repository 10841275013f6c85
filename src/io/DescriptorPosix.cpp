// SPDX-License-Identifier: MIT
#include "io/Descriptor.h"

#include <algorithm>
#include <array>
#include <cerrno>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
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
// descriptor itself reports one of `worthACall`.
class Waiter {
public:
    Waiter(int descriptor, short events) : Waiter(descriptor, events, -1, false, 0) {}
    // Watches `output` too, unless it is -1; `pipe` says that it is a pipe,
    // and `reports` which reports of the descriptor are worth the call.
    Waiter(int descriptor, short events, int output, bool pipe, short reports)
        : watched{pollfd{descriptor, events, 0}, pollfd{output, 0, 0}}, count(output < 0 ? 1 : 2), outputIsPipe(pipe),
          worthACall(reports)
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
            if (ready < 0 && errno != EINTR && count == 2) {
                count = 1; // no watch is possible: the call goes on without it
                return true;
            }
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
            // output, only once the descriptor says what the call waits for,
            // as a call that blocked would otherwise stop watching.
            if (count == 1 || (reported & worthACall) != 0) {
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
    short worthACall = 0;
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

DescriptorSource::DescriptorSource(int open) : descriptor(open), terminal(::isatty(open) != 0)
{
}

DescriptorSource DescriptorSource::standardInput()
{
    // Only an output that can report its reader gone is watched, and only
    // while reads can wait on an input that `poll` reports on: a file or a
    // device never reports it, reads of a file never wait, and an input not
    // open for reading, or of another kind, may never be reported ready
    // although its read ends at once.
    DescriptorSource input(STDIN_FILENO);
    struct stat in {};
    struct stat out {};
    const int flags = ::fcntl(STDIN_FILENO, F_GETFL);
    if (::fstat(STDIN_FILENO, &in) != 0 || flags < 0 || (flags & O_ACCMODE) == O_WRONLY ||
        ::fstat(STDOUT_FILENO, &out) != 0) {
        return input;
    }
    const bool socket = S_ISSOCK(in.st_mode);
    if (!socket && !S_ISFIFO(in.st_mode) && !input.terminal) {
        return input;
    }
    const bool pipe = S_ISFIFO(out.st_mode);
    if (!pipe && !S_ISSOCK(out.st_mode) && ::isatty(STDOUT_FILENO) == 0) {
        return input;
    }
    input.watch = socket ? Watch::receive : (flags & O_NONBLOCK) != 0 ? Watch::readFirst : Watch::pollFirst;
    input.output = Watched{STDOUT_FILENO, pipe};
    return input;
}

namespace {

// Whether a read of no bytes from this terminal means the end of the input:
// in canonical mode or with MIN above 0, or once it has hung up, which fails
// `tcgetattr`; not in non-canonical mode with MIN 0, where it means nothing
// typed yet.
bool noBytesEnd(int terminal)
{
    termios mode{};
    return ::tcgetattr(terminal, &mode) != 0 || (mode.c_lflag & ICANON) != 0 || mode.c_cc[VMIN] != 0;
}

// Whether this process reads `terminal` from the background, where a read
// stops it or fails at once and `poll` would wait for a key it cannot read. A
// terminal that is not the controlling one has no foreground.
bool inBackground(int terminal)
{
    const pid_t foreground = ::tcgetpgrp(terminal);
    return foreground >= 0 && foreground != ::getpgrp();
}

} // namespace

std::size_t DescriptorSource::read(std::span<char> block) const
{
    // Polled first, the call waits for what a read would bring; called
    // first, it cannot block, so that any wake is worth another call.
    const short worthACall = watch == Watch::pollFirst ? POLLIN | POLLHUP | POLLNVAL
                                                       : POLLIN | POLLERR | POLLHUP | POLLNVAL;
    Waiter waiter(descriptor, POLLIN, output.descriptor, output.isPipe, worthACall);
    // Watching the output, the program waits for input in `poll`, not in the
    // read, so that it can notice the output's loss.
    bool waitFirst = watch == Watch::pollFirst && !(terminal && inBackground(descriptor));
    for (;;) {
        if (waitFirst && !waiter.wait()) {
            return 0; // nobody can see what more input would bring
        }
        waitFirst = true;
        const bool noBytesEndBefore = terminal && noBytesEnd(descriptor);
        const ssize_t got = watch == Watch::receive ? ::recv(descriptor, block.data(), block.size(), MSG_DONTWAIT)
                                                    : ::read(descriptor, block.data(), block.size());
        if (got > 0) {
            return static_cast<std::size_t>(got);
        }
        const int error = got < 0 ? errno : 0;
        if (got == 0 && (!terminal || waiter.hungUp() || (noBytesEndBefore && noBytesEnd(descriptor)))) {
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
