// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

// The process's standard input and output as the program uses them: raw
// descriptors, read and written a block at a time with no stdio buffer in
// between. One implementation per platform (DescriptorPosix.cpp,
// DescriptorWindows.cpp).
//
// A descriptor someone else set non-blocking is waited on, not given up on:
// a read or write that would block waits with `poll`, and the call is made
// again at once when `poll` reports the descriptor ready, hung up or in
// error; the call's own result then decides (the end of the input, a reader
// that has gone). Every wait has a bound:
// - A wait that nothing ends lasts at most a delay that doubles from 1 ms to
//   1 s, and then the call is made again: a descriptor whose state `poll`
//   never reports (a socket whose peer shut its reading side) still ends as a
//   blocking one would, at most 1 s late, and an idle wait costs no CPU.
// - Readiness that the call does not bear out (another writer used the room
//   first) is acted on at once again, up to 16 times in a row.
// - A wake that the call does not bear out otherwise (an error or hang-up
//   alone while the call would still block, such as an unread error queue),
//   and readiness past those 16, is slept on before `poll` is asked again,
//   for a delay that doubles from 1 ms to 16 ms while it repeats: a
//   descriptor stuck in that state is served within about 16 ms of becoming
//   ready and costs at most about a hundred calls a second, far below 1% of
//   a core.
// Interrupted calls are retried.
//
// While standard input waits, standard output is watched (see
// `DescriptorSource::standardInput`): the read waits in `poll` on both, with
// no timeout, and ends the input once the output reports a hang-up, or an
// error where that can only mean a pipe without a reader. The watch is an
// addition, never a condition for reading: the input ends exactly when a
// plain read would say so.
// - Only an input open for reading and of a kind `poll` reports on is
//   watched: a pipe or FIFO, a socket, a terminal. Anything else (the write
//   end of a pipe, an epoll or pidfd descriptor) is read plainly.
// - A socket is received from without blocking (`MSG_DONTWAIT`), and an input
//   that was non-blocking at the start is read at once too (a FIFO with no
//   writer yet reports nothing to `poll`, but reads as ended): `poll` is
//   asked only after the call would block. Other inputs are polled first.
// - A wake that brings neither data nor an end (a socket's error queue) is
//   polled again after the back-off above, never followed by a blocking read.
// - Where `poll` fails with anything but EINTR (a descriptor limit below
//   two), the read goes on without the watch.
// - A terminal is read plainly, without the watch, while its process group
//   is in the background, where a read stops the program or fails at once.
// A read of no bytes from a terminal is its end only when the terminal was in
// a mode where that means one (canonical, or MIN above 0) both before and
// after the read, or has hung up: in non-canonical mode with MIN 0 it is no
// input yet, waited on as "would block" is. A mode switched there and back
// within one read cannot be told apart, as no terminal call reports the mode
// a read ran in.

// Writes to an open descriptor; a `ByteSink` target.
// Intentionally copyable: it refers to the descriptor, it does not own it. A
// copy keeps its own record of whether the descriptor has failed, so the
// program writes through one object (`main`'s).
class DescriptorSink {
public:
    // The process's standard output. On Windows it is in text mode, so each
    // line feed is written as CR LF.
    static DescriptorSink standardOutput();

    // REQUIRES: `open` is an open descriptor and stays open while this object
    // or a copy of it is used.
    explicit DescriptorSink(int open) : descriptor(open) {}

    // Writes all of `bytes`, waiting whenever the descriptor is not ready, and
    // returns true. The first error other than "would block" or "interrupted"
    // fails the sink for good: the reader has gone (EPIPE, ECONNRESET, EIO of
    // a terminal or socket that hung up) or the output can take nothing more
    // (a full disk, a file-size limit, a closed descriptor). The rest of
    // `bytes` is dropped, every later call writes nothing, and both return
    // false: what reached the output is a prefix of what the program wrote.
    bool write(std::string_view bytes);

private:
    int descriptor;
    bool failed = false;
};

// Reads from an open descriptor; a `ByteSource` origin.
// Intentionally copyable: it refers to the descriptor, it does not own it.
class DescriptorSource {
public:
    // The process's standard input. Where standard output can report that
    // it can no longer be written (a pipe, a socket, a terminal) and reads
    // can wait, standard output is watched while a read waits.
    static DescriptorSource standardInput();

    // Watches nothing.
    // REQUIRES: `open` is an open descriptor and stays open while this object
    // or a copy of it is used.
    explicit DescriptorSource(int open);

    // Reads what is there, up to the size of `block`, waiting for input when
    // none is. Returns how many bytes were read, or 0 at the end of the input
    // and on an error, which ends the input just the same, and once the
    // watched output reports that it can no longer be written.
    // REQUIRES: `block` is not empty.
    [[nodiscard]] std::size_t read(std::span<char> block) const;

private:
    // How a read waits beside the watched output.
    enum class Watch : unsigned char {
        none,      // nothing watched: the read waits as the descriptor does
        pollFirst, // a blocking pipe, FIFO or terminal: `poll`, then read
        readFirst, // non-blocking at the start: read, then `poll` if it would block
        receive,   // a socket: receive without blocking, then `poll` if it would block
    };

    // The output watched while waiting (-1: none); a pipe's error means its
    // reader has gone.
    struct Watched {
        int descriptor = -1;
        bool isPipe = false;
    };

    int descriptor;
    bool terminal = false;
    Watch watch = Watch::none;
    Watched output;
};
