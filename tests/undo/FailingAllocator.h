// SPDX-License-Identifier: MIT
#pragma once

// The test executable's global operator new counts allocations, so that a
// test can make the n-th allocation inside an operation throw std::bad_alloc.

// Lets `count` more allocations succeed; the one after them fails, and so
// does every later one until allowEveryAllocation().
void allowAllocations(long count);

// Back to ordinary allocation, the state the executable starts in.
void allowEveryAllocation();
