// Small track files built field by field, sound or damaged, for the tests of the track probe, the
// disc, and the probe's fuzz seeds.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace trackfiles {

inline void Put16(std::string& out, uint32_t v) {
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>((v >> 8) & 0xFF));
}
inline void Put32(std::string& out, uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}
inline void Put64(std::string& out, uint64_t v) {
    Put32(out, static_cast<uint32_t>(v));
    Put32(out, static_cast<uint32_t>(v >> 32));
}

struct WavSpec {
    uint16_t tag = 1;  // 1 PCM, 3 float, 0xFFFE extensible (of PCM)
    uint16_t channels = 1;
    uint32_t rate = 22050;
    uint16_t bits = 16;
    int blockAlign = -1;        // -1: channels * bits / 8
    uint32_t dataBytes = 8;     // the bytes of sound that follow
    int64_t declaredData = -1;  // -1: dataBytes
    bool listChunkFirst = false;
};

inline std::string Wav(const WavSpec& w) {
    uint16_t align = w.blockAlign >= 0 ? static_cast<uint16_t>(w.blockAlign)
                                       : static_cast<uint16_t>(w.channels * (w.bits / 8));
    std::string fmt;
    Put16(fmt, w.tag);
    Put16(fmt, w.channels);
    Put32(fmt, w.rate);
    Put32(fmt, w.rate * align);
    Put16(fmt, align);
    Put16(fmt, w.bits);
    if (w.tag == 0xFFFE) {
        Put16(fmt, 22);
        Put16(fmt, w.bits);
        Put32(fmt, 0);
        Put16(fmt, 1);  // PCM
        fmt += std::string("\x00\x00\x00\x00\x10\x00\x80\x00\x00\xAA\x00\x38\x9B\x71", 14);
    }
    std::string body = "WAVE";
    if (w.listChunkFirst) {
        body += "LIST";
        Put32(body, 5);
        body += std::string("INFOx\0", 6);  // odd length, padded
    }
    body += "fmt ";
    Put32(body, static_cast<uint32_t>(fmt.size()));
    body += fmt;
    body += "data";
    Put32(body, w.declaredData >= 0 ? static_cast<uint32_t>(w.declaredData) : w.dataBytes);
    for (uint32_t i = 0; i < w.dataBytes; ++i) body.push_back(static_cast<char>((i * 37) & 0x7F));
    std::string out = "RIFF";
    Put32(out, static_cast<uint32_t>(body.size()));
    return out + body;
}

// "fLaC" and a stream information block; the frames are not needed by the probe.
inline std::string FlacHead(uint32_t rate, uint32_t channels, uint32_t bits, uint64_t samples,
                            uint32_t minBlock = 4096, uint32_t maxBlock = 4096) {
    std::string out = "fLaC";
    out += std::string("\x80\x00\x00\x22", 4);  // last block, stream information, 34 bytes
    auto byte = [&out](uint32_t v) { out.push_back(static_cast<char>(v & 0xFF)); };
    byte(minBlock >> 8), byte(minBlock), byte(maxBlock >> 8), byte(maxBlock);
    for (int i = 0; i < 6; ++i) byte(0);  // frame sizes unknown
    byte(rate >> 12), byte(rate >> 4);
    byte(((rate & 0xF) << 4) | (((channels - 1) & 7) << 1) | (((bits - 1) >> 4) & 1));
    byte((((bits - 1) & 0xF) << 4) | ((samples >> 32) & 0xF));
    byte(samples >> 24), byte(samples >> 16), byte(samples >> 8), byte(samples);
    for (int i = 0; i < 16; ++i) byte(0);  // no checksum of the sound
    return out;
}

// The page checksum, bit by bit (the probe keeps a table).
inline uint32_t OggCrc(const std::string& page) {
    uint32_t crc = 0;
    for (unsigned char c : page) {
        crc ^= static_cast<uint32_t>(c) << 24;
        for (int b = 0; b < 8; ++b) crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
    }
    return crc;
}

// One Ogg page holding one packet (under 255 bytes), its checksum filled in.
inline std::string OggPage(const std::string& packet, uint8_t flags, uint64_t granule, uint32_t serial,
                           uint32_t sequence) {
    std::string p = "OggS";
    p.push_back(0);
    p.push_back(static_cast<char>(flags));
    Put64(p, granule);
    Put32(p, serial);
    Put32(p, sequence);
    Put32(p, 0);
    p.push_back(1);
    p.push_back(static_cast<char>(packet.size()));
    p += packet;
    uint32_t crc = OggCrc(p);
    for (int i = 0; i < 4; ++i) p[22 + i] = static_cast<char>((crc >> (8 * i)) & 0xFF);
    return p;
}

inline std::string VorbisId(uint8_t channels, uint32_t rate, uint8_t blockSizes = 0xB8) {
    std::string v = "\x01vorbis";
    Put32(v, 0);
    v.push_back(static_cast<char>(channels));
    Put32(v, rate);
    Put32(v, 0), Put32(v, 128000), Put32(v, 0);
    v.push_back(static_cast<char>(blockSizes));
    v.push_back(1);
    return v;
}

inline std::string OpusHead(uint8_t channels, uint16_t preSkip, uint8_t family = 0) {
    std::string v = "OpusHead";
    v.push_back(1);
    v.push_back(static_cast<char>(channels));
    Put16(v, preSkip);
    Put32(v, 44100);
    Put16(v, 0);
    v.push_back(static_cast<char>(family));
    return v;
}

// A first page with the identification packet and a last page ending at `granule`.
inline std::string Ogg(const std::string& idPacket, uint64_t granule, uint32_t serial = 7) {
    return OggPage(idPacket, 0x02, 0, serial, 0) + OggPage(std::string(40, 'a'), 0x04, granule, serial, 1);
}

// An MPEG-1 layer III frame header (128 kbit/s, 44.1 kHz) behind an optional tag.
inline std::string Mp3(bool tag, uint8_t second = 0xFB, uint8_t third = 0x90) {
    std::string out;
    if (tag)
        out += std::string("ID3\x03\x00\x00\x00\x00\x00\x04TAG!", 14);
    out.push_back(static_cast<char>(0xFF));
    out.push_back(static_cast<char>(second));
    out.push_back(static_cast<char>(third));
    out.push_back(0x00);
    out += std::string(410, '\0');
    return out;
}

}  // namespace trackfiles
