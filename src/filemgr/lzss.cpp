#include "filemgr/lzss.h"

#include <algorithm>
#include <bit>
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

// ---- encoder --------------------------------------------------------------------------------------

namespace {

constexpr unsigned kMask = kLzssRing - 1;
constexpr unsigned kBuckets = 4096;

struct LzssMatch {
    int offset;  // from the oldest history byte
    int length;  // 2 to 7, or 0: none
};

// The ring as both sides start it: history bytes 0, 1, 2, ... and seven zero bytes being coded.
void InitialRing(uint8_t* ring) {
    for (int i = 0; i < kLzssHistory; ++i) ring[i] = static_cast<uint8_t>(i & 0xFF);
    std::memset(ring + kLzssHistory, 0, kLzssRing - kLzssHistory);
}

// The encoder's window. Its first eight bytes are mirrored behind its end, so eight bytes can be read
// at any position without wrapping. History positions are chained by the pair of bytes they start
// (hashed to a bucket), oldest first: only a pair can start a match worth coding, and the oldest-first
// order keeps the longest-then-oldest choice of a search over every position. A bucket's oldest
// position is linked from a slot of its own behind the ring's (next[kLzssRing + bucket]), so a
// position joins an empty bucket as it joins any other, with no test: every byte coded passes
// through here.
struct EncoderWindow {
    uint8_t ring[kLzssRing + 8];
    int16_t next[kLzssRing + kBuckets];  // the next younger position of a bucket, -1 after its youngest
    int16_t tail[kBuckets];              // the youngest position of a bucket, or its slot when empty

    static constexpr unsigned Slot(unsigned bucket) { return kLzssRing + bucket; }

    void Clear() {
        std::fill(next + kLzssRing, std::end(next), int16_t{-1});
        for (unsigned b = 0; b < kBuckets; ++b) tail[b] = static_cast<int16_t>(Slot(b));
    }

    // The mirrored byte is copied again whichever byte changed: right for every position, no test.
    void Put(unsigned pos, uint8_t b) {
        ring[pos] = b;
        ring[kLzssRing + (pos & 7)] = ring[pos & 7];
    }

    // A position's pair stays put while it is history: the byte after it was read before it entered
    // and is overwritten only after it has left.
    unsigned Bucket(unsigned pos) const {
        return ((unsigned{ring[pos]} << 4) ^ ring[pos + 1]) & (kBuckets - 1);
    }

    void Append(unsigned pos) {
        unsigned b = Bucket(pos);
        next[pos] = -1;
        next[tail[b]] = static_cast<int16_t>(pos);
        tail[b] = static_cast<int16_t>(pos);
    }

    // The position leaving the history is the oldest of all, so the first of its bucket.
    void DropOldest(unsigned pos) {
        const unsigned slot = Slot(Bucket(pos));
        if (next[slot] != static_cast<int16_t>(pos))
            return;
        next[slot] = next[pos];
        if (next[slot] < 0)
            tail[slot - kLzssRing] = static_cast<int16_t>(slot);
    }

    uint64_t Word(unsigned pos) const {
        uint64_t v;
        std::memcpy(&v, ring + pos, 8);
        return v;
    }

    // The longest match of two or more bytes for the bytes at `coding`, the oldest among equal
    // lengths; length 0 when there is none.
    LzssMatch LzssFindMatch(unsigned p, unsigned coding) const {
        int best = 1;
        int bestQ = -1;
        const uint64_t want = Word(coding);
        for (int q = next[Slot(Bucket(coding))]; q >= 0; q = next[q]) {
            // How many of the bytes at q equal those being coded (all eight when none differs: a
            // count of zero bits over a zero word is 64); a longer match replaces the best without a
            // branch, as which candidate wins is hard to predict.
            uint64_t diff = Word(static_cast<unsigned>(q)) ^ want;
            int k = (std::endian::native == std::endian::little ? std::countr_zero(diff)
                                                                : std::countl_zero(diff)) /
                    8;
            bool longer = k > best;
            best = longer ? k : best;
            bestQ = longer ? q : bestQ;
            if (best >= kLzssMaxMatch)
                break;  // nothing younger can be strictly longer
        }
        best = std::min(best, kLzssMaxMatch);
        if (bestQ < 0)
            return {0, 0};
        return {static_cast<int>((static_cast<unsigned>(bestQ) - p) & kMask), best};
    }
};

// The stream's bits, most significant first, gathered in a word; the same bytes as BitWriter.
class StreamWriter {
  public:
    StreamWriter(uint8_t* out, size_t capacity) : out_(out), capacity_(capacity) {}

