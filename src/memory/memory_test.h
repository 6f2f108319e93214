// The memory manager's seams for tests and fuzzers: a smaller heap, failures on demand, a leak count.
#pragma once

#include <cstddef>

// Lowers the largest block QuvAlloc hands out, so a test or a fuzzer can stand in for a small heap.
void QuvSetMaxBlock(size_t bytes);
// After `after` more allocations, the next `count` fail as on an exhausted heap (tests of the
// callers' failure paths).
void QuvFailAllocations(int count, int after = 0);
// Live blocks, for tests that look for leaks.
size_t QuvLiveBlocks();
