// labels: asan
// The LZW codec: a stream worked out by hand from the stream rules, round trips over a table of inputs,
// the dictionary's limits as the codes in a stream show them, and the decoder's refusals.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "filemgr/lzss.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes Text(const char* s) {
    return Bytes(s, s + std::strlen(s));
}

// Encodes into a buffer as large as any stream of the input can be.
Bytes Encode(const Bytes& in) {
    Bytes out(LzwLargestStream(in.size()));
    const int64_t n = LzwEncodeInto(in.data(), in.size(), out.data(), out.size());
    EXPECT_GE(n, 4);
    out.resize(n < 0 ? 0 : static_cast<size_t>(n));
    return out;
}

// Decodes from and into buffers of exactly the given sizes, so the sanitizer build sees any step past
// either end.
Bytes Decode(const Bytes& stream, size_t outSize, int64_t* produced = nullptr) {
    Bytes in(stream);
    Bytes out(outSize);
    const int64_t n = LzwDecode(in.data(), out.data(), in.size(), out.size());
    if (produced)
        *produced = n;
    out.resize(n < 0 ? 0 : static_cast<size_t>(n));
    return out;
}

// A stream written by hand: the size, then 12-bit codes, most significant bit first.
Bytes Stream(uint32_t size, const std::vector<int>& codes) {
    Bytes b = {static_cast<uint8_t>(size >> 24), static_cast<uint8_t>(size >> 16),
               static_cast<uint8_t>(size >> 8), static_cast<uint8_t>(size)};
    uint32_t acc = 0;
    int bits = 0;
    for (int c : codes) {
        acc = (acc << 12) | static_cast<uint32_t>(c & 0xFFF);
        bits += 12;
        while (bits >= 8) {
            bits -= 8;
            b.push_back(static_cast<uint8_t>(acc >> bits));
        }
    }
    if (bits > 0)
        b.push_back(static_cast<uint8_t>(acc << (8 - bits)));
    return b;
}

// The codes of a stream, read back 12 bits at a time after the size.
std::vector<int> Codes(const Bytes& stream) {
    std::vector<int> codes;
    const size_t bits = (stream.size() - 4) * 8;
    for (size_t at = 0; at + 12 <= bits; at += 12) {
        int c = 0;
        for (size_t k = 0; k < 12; ++k) {
            const size_t bit = 32 + at + k;
            c = (c << 1) | ((stream[bit / 8] >> (7 - bit % 8)) & 1);
        }
        codes.push_back(c);
    }
    return codes;
}

Bytes Random(size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    Bytes b(n);
    for (auto& x : b) x = static_cast<uint8_t>(rng());
    return b;
}

// Letters a to d at random: enough repeats that the dictionary fills and its entries are used.
Bytes FourLetters(size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    Bytes b(n);
    for (auto& x : b) x = static_cast<uint8_t>('a' + rng() % 4);
    return b;
}

Bytes Runs(size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    Bytes b;
    while (b.size() < n) {
        const uint8_t v = static_cast<uint8_t>(rng() % 5);
        const size_t len = 1 + rng() % 30;
        for (size_t i = 0; i < len && b.size() < n; ++i) b.push_back(v);
    }
    return b;
}

TEST(LzwCodec, AStreamWorkedOutByHandFromTheRules) {
    // ABABABAABA: A (65); B (66), adding 256 AB; AB (256), adding 257 BA; AB again, for ABA is not
    // known yet when the code is chosen, adding 258 ABA; A, for the look-ahead is AABA, adding ABA a
    // second time as 259, which goes into the chain of A right behind its prefix AB, before 258; then
    // ABA, where 259 is the first entry of that length the chain holds.
    const Bytes in = Text("ABABABAABA");
    const Bytes want = {0x00, 0x00, 0x00, 0x0A,  // the size
                        0x04, 0x10, 0x42,        // 0x041 0x042
                        0x10, 0x01, 0x00,        // 0x100 0x100
                        0x04, 0x11, 0x03};       // 0x041 0x103
    EXPECT_EQ(Encode(in), want);
    EXPECT_EQ(Decode(want, in.size()), in);
    // The stream is longer than its input: the packer keeps the input.
    Bytes out(in.size(), 0x55);
    EXPECT_EQ(LzwEncode(in.data(), out.data(), in.size()), in.size());

    // Five codes end in half a byte: its low bits are 0.
    const Bytes five = Text("ABABABA");
    EXPECT_EQ(Encode(five), Bytes({0x00, 0x00, 0x00, 0x07, 0x04, 0x10, 0x42, 0x10, 0x01, 0x00, 0x04, 0x10}));
}

TEST(LzwCodec, ARunGrowsItsEntriesToSevenBytesAndNoFurther) {
    // A run of one byte: entries of lengths 2, 2, 3, 3, ... 7, 7 come one per code, so the codes take
    // 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6 bytes (42 in all), then 7 bytes each, the last the rest.
    struct Case {
        size_t n;
        size_t codes;
    } cases[] = {{1, 1}, {2, 2}, {42, 12}, {43, 13}, {49, 13}, {50, 14}, {1000, 12 + 137}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        const Bytes in(c.n, 'x');
        const Bytes stream = Encode(in);
        EXPECT_EQ(stream.size(), 4 + (c.codes * 12 + 7) / 8);
        EXPECT_EQ(Decode(stream, in.size()), in);
    }
    // The first dozen codes of a run, as the chain order gives them.
    const std::vector<int> first = Codes(Encode(Bytes(42, 'x')));
    EXPECT_EQ(first, std::vector<int>({'x', 'x', 256, 257, 258, 259, 260, 261, 262, 263, 264, 265}));
}

