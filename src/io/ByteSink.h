// SPDX-License-Identifier: MIT
#pragma once

#include <concepts>
#include <string_view>
#include <type_traits>

// Where `Output` hands each flushed piece: any object with
// `bool write(std::string_view)` that writes all of the bytes and returns
// true, or returns false once it can take nothing more. The seam is a plain
// pair of an object and the one function that writes to it; the descriptor
// of standard output is the program's, and an in-memory sink is the tests'.
//
// Intentionally copyable: it refers to its target, it does not own it.
class ByteSink {
public:
    // REQUIRES: `target` outlives this sink and every copy of it.
    // (A sink given a sink is copied, not wrapped.)
    template <typename Target>
    requires(!std::same_as<std::remove_const_t<Target>, ByteSink>) && requires(Target& target, std::string_view bytes)
    {
        {
            target.write(bytes)
            } -> std::same_as<bool>;
    }
    explicit ByteSink(Target& target)
        : object(&target),
          writeTo([](void* erased, std::string_view bytes) { return static_cast<Target*>(erased)->write(bytes); })
    {
    }

    // Writes all of `bytes` and returns true; or returns false, the target
    // having failed for good: what it could not write of `bytes` is dropped,
    // and it writes nothing more, so that what it wrote stays a prefix of
    // what it was given.
    [[nodiscard]] bool write(std::string_view bytes) const { return writeTo(object, bytes); }

private:
    void* object;
    bool (*writeTo)(void* object, std::string_view bytes);
};
