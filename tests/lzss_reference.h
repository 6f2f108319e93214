// The LZSS decoder exactly as the stream's rules state it, bit by bit over BitReader: the yardstick
// for the file manager's faster decoder in the unit tests and the fuzzer.
#pragma once

#include <algorithm>
#include <cstring>
#include <vector>

#include "filemgr/lzss.h"

inline std::vector<uint8_t> ReferenceLzssDecode(const uint8_t* in, size_t inLen, size_t outSize) {
    BitReader r;
    r.Reset(in, inLen);
    int64_t size = r.BitRead(32);
    if (size < 0)
        return {};
    size_t n = std::min(static_cast<size_t>(size), outSize);
    uint8_t ring[512];
    for (int i = 0; i < 505; ++i) ring[i] = static_cast<uint8_t>(i);
    std::memset(ring + 505, 0, 7);
    std::vector<uint8_t> out;
    unsigned p = 0;
    while (out.size() < n) {
        int64_t length = 1;
        if (r.BitRead(1) == 1) {
            int64_t offset = r.BitRead(9);
            length = r.BitRead(3);
            for (int64_t i = 0; i < length; ++i) {
                uint8_t b = ring[(p + offset + i) & 511];
                ring[(p + 505 + i) & 511] = b;
                if (out.size() < n)
                    out.push_back(b);
            }
        } else {
            uint8_t b = static_cast<uint8_t>(r.BitRead(8) & 0xFF);
            ring[(p + 505) & 511] = b;
            out.push_back(b);
        }
        p = static_cast<unsigned>(p + length) & 511;
    }
    return out;
}
