/*
 * Retries until the descriptor has taken every byte or fails; the other branch hands the bytes to
 * the stream and flushes it at once.
 */
#include "io/FileSink.h"

#if defined(__unix__) || defined(__APPLE__)

#include <cerrno>

#include <unistd.h>

FileSink::FileSink(std::FILE* file) : descriptor(fileno(file))
{
}

void FileSink::write(std::string_view bytes) const
{
    while (!bytes.empty()) {
        const ssize_t written = ::write(descriptor, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return;
        }
        // After a short write the loop sends the rest: 3 of 10 bytes taken leaves 7.
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

#else

FileSink::FileSink(std::FILE* file) : file(file)
{
}

void FileSink::write(std::string_view bytes) const
{
    static_cast<void>(std::fwrite(bytes.data(), 1, bytes.size(), file));
    static_cast<void>(std::fflush(file));
}

#endif
