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
// a read or write that would block waits until the descriptor is ready and
// goes on. No wait is without a bound: it lasts at most a delay that grows
// from 1 ms to 1 s while nothing changes, and then the call is made again, so
// that a descriptor whose readiness is never reported (an error pending, a
// peer that stopped reading) costs no CPU and still ends as a blocking one
// would. Interrupted calls are retried.

// Writes to an open descriptor; a `ByteSink` target.
// Intentionally copyable: it refers to the descriptor, it does not own it. A
// copy keeps its own record of whether the reader has gone, so the program
// writes through one object (`main`'s), which the input is tied to.
class DescriptorSink {
public:
    // The process's standard output. On Windows it is in text mode, so each
    // line feed is written as CR LF.
    static DescriptorSink standardOutput();

    // REQUIRES: `open` is an open descriptor and stays open while this object
    // or a copy of it is used.
    explicit DescriptorSink(int open) : descriptor(open) {}

    // Writes all of `bytes`, waiting whenever the descriptor is not ready. On
    // an error (a closed or full output, a file-size limit) the rest of
    // `bytes` is dropped: the program has no way to report it and goes on.
    // When the reader has gone (EPIPE, ECONNRESET), the rest is dropped too,
    // and so is everything written later: nobody can read it.
    void write(std::string_view bytes);

    // Whether a write found that nobody reads this output any more.
    [[nodiscard]] bool readerHasGone() const { return readerGone; }

private:
    int descriptor;
    bool readerGone = false;
};

// Reads from an open descriptor; a `ByteSource` origin.
// Intentionally copyable: it refers to the descriptor, it does not own it.
class DescriptorSource {
public:
    // The process's standard input.
    static DescriptorSource standardInput();

    // REQUIRES: `open` is an open descriptor and stays open while this object
    // or a copy of it is used.
    explicit DescriptorSource(int open) : descriptor(open) {}

    // Ends this input once nobody reads `results`, the output that the input
    // is turned into: going on would help no one.
    // REQUIRES: `results` outlives this object and every copy of it.
    void endWhenUnread(const DescriptorSink& results) { output = &results; }

    // Reads what is there, up to the size of `block`, waiting for input when
    // none is. Returns how many bytes were read, or 0 at the end of the input,
    // on an error, which ends the input just the same, and once the output
    // given to endWhenUnread has lost its reader.
    // REQUIRES: `block` is not empty.
    [[nodiscard]] std::size_t read(std::span<char> block) const;

private:
    int descriptor;
    const DescriptorSink* output = nullptr;
};
