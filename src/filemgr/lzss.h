// The file manager's own LZSS codec: a 512-byte window, 9-bit offsets, 3-bit lengths and 1-bit token
// flags in one bit stream, most significant bit first, behind a 32-bit big-endian size.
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
