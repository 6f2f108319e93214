// LzwDecode on any bytes: no read outside the input, no write outside the output, never more bytes
// than the output holds or the stream's whole codes can give; and the same bytes, packed by
// LzwEncodeInto, unpack to themselves.
#include <cstdlib>
#include <vector>

#include "filemgr/lzss.h"
#include "fuzz_common.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::SetUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2)
        return 0;
    const size_t outSize = static_cast<size_t>(data[0] | data[1] << 8);
    // Exact-size copies, so the sanitizer sees any step outside either buffer.
    std::vector<uint8_t> in(data + 2, data + size);
    std::vector<uint8_t> out(outSize);
    const int64_t n = LzwDecode(in.data(), out.data(), in.size(), out.size());
    if (n > static_cast<int64_t>(outSize))
        std::abort();
    if (n < 0 && in.size() >= 4 && in.size() < 6)
        std::abort();  // a size with no whole code after it cannot hold a wrong code
    if (n >= 0 && static_cast<uint64_t>(n) > (in.size() - 4) * 8 / kLzwCodeBits * kLzwMaxEntryBytes)
        std::abort();

    std::vector<uint8_t> packed(LzwLargestStream(in.size()));
    const int64_t stored = LzwEncodeInto(in.data(), in.size(), packed.data(), packed.size());
    if (stored < 4 || static_cast<size_t>(stored) > packed.size())
        std::abort();
    packed.resize(static_cast<size_t>(stored));
    std::vector<uint8_t> back(in.size());
    if (LzwDecode(packed.data(), back.data(), packed.size(), back.size()) !=
            static_cast<int64_t>(in.size()) ||
        back != in)
        std::abort();
    return 0;
}
