// LzssDecode on any bytes: no read outside the input, no write outside the output, and the same bytes
// as the bit-by-bit reading of the stream rules.
#include <cstdlib>
#include <vector>

#include "filemgr/lzss.h"
#include "fuzz_common.h"
#include "lzss_reference.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::SetUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2)
        return 0;
    size_t outSize = static_cast<size_t>(data[0] | data[1] << 8);
    // Exact-size copies, so the sanitizer sees any step outside either buffer.
    std::vector<uint8_t> in(data + 2, data + size);
    std::vector<uint8_t> out(outSize);
    int64_t n = LzssDecode(in.data(), out.data(), in.size(), out.size());
    if (n > static_cast<int64_t>(outSize))
        std::abort();
    std::vector<uint8_t> want = ReferenceLzssDecode(in.data(), in.size(), outSize);
    if (n < 0) {
        if (!want.empty() || in.size() >= 4)
            std::abort();
        return 0;
    }
    out.resize(static_cast<size_t>(n));
    if (out != want)
        std::abort();
    return 0;
}
