// labels: asan
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "filemgr/lzss.h"
#include "lzss_reference.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes Encode(const Bytes& in) {
    Bytes out(in.size());
    size_t n = LzssEncode(in.data(), out.data(), in.size());
    out.resize(n);
    return out;
}

// Decodes into a buffer of exactly outSize bytes, so any write or read past either end is caught by
// the address sanitizer build.
Bytes Decode(const Bytes& stream, size_t outSize, int64_t* produced = nullptr) {
    std::vector<uint8_t> in(stream);
    std::vector<uint8_t> out(outSize);
    int64_t n = LzssDecode(in.data(), out.data(), in.size(), out.size());
    if (produced)
        *produced = n;
    out.resize(n < 0 ? 0 : static_cast<size_t>(n));
    return out;
}

Bytes ReferenceDecode(const Bytes& in, size_t outSize) {
    return ReferenceLzssDecode(in.data(), in.size(), outSize);
}

Bytes Text(const char* s) {
    return Bytes(s, s + std::strlen(s));
}

TEST(LzssCodec, WorkedExampleEncodesByteForByte) {
    Bytes in = Text("abcabcabcabc");
    Bytes expected = {0x00, 0x00, 0x00, 0x0C, 0x98, 0x5F, 0xED, 0xE5, 0x84, 0xE3};
    EXPECT_EQ(Encode(in), expected);
    EXPECT_EQ(Decode(expected, in.size()), in);
}

TEST(LzssCodec, InputThatCannotShrinkReportsItsOwnLength) {
    // The size field alone is four bytes: "abc" cannot fit into three.
    Bytes in = Text("abc");
    Bytes out(3, 0x55);
    EXPECT_EQ(LzssEncode(in.data(), out.data(), 3), 3u);
    Bytes empty;
    EXPECT_EQ(LzssEncode(empty.data(), nullptr, 0), 0u);
}

TEST(LzssCodec, EncoderNeverReportsMoreThanItsInput) {
    std::mt19937 rng(7);
    for (size_t n : {1u, 4u, 13u, 100u, 4096u}) {
        Bytes in(n);
        for (auto& b : in) b = static_cast<uint8_t>(rng());
        Bytes out(n);
        EXPECT_LE(LzssEncode(in.data(), out.data(), n), n) << n;
    }
}

Bytes Ramp(size_t n) {
    Bytes b(n);
    for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(i);
    return b;
}

Bytes Random(size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    Bytes b(n);
    for (auto& x : b) x = static_cast<uint8_t>(rng());
    return b;
}

Bytes Runs(size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    Bytes b;
    while (b.size() < n) {
        uint8_t v = static_cast<uint8_t>(rng() % 6);
        size_t len = 1 + rng() % 40;
        for (size_t i = 0; i < len && b.size() < n; ++i) b.push_back(v);
    }
    return b;
}

Bytes Ending(size_t n, uint8_t last) {
    Bytes b = Runs(n, 3);
    if (!b.empty())
        b.back() = last;
    return b;
}

struct RoundTripCase {
    std::string name;
    Bytes data;
};

std::vector<RoundTripCase> RoundTripCases() {
    std::vector<RoundTripCase> cases;
    for (size_t n = 0; n <= 8; ++n) {
        cases.push_back({"zeros" + std::to_string(n), Bytes(n, 0)});
        cases.push_back({"ramp" + std::to_string(n), Ramp(n)});
        cases.push_back({"e3x" + std::to_string(n), Bytes(n, 0xE3)});
    }
    for (size_t n = 500; n <= 520; ++n) {
        cases.push_back({"random" + std::to_string(n), Random(n, static_cast<unsigned>(n))});
        cases.push_back({"ramp" + std::to_string(n), Ramp(n)});
        cases.push_back({"runs" + std::to_string(n), Runs(n, static_cast<unsigned>(n))});
    }
    for (uint8_t last : {uint8_t{0xE2}, uint8_t{0xE3}})
        for (size_t n : {1u, 2u, 6u, 7u, 8u, 300u, 511u, 512u, 513u}) {
            cases.push_back({"ending" + std::to_string(last) + "_" + std::to_string(n), Ending(n, last)});
            Bytes e(n, last);
            cases.push_back({"only" + std::to_string(last) + "_" + std::to_string(n), e});
        }
    cases.push_back(
        {"text", Text("It was the best of bytes, it was the worst of bytes; abcabcabc 0123456789")});
    Bytes big = Runs(1 << 20, 11);
    Bytes noise = Random(1 << 18, 12);
    std::copy(noise.begin(), noise.end(), big.begin() + (1 << 19));
    cases.push_back({"mixed1MiB", big});
    cases.push_back({"ramp1MiB", Ramp(1 << 20)});
    return cases;
}

TEST(LzssCodec, RoundTrips) {
    for (const RoundTripCase& c : RoundTripCases()) {
        SCOPED_TRACE(c.name);
        Bytes stream = Encode(c.data);
        if (stream.size() < c.data.size()) {
            EXPECT_EQ(Decode(stream, c.data.size()), c.data);
            EXPECT_EQ(ReferenceDecode(stream, c.data.size()), c.data);
            // The size field holds the input length, even when the end byte was coded among the
            // first seven.
            EXPECT_EQ(LzssStreamSize(stream.data(), stream.size()), static_cast<int64_t>(c.data.size()));
        } else {
            EXPECT_EQ(stream.size(), c.data.size()) << "an unfit stream reports the input length";
        }
    }
}

