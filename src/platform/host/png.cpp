/*
 * Builds the whole PNG in memory, then writes it in one go. Each row becomes filter byte 0
 * followed by width indexes, the rows are deflated with zlib at level 6, and the signature is
 * followed by the IHDR, PLTE, IDAT and IEND chunks, each with its length, type and CRC. An
 * encoding failure creates no file.
 */
#include "platform/host/png.h"

#include <zlib.h>

#include <cstdio>
#include <vector>

namespace host {
namespace {

// Big-endian, the byte order PNG uses for every length and number.
void Put32(std::vector<uint8_t>& v, uint32_t x) {
    v.push_back(static_cast<uint8_t>(x >> 24));
    v.push_back(static_cast<uint8_t>(x >> 16));
    v.push_back(static_cast<uint8_t>(x >> 8));
    v.push_back(static_cast<uint8_t>(x));
}

void Chunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
    Put32(out, static_cast<uint32_t>(data.size()));
    size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    // The CRC covers the type and the data but not the length, hence start is taken after the
    // length is written.
    uint32_t crc = static_cast<uint32_t>(crc32(0, out.data() + start, static_cast<uInt>(out.size() - start)));
    Put32(out, crc);
}

}  // namespace

bool WritePng8(const std::string& path, const uint8_t* pixels, int pitch, int width, int height,
               const uint8_t* palette) {
    if (!pixels || !palette || width <= 0 || height <= 0 || pitch < width)
        return false;
    std::vector<uint8_t> raw;
    // One filter byte per row plus the indexes: 640 x 480 needs 641 x 480 = 307,680 bytes.
    raw.reserve(static_cast<size_t>(width + 1) * static_cast<size_t>(height));
    for (int y = 0; y < height; ++y) {
        raw.push_back(0);  // no filter
        const uint8_t* row = pixels + static_cast<size_t>(y) * static_cast<size_t>(pitch);
        raw.insert(raw.end(), row, row + width);
    }
    // compressBound is the worst-case size; compress2 then lowers packedSize to the bytes really
    // used.
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    std::vector<uint8_t> packed(packedSize);
    if (compress2(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()), 6) != Z_OK)
        return false;
    packed.resize(packedSize);

    std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> ihdr;
    Put32(ihdr, static_cast<uint32_t>(width));
    Put32(ihdr, static_cast<uint32_t>(height));
    // Bit depth 8 and colour type 3 (palette), then deflate, standard filtering and no interlace.
    ihdr.insert(ihdr.end(), {8, 3, 0, 0, 0});  // 8-bit, indexed colour
    Chunk(out, "IHDR", ihdr);
    // Always all 256 entries, so the palette must hold 768 bytes.
    Chunk(out, "PLTE", std::vector<uint8_t>(palette, palette + 256 * 3));
    Chunk(out, "IDAT", packed);
    Chunk(out, "IEND", {});

    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    bool ok = std::fwrite(out.data(), 1, out.size(), f) == out.size();
    // The close is checked too, because buffered bytes may fail to reach the file only when it
    // closes.
    ok = (std::fclose(f) == 0) && ok;
    return ok;
}

}  // namespace host
