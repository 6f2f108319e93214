/*
 * Checks a track file's own headers before any decoder is given it, and reads its length where the
 * headers hold one. ProbeTrack reads up to the first 64 KiB through a ByteSource, picks WAV, Ogg,
 * FLAC or MP3 by the leading bytes, and hands off to that format's probe. The WAV and MP3 probes
 * read on through the source, the Ogg probe also reads the file's tail, and the FLAC probe needs
 * only the head. MemorySource serves a caller's buffer and FileSource a descriptor that
 * ProbeTrackFile opens and closes; every rejection goes through Fail with a fixed reason.
 */
#include "platform/mci/track_probe.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace mci {
namespace {

// Bounds a damaged file cannot push the probe past.
constexpr size_t kHeadBytes = 64 * 1024;
// Caps the chunk walk, so a file made of many tiny chunks ends the probe after 1024 headers
// instead of walking the whole file.
constexpr int kMaxWavChunks = 1024;
// At most four ID3 tags in a row are skipped before the frame header must appear.
constexpr int kMaxId3Tags = 4;
// The greatest Ogg page: the 27-byte header, 255 lacing values and 255 segments of 255 bytes each,
// 65307 bytes in all.
constexpr size_t kMaxOggPage = 27 + 255 + 255 * 255;
// Sample rates outside 1000 to 384000 Hz are refused by every probe that reads a rate from the
// file.
constexpr uint32_t kMinRate = 1000;
constexpr uint32_t kMaxRate = 384000;
constexpr int kMaxChannels = 8;

// Fixed-width little- and big-endian readers; callers make sure the bytes are there before
// calling.
uint16_t Le16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
uint32_t Le32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
uint64_t Le64(const uint8_t* p) {
    return static_cast<uint64_t>(Le32(p)) | (static_cast<uint64_t>(Le32(p + 4)) << 32);
}
uint32_t Be24(const uint8_t* p) {
    return (static_cast<uint32_t>(p[0]) << 16) | (static_cast<uint32_t>(p[1]) << 8) | p[2];
}

// Stores the reason only when the caller asked for one, and always answers false, so a probe can
// end with return Fail(...).
bool Fail(std::string* why, const char* reason) {
    if (why)
        *why = reason;
    return false;
}

// The vector shrinks to what the source gave, so it is short near the end and empty past it;
// callers test its size rather than trust n.
std::vector<uint8_t> Read(const ByteSource& s, uint64_t offset, size_t n) {
    std::vector<uint8_t> out(n);
    out.resize(s.ReadAt(offset, out.data(), n));
    return out;
}

bool RateOk(uint64_t rate) {
    return rate >= kMinRate && rate <= kMaxRate;
}

// ---- WAV: the format chunk must describe frames a decoder can divide by --------------------------

bool ProbeWav(const ByteSource& s, TrackInfo* info, std::string* why) {
    const uint64_t size = s.Size();
    // Chunks start after the 12-byte RIFF header: the RIFF tag, its size and the WAVE tag.
    uint64_t at = 12;
    bool haveFormat = false;
    uint32_t rate = 0;
    uint16_t blockAlign = 0;
    // Each chunk starts with an 8-byte id and length; the walk ends at the cap or where no whole
    // chunk head fits before the end.
    for (int n = 0; n < kMaxWavChunks && at + 8 <= size; ++n) {
        auto head = Read(s, at, 8);
        if (head.size() < 8)
            break;
        uint32_t length = Le32(&head[4]);
        uint64_t body = at + 8;
        if (std::memcmp(head.data(), "fmt ", 4) == 0) {
            if (length < 16)
                return Fail(why, "format chunk too short");
            // At most 40 bytes are read, the size of the extensible layout; a plain 16-byte chunk
            // reads only its own length.
            auto f = Read(s, body, std::min<uint32_t>(length, 40));
            if (f.size() < 16)
                return Fail(why, "format chunk cut short");
            uint16_t tag = Le16(&f[0]);
            uint16_t channels = Le16(&f[2]);
            rate = Le32(&f[4]);
            blockAlign = Le16(&f[12]);
            uint16_t bits = Le16(&f[14]);
            if (tag == 0xFFFE) {
                // Extensible: the real format is the first word of the sub-format's identifier.
                static const uint8_t kGuidTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                                      0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
                // The extensible layout needs all 40 bytes: the sub-format word sits at offset 24
                // and the rest of its identifier from offset 26.
                if (f.size() < 40 || std::memcmp(&f[26], kGuidTail, sizeof kGuidTail) != 0)
                    return Fail(why, "unknown extensible format");
                tag = Le16(&f[24]);
            }
            bool bitsOk = false;
            switch (tag) {
                case 1:  // integer PCM
                    bitsOk = bits == 8 || bits == 16 || bits == 24 || bits == 32;
                    break;
                case 3:  // IEEE float
                    bitsOk = bits == 32 || bits == 64;
                    break;
                case 6:  // A-law
                case 7:  // mu-law
                    bitsOk = bits == 8;
                    break;
                default:
                    return Fail(why, "unsupported sample format");
            }
            if (!bitsOk)
                return Fail(why, "unsupported sample size");
            if (channels < 1 || channels > kMaxChannels)
                return Fail(why, "bad channel count");
            if (!RateOk(rate))
                return Fail(why, "bad sample rate");
            // A frame must be whole samples for every channel: 16-bit stereo needs a block align
            // of 2 × 2 = 4, 24-bit mono needs 3.
            if (blockAlign != channels * (bits / 8))
                return Fail(why, "block align does not match channels and sample size");
            haveFormat = true;
        } else if (std::memcmp(head.data(), "data", 4) == 0) {
            if (!haveFormat)
                return Fail(why, "sound data before the format chunk");
            // A rip cut short plays what it holds: the length is what is really there.
            uint64_t bytes = std::min<uint64_t>(length, size - body);
            // Less than one frame leaves nothing to play, which also covers a data chunk whose
            // body starts at the very end of the file.
            if (bytes < blockAlign)
                return Fail(why, "no sound data");
            info->type = TrackType::kWav;
            info->lengthKnown = true;
            // Bytes over bytes per second: 176400 bytes at 44100 Hz with a block align of 4 gives
            // 176400 / 176400 = 1.0 s.
            info->seconds = static_cast<double>(bytes) / (static_cast<double>(rate) * blockAlign);
            return true;
        }
        // A length of 7 with the body at 20 puts the next head at 20 + 7 + 1 = 28; a length
        // running past the end fails the loop test and ends the walk.
        at = body + length + (length & 1);  // chunks keep to even offsets
    }
    return Fail(why, haveFormat ? "no sound data" : "no format chunk");
}

// ---- FLAC: the stream information block --------------------------------------------------------

bool ProbeFlac(const std::vector<uint8_t>& head, TrackInfo* info, std::string* why) {
    // The head must hold the 4-byte magic, the first metadata block's 4-byte header and the 34
    // bytes of stream information after them.
    if (head.size() < 8 + 34)
        return Fail(why, "stream information cut short");
    // The first block's type, the low seven bits (the top bit marks the last block), must be 0 and
    // its big-endian length 34.
    if ((head[4] & 0x7F) != 0 || Be24(&head[5]) != 34)
        return Fail(why, "no stream information block");
    const uint8_t* si = &head[8];
    // Block sizes are the first two 16-bit big-endian fields; bytes 4 to 9 hold frame sizes, which
    // are not checked.
    uint32_t minBlock = (si[0] << 8) | si[1];
    uint32_t maxBlock = (si[2] << 8) | si[3];
    // The 20-bit rate spans three bytes: 44100 is 0x0AC44, stored as 0x0A, 0xC4 and a high nibble
    // of 4.
    uint32_t rate = (static_cast<uint32_t>(si[10]) << 12) | (si[11] << 4) | (si[12] >> 4);
    // Five bits stored one less than the sample size, so 16-bit audio reads 15 + 1.
    uint32_t bits = (((si[12] & 1) << 4) | (si[13] >> 4)) + 1;
    uint64_t samples = (static_cast<uint64_t>(si[13] & 0x0F) << 32) | (static_cast<uint64_t>(si[14]) << 24) |
                       (static_cast<uint64_t>(si[15]) << 16) | (static_cast<uint64_t>(si[16]) << 8) | si[17];
    if (minBlock < 16 || maxBlock < minBlock)
        return Fail(why, "bad block sizes");
    if (!RateOk(rate))
        return Fail(why, "bad sample rate");
    if (bits < 4)
        return Fail(why, "bad sample size");
    info->type = TrackType::kFlac;
    info->lengthKnown = true;
    // 441000 samples at 44100 Hz give 10 s.
    info->seconds = static_cast<double>(samples) / rate;  // 0 samples: the stream did not say
    return true;
}

// ---- Ogg: the first packet names Vorbis or Opus; the last page's granule gives the length ---------

uint32_t OggCrc(const uint8_t* p, size_t n) {
    // Table for a CRC-32 taken most significant bit first with polynomial 0x04C11DB7, built once
    // on the first call.
    static const std::array<uint32_t, 256> kTable = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t r = i << 24;
            for (int b = 0; b < 8; ++b) r = (r & 0x80000000u) ? (r << 1) ^ 0x04C11DB7u : r << 1;
            t[i] = r;
        }
        return t;
    }();
    // Starts from zero and returns the register as it ends, with no final inversion.
    uint32_t crc = 0;
    for (size_t i = 0; i < n; ++i) {
        // The checksum field itself counts as zero.
        uint8_t b = (i >= 22 && i < 26) ? 0 : p[i];
        crc = (crc << 8) ^ kTable[((crc >> 24) ^ b) & 0xFF];
    }
    return crc;
}

