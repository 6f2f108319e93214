// The file manager's own LZSS codec: a 512-byte window, 9-bit offsets, 3-bit lengths and 1-bit token
// flags in one bit stream, most significant bit first, behind a 32-bit big-endian size. Beside it, on
// the same bit reader and writer, an LZW codec with 12-bit codes that nothing in the game packs with.
#pragma once

#include <cstddef>
#include <cstdint>

// Reads a memory buffer bit by bit, most significant bit first. After the buffer's bytes it delivers
// one more byte, 0xE3, which is never read from memory; only then is it at its end.
class BitReader {
  public:
    static constexpr uint8_t kEndByte = 0xE3;

    void Reset(const uint8_t* in, size_t len);
    // The next n bits (1 to 32), or -1 at the end of the input (bits gathered by this call are lost).
    int64_t BitRead(int n);
    int64_t BitReadByte() { return BitRead(8); }

  private:
    const uint8_t* in_ = nullptr;
    size_t len_ = 0;
    size_t pos_ = 0;  // bytes taken, the end byte counting as byte len_
    uint32_t byte_ = 0;
    int bitsLeft_ = 0;
};

// Fills a cleared memory buffer bit by bit, most significant bit first; bits beyond its capacity are
// dropped and remembered as an overflow.
class BitWriter {
  public:
    void Reset(uint8_t* out, size_t capacity);  // the caller clears the buffer
    void BitWrite(int n, uint32_t value);       // the low n bits (1 to 32) of value
    void BitWriteByte(uint32_t value) { BitWrite(8, value & 0xFF); }
    // Whole bytes plus the partly filled last one, never more than the capacity.
    size_t StoredLength() const;
    bool Overflowed() const { return overflow_; }

  private:
    uint8_t* out_ = nullptr;
    size_t capacity_ = 0;
    size_t length_ = 0;
    int bitsUsed_ = 0;
    bool overflow_ = false;
};

constexpr int kLzssRing = 512;
constexpr int kLzssHistory = 505;
constexpr int kLzssMaxMatch = 7;

// The packed form of an archive member: the size it decodes to, then tokens until that many bytes are
// out. A literal is its flag 0 and the byte; a match its flag 1, an offset from the oldest history
// byte and a length.
struct LzssStream {
    static constexpr int kSizeBits = 32;
    static constexpr int kFlagBits = 1;
    static constexpr int kLiteralBits = kFlagBits + 8;
    static constexpr int kOffsetBits = 9;
    static constexpr int kLengthBits = 3;
    static constexpr int kMatchBits = kFlagBits + kOffsetBits + kLengthBits;
};

// Packs n bytes into out (capacity n). Returns the stored length of the stream, or n when it does not
// fit in fewer than n bytes (the caller then stores the bytes as they are). Bytes of out past the
// stored length are left as they were.
size_t LzssEncode(const uint8_t* in, uint8_t* out, size_t n);

// Unpacks a stream into out, writing at most outSize bytes. Returns the bytes produced, or -1 when the
// input is too short to hold the size field. A stream cut short yields 0xFF for every missing byte.
int64_t LzssDecode(const uint8_t* in, uint8_t* out, size_t inLen, size_t outSize);

// The most bytes a stream of inLen bytes can produce: every token a 13-bit match of 7 bytes, and the
// reader's end byte counted as input.
uint64_t LzssLargestOutput(size_t inLen);

// The size a stream announces, or -1 when it is too short to hold one.
int64_t LzssStreamSize(const uint8_t* in, size_t inLen);

// ---- LZW ------------------------------------------------------------------------------------------

constexpr int kLzwSizeBits = 32;
constexpr int kLzwCodeBits = 12;
constexpr int kLzwMaxEntries = 2048;
constexpr int kLzwMaxEntryBytes = 7;
constexpr size_t kLzwLookAhead = 8;

// Packs n bytes into out (capacity n): the 32-bit size, then one 12-bit code per step. Returns the
// stored length, or n when the stream does not fit in fewer than n bytes (the caller then stores the
// bytes as they are).
size_t LzwEncode(const uint8_t* in, uint8_t* out, size_t n);
// The same into a buffer of `capacity` bytes, cleared first; -1 when the stream does not fit.
int64_t LzwEncodeInto(const uint8_t* in, size_t n, uint8_t* out, size_t capacity);
// The longest stream n bytes can give: the size field and one code per byte.
uint64_t LzwLargestStream(size_t n);

// Unpacks an LZW stream into out, writing at most outSize bytes (the announced size, capped there,
// is cleared first). Returns the bytes produced, fewer than the size when the input ends early; -1
// when the input is too short to hold the size field or a code names no entry yet.
int64_t LzwDecode(const uint8_t* in, uint8_t* out, size_t inLen, size_t outSize);
