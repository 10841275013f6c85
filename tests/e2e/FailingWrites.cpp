// SPDX-License-Identifier: MIT
// Loaded into the program with LD_PRELOAD by hostile_input.py: writes to
// standard output fail with ENOSPC from the call numbered
// UNDO_DEMO_FAIL_FROM (counting from 1) for UNDO_DEMO_FAIL_COUNT calls, and
// succeed again after, as a disk that fills and then frees does.

#include <cerrno>
#include <cstdlib>

#include <dlfcn.h>
#include <unistd.h>

namespace {

long setting(const char* name)
{
    const char* value = std::getenv(name);
    return value == nullptr ? 0 : std::strtol(value, nullptr, 10);
}

} // namespace

// NOLINTNEXTLINE(readability-inconsistent-declaration-parameter-name): the C library's own names are reserved
extern "C" ssize_t write(int descriptor, const void* bytes, size_t size)
{
    using Write = ssize_t (*)(int, const void*, size_t);
    static const auto next = reinterpret_cast<Write>(dlsym(RTLD_NEXT, "write"));
    static const long first = setting("UNDO_DEMO_FAIL_FROM");
    static const long count = setting("UNDO_DEMO_FAIL_COUNT");
    if (descriptor == STDOUT_FILENO) {
        static long calls = 0;
        ++calls;
        if (calls >= first && calls < first + count) {
            errno = ENOSPC;
            return -1;
        }
    }
    return next(descriptor, bytes, size);
}