// The whole page at p (of at most n bytes), or 0 when it is not a sound page.
size_t OggPageLength(const uint8_t* p, size_t n) {
    // A page needs its 27-byte header, the capture pattern, stream structure version 0 and room
    // for its lacing table of p[26] entries.
    if (n < 27 || std::memcmp(p, "OggS", 4) != 0 || p[4] != 0 || n < 27u + p[26])
        return 0;
    size_t body = 0;
    // The body is the sum of the lacing values: two segments of 255 and 10 give 27 + 2 + 265 = 294
    // bytes.
    for (int i = 0; i < p[26]; ++i) body += p[27 + i];
    size_t total = 27 + p[26] + body;
    // A page running past n or failing its checksum reads as no page, so capture patterns inside
    // packet data are passed over.
    if (total > n || OggCrc(p, total) != Le32(p + 22))
        return 0;
    return total;
}

bool ProbeOgg(const ByteSource& s, const std::vector<uint8_t>& head, TrackInfo* info, std::string* why) {
    // The first page must be whole, with a valid checksum, and carry the beginning-of-stream flag
    // 0x02.
    size_t first = OggPageLength(head.data(), head.size());
    if (first == 0 || !(head[5] & 0x02))
        return Fail(why, "first page damaged");
    const uint32_t serial = Le32(&head[14]);
    const uint8_t segments = head[26];
    size_t packet = 0;
    // The first packet runs through the first lacing value below 255: 255, 255, 30 gives 540; a
    // page of only 255s counts just this page's share.
    for (int i = 0; i < segments; ++i) {
        packet += head[27 + i];
        if (head[27 + i] < 255)
            break;
    }
    // OggPageLength has proved the whole page lies within head, so the packet's bytes from p are
    // readable up to `packet`.
    const uint8_t* p = &head[27 + segments];
    uint64_t preSkip = 0;
    uint64_t rate = 0;
    if (packet >= 30 && p[0] == 1 && std::memcmp(p + 1, "vorbis", 6) == 0) {
        // Byte 28 holds two block-size exponents, the short one in the low nibble: 0xB8 means 256
        // and 2048 samples.
        unsigned small = p[28] & 0x0F, large = p[28] >> 4;
        if (Le32(p + 7) != 0)
            return Fail(why, "unknown Vorbis version");
        if (p[11] < 1)
            return Fail(why, "bad channel count");
        rate = Le32(p + 12);
        if (!RateOk(rate))
            return Fail(why, "bad sample rate");
        // Both exponents must lie in 6 to 13 with short not above long, and the framing bit after
        // them must be set.
        if (small < 6 || large > 13 || small > large || !(p[29] & 1))
            return Fail(why, "bad Vorbis block sizes");
    } else if (packet >= 19 && std::memcmp(p, "OpusHead", 8) == 0) {
        uint8_t channels = p[9];
        uint8_t family = p[18];
        if ((p[8] >> 4) != 0)
            return Fail(why, "unknown Opus version");
        // Families 1 and 255 add two counts and one mapping byte per channel after the 19 fixed
        // bytes, hence 21 + channels; family 0 allows one or two channels.
        bool ok = channels >= 1 && ((family == 0 && channels <= 2) ||
                                    (family == 1 && channels <= kMaxChannels && packet >= 21u + channels) ||
                                    (family == 255 && packet >= 21u + channels));
        if (!ok)
            return Fail(why, "bad Opus channel mapping");
        // Samples at the start that the decoder drops, taken off the end granule below.
        preSkip = Le16(p + 10);
        rate = 48000;  // Opus always decodes at 48 kHz
    } else {
        return Fail(why, "neither Vorbis nor Opus");
    }
    info->type = TrackType::kOgg;
    info->lengthKnown = false;
    // The last page starts within the last page's greatest size of the end; its granule position
    // counts the samples before its end.
    uint64_t size = s.Size();
    // Two greatest pages from the end, or the whole file when smaller: the last page, whatever its
    // size, lies wholly inside.
    size_t window = static_cast<size_t>(std::min<uint64_t>(size, 2 * kMaxOggPage));
    auto tail = Read(s, size - window, window);
    const uint64_t tailStart = size - window;
    // Tries every offset where a 27-byte header could start, backwards: the post-decrement makes a
    // 100-byte tail try 73 down to 0, and a tail under 27 bytes tries none.
    for (size_t at = tail.size() >= 27 ? tail.size() - 27 + 1 : 0; at-- > 0;) {
        if (tail[at] != 'O')
            continue;
        if (tailStart + at == 0)
            break;  // back at the identification page: no sound pages
        size_t len = OggPageLength(&tail[at], tail.size() - at);
        if (len == 0)
            continue;
        if (Le32(&tail[at + 14]) != serial)
            return true;  // chained streams: the decoder adds up the links
        uint64_t granule = Le64(&tail[at + 6]);
        if (granule == ~uint64_t{0})
            continue;  // no packet ends on this page
        info->lengthKnown = true;
        // An Opus granule of 480312 with a pre-skip of 312 gives 480000 / 48000 = 10 s; a granule
        // not past the pre-skip gives 0.
        info->seconds = granule > preSkip ? static_cast<double>(granule - preSkip) / rate : 0.0;
        return true;
    }
    return Fail(why, "no end page");
}

