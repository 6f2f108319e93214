// StretchDIBits onto an 8-bit surface: each destination pixel takes the source pixel its position maps
// to (rows and columns are dropped or repeated, never blended), converted to the nearest palette index.
#include <algorithm>
#include <cstdlib>
#include <unordered_map>
#include <vector>

#include "platform/ddraw/display_lock.h"
#include "platform/gdi/dc.h"

namespace {

// Larger images are refused: rows and strides are computed in 64 bits, but no DIB of the game comes near.
constexpr int64_t kMaxDibSide = 32768;

struct Span {
    int64_t start;  // first destination coordinate, left or top
    int64_t length;
    bool mirrored;  // the destination runs against the source
};

// A destination or source extent with GDI's sign rule: a negative size runs back from the origin.
void Normalise(int64_t origin, int64_t size, int64_t* first, int64_t* length) {
    if (size < 0) {
        *first = origin + size + 1;
        *length = -size;
    } else {
        *first = origin;
        *length = size;
    }
}

uint8_t Scale5(unsigned v) {
    return static_cast<uint8_t>((v << 3) | (v >> 2));
}

class SourceReader {
  public:
    SourceReader(const BITMAPINFO* info, const uint8_t* bits) : bits_(bits) {
        const BITMAPINFOHEADER& h = info->bmiHeader;
        bpp_ = h.biBitCount;
        width_ = h.biWidth;
        height_ = h.biHeight < 0 ? -static_cast<int64_t>(h.biHeight) : h.biHeight;
        bottomUp_ = h.biHeight > 0;
        stride_ = ((width_ * bpp_ + 31) / 32) * 4;
    }
    int64_t width() const { return width_; }
    int64_t height() const { return height_; }
    int bpp() const { return bpp_; }
    // Row v counted from the top of the picture.
    const uint8_t* Row(int64_t v) const { return bits_ + (bottomUp_ ? height_ - 1 - v : v) * stride_; }
    bool bottomUp() const { return bottomUp_; }

    static unsigned Index(const uint8_t* row, int bpp, int64_t x) {
        switch (bpp) {
            case 1:
                return (row[x >> 3] >> (7 - (x & 7))) & 1u;
            case 4:
                return (row[x >> 1] >> ((x & 1) ? 0 : 4)) & 0xFu;
            default:
                return row[x];
        }
    }
    static COLORREF Color(const uint8_t* row, int bpp, int64_t x) {
        switch (bpp) {
            case 16: {
                unsigned w = row[2 * x] | (row[2 * x + 1] << 8);
                return RGB(Scale5((w >> 10) & 31), Scale5((w >> 5) & 31), Scale5(w & 31));
            }
            case 24:
                return RGB(row[3 * x + 2], row[3 * x + 1], row[3 * x]);
            default:
                return RGB(row[4 * x + 2], row[4 * x + 1], row[4 * x]);
        }
    }

  private:
    const uint8_t* bits_;
    int bpp_ = 0;
    int64_t width_ = 0, height_ = 0, stride_ = 0;
    bool bottomUp_ = true;
};

bool HeaderUsable(const BITMAPINFOHEADER& h) {
    if (h.biSize < sizeof(BITMAPINFOHEADER) || h.biPlanes != 1 || h.biCompression != BI_RGB)
        return false;
    switch (h.biBitCount) {
        case 1:
        case 4:
        case 8:
        case 16:
        case 24:
        case 32:
            break;
        default:
            return false;
    }
    int64_t hgt = h.biHeight;
    return h.biWidth > 0 && h.biWidth <= kMaxDibSide && hgt != 0 && hgt <= kMaxDibSide && hgt >= -kMaxDibSide;
}

// Source coordinate for destination steps [from, to) of destLength, or -1 where the source has no pixel.
std::vector<int64_t> MapAxis(int64_t from, int64_t to, int64_t destLength, int64_t srcFirst,
                             int64_t srcLength, bool mirrored, int64_t srcLimit) {
    std::vector<int64_t> map(static_cast<size_t>(to - from));
    for (int64_t i = from; i < to; ++i) {
        int64_t s = i * srcLength / destLength;
        if (mirrored)
            s = srcLength - 1 - s;
        int64_t v = srcFirst + s;
        map[static_cast<size_t>(i - from)] = (v >= 0 && v < srcLimit) ? v : -1;
    }
    return map;
}

}  // namespace

