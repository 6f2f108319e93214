// PNG files of 8-bit frames, for people to look at.
#pragma once

#include <cstdint>
#include <string>

namespace host {

// Writes width x height palette indexes (rows `pitch` bytes apart) with a 256 x {r, g, b} palette.
bool WritePng8(const std::string& path, const uint8_t* pixels, int pitch, int width, int height,
               const uint8_t* palette);

}  // namespace host