// ---- MP3: tags, then a frame header a decoder can synchronise on ---------------------------------

bool ProbeMp3(const ByteSource& s, TrackInfo* info, std::string* why) {
    uint64_t at = 0;
    // A read short of 10 bytes or without the tag id ends the skipping.
    for (int n = 0; n < kMaxId3Tags; ++n) {
        auto tag = Read(s, at, 10);
        if (tag.size() < 10 || std::memcmp(tag.data(), "ID3", 3) != 0)
            break;
        // The tag size is four bytes of seven bits each, so any set top bit marks a damaged size.
        if ((tag[6] | tag[7] | tag[8] | tag[9]) & 0x80)
            return Fail(why, "bad tag size");
        // Size bytes 0, 0, 2, 1 give 2 × 128 + 1 = 257; the tag then spans 10 + 257 bytes, 10 more
        // when flag 0x10 says a footer follows.
        uint64_t length = (static_cast<uint64_t>(tag[6]) << 21) | (tag[7] << 14) | (tag[8] << 7) | tag[9];
        at += 10 + length + ((tag[5] & 0x10) ? 10 : 0);
    }
    auto h = Read(s, at, 4);
    // A frame header starts with eleven set bits: 0xFF and the top three bits of the next byte.
    if (h.size() < 4 || h[0] != 0xFF || (h[1] & 0xE0) != 0xE0)
        return Fail(why, "no frame header");
    unsigned version = (h[1] >> 3) & 3, layer = (h[1] >> 1) & 3;
    unsigned bitrate = h[2] >> 4, rate = (h[2] >> 2) & 3;
    // Reserved version and layer values, the free and the invalid bitrate index and the reserved
    // rate index are refused.
    if (version == 1 || layer == 0 || bitrate == 0 || bitrate == 15 || rate == 3)
        return Fail(why, "bad frame header");
    info->type = TrackType::kMp3;
    info->lengthKnown = false;  // frame counts and encoder delays are the decoder's business
    return true;
}