// The archives' bytes must not change: the encoder packs exactly what the bit-by-bit encoder packs
// (a stream that does not fit is cut at the capacity alike).
TEST(LzssCodec, EncoderPacksTheSameBytesAsTheBitByBitEncoder) {
    std::vector<RoundTripCase> cases = RoundTripCases();
    // Many positions share their first two bytes but few go further: long bucket walks.
    Bytes pairs;
    std::mt19937 rng(21);
    while (pairs.size() < 100000) {
        pairs.push_back(static_cast<uint8_t>(rng() % 4));
        pairs.push_back(static_cast<uint8_t>(rng() % 3));
    }
    cases.push_back({"pairs", pairs});
    // Matches that reach into the bytes being coded, and the ring's own starting bytes.
    cases.push_back({"ringstart", Ramp(2000)});
    Bytes tail = Runs(3000, 6);
    for (size_t i = 0; i < 20; ++i) tail.push_back(static_cast<uint8_t>(i % 3));
    cases.push_back({"shorttail", tail});
    for (const RoundTripCase& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes fast(c.data.size(), 0x55), reference(c.data.size(), 0xAA);
        size_t n = LzssEncode(c.data.data(), fast.data(), c.data.size());
        size_t want = ReferenceLzssEncode(c.data.data(), reference.data(), c.data.size());
        ASSERT_EQ(n, want);
        fast.resize(n);
        reference.resize(n);
        EXPECT_EQ(fast, reference);
    }
}

TEST(LzssCodec, CompressibleInputShrinks) {
    Bytes zeros(4096, 0);
    EXPECT_LT(Encode(zeros).size(), 1000u);
    Bytes runs = Runs(1 << 20, 5);
    EXPECT_LT(Encode(runs).size(), runs.size() / 2);
}

TEST(LzssCodec, EncodingIsTheSameEveryRun) {
    Bytes in = Runs(100000, 9);
    EXPECT_EQ(Encode(in), Encode(in));
}

// The stream of "abcabcabcab": size, match(97, 3), match(502, 7), literal 'b', literal 0xE3: 32 + 13
// + 13 + 9 + 9 = 76 bits, so the last stored byte is partly filled.
TEST(LzssCodec, PartlyFilledLastByteBelongsToTheStream) {
    Bytes in = Text("abcabcabcab");
    Bytes stream = Encode(in);
    ASSERT_EQ(stream.size(), 10u);
    EXPECT_EQ(stream[9] & 0x0F, 0) << "the unused low bits are 0";
    EXPECT_EQ(Decode(stream, in.size()), in);
    // Without its last byte the stream decodes as if that byte had been the end byte 0xE3.
    Bytes cut(stream.begin(), stream.end() - 1);
    Bytes patched = cut;
    patched.push_back(0xE3);
    EXPECT_EQ(Decode(cut, in.size()), Decode(patched, in.size()));
}

TEST(LzssCodec, StreamOnAByteBoundaryHasNoPartlyFilledByte) {
    // The worked example's tokens take 48 bits exactly.
    Bytes stream = Encode(Text("abcabcabcabc"));
    EXPECT_EQ(stream.size(), 10u);
}

TEST(LzssCodec, MatchMayOverlapTheBytesItProduces) {
    // size 8, literal 'x', match offset 504 length 7.
    BitWriter w;
    Bytes s(8, 0);
    w.Reset(s.data(), s.size());
    w.BitWrite(32, 8);
    w.BitWrite(1, 0);
    w.BitWriteByte('x');
    w.BitWrite(1, 1);
    w.BitWrite(9, 504);
    w.BitWrite(3, 7);
    s.resize(w.StoredLength());
    EXPECT_EQ(Decode(s, 8), Bytes(8, 'x'));
}

TEST(LzssCodec, TruncatedStreamsGiveTheirBytesThenFF) {
    Bytes in = Runs(2000, 4);
    Bytes stream = Encode(in);
    ASSERT_LT(stream.size(), in.size());
    for (size_t keep : {size_t{4}, size_t{5}, size_t{9}, stream.size() / 2, stream.size() - 2}) {
        SCOPED_TRACE(keep);
        Bytes cut(stream.begin(), stream.begin() + static_cast<long>(keep));
        int64_t produced = 0;
        Bytes out = Decode(cut, in.size(), &produced);
        ASSERT_EQ(produced, static_cast<int64_t>(in.size()));
        EXPECT_EQ(out, ReferenceDecode(cut, in.size()));
        // Every whole token that is left (at most 13 bits each) still gives its bytes.
        size_t same = 0;
        while (same < out.size() && out[same] == in[same]) ++same;
        EXPECT_GE(same, (keep - 4) * 8 / 13);
        // Far more is missing than the end byte can make up for: the rest is 0xFF.
        if (keep <= stream.size() / 2) {
            EXPECT_EQ(out.back(), 0xFF);
        }
    }
}

