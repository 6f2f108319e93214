// Any format text with any arguments: the line never leaves its 1,024 bytes and always ends in CR LF.
#include <cstdlib>
#include <string>
#include <string_view>

#include "display/debug.h"
#include "fuzz_common.h"

// Installs the shared fake host first, so the debug lines a format produces are swallowed instead
// of printed.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::SetUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The whole input is the format text, zero bytes included, since the view carries its own
    // size.
    std::string_view format(reinterpret_cast<const char*>(data), size);
    // A 500-byte argument, so a format that names it a few times runs past the line's limit.
    std::string text(500, 'T');
    const char* none = nullptr;
    const DebugArg args[] = {DebugArg(-1),      DebugArg(0x7FFFFFFF),
                             DebugArg("short"), DebugArg(text),
                             DebugArg(none),    DebugArg(uint64_t{0xFFFFFFFFFFFFFFFFull}),
                             DebugArg('c'),     DebugArg(static_cast<const void*>(data))};
    // The first byte picks how many arguments are passed, from 0 to 8: a first byte of 10 passes
    // only -1.
    size_t count = size ? data[0] % 9 : 0;
    std::string line = FormatDebugLine(format, args, count);
    // At most kDebugLineBytes - 1 bytes, and at least the two of CR LF.
    if (line.size() > kDebugLineBytes - 1 || line.size() < 2)
        std::abort();
    if (line.compare(line.size() - 2, 2, "\r\n") != 0)
        std::abort();
    return 0;
}