// Serves a caller's buffer in place without copying, so the buffer must outlive the source.
class MemorySource final : public ByteSource {
  public:
    MemorySource(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    uint64_t Size() const override { return size_; }
    size_t ReadAt(uint64_t offset, void* buffer, size_t n) const override {
        if (offset >= size_)
            return 0;
        n = static_cast<size_t>(std::min<uint64_t>(n, size_ - offset));
        std::memcpy(buffer, data_ + offset, n);
        return n;
    }

  private:
    const uint8_t* data_;
    size_t size_;
};

// Reads a descriptor it does not close; ProbeTrackFile does. The size from the caller's fstat
// bounds every read even if the file grows.
class FileSource final : public ByteSource {
  public:
    FileSource(int fd, uint64_t size) : fd_(fd), size_(size) {}
    uint64_t Size() const override { return size_; }
    size_t ReadAt(uint64_t offset, void* buffer, size_t n) const override {
        size_t done = 0;
        // pread may return less than asked, so it repeats until n bytes, the size, an error or end
        // of file; the descriptor's position is left alone.
        while (done < n && offset + done < size_) {
            ssize_t got = ::pread(fd_, static_cast<uint8_t*>(buffer) + done, n - done,
                                  static_cast<off_t>(offset + done));
            if (got <= 0)
                break;
            done += static_cast<size_t>(got);
        }
        return done;
    }