TEST(LzssCodec, DecodeFailureIsApartFromTheLargestSize) {
    // Three bytes and the end byte make a size field: 0xFFFFFFE3 bytes, cut to the buffer.
    int64_t produced = 0;
    Bytes out = Decode(Bytes{0xFF, 0xFF, 0xFF}, 64, &produced);
    EXPECT_EQ(produced, 64);
    EXPECT_EQ(out, Bytes(64, 0xFF));
    // A full size field of 0xFFFFFFFF is a size, not a failure.
    Decode(Bytes{0xFF, 0xFF, 0xFF, 0xFF}, 16, &produced);
    EXPECT_EQ(produced, 16);
    // Fewer than four bytes with the end byte: no size at all.
    Decode(Bytes{0x00, 0x00}, 16, &produced);
    EXPECT_EQ(produced, -1);
    Decode(Bytes{}, 16, &produced);
    EXPECT_EQ(produced, -1);
}

// The largest output of n stream bytes, which bounds what an archive member may claim: a stream of
// nothing but 7-byte matches reaches it, and no stream of n bytes goes past it.
TEST(LzssCodec, LargestOutputIsReachedAndNeverPassed) {
    for (size_t n : {4u, 5u, 6u, 13u, 14u, 40u, 101u}) {
        Bytes stream(n, 0);
        BitWriter w;
        w.Reset(stream.data(), n);
        w.BitWrite(32, 0xFFFFFFFFu);
        // Offset 0, length 7, for as long as the bytes last; the end byte then ends the stream.
        while (!w.Overflowed()) w.BitWrite(13, 0x1007);
        const uint64_t most = LzssLargestOutput(n);
        Bytes out = Decode(stream, static_cast<size_t>(most) + 7);
        // Whole matches from the start copy the starting window, whose bytes count up; the last one may
        // take its bits from the end byte.
        const uint64_t whole = (n - 4) * 8 / 13 * kLzssMaxMatch;
        for (uint64_t k = 0; k < whole; ++k)
            ASSERT_EQ(out[k], (k % kLzssHistory) & 0xFF) << n << " bytes, byte " << k;
        EXPECT_LT(most - whole, 2u * kLzssMaxMatch) << n << " bytes";
        for (uint64_t k = most; k < out.size(); ++k) EXPECT_EQ(out[k], 0xFF) << n << " bytes, byte " << k;
    }
    EXPECT_EQ(LzssLargestOutput(3), 0u);
}

TEST(LzssCodec, DecoderNeverWritesPastItsBuffer) {
    Bytes in = Runs(5000, 8);
    Bytes stream = Encode(in);
    // The exact-size buffer in Decode makes any overrun a sanitizer failure.
    Bytes out = Decode(stream, 100);
    EXPECT_EQ(out, Bytes(in.begin(), in.begin() + 100));
}

TEST(LzssCodec, FastDecoderAgreesWithTheReferenceOnGarbage) {
    std::mt19937 rng(99);
    for (int round = 0; round < 300; ++round) {
        Bytes s = Random(rng() % 200, static_cast<unsigned>(round));
        size_t outSize = rng() % 600;
        EXPECT_EQ(Decode(s, outSize), ReferenceDecode(s, outSize)) << round;
    }
}

TEST(BitIo, WriterFillsMostSignificantBitFirst) {
    Bytes s(4, 0);
    BitWriter w;
    w.Reset(s.data(), s.size());
    w.BitWrite(3, 0b101);
    w.BitWrite(7, 0b1100110);
    EXPECT_EQ(s[0], 0b10111001);
    EXPECT_EQ(s[1], 0b10000000);
    EXPECT_EQ(w.StoredLength(), 2u);
    w.BitWrite(6, 0b111111);
    EXPECT_EQ(s[1], 0b10111111);
    EXPECT_EQ(w.StoredLength(), 2u);
    w.BitWrite(32, 0xDEADBEEF);  // two bytes fit, the rest is dropped
    EXPECT_TRUE(w.Overflowed());
    EXPECT_EQ(w.StoredLength(), 4u);
    EXPECT_EQ(s[2], 0xDE);
    EXPECT_EQ(s[3], 0xAD);
}

TEST(BitIo, ReaderDeliversTheEndByteThenStops) {
    Bytes s = {0xA5};
    BitReader r;
    r.Reset(s.data(), s.size());
    EXPECT_EQ(r.BitRead(4), 0xA);
    EXPECT_EQ(r.BitRead(8), 0x5E);  // low nibble of 0xA5, high nibble of the end byte
    EXPECT_EQ(r.BitRead(4), 0x3);
    EXPECT_EQ(r.BitRead(1), -1);
    r.Reset(s.data(), s.size());
    EXPECT_EQ(r.BitRead(20), -1) << "bits gathered before the end are lost";
    EXPECT_EQ(r.BitRead(1), -1);
    r.Reset(s.data(), s.size());
    EXPECT_EQ(r.BitRead(16), 0xA5E3);
}

}  // namespace