    void Put(int n, uint32_t value) {
        acc_ = (acc_ << n) | value;
        bits_ += n;
        while (bits_ >= 8) {
            bits_ -= 8;
            Store(static_cast<uint8_t>(acc_ >> bits_));
        }
    }
    // The partly filled last byte, its unused low bits 0.
    void Finish() {
        if (bits_ > 0)
            Store(static_cast<uint8_t>(acc_ << (8 - bits_)));
        bits_ = 0;
    }
    bool Overflowed() const { return overflow_; }
    size_t Length() const { return length_; }

  private:
    void Store(uint8_t b) {
        if (length_ < capacity_)
            out_[length_++] = b;
        else
            overflow_ = true;
    }

    uint8_t* out_;
    size_t capacity_;
    size_t length_ = 0;
    uint64_t acc_ = 0;
    int bits_ = 0;
    bool overflow_ = false;
};

}  // namespace

size_t LzssEncode(const uint8_t* in, uint8_t* out, size_t n) {
    if (n == 0)
        return 0;
    StreamWriter writer(out, n);
    writer.Put(LzssStream::kSizeBits, static_cast<uint32_t>(n));

    // The input's bytes, then the end byte once, as BitReader delivers them; an input byte costs one
    // test.
    size_t taken = 0;
    auto nextByte = [&](uint8_t* b) {
        if (taken < n) {
            *b = in[taken++];
            return true;
        }
        if (taken > n)
            return false;
        *b = BitReader::kEndByte;
        ++taken;
        return true;
    };

    EncoderWindow w;
    InitialRing(w.ring);
    std::memcpy(w.ring + kLzssRing, w.ring, 8);
    int count = 0;
    for (uint8_t b; count < kLzssMaxMatch && nextByte(&b); ++count)
        w.Put(static_cast<unsigned>(kLzssHistory + count), b);
    w.Clear();
    for (unsigned i = 0; i < kLzssHistory; ++i) w.Append(i);

    unsigned p = 0;
    while (count > 0) {
        const unsigned coding = (p + kLzssHistory) & kMask;
        LzssMatch m = w.LzssFindMatch(p, coding);
        int length = m.length;
        if (length < 2) {
            writer.Put(LzssStream::kLiteralBits, w.ring[coding]);  // flag 0, then the byte
            length = 1;
        } else {
            length = std::min(length, count);
            writer.Put(LzssStream::kMatchBits,
                       (1u << (LzssStream::kMatchBits - 1)) |
                           (static_cast<uint32_t>(m.offset) << LzssStream::kLengthBits) |
                           static_cast<uint32_t>(length));
        }
        if (writer.Overflowed())
            return n;
        count -= length;
        for (int i = 0; i < length; ++i) {
            unsigned leaving = (p + static_cast<unsigned>(i)) & kMask;
            w.DropOldest(leaving);
            w.Append((coding + static_cast<unsigned>(i)) & kMask);
            uint8_t b;
            if (nextByte(&b)) {
                w.Put(leaving, b);
                ++count;
            }
        }
        p = (p + static_cast<unsigned>(length)) & kMask;
    }
    writer.Finish();
    return writer.Overflowed() ? n : writer.Length();
}

// ---- decoder --------------------------------------------------------------------------------------

namespace {

// The decoder's reader: the same stream as BitReader, its next bits at the top of a word.
class FastBits {
  public:
    FastBits(const uint8_t* in, size_t len) : in_(in), len_(len) {}

    // The next n bits (n <= 32) or -1; at the end the bits gathered are lost, as BitRead loses them.
    int64_t Take(int n) {
        if (bits_ < n) {
            SlowRefill();
            if (bits_ < n) {
                bits_ = 0;
                acc_ = 0;
                return -1;
            }
        }
        uint64_t v = acc_ >> (64 - n);
        Consume(n);
        return static_cast<int64_t>(v);
    }

    // Eight input bytes are left to read: the word holds at least 56 bits after this.
    bool CanRefillFast() const { return pos_ + 8 <= len_; }
    void RefillFast() {
        if (bits_ > 56)
            return;  // full enough already (the careful refill fills up to 64)
        uint64_t v;
        std::memcpy(&v, in_ + pos_, 8);
        if constexpr (std::endian::native == std::endian::little)
            v = __builtin_bswap64(v);
        acc_ |= v >> bits_;
        pos_ += static_cast<size_t>(63 - bits_) >> 3;
        bits_ |= 56;
    }
    uint64_t Peek() const { return acc_; }
    void Consume(int n) {
        acc_ <<= n;
        bits_ -= n;
    }

  private:
    void SlowRefill() {
        while (bits_ <= 56) {
            uint64_t b;
            if (pos_ < len_) {
                b = in_[pos_++];
            } else if (!endTaken_) {
                b = BitReader::kEndByte;
                endTaken_ = true;
            } else {
                break;
            }
            acc_ |= b << (56 - bits_);
            bits_ += 8;
        }
    }

