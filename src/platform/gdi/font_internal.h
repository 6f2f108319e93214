// Between the rasteriser (font_raster.cpp) and the layout (font_layout.cpp). Nothing else includes it.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/gdi/font_raster.h"
#include "platform/win32/codepage.h"
#include "platform/win32/sched.h"

namespace gdi {
namespace font_internal {

// Guards fontconfig, FreeType, the faces' glyph caches and the decoding table.
sched::Mutex& FontLock();

// The Unicode value of a character (CP950 unless told otherwise) that has a picture; 0 for bytes that
// map to nothing and for control codes. Font lock held.
uint32_t DecodeSingle(uint8_t byte, codepage::CodePage cp = codepage::CodePage::kCp950);
uint32_t DecodeDouble(uint8_t lead, uint8_t trail, codepage::CodePage cp = codepage::CodePage::kCp950);

using codepage::CodePage;
using codepage::IsLeadByte;
using codepage::IsTrailByte;

struct FaceData;  // the FreeType side, in font_raster.cpp

}  // namespace font_internal

class FontFace {
  public:
    FontFace();
    ~FontFace();
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;

    FontMetrics metrics;

    // The cell picture of a character: cell width x cellHeight bytes, 1 where the text index goes;
    // null for a blank cell (nothing to draw but the background). Font lock held.
    const uint8_t* CellMask(uint32_t codepoint, bool doubleByte) const;

    std::unique_ptr<font_internal::FaceData> data;

  private:
    mutable std::unordered_map<uint64_t, std::vector<uint8_t>> masks_;
    friend struct font_internal::FaceData;
};

}  // namespace gdi
