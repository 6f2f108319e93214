// What every fuzz target shares: a host that swallows the debug lines a bad input produces, so the
// fuzzer spends its time on the code and not on the terminal or on memory.
#pragma once

#include <memory>

#include "memory/memory.h"
#include "memory/memory_test.h"
#include "platform/host/host.h"
#include "support/fake_host.h"

// A quarantine of freed memory of 8 MiB in place of 256: an input frees a few pictures and surfaces of
// tens of kilobytes each, which still wait there for many inputs, while a larger one hands every
// allocation fresh pages that the kernel must map and clear (most of an input's time). ASAN_OPTIONS
// still overrides it.
extern "C" const char* __asan_default_options() {
    return "quarantine_size_mb=8";
}

namespace fuzz {

// A small heap: a directory entry that claims gigabytes is refused, as on a machine of the time.
inline void SetUp() {
    host::Install(std::make_unique<testhost::FakeHost>(testhost::Options{.keepLines = false}));
    QuvSetMaxBlock(size_t{8} << 20);
}

}  // namespace fuzz
