/*
 * Expands 8-bit palette indexes into opaque 32-bit pixels through a 256-entry lookup table built
 * from the palette's consecutive r, g, b bytes.
 */
#include "platform/host/convert.h"

namespace host {

void BuildArgbTable(const uint8_t* rgbPalette, uint32_t lut[256]) {
    for (int i = 0; i < 256; ++i) {
        const uint8_t* e = rgbPalette + 3 * i;
        // Alpha is always 0xFF, so the palette entry {0x10, 0x20, 0x30} becomes 0xFF102030.
        lut[i] = 0xFF000000u | (uint32_t{e[0]} << 16) | (uint32_t{e[1]} << 8) | uint32_t{e[2]};
    }
}

void ConvertIndexedToArgb(const uint8_t* pixels, int pitch, int width, int height, const uint8_t* rgbPalette,
                          uint32_t* out, int outPitchPixels) {
    uint32_t lut[256];
    BuildArgbTable(rgbPalette, lut);
    for (int y = 0; y < height; ++y) {
        // The source pitch counts bytes and the output pitch counts 32-bit pixels; both are
        // widened to long before multiplying.
        const uint8_t* s = pixels + static_cast<long>(y) * pitch;
        uint32_t* d = out + static_cast<long>(y) * outPitchPixels;
        // Four at a time: the loop the compiler keeps in registers best.
        int x = 0;
        for (; x + 4 <= width; x += 4) {
            d[x] = lut[s[x]];
            d[x + 1] = lut[s[x + 1]];
            d[x + 2] = lut[s[x + 2]];
            d[x + 3] = lut[s[x + 3]];
        }
        for (; x < width; ++x) d[x] = lut[s[x]];
    }
}

}  // namespace host
