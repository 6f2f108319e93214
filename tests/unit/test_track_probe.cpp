// labels: asan
// Our own check of a track file's headers, before any decoder sees it, and the lengths it reads.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "platform/mci/mixer.h"
#include "platform/mci/track_probe.h"
#include "support/process.h"
#include "support/track_files.h"

namespace {

using namespace trackfiles;

// Passes a string's bytes to ProbeTrackBytes, so tests can build files as strings and cut them
// with substr.
bool Probe(const std::string& bytes, mci::TrackInfo* info, std::string* why) {
    return mci::ProbeTrackBytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), info, why);
}

// name becomes the test's name through the lambda at the end of the instantiation; why is the
// exact reason text expected.
struct RefusedCase {
    const char* name;
    std::string bytes;
    const char* why;
};

class RefusedTrack : public ::testing::TestWithParam<RefusedCase> {};

// Only the refusal and its exact reason are checked; info is not read after a refusal.
TEST_P(RefusedTrack, NeverReachesADecoder) {
    mci::TrackInfo info;
    std::string why;
    EXPECT_FALSE(Probe(GetParam().bytes, &info, &why));
    EXPECT_EQ(why, GetParam().why);
}

// Builds a WAV format description; the block align, data size and other fields keep WavSpec's own
// defaults unless the helpers below set them.
WavSpec W(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits) {
    WavSpec w;
    w.tag = tag;
    w.channels = channels;
    w.rate = rate;
    w.bits = bits;
    return w;
}

// Forces the block align to a given value, for example 0 or 3 where 16-bit stereo needs 4.
WavSpec WithAlign(WavSpec w, int align) {
    w.blockAlign = align;
    return w;
}

// dataBytes is how many sound bytes the file holds; declared is passed through for the case where
// the chunk header claims more than is there.
WavSpec WithData(WavSpec w, uint32_t bytes, int64_t declared = -1) {
    w.dataBytes = bytes;
    w.declaredData = declared;
    return w;
}

// Takes the string by value and overwrites one byte, leaving the caller's string as it was; used
// to break a checksum or a page at a fixed offset.
std::string Corrupt(std::string s, size_t at, char c) {
    s[at] = c;
    return s;
}

// WAV tags 1, 3, 2 and 0xFFFE are PCM, IEEE float, ADPCM and extensible. A 16-bit stereo frame is
// 4 bytes, so an align of 0 or 3 is refused and 3 data bytes are less than one frame. The RIFF
// header is 12 bytes and a chunk header 8, so cutting at 28 leaves 8 bytes of the format body,
// while the 12-byte header alone has no format chunk. Empty input and plain text get the same
// reason.
INSTANTIATE_TEST_SUITE_P(
    Damaged, RefusedTrack,
    ::testing::Values(
        // The 52-byte files that brought the game down: no channels, in three sample formats.
        RefusedCase{"NoChannels16", Wav(WithAlign(W(1, 0, 22050, 16), 2)), "bad channel count"},
        RefusedCase{"NoChannels8", Wav(WithAlign(W(1, 0, 22050, 8), 1)), "bad channel count"},
        RefusedCase{"NoChannelsFloat", Wav(WithAlign(W(3, 0, 22050, 32), 4)), "bad channel count"},
        RefusedCase{"NineChannels", Wav(W(1, 9, 22050, 16)), "bad channel count"},
        RefusedCase{"RateZero", Wav(W(1, 1, 0, 16)), "bad sample rate"},
        RefusedCase{"RateHuge", Wav(W(1, 2, 4000000000u, 16)), "bad sample rate"},
        RefusedCase{"AlignZero", Wav(WithAlign(W(1, 2, 22050, 16), 0)),
                    "block align does not match channels and "
                    "sample size"},
        RefusedCase{"AlignOdd", Wav(WithAlign(W(1, 2, 22050, 16), 3)),
                    "block align does not match channels and "
                    "sample size"},
        RefusedCase{"TwelveBits", Wav(W(1, 1, 22050, 12)), "unsupported sample size"},
        RefusedCase{"FloatSixteen", Wav(W(3, 1, 22050, 16)), "unsupported sample size"},
        RefusedCase{"Adpcm", Wav(W(2, 1, 22050, 4)), "unsupported sample format"},
        RefusedCase{"NoData", Wav(WithData(W(1, 1, 22050, 16), 0)), "no sound data"},
        RefusedCase{"LessThanAFrame", Wav(WithData(W(1, 2, 22050, 16), 3)), "no sound data"},
        RefusedCase{"CutInTheFormat", Wav(W(1, 1, 22050, 16)).substr(0, 28), "format chunk cut short"},
        RefusedCase{"OnlyTheRiffHeader", std::string("RIFF\x04\0\0\0WAVE", 12), "no format chunk"},
        RefusedCase{"FlacRateZero", FlacHead(0, 2, 16, 1000), "bad sample rate"},
        RefusedCase{"FlacFourBitsLess", FlacHead(44100, 2, 3, 1000), "bad sample size"},
        RefusedCase{"FlacBlockSizes", FlacHead(44100, 2, 16, 1000, 4096, 1024), "bad block sizes"},
        RefusedCase{"FlacCut", FlacHead(44100, 2, 16, 1000).substr(0, 30), "stream information cut short"},
        RefusedCase{"VorbisNoChannels", Ogg(VorbisId(0, 44100), 1000), "bad channel count"},
        RefusedCase{"VorbisRateZero", Ogg(VorbisId(2, 0), 1000), "bad sample rate"},
        RefusedCase{"VorbisBlockSizes", Ogg(VorbisId(2, 44100, 0x8B), 1000), "bad Vorbis block sizes"},
        RefusedCase{"OpusNoChannels", Ogg(OpusHead(0, 312), 1000), "bad Opus channel mapping"},
        RefusedCase{"OpusStereoFamilyOneNoTable", Ogg(OpusHead(3, 312, 1), 1000), "bad Opus channel mapping"},
        RefusedCase{"OggFirstPageChecksum", Corrupt(Ogg(VorbisId(2, 44100), 1000), 30, 'x'),
                    "first page damaged"},
        RefusedCase{"OggOnlyAFirstPage", OggPage(VorbisId(2, 44100), 0x02, 0, 7, 0), "no end page"},
        RefusedCase{"OggNeitherCodec", Ogg(std::string(30, 'z'), 1000), "neither Vorbis nor Opus"},
        RefusedCase{"Mp3FreeFormat", Mp3(false, 0xFB, 0x00), "bad frame header"},
        RefusedCase{"Mp3ReservedRate", Mp3(true, 0xFB, 0x9C), "bad frame header"},
        RefusedCase{"Mp3TagThenJunk", std::string("ID3\x03\0\0\0\0\0\0junkjunk", 18), "no frame header"},
        RefusedCase{"Mp3TagSizeNotSyncSafe", std::string("ID3\x03\0\0\0\0\0\x80junk", 14), "bad tag size"},
        RefusedCase{"Text", std::string("not a track"), "not a WAV, Ogg, FLAC or MP3 file"},
        RefusedCase{"Empty", std::string(), "not a WAV, Ogg, FLAC or MP3 file"}),
    [](const auto& info) { return std::string(info.param.name); });

