// Pictures as the end-to-end tests read them: the headless host's PNG captures, and 8-bit BMP members
// of the demo archive, both as palette indexes with their colour table.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "filemgr/filemgr.h"
#include "support/process.h"

namespace demoimg {

struct Image {
    int width = 0, height = 0;
    std::vector<uint8_t> indexes;  // top row first
    std::vector<uint8_t> palette;  // 256 x {r, g, b}
    uint8_t At(int x, int y) const { return indexes[static_cast<size_t>(y) * width + x]; }
    uint8_t Index(int x, int y) const { return At(x, y); }
    uint32_t Rgb(int x, int y) const { return Colour(At(x, y)); }
    uint32_t Colour(uint8_t i) const {
        const uint8_t* c = &palette[3 * size_t{i}];
        return uint32_t{c[0]} << 16 | uint32_t{c[1]} << 8 | c[2];
    }
};

inline uint32_t Be32(const uint8_t* p) {
    return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}

// Reads the host's own PNG files: 8-bit indexed colour, one palette, rows without a filter.
inline bool ReadPng(const std::string& path, Image* out) {
    std::string file = proc::ReadFile(path);
    const auto* b = reinterpret_cast<const uint8_t*>(file.data());
    if (file.size() < 8 || std::memcmp(b, "\x89PNG\r\n\x1a\n", 8) != 0)
        return false;
    std::vector<uint8_t> packed;
    for (size_t at = 8; at + 12 <= file.size();) {
        uint32_t len = Be32(b + at);
        if (at + 12 + len > file.size())
            return false;
        std::string type(reinterpret_cast<const char*>(b + at + 4), 4);
        const uint8_t* data = b + at + 8;
        if (type == "IHDR") {
            out->width = static_cast<int>(Be32(data));
            out->height = static_cast<int>(Be32(data + 4));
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
    std::vector<uint8_t> raw(static_cast<size_t>(out->width + 1) * out->height);
    uLongf rawSize = raw.size();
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

// An 8-bit BMP member of the open archive (or a plain file); false when it is missing or not one.
inline bool ReadBmpMember(const char* name, Image* out) {
    FilexHandle f;
    if (FilexOpen(name, &f, kOpenReadOnly) != kFileOk)
        return false;
    std::vector<uint8_t> b(static_cast<size_t>(f.size));
    const bool read = FilexRead(&f, b.data(), static_cast<int>(b.size())) == static_cast<int>(b.size());
    FilexClose(&f);
    if (!read || b.size() < 54 + 1024 || b[0] != 'B' || b[1] != 'M' || b[28] != 8)
        return false;
    auto le32 = [&](size_t at) {
        return uint32_t{b[at]} | uint32_t{b[at + 1]} << 8 | uint32_t{b[at + 2]} << 16 |
               uint32_t{b[at + 3]} << 24;
    };
    out->width = static_cast<int>(le32(18));
    out->height = static_cast<int>(le32(22));
    const uint32_t offBits = le32(10);
    if (out->width <= 0 || out->height <= 0)
        return false;
    const size_t stride = (static_cast<size_t>(out->width) + 3) & ~size_t{3};
    if (offBits + stride * out->height > b.size())
        return false;
    out->palette.clear();
    for (int i = 0; i < 256; ++i) {
        out->palette.push_back(b[54 + 4 * i + 2]);
        out->palette.push_back(b[54 + 4 * i + 1]);
        out->palette.push_back(b[54 + 4 * i]);
    }
    // Row by row: a pixel at a time, this was most of a test's time under the address checker.
    const size_t w = static_cast<size_t>(out->width);
    out->indexes.resize(w * static_cast<size_t>(out->height));
    for (int y = 0; y < out->height; ++y)
        std::memcpy(out->indexes.data() + static_cast<size_t>(y) * w,
                    b.data() + offBits + static_cast<size_t>(out->height - 1 - y) * stride, w);
    return true;
}

// An 8-bit BMP member of a game folder's archive, opened for the read and closed again.
inline bool ReadArchiveBmp(const std::string& archive, const char* member, Image* out) {
    if (OpenArchive(archive.c_str()) != kFileOk)
        return false;
    const bool ok = ReadBmpMember(member, out);
    CloseArchive(archive.c_str());
    return ok;
}

}  // namespace demoimg
