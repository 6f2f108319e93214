// The host's own PNG captures read back: 8-bit indexed colour, one palette, rows without a filter.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "support/process.h"

namespace pngimage {

// Reads a PNG back into its width, its height, one palette index per pixel and a 256-colour
// palette, accepting only 8-bit indexed images whose rows all carry filter byte 0. ReadPng walks
// the chunks, takes the size from IHDR and the palette from PLTE, and joins every IDAT before
// inflating them with zlib. It then strips each row's filter byte into Image::indexes. Rgb turns
// one pixel into 0xRRGGBB through the palette.
struct Image {
    int width = 0, height = 0;
    std::vector<uint8_t> indexes;
    std::vector<uint8_t> palette;  // 256 x {r, g, b}
    uint32_t Rgb(int x, int y) const {
        // Indexes are row-major: at width 320, pixel (5, 2) is entry 645.
        const uint8_t* c = &palette[3 * indexes[static_cast<size_t>(y) * width + x]];
        return uint32_t{c[0]} << 16 | uint32_t{c[1]} << 8 | c[2];
    }
};

inline uint32_t Be32(const uint8_t* p) {
    return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}

inline bool ReadPng(const std::string& path, Image* out) {
    std::string file = proc::ReadFile(path);
    const auto* b = reinterpret_cast<const uint8_t*>(file.data());
    if (file.size() < 8 || std::memcmp(b, "\x89PNG\r\n\x1a\n", 8) != 0)
        return false;
    std::vector<uint8_t> packed;
    // A chunk is a 4-byte length, a 4-byte type, its data and a 4-byte CRC, hence the 12 bytes;
    // the CRC is not checked and other chunk types are skipped.
    for (size_t at = 8; at + 12 <= file.size();) {
        uint32_t len = Be32(b + at);
        if (at + 12 + len > file.size())
            return false;
        std::string type(reinterpret_cast<const char*>(b + at + 4), 4);
        const uint8_t* data = b + at + 8;
        if (type == "IHDR") {
            out->width = static_cast<int>(Be32(data));
            out->height = static_cast<int>(Be32(data + 4));
            // Byte 8 is the bit depth and byte 9 the colour type, 3 being indexed.
            if (data[8] != 8 || data[9] != 3)
                return false;
        } else if (type == "PLTE") {
            out->palette.assign(data, data + len);
        } else if (type == "IDAT") {
            packed.insert(packed.end(), data, data + len);
        }
        at += 12 + len;
    }
    if (out->width <= 0 || out->height <= 0 || out->palette.size() != 768)
        return false;
    // Each row is one filter byte plus width index bytes, so 320 x 200 needs 64,200 bytes.
    std::vector<uint8_t> raw(static_cast<size_t>(out->width + 1) * out->height);
    uLongf rawSize = raw.size();
    // Inflated data of any other length fails the read.
    if (uncompress(raw.data(), &rawSize, packed.data(), packed.size()) != Z_OK || rawSize != raw.size())
        return false;
    out->indexes.clear();
    for (int y = 0; y < out->height; ++y) {
        const uint8_t* row = raw.data() + static_cast<size_t>(y) * (out->width + 1);
        if (row[0] != 0)
            return false;
        out->indexes.insert(out->indexes.end(), row + 1, row + 1 + out->width);
    }
    return true;
}

}  // namespace pngimage