// When known is false the headers give no length, and seconds is not compared.
struct LengthCase {
    const char* name;
    std::string bytes;
    mci::TrackType type;
    bool known;
    double seconds;
};

class TrackLength : public ::testing::TestWithParam<LengthCase> {};

TEST_P(TrackLength, ComesFromTheHeaders) {
    const LengthCase& c = GetParam();
    mci::TrackInfo info;
    std::string why;
    // ASSERT prints the reason when the probe refuses a file that should pass.
    ASSERT_TRUE(Probe(c.bytes, &info, &why)) << why;
    EXPECT_EQ(info.type, c.type);
    EXPECT_EQ(info.lengthKnown, c.known);
    if (c.known) {
        EXPECT_DOUBLE_EQ(info.seconds, c.seconds);
    }
}

// Two streams one after the other, each with a first page and an end page carrying its own
// granule; the probe is expected to report the length as unknown rather than pick one stream's.
std::string Chained() {
    return OggPage(VorbisId(2, 44100), 0x02, 0, 7, 0) + OggPage(std::string(40, 'a'), 0x04, 500, 7, 1) +
           OggPage(VorbisId(2, 44100), 0x02, 0, 8, 0) + OggPage(std::string(40, 'b'), 0x04, 900, 8, 1);
}

// WAV seconds are data bytes over channels * bytes per sample * rate: 4410 / (1 * 2 * 22050) =
// 0.1, 4000 / (2 * 1 * 8000) = 0.25, 38400 / (2 * 4 * 48000) = 0.1 and 26460 / (2 * 3 * 44100) =
// 0.1; the cut file counts only the 2205 bytes present, at 44100 bytes per second, 0.05. FLAC:
// 441000 samples / 44100 = 10, and 0 samples reads as a known 0. Vorbis: 88200 / 44100 = 2, with a
// damaged page after the end page ignored. Opus: (48312 - 312) / 48000 = 1. MP3 length is unknown.
INSTANTIATE_TEST_SUITE_P(
    Sound, TrackLength,
    ::testing::Values(
        LengthCase{"WavMono16", Wav(WithData(W(1, 1, 22050, 16), 4410)), mci::TrackType::kWav, true, 0.1},
        LengthCase{"WavStereo8", Wav(WithData(W(1, 2, 8000, 8), 4000)), mci::TrackType::kWav, true, 0.25},
        LengthCase{"WavFloat", Wav(WithData(W(3, 2, 48000, 32), 38400)), mci::TrackType::kWav, true, 0.1},
        LengthCase{"WavExtensible", Wav(WithData(W(0xFFFE, 2, 44100, 24), 26460)), mci::TrackType::kWav, true,
                   0.1},
        // A file cut short holds fewer bytes than its chunk says: it lasts as long as what is there.
        LengthCase{"WavCutShort", Wav(WithData(W(1, 1, 22050, 16), 2205, 0x7FFFFFF0)), mci::TrackType::kWav, true,
                   2205.0 / 44100},
        LengthCase{"WavListChunkFirst",
                   [] {
                       // The LIST chunk comes before the format chunk, so the probe must look past
                       // it; 2205 bytes of mono 16-bit at 11025 Hz is 2205 / 22050 = 0.1 s.
                       WavSpec w = WithData(W(1, 1, 11025, 16), 2205);
                       w.listChunkFirst = true;
                       return Wav(w);
                   }(),
                   mci::TrackType::kWav, true, 2205.0 / 22050},
        LengthCase{"Flac", FlacHead(44100, 2, 16, 441000), mci::TrackType::kFlac, true, 10.0},
        LengthCase{"FlacLengthUnsaid", FlacHead(44100, 2, 16, 0), mci::TrackType::kFlac, true, 0.0},
        LengthCase{"Vorbis", Ogg(VorbisId(2, 44100), 88200), mci::TrackType::kOgg, true, 2.0},
        LengthCase{"VorbisLastPageDamaged",
                   Corrupt(Ogg(VorbisId(2, 44100), 88200) + OggPage(std::string(20, 'c'), 0x04, 99999, 7, 2),
                           58 + 68 + 30, '!'),  // a byte inside the third page
                   mci::TrackType::kOgg, true, 2.0},
        LengthCase{"Opus", Ogg(OpusHead(2, 312), 48312), mci::TrackType::kOgg, true, 1.0},
        LengthCase{"OggChained", Chained(), mci::TrackType::kOgg, false, 0.0},
        LengthCase{"Mp3", Mp3(false), mci::TrackType::kMp3, false, 0.0},
        LengthCase{"Mp3Tagged", Mp3(true), mci::TrackType::kMp3, false, 0.0}),
    [](const auto& info) { return std::string(info.param.name); });

