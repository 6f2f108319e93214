// The LZSS codec exactly as the stream's rules state it, bit by bit over BitReader and BitWriter: the
// yardsticks for the file manager's faster decoder and encoder in the unit tests and the fuzzers.
#pragma once

#include <algorithm>
#include <iterator>
#include <utility>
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

// The encoder as the archives were first packed: per byte value, the chain of history positions holding
// it, oldest first; the longest match wins and, among equal lengths, the oldest.
namespace lzss_reference {

struct Window {
    uint8_t ring[512];
    int16_t head[256];
    int16_t tail[256];
    int16_t next[512];
    unsigned p;  // positions p .. p+504 are history, p+505 .. p+511 being coded
};

inline void ChainAppend(Window& w, unsigned pos) {
    uint8_t v = w.ring[pos];
    w.next[pos] = -1;
    if (w.tail[v] < 0)
        w.head[v] = static_cast<int16_t>(pos);
    else
        w.next[w.tail[v]] = static_cast<int16_t>(pos);
    w.tail[v] = static_cast<int16_t>(pos);
}

inline void ChainDropOldest(Window& w, unsigned pos) {
    uint8_t v = w.ring[pos];
    if (w.head[v] != static_cast<int16_t>(pos))
        return;
    w.head[v] = w.next[pos];
    if (w.head[v] < 0)
        w.tail[v] = -1;
    w.next[pos] = -1;
}

// {offset from the oldest history byte, length}
inline std::pair<int, int> FindMatch(const Window& w) {
    const unsigned coding = (w.p + 505) & 511;
    int best = 0;
    int bestQ = -1;
    for (int q = w.head[w.ring[coding]]; q >= 0; q = w.next[q]) {
        int k = 0;
        while (k < 7 && w.ring[(static_cast<unsigned>(q) + k) & 511] == w.ring[(coding + k) & 511]) ++k;
        if (k > best) {
            best = k;
            bestQ = q;
            if (best == 7)
                break;
        }
    }
    if (bestQ < 0)
        return {0, 0};
    return {static_cast<int>((static_cast<unsigned>(bestQ) - w.p) & 511), best};
}

}  // namespace lzss_reference

// Packs n bytes into out (capacity n), as LzssEncode does; returns the stored length or n.
inline size_t ReferenceLzssEncode(const uint8_t* in, uint8_t* out, size_t n) {
    using namespace lzss_reference;
    if (n == 0)
        return 0;
    BitReader reader;
    reader.Reset(in, n);
    BitWriter writer;
    std::memset(out, 0, n);
    writer.Reset(out, n);
    writer.BitWrite(32, static_cast<uint32_t>(n));

    Window w;
    for (int i = 0; i < 505; ++i) w.ring[i] = static_cast<uint8_t>(i & 0xFF);
    std::memset(w.ring + 505, 0, 7);
    std::fill(std::begin(w.head), std::end(w.head), int16_t{-1});
    std::fill(std::begin(w.tail), std::end(w.tail), int16_t{-1});
    std::fill(std::begin(w.next), std::end(w.next), int16_t{-1});
    for (unsigned i = 0; i < 505; ++i) ChainAppend(w, i);
    w.p = 0;

    int count = 0;
    while (count < 7) {
        int64_t b = reader.BitReadByte();
        if (b < 0)
            break;
        w.ring[505 + count] = static_cast<uint8_t>(b);
        ++count;
    }

    while (count > 0 && !writer.Overflowed()) {
        auto [offset, length] = FindMatch(w);
        const unsigned coding = (w.p + 505) & 511;
        if (length < 2) {
            writer.BitWrite(1, 0);
            writer.BitWriteByte(w.ring[coding]);
            length = 1;
        } else {
            writer.BitWrite(1, 1);
            if (length > count)
                length = count;
            writer.BitWrite(9, static_cast<uint32_t>(offset));
            writer.BitWrite(3, static_cast<uint32_t>(length));
        }
        count -= length;
        for (int i = 0; i < length; ++i) {
            unsigned leaving = (w.p + static_cast<unsigned>(i)) & 511;
            ChainDropOldest(w, leaving);
            ChainAppend(w, (coding + static_cast<unsigned>(i)) & 511);
            int64_t b = reader.BitReadByte();
            if (b >= 0) {
                w.ring[leaving] = static_cast<uint8_t>(b);
                ++count;
            }
        }
        w.p = (w.p + static_cast<unsigned>(length)) & 511;
    }
    if (writer.Overflowed())
        return n;
    return writer.StoredLength();
}
