// SPDX-License-Identifier: MIT
// The I/O floor of a session: replays a trace made by capture-session, one
// write system call per flush point and no other work, so the program's time
// can be compared with the least that writing its exact output costs. The
// trace is mapped, not read, so that loading it costs next to nothing.
//
// Usage: io-floor TRACE > OUTPUT

#include <cstddef>
#include <cstdio>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc != 2) {
        static_cast<void>(std::fputs("usage: io-floor TRACE\n", stderr));
        return 2;
    }
    const int fd = ::open(argv[1], O_RDONLY);
    struct stat status {};
    if (fd < 0 || ::fstat(fd, &status) != 0) {
        static_cast<void>(std::fputs("io-floor: cannot open the trace\n", stderr));
        return 1;
    }
    const auto size = static_cast<std::size_t>(status.st_size);
    if (size == 0) {
        return 0;
    }
    void* mapped = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    if (mapped == MAP_FAILED) {
        static_cast<void>(std::fputs("io-floor: cannot map the trace\n", stderr));
        return 1;
    }
    const auto* trace = static_cast<const unsigned char*>(mapped);
    for (std::size_t at = 0; at + 4 <= size;) {
        const auto byte = [trace, at](std::size_t i) { return static_cast<std::size_t>(trace[at + i]); };
        const std::size_t length = byte(0) | byte(1) << 8U | byte(2) << 16U | byte(3) << 24U;
        if (::write(STDOUT_FILENO, trace + at + 4, length) < 0) {
            return 1; // the output is a file on /dev/shm: a failure is the machine's
        }
        at += 4 + length;
    }
    return 0;
}