// The lengths read from the headers are the ones the decoder reports for the same files, so the
// disc's positions do not move.
TEST(TrackLengthAgreesWithDecoder, ForSoundWavFiles) {
    // The opened mixer supplies the decoder whose ProbeLength is the reference.
    mci::Mixer mixer;
    std::string why;
    ASSERT_TRUE(mixer.Open(true, &why)) << why;
    // Includes 176401 bytes of 16-bit stereo, one byte more than 44100 whole frames, and 3001
    // bytes of 8-bit mono, so both sides must treat a stray byte alike.
    const WavSpec cases[] = {WithData(W(1, 1, 22050, 16), 44100), WithData(W(1, 2, 44100, 16), 176401),
                             WithData(W(1, 1, 11025, 8), 3001), WithData(W(3, 2, 48000, 32), 38400),
                             WithData(W(1, 2, 44100, 24), 26460)};
    // The folder holds the one file each case overwrites, and it goes with that file when the test
    // ends.
    proc::TempFolder dir;
    ASSERT_FALSE(dir.path().empty());
    std::string path = dir.path() + "/Track02.wav";
    for (const WavSpec& w : cases) {
        std::string bytes = Wav(w);
        FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
        mci::TrackInfo info;
        ASSERT_TRUE(mci::ProbeTrackFile(path, &info, &why)) << why;
        double decoded = mixer.ProbeLength(path);
        // Both lengths are rounded to whole microseconds, so they must agree to within rounding
        // rather than bit for bit.
        EXPECT_EQ(std::llround(info.seconds * 1e6), std::llround(decoded * 1e6))
            << w.channels << " channels, " << w.bits << " bits, " << w.dataBytes << " bytes";
    }
}

TEST(TrackProbeFile, RefusesWhatIsNotARegularFile) {
    mci::TrackInfo info;
    std::string why;
    // A path that cannot be opened and a directory give distinct reasons.
    EXPECT_FALSE(mci::ProbeTrackFile("/nonexistent-velunor/Track02.wav", &info, &why));
    EXPECT_EQ(why, "cannot be opened");
    EXPECT_FALSE(mci::ProbeTrackFile("/", &info, &why));
    EXPECT_EQ(why, "not a regular file");
}

}  // namespace
