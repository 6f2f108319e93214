#include "filemgr/lzss.h"

#include <algorithm>
#include <cstring>
#include <iterator>

// ---- bit reader and writer ------------------------------------------------------------------------

void BitReader::Reset(const uint8_t* in, size_t len) {
    in_ = in;
    len_ = len;
    pos_ = 0;
    byte_ = 0;
    bitsLeft_ = 0;
}

int64_t BitReader::BitRead(int n) {
    uint64_t result = 0;
    while (n > 0) {
        if (bitsLeft_ == 0) {
            if (pos_ > len_)
                return -1;
            byte_ = pos_ < len_ ? in_[pos_] : kEndByte;
            ++pos_;
            bitsLeft_ = 8;
        }
        int k = std::min(n, bitsLeft_);
        uint32_t bits = (byte_ >> (bitsLeft_ - k)) & ((1u << k) - 1u);
        result = (result << k) | bits;
        bitsLeft_ -= k;
        n -= k;
    }
    return static_cast<int64_t>(result);
}

void BitWriter::Reset(uint8_t* out, size_t capacity) {
    out_ = out;
    capacity_ = capacity;
    length_ = 0;
    bitsUsed_ = 0;
    overflow_ = false;
}

void BitWriter::BitWrite(int n, uint32_t value) {
    while (n > 0) {
        if (length_ >= capacity_) {
            overflow_ = true;
            return;
        }
        int free = 8 - bitsUsed_;
        uint32_t v = n >= 32 ? value : (value & ((1u << n) - 1u));
        if (n > free) {
            out_[length_] |= static_cast<uint8_t>(v >> (n - free));
            n -= free;
            value = v & ((1u << n) - 1u);
            bitsUsed_ = 0;
            ++length_;
        } else {
            out_[length_] |= static_cast<uint8_t>(v << (free - n));
            bitsUsed_ += n;
            n = 0;
            if (bitsUsed_ == 8) {
                bitsUsed_ = 0;
                ++length_;
            }
        }
    }
}

size_t BitWriter::StoredLength() const {
    // The partly filled last byte holds bits of the stream: it is part of the stored length.
    size_t len = length_ + (bitsUsed_ != 0 ? 1 : 0);
    return std::min(len, capacity_);
}

// ---- window ---------------------------------------------------------------------------------------

namespace {

constexpr unsigned kMask = kLzssRing - 1;

void InitialRing(uint8_t* ring) {
    for (int i = 0; i < kLzssHistory; ++i) ring[i] = static_cast<uint8_t>(i & 0xFF);
    std::memset(ring + kLzssHistory, 0, kLzssRing - kLzssHistory);
}

void ChainAppend(LzssEncoderWindow& w, unsigned pos) {
    uint8_t v = w.ring[pos];
    w.next[pos] = -1;
    if (w.tail[v] < 0)
        w.head[v] = static_cast<int16_t>(pos);
    else
        w.next[w.tail[v]] = static_cast<int16_t>(pos);
    w.tail[v] = static_cast<int16_t>(pos);
}

// The position leaving the history is always the oldest of its chain.
void ChainDropOldest(LzssEncoderWindow& w, unsigned pos) {
    uint8_t v = w.ring[pos];
    if (w.head[v] != static_cast<int16_t>(pos))
        return;
    w.head[v] = w.next[pos];
    if (w.head[v] < 0)
        w.tail[v] = -1;
    w.next[pos] = -1;
}

}  // namespace

LzssMatch LzssFindMatch(const LzssEncoderWindow& w) {
    const unsigned coding = (w.p + kLzssHistory) & kMask;
    int best = 0;
    int bestQ = -1;
    for (int q = w.head[w.ring[coding]]; q >= 0; q = w.next[q]) {
        int k = 0;
        while (k < kLzssMaxMatch &&
               w.ring[(static_cast<unsigned>(q) + k) & kMask] == w.ring[(coding + k) & kMask])
            ++k;
        if (k > best) {
            best = k;
            bestQ = q;
            if (best == kLzssMaxMatch)
                break;  // nothing younger can be strictly longer
        }
    }
    if (bestQ < 0)
        return {0, 0};
    return {static_cast<int>((static_cast<unsigned>(bestQ) - w.p) & kMask), best};
}

