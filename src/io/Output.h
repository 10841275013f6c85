#pragma once

#include <array>
#include <charconv>
#include <concepts>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

// The program's text output: collects what is written and hands it on only at
// `flush`, as one piece. The program flushes at fixed points (before every
// read, after every listing line, at exit), so each flush point costs exactly
// one write to the destination and nothing reaches it in between.
//
// Line feeds are passed on as they are; a stream opened in text mode turns
// them into the platform's line end.
class Output {
public:
    // Hands each flushed piece to `file` with one `fwrite`, then flushes it.
    // Write errors (a closed or full output) are ignored: the program has no
    // way to report them and goes on regardless.
    // REQUIRES: `destination` outlives this object. For one system call per
    // flush, `destination` is unbuffered (`setvbuf(file, nullptr, _IONBF, 0)`).
    explicit Output(std::FILE* destination) : file(destination) {}

    // Appends each flushed piece to `flushed`, one element per flush that had
    // something to write; for tests and in-process drivers.
    // REQUIRES: `flushed` outlives this object.
    explicit Output(std::vector<std::string>& flushed) : pieces(&flushed) {}

    Output(const Output&) = delete;
    Output& operator=(const Output&) = delete;

    // Text still waiting for the next flush is dropped, not written: only an
    // explicit `flush` writes.
    ~Output() = default;

    void write(std::string_view text) { pending.append(text); }

    // Writes `number` in plain decimal: a leading '-' when negative, no
    // grouping, no padding, whatever the locale.
    template <std::integral Number>
    void writeNumber(Number number)
    {
        std::array<char, 24> digits{};
        const auto result = std::to_chars(digits.data(), digits.data() + digits.size(), number);
        pending.append(digits.data(), result.ptr);
    }

    // Passes everything written since the last flush on to the destination.
    // With nothing written, does nothing.
    void flush();

private:
    std::FILE* file = nullptr;
    std::vector<std::string>* pieces = nullptr;
    std::string pending;
};
