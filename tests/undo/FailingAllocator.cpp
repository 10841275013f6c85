// SPDX-License-Identifier: MIT
#include "FailingAllocator.h"

#include <cstdlib>
#include <new>

namespace {

// Allocations still allowed before the next one fails; negative: no limit.
long allocationsLeft = -1;

} // namespace

void allowAllocations(long count)
{
    allocationsLeft = count;
}

void allowEveryAllocation()
{
    allocationsLeft = -1;
}

void* operator new(std::size_t size)
{
    if (allocationsLeft == 0) {
        throw std::bad_alloc();
    }
    if (allocationsLeft > 0) {
        --allocationsLeft;
    }
    if (void* memory = std::malloc(size == 0 ? 1 : size)) { // NOLINT(cppcoreguidelines-no-malloc)
        return memory;
    }
    throw std::bad_alloc();
}

void operator delete(void* memory) noexcept
{
    std::free(memory); // NOLINT(cppcoreguidelines-no-malloc)
}

void operator delete(void* memory, std::size_t /*size*/) noexcept
{
    std::free(memory); // NOLINT(cppcoreguidelines-no-malloc)
}
