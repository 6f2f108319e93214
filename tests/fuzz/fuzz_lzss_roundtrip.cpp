// LzssEncode of any bytes never reports more than its input, packs the same bytes as the bit-by-bit
// encoder, and what it packs unpacks to the input.
#include <algorithm>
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
    std::vector<uint8_t> in(data, data + size);
    std::vector<uint8_t> packed(size);
    size_t n = LzssEncode(in.data(), packed.data(), size);
    if (n > size)
        std::abort();
    std::vector<uint8_t> reference(size);
    if (ReferenceLzssEncode(in.data(), reference.data(), size) != n ||
        !std::equal(packed.begin(), packed.begin() + static_cast<ptrdiff_t>(n), reference.begin()))
        std::abort();
    if (n == size)
        return 0;  // stored as it is
    packed.resize(n);
    std::vector<uint8_t> out(size);
    if (LzssDecode(packed.data(), out.data(), packed.size(), out.size()) != static_cast<int64_t>(size))
        std::abort();
    if (out != in)
        std::abort();
    return 0;
}
