#pragma once

#include <cstdio>
#include <string_view>

// The one platform-specific part of the output path: hands bytes to an open
// file at once, as a single system call where the platform allows.
//
// On POSIX systems the bytes go straight to the file's descriptor, bypassing
// the stream's own buffer. Elsewhere they go through `fwrite` and `fflush`, so
// that a text-mode stream still turns each line feed into the platform's line
// end (CR LF on Windows).
//
// Intentionally copyable: it refers to the file, it does not own it.
class FileSink {
public:
    // REQUIRES: `file` outlives this object and holds no buffered output of
    // its own: it is unbuffered, or nothing else writes to it.
    explicit FileSink(std::FILE* file);

    // Writes all of `bytes`. Errors (a closed or full output) are ignored:
    // the bytes are dropped.
    void write(std::string_view bytes) const;

private:
#if defined(__unix__) || defined(__APPLE__)
    int descriptor;
#else
    std::FILE* file;
#endif
};
