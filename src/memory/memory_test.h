// The memory manager's seams for tests and fuzzers: a smaller heap, failures on demand, a leak count.
#pragma once

#include <cstddef>

// The largest block QuvAlloc hands out (kQuvDefaultMaxBlock unless set); larger requests fail as an
// exhausted heap would. Lowering it lets a test or a fuzzer stand in for a small heap.
void QuvSetMaxBlock(size_t bytes);
size_t QuvMaxBlock();
// After `after` more allocations, the next `count` fail as on an exhausted heap (tests of the
// callers' failure paths).
void QuvFailAllocations(int count, int after = 0);
// Live blocks, for tests that look for leaks.
size_t QuvLiveBlocks();