  private:
    int fd_;
    uint64_t size_;
};

}  // namespace

bool ProbeTrack(const ByteSource& s, TrackInfo* info, std::string* why) {
    // A file shorter than 64 KiB yields a shorter head, which the size tests below allow for.
    auto head = Read(s, 0, kHeadBytes);
    if (head.size() >= 12 && std::memcmp(head.data(), "RIFF", 4) == 0 &&
        std::memcmp(&head[8], "WAVE", 4) == 0)
        return ProbeWav(s, info, why);
    if (head.size() >= 4 && std::memcmp(head.data(), "OggS", 4) == 0)
        return ProbeOgg(s, head, info, why);
    if (head.size() >= 4 && std::memcmp(head.data(), "fLaC", 4) == 0)
        return ProbeFlac(head, info, why);
    // Any file starting with 0xFF goes to the MP3 probe, which then checks the whole frame header.
    if (head.size() >= 3 && (std::memcmp(head.data(), "ID3", 3) == 0 || head[0] == 0xFF))
        return ProbeMp3(s, info, why);
    return Fail(why, "not a WAV, Ogg, FLAC or MP3 file");
}

// data must hold size readable bytes for the length of the call.
bool ProbeTrackBytes(const uint8_t* data, size_t size, TrackInfo* info, std::string* why) {
    return ProbeTrack(MemorySource(data, size), info, why);
}

bool ProbeTrackFile(const std::string& path, TrackInfo* info, std::string* why) {
    // Non-blocking: a FIFO put there after the folder was read must not hold the game in open().
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return Fail(why, "cannot be opened");
    struct stat st {};
    bool ok = false;
    // The size is taken once; directories, devices and pipes are refused before any read.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        Fail(why, "not a regular file");
    else
        ok = ProbeTrack(FileSource(fd, static_cast<uint64_t>(st.st_size)), info, why);
    ::close(fd);
    return ok;
}

}  // namespace mci