    const uint8_t* in_;
    size_t len_;
    size_t pos_ = 0;
    uint64_t acc_ = 0;  // valid bits from the top down; the rest 0
    int bits_ = 0;
    bool endTaken_ = false;
};

// How far back in the output a match's bytes start. The ring holds the last 512 bytes; offset 504 is
// the byte just written, offsets 505..511 the bytes 512..506 back (their ring slots are about to be
// written, so they still hold those).
inline size_t MatchDistance(unsigned offset) {
    return ((kLzssHistory - 1 - offset) & kMask) + 1;
}

// The byte `back` bytes before output position j, where the ring's starting bytes stand in for the
// output before position 0.
struct History {
    uint8_t initial[kLzssRing];  // the bytes "before" the output: initial[k] is output position k - 512
    History() {
        uint8_t ring[kLzssRing];
        InitialRing(ring);
        for (unsigned k = 0; k < kLzssRing; ++k) initial[k] = ring[(k + kLzssRing + kLzssHistory) & kMask];
    }
};
const History& StartHistory() {
    static const History h;
    return h;
}

// One match near the start of the output or near its end: byte by byte, bounded by size.
inline size_t CopyCareful(uint8_t* out, size_t j, size_t size, size_t back, unsigned length) {
    const uint8_t* initial = StartHistory().initial;
    for (unsigned i = 0; i < length && j < size; ++i, ++j)
        out[j] = j >= back ? out[j - back] : initial[j + kLzssRing - back];
    return j;
}

// A match far from both ends: eight bytes at once when the source does not overlap them.
inline void CopyFast(uint8_t* out, size_t j, size_t back, unsigned length) {
    if (back >= 8) {
        uint64_t v;
        std::memcpy(&v, out + j - back, 8);
        std::memcpy(out + j, &v, 8);
    } else {
        for (unsigned i = 0; i < length; ++i) out[j + i] = out[j + i - back];
    }
}

// Tokens one at a time, every read and write checked, until the output reaches `until` or the input
// fails; false when it failed.
bool DecodeCareful(FastBits& bits, uint8_t* out, size_t& j, size_t until, size_t size) {
    while (j < until) {
        int64_t flag = bits.Take(1);
        if (flag == 1) {
            int64_t offset = bits.Take(LzssStream::kOffsetBits);
            int64_t length = bits.Take(LzssStream::kLengthBits);
            if (offset < 0 || length < 0)
                return false;  // cut inside the match: it produces nothing
            j = CopyCareful(out, j, size, MatchDistance(static_cast<unsigned>(offset)),
                            static_cast<unsigned>(length));
        } else {
            int64_t v = bits.Take(8);
            if (v < 0)
                return false;
            out[j++] = static_cast<uint8_t>(v);
        }
    }
    return true;
}

}  // namespace

int64_t LzssStreamSize(const uint8_t* in, size_t inLen) {
    BitReader r;
    r.Reset(in, inLen);
    return r.BitRead(LzssStream::kSizeBits);
}

int64_t LzssDecode(const uint8_t* in, uint8_t* out, size_t inLen, size_t outSize) {
    FastBits bits(in, inLen);
    int64_t announced = bits.Take(LzssStream::kSizeBits);
    if (announced < 0)
        return -1;
    const size_t size = std::min(static_cast<size_t>(announced), outSize);

    size_t j = 0;
    // Near the start a match may reach back before the output, to the ring's starting bytes.
    bool ok = DecodeCareful(bits, out, j, std::min(size, size_t{kLzssRing}), size);
    // Far from both ends: one refill per four tokens (four take at most 52 bits), and room for the
    // eight-byte copies.
    while (ok && j + 4 * 8 <= size && bits.CanRefillFast()) {
        bits.RefillFast();
        for (int t = 0; t < 4; ++t) {
            uint64_t w = bits.Peek();
            if (w >> 63) {
                unsigned offset = static_cast<unsigned>(w >> 54) & kMask;
                unsigned length = static_cast<unsigned>(w >> 51) & 7;
                bits.Consume(13);
                CopyFast(out, j, MatchDistance(offset), length);
                j += length;
            } else {
                out[j++] = static_cast<uint8_t>(w >> 55);
                bits.Consume(9);
            }
        }
    }
    // The last bytes of the output or of the input.
    if (ok)
        DecodeCareful(bits, out, j, size, size);
    // Once the input is used up every read fails, so every further token is a literal 0xFF.
    if (j < size)
        std::memset(out + j, 0xFF, size - j);
    return static_cast<int64_t>(size);
}

uint64_t LzssLargestOutput(size_t inLen) {
    if (inLen < 4)
        return 0;
    const uint64_t bits = (uint64_t{inLen} - 4 + 1) * 8;
    constexpr uint64_t kMatchBits = LzssStream::kMatchBits, kLiteralBits = LzssStream::kLiteralBits;
    return bits / kMatchBits * kLzssMaxMatch + bits % kMatchBits / kLiteralBits;
}
