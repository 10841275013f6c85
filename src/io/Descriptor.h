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
// error where that can only mean a pipe without a reader. Input already there
// is read with one `poll` before it; a wake of the output that says neither
// is slept on as above. A read of no bytes from a terminal in non-canonical
// mode with MIN 0 is no input yet, not its end: it is waited on as "would
// block" is. A hung-up terminal still ends the input.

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
    explicit DescriptorSource(int open) : descriptor(open) {}

    // Reads what is there, up to the size of `block`, waiting for input when
    // none is. Returns how many bytes were read, or 0 at the end of the input
    // and on an error, which ends the input just the same, and once the
    // watched output reports that it can no longer be written.
    // REQUIRES: `block` is not empty.
    [[nodiscard]] std::size_t read(std::span<char> block) const;

private:
    // The output watched while waiting (-1: none); a pipe's error means its
    // reader has gone.
    struct Watched {
        int descriptor = -1;
        bool isPipe = false;
    };

    DescriptorSource(int open, Watched watched) : descriptor(open), output(watched) {}

    int descriptor;
    Watched output;
};