TEST(LzwCodec, RoundTrips) {
    Bytes every;
    for (int i = 0; i < 256; ++i) every.push_back(static_cast<uint8_t>(i));
    Bytes everyTwice = every;
    everyTwice.insert(everyTwice.end(), every.begin(), every.end());
    const struct Case {
        const char* name;
        Bytes data;
    } cases[] = {
        {"empty", {}},
        {"one byte", {0x7F}},
        {"one byte 0xE3", {0xE3}},
        {"a run", Bytes(5000, 0)},
        {"runs", Runs(6000, 1)},
        {"text", Text("It was the best of bytes, it was the worst of bytes; abcabcabc 0123456789 abcabcabc")},
        {"random", Random(3000, 2)},
        {"every byte value", every},
        {"every byte value twice", everyTwice},
        {"fills the dictionary with random bytes", Random(20000, 3)},
        {"fills the dictionary and uses all of it", FourLetters(60000, 5)},
        {"runs past a full dictionary", Runs(40000, 4)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes stream = Encode(c.data);
        ASSERT_GE(stream.size(), 4u);
        EXPECT_EQ(Decode(stream, c.data.size()), c.data);
        // Through the packer's own call: a stream that fits comes back the same, one that does not is
        // reported as the input's length.
        Bytes packed(c.data.size());
        const size_t n = LzwEncode(c.data.data(), packed.data(), c.data.size());
        if (stream.size() < c.data.size()) {
            packed.resize(n);
            EXPECT_EQ(packed, stream);
        } else {
            EXPECT_EQ(n, c.data.size());
        }
    }
}

TEST(LzwCodec, TheDictionaryStopsAt2048Entries) {
    // Every code after the first adds an entry until 1,792 have been added; the codes then never pass
    // 2047, and the last entry added is used.
    const Bytes in = FourLetters(60000, 5);
    const std::vector<int> codes = Codes(Encode(in));
    ASSERT_GT(codes.size(), 1793u);
    int highest = 0;
    for (int c : codes) highest = std::max(highest, c);
    EXPECT_EQ(highest, 2047);

    // The decoder keeps the same count: 1,792 single-byte codes leave entry 2047 unknown; one code
    // more adds it, and no code past it is ever known.
    std::vector<int> fill;
    for (int i = 0; i < 1792; ++i) fill.push_back(i % 256);
    struct Case {
        const char* what;
        std::vector<int> tail;
        bool ok;
    } cases[] = {
        {"2047 before it is added", {2047}, false},
        {"2047 once it is added", {5, 2047}, true},
        {"2048 with the dictionary full", {5, 6, 2048}, false},
        {"4095", {5, 6, 4095}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<int> all = fill;
        all.insert(all.end(), c.tail.begin(), c.tail.end());
        // Entry 2047 is the 1,792nd code's byte (1791 % 256 = 255) plus the next code's first byte.
        const size_t size = 1792 + c.tail.size() + (c.ok ? 1 : 0);
        int64_t n = 0;
        const Bytes out = Decode(Stream(static_cast<uint32_t>(size), all), size, &n);
        if (c.ok) {
            ASSERT_EQ(n, static_cast<int64_t>(size));
            EXPECT_EQ(out[1792], 5);
            EXPECT_EQ(out[1793], 255);
            EXPECT_EQ(out[1794], 5);
        } else {
            EXPECT_EQ(n, -1);
        }
    }
}

TEST(LzwCodec, TheDecoderRefusesWhatNoEncoderWritesAndStaysInsideItsBuffers) {
    const Bytes abab = Stream(10, {0x41, 0x42, 0x100, 0x100, 0x41, 0x103});
    struct Case {
        const char* what;
        Bytes stream;
        size_t outSize;
        int64_t result;
        Bytes out;  // the bytes produced, when the result is not -1
    } cases[] = {
        {"no input", {}, 8, -1, {}},
        {"three bytes of size", {0, 0, 0}, 8, -1, {}},
        {"the size alone", {0, 0, 0, 0}, 8, 0, {}},
        {"a size and no codes", {0, 0, 0, 5}, 8, 0, {}},
        {"a first code past the single bytes", Stream(2, {0x100}), 8, -1, {}},
        {"the entry the code itself would add", Stream(3, {'a', 0x100}), 8, -1, {}},
        {"a code past the dictionary", Stream(3, {'a', 0xFFF}), 8, -1, {}},
        {"the output buffer caps the size", abab, 3, 3, Text("ABA")},
        {"a size past the codes", Stream(100, {'a', 'b'}), 100, 2, Text("ab")},
        {"the stream cut after two codes", Bytes(abab.begin(), abab.begin() + 7), 10, 2, Text("AB")},
        {"the stream cut inside its last code", Bytes(abab.begin(), abab.end() - 1), 10, 7, Text("ABABABA")},
        {"bits after the size are ignored",
         [&] {
             Bytes b = abab;
             b.push_back(0x41);
             return b;
         }(),
         10, 10, Text("ABABABAABA")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int64_t n = 0;
        const Bytes out = Decode(c.stream, c.outSize, &n);
        EXPECT_EQ(n, c.result);
        if (c.result >= 0) {
            EXPECT_EQ(out, c.out);
        }
    }
}

TEST(LzwCodec, TheBytesTheStreamDoesNotReachAreCleared) {
    // A stream that ends early leaves the rest of its size cleared, the rest of the buffer untouched.
    const Bytes stream = Stream(6, {'a', 'b'});
    Bytes out(8, 0x55);
    EXPECT_EQ(LzwDecode(stream.data(), out.data(), stream.size(), out.size()), 2);
    EXPECT_EQ(out, Bytes({'a', 'b', 0, 0, 0, 0, 0x55, 0x55}));
}

}  // namespace
