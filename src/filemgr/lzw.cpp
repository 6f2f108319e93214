// The LZW codec beside the LZSS one, on the same bit reader and writer: a 32-bit size, then 12-bit
// codes, most significant bit first, no end marker. Nothing in the game packs with it. Unlike the LZSS
// stream, it codes only the input's own bytes and is read only from the stored bytes: the reader's end
// byte takes no part in it, so a stream cut short yields what its whole codes hold and nothing else.
//
// The dictionary holds at most 2,048 entries of at most 7 bytes; entries 0-255 are the single bytes.
// Each entry sits in the chain of its first byte, a new one directly behind its prefix. The encoder
// can add the same string twice (the entry it adds is only known after it has chosen the code it
// writes), so which of two equal entries a search finds first is part of the stream: both sides keep
// the chains in the same order.
#include <algorithm>
#include <cstring>
#include <memory>

#include "filemgr/lzss.h"

namespace {

struct LzwEntry {
    uint8_t length;
    uint8_t bytes[kLzwMaxEntryBytes];
};

class LzwDictionary {
  public:
    LzwDictionary() {
        for (int b = 0; b < 256; ++b) {
            entries_[b].length = 1;
            entries_[b].bytes[0] = static_cast<uint8_t>(b);
            next_[b] = -1;
        }
    }

    int Count() const { return count_; }
    const LzwEntry& At(int code) const { return entries_[code]; }

    // The previous code's string plus one byte, unless the dictionary is full or that string is
    // already as long as an entry may be.
    void Add(int prefix, uint8_t byte) {
        const LzwEntry& p = entries_[prefix];
        if (count_ >= kLzwMaxEntries || p.length >= kLzwMaxEntryBytes)
            return;
        LzwEntry& e = entries_[count_];
        e = p;
        e.bytes[e.length++] = byte;
        next_[count_] = next_[prefix];
        next_[prefix] = static_cast<int16_t>(count_);
        ++count_;
    }

    // The longest entry that the `avail` bytes at `ahead` start with: the chain of the first byte in
    // order, the first found of the greatest length.
    int LongestMatch(const uint8_t* ahead, size_t avail) const {
        int best = ahead[0];
        int bestLength = 1;
        for (int code = next_[ahead[0]]; code >= 0; code = next_[code]) {
            const LzwEntry& e = entries_[code];
            if (e.length > bestLength && e.length <= avail && std::memcmp(e.bytes, ahead, e.length) == 0) {
                best = code;
                bestLength = e.length;
            }
        }
        return best;
    }

  private:
    LzwEntry entries_[kLzwMaxEntries];
    int16_t next_[kLzwMaxEntries];
    int count_ = 256;
};

}  // namespace

int64_t LzwEncodeInto(const uint8_t* in, size_t n, uint8_t* out, size_t capacity) {
    if (capacity > 0)
        std::memset(out, 0, capacity);
    BitWriter writer;
    writer.Reset(out, capacity);
    writer.BitWrite(kLzwSizeBits, static_cast<uint32_t>(n));

    BitReader reader;
    reader.Reset(in, n);
    uint8_t ahead[kLzwLookAhead];
    size_t avail = 0, taken = 0;
    // Only the input's own bytes are coded: the reader's end byte lies past the size and is not read.
    auto fill = [&] {
        for (; avail < kLzwLookAhead && taken < n; ++avail, ++taken)
            ahead[avail] = static_cast<uint8_t>(reader.BitReadByte());
    };

    auto dict = std::make_unique<LzwDictionary>();
    int previous = -1;
    for (fill(); avail > 0; fill()) {
        const int code = dict->LongestMatch(ahead, avail);
        if (previous >= 0)
            dict->Add(previous, ahead[0]);
        writer.BitWrite(kLzwCodeBits, static_cast<uint32_t>(code));
        if (writer.Overflowed())
            return -1;
        const size_t used = dict->At(code).length;
        std::memmove(ahead, ahead + used, avail - used);
        avail -= used;
        previous = code;
    }
    return static_cast<int64_t>(writer.StoredLength());
}

size_t LzwEncode(const uint8_t* in, uint8_t* out, size_t n) {
    const int64_t stored = LzwEncodeInto(in, n, out, n);
    // A stream that does not fit in fewer bytes than its input: the caller stores the input.
    return stored < 0 ? n : static_cast<size_t>(stored);
}

uint64_t LzwLargestStream(size_t n) {
    return 4 + (uint64_t{n} * kLzwCodeBits + 7) / 8;
}

int64_t LzwDecode(const uint8_t* in, uint8_t* out, size_t inLen, size_t outSize) {
    // The stream is the stored bytes alone: the reader's end byte is never part of a size or a code.
    constexpr size_t kSizeBytes = kLzwSizeBits / 8;
    if (inLen < kSizeBytes)
        return -1;
    uint64_t codesLeft = (uint64_t{inLen} - kSizeBytes) * 8 / kLzwCodeBits;
    BitReader reader;
    reader.Reset(in, inLen);
    const int64_t announced = reader.BitRead(kLzwSizeBits);
    const size_t size = std::min(static_cast<size_t>(announced), outSize);
    if (size > 0)
        std::memset(out, 0, size);

    auto dict = std::make_unique<LzwDictionary>();
    size_t produced = 0;
    int previous = -1;
    for (; produced < size && codesLeft > 0; --codesLeft) {
        const int64_t code = reader.BitRead(kLzwCodeBits);
        if (code >= dict->Count())
            return -1;  // no such entry yet: the stream is damaged
        const int current = static_cast<int>(code);
        if (previous >= 0)
            dict->Add(previous, dict->At(current).bytes[0]);
        const LzwEntry& e = dict->At(current);
        const size_t take = std::min<size_t>(e.length, size - produced);
        std::memcpy(out + produced, e.bytes, take);
        produced += take;
        previous = current;
    }
    return static_cast<int64_t>(produced);
}
