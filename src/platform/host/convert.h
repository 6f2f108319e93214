// Turning a presented frame (8-bit indexes and its RGB palette) into 32-bit 0xAARRGGBB pixels, as a
// window's texture wants them. Used by the SDL host on its UI thread.
#pragma once

#include <cstdint>

namespace host {

// Sets the 256 entries of `lut` to 0xFF000000 | r << 16 | g << 8 | b from a 256 x {r, g, b} palette.
void BuildArgbTable(const uint8_t* rgbPalette, uint32_t lut[256]);

// Converts width x height indexes (rows `pitch` bytes apart) into `out` (rows `outPitchPixels`
// 32-bit pixels apart).
void ConvertIndexedToArgb(const uint8_t* pixels, int pitch, int width, int height, const uint8_t* rgbPalette,
                          uint32_t* out, int outPitchPixels);

}  // namespace host