int StretchDIBits(HDC dc, int xDest, int yDest, int destWidth, int destHeight, int xSrc, int ySrc,
                  int srcWidth, int srcHeight, const void* bits, const BITMAPINFO* info, UINT usage,
                  DWORD rop) {
    ddraw::DisplayLock lock;
    HDC__* live = gdi::LiveDC(dc);
    if (!live || !bits || !info || usage != DIB_RGB_COLORS || rop != SRCCOPY)
        return 0;
    const BITMAPINFOHEADER& h = info->bmiHeader;
    if (!HeaderUsable(h))
        return 0;
    if (destWidth == 0 || destHeight == 0 || srcWidth == 0 || srcHeight == 0)
        return 0;

    SourceReader src(info, static_cast<const uint8_t*>(bits));
    gdi::DcTarget* t = live->target;
    const PALETTEENTRY* palette = t->DcPalette();

    // Palette indexes for the colour table once, not per pixel.
    uint8_t tableIndex[256] = {};
    if (src.bpp() <= 8) {
        const unsigned full = 1u << src.bpp();
        const unsigned count = (h.biClrUsed == 0 || h.biClrUsed > full) ? full : h.biClrUsed;
        const auto* table =
            reinterpret_cast<const RGBQUAD*>(reinterpret_cast<const uint8_t*>(info) + h.biSize);
        const unsigned black = static_cast<unsigned>(gdi::NearestPaletteIndex(palette, 0));
        for (unsigned i = 0; i < full; ++i) {
            tableIndex[i] = static_cast<uint8_t>(
                i < count ? gdi::NearestPaletteIndex(
                                palette, RGB(table[i].rgbRed, table[i].rgbGreen, table[i].rgbBlue))
                          : black);
        }
    }

    int64_t dx0, dw, dy0, dh, sx0, sw, sy0, sh;
    Normalise(xDest, destWidth, &dx0, &dw);
    Normalise(yDest, destHeight, &dy0, &dh);
    Normalise(xSrc, srcWidth, &sx0, &sw);
    Normalise(ySrc, srcHeight, &sy0, &sh);
    const bool mirrorX = (destWidth < 0) != (srcWidth < 0);
    const bool mirrorY = (destHeight < 0) != (srcHeight < 0);
    // A bottom-up picture counts source rows from its bottom edge.
    const int64_t srcTop = src.bottomUp() ? src.height() - sy0 - sh : sy0;

    // Only the part of the destination that lies on the surface is walked.
    const int64_t left = std::max<int64_t>(dx0, 0), right = std::min<int64_t>(dx0 + dw, t->DcWidth());
    const int64_t top = std::max<int64_t>(dy0, 0), bottom = std::min<int64_t>(dy0 + dh, t->DcHeight());
    if (left >= right || top >= bottom)
        return static_cast<int>(sh);

    std::vector<int64_t> cols = MapAxis(left - dx0, right - dx0, dw, sx0, sw, mirrorX, src.width());
    std::vector<int64_t> rows = MapAxis(top - dy0, bottom - dy0, dh, srcTop, sh, mirrorY, src.height());
    std::unordered_map<COLORREF, uint8_t> nearest;
    uint8_t* out = t->DcBits();
    const int pitch = t->DcPitch();
    const int bpp = src.bpp();
    for (int64_t y = top; y < bottom; ++y) {
        int64_t sy = rows[static_cast<size_t>(y - top)];
        if (sy < 0)
            continue;
        const uint8_t* row = src.Row(sy);
        uint8_t* line = out + y * pitch;
        for (int64_t x = left; x < right; ++x) {
            int64_t sx = cols[static_cast<size_t>(x - left)];
            if (sx < 0)
                continue;
            if (bpp <= 8) {
                line[x] = tableIndex[SourceReader::Index(row, bpp, sx)];
            } else {
                COLORREF c = SourceReader::Color(row, bpp, sx);
                auto it = nearest.find(c);
                if (it == nearest.end())
                    it = nearest.emplace(c, static_cast<uint8_t>(gdi::NearestPaletteIndex(palette, c))).first;
                line[x] = it->second;
            }
        }
    }
    return static_cast<int>(sh);
}