size_t LzssEncode(const uint8_t* in, uint8_t* out, size_t n) {
    if (n == 0)
        return 0;
    BitReader reader;
    reader.Reset(in, n);
    BitWriter writer;
    std::memset(out, 0, n);
    writer.Reset(out, n);
    writer.BitWrite(32, static_cast<uint32_t>(n));

    LzssEncoderWindow w;
    InitialRing(w.ring);
    std::fill(std::begin(w.head), std::end(w.head), int16_t{-1});
    std::fill(std::begin(w.tail), std::end(w.tail), int16_t{-1});
    std::fill(std::begin(w.next), std::end(w.next), int16_t{-1});
    for (unsigned i = 0; i < kLzssHistory; ++i) ChainAppend(w, i);
    w.p = 0;

    int count = 0;
    while (count < kLzssMaxMatch) {
        int64_t b = reader.BitReadByte();
        if (b < 0)
            break;
        w.ring[kLzssHistory + count] = static_cast<uint8_t>(b);
        ++count;
    }

    while (count > 0 && !writer.Overflowed()) {
        LzssMatch m = LzssFindMatch(w);
        int length = m.length;
        const unsigned coding = (w.p + kLzssHistory) & kMask;
        if (length < 2) {
            writer.BitWrite(1, 0);
            writer.BitWriteByte(w.ring[coding]);
            length = 1;
        } else {
            writer.BitWrite(1, 1);
            if (length > count)
                length = count;
            writer.BitWrite(9, static_cast<uint32_t>(m.offset));
            writer.BitWrite(3, static_cast<uint32_t>(length));
        }
        count -= length;
        for (int i = 0; i < length; ++i) {
            unsigned leaving = (w.p + static_cast<unsigned>(i)) & kMask;
            ChainDropOldest(w, leaving);
            ChainAppend(w, (coding + static_cast<unsigned>(i)) & kMask);
            int64_t b = reader.BitReadByte();
            if (b >= 0) {
                w.ring[leaving] = static_cast<uint8_t>(b);
                ++count;
            }
        }
        w.p = (w.p + static_cast<unsigned>(length)) & kMask;
    }
    if (writer.Overflowed())
        return n;
    return writer.StoredLength();
}

// ---- decoder --------------------------------------------------------------------------------------

namespace {

// The decoder's reader: the same stream as BitReader, taken a word at a time.
class FastBits {
  public:
    FastBits(const uint8_t* in, size_t len) : in_(in), len_(len) {}

    // The next n bits (n <= 32) or -1; at the end the bits gathered are lost, as BitRead loses them.
    int64_t Take(int n) {
        if (bits_ < n) {
            Refill();
            if (bits_ < n) {
                bits_ = 0;
                return -1;
            }
        }
        bits_ -= n;
        return static_cast<int64_t>((acc_ >> bits_) & ((uint64_t{1} << n) - 1u));
    }
    bool AtEnd() const { return bits_ == 0 && endTaken_; }

  private:
    void Refill() {
        if (pos_ + 8 <= len_ && bits_ <= 0) {
            // Far from the end: eight bytes at once.
            uint64_t v = 0;
            for (int i = 0; i < 8; ++i) v = (v << 8) | in_[pos_ + static_cast<size_t>(i)];
            acc_ = v;
            pos_ += 8;
            bits_ = 64;
            return;
        }
        while (bits_ <= 56) {
            if (pos_ < len_) {
                acc_ = (acc_ << 8) | in_[pos_++];
            } else if (!endTaken_) {
                acc_ = (acc_ << 8) | BitReader::kEndByte;
                endTaken_ = true;
            } else {
                break;
            }
            bits_ += 8;
        }
    }

    const uint8_t* in_;
    size_t len_;
    size_t pos_ = 0;
    uint64_t acc_ = 0;
    int bits_ = 0;
    bool endTaken_ = false;
};

}  // namespace

int64_t LzssStreamSize(const uint8_t* in, size_t inLen) {
    BitReader r;
    r.Reset(in, inLen);
    return r.BitRead(32);
}

int64_t LzssDecode(const uint8_t* in, uint8_t* out, size_t inLen, size_t outSize) {
    FastBits bits(in, inLen);
    int64_t announced = bits.Take(32);
    if (announced < 0)
        return -1;
    const size_t size = std::min(static_cast<size_t>(announced), outSize);

    uint8_t ring[kLzssRing];
    InitialRing(ring);
    unsigned p = 0;
    size_t produced = 0;
    while (produced < size) {
        int64_t flag = bits.Take(1);
        if (flag == 1) {
            int64_t offset = bits.Take(9);
            int64_t length = bits.Take(3);
            if (offset < 0 || length < 0)
                break;  // cut inside the match: it produces nothing
            for (int64_t i = 0; i < length && produced < size; ++i) {
                uint8_t b = ring[(p + static_cast<unsigned>(offset + i)) & kMask];
                ring[(p + kLzssHistory + static_cast<unsigned>(i)) & kMask] = b;
                out[produced++] = b;
            }
            p = (p + static_cast<unsigned>(length)) & kMask;
        } else {
            int64_t v = bits.Take(8);
            if (v < 0)
                break;
            uint8_t b = static_cast<uint8_t>(v);
            ring[(p + kLzssHistory) & kMask] = b;
            out[produced++] = b;
            p = (p + 1) & kMask;
        }
    }
    // Once the input is used up every read fails, so every further token is a literal 0xFF.
    if (produced < size)
        std::memset(out + produced, 0xFF, size - produced);
    return static_cast<int64_t>(size);
}

uint64_t LzssLargestOutput(size_t inLen) {
    if (inLen < 4)
        return 0;
    const uint64_t bits = (uint64_t{inLen} - 4 + 1) * 8;
    constexpr uint64_t kMatchBits = 1 + 9 + 3, kLiteralBits = 1 + 8;
    return bits / kMatchBits * kLzssMaxMatch + bits % kMatchBits / kLiteralBits;
}
