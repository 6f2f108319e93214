// GDI on 8-bit surfaces: a device context draws palette indexes into a surface's bytes, and every RGB
// it is given maps to the nearest entry of the surface's effective palette (exact match: lowest index;
// ties: lowest index). Pixels, StretchDIBits in COLORONCOLOR mode over BI_RGB DIBs, and the state that
// text drawing reads (font, text and background colours).
//
// Every call takes the display lock (platform/ddraw/display_lock.h).
#pragma once

#include <cstdint>

#include "platform/win32/win32.h"

// ---- DIBs -------------------------------------------------------------------------------------------
struct BITMAPINFOHEADER {
    DWORD biSize;
    LONG biWidth;
    LONG biHeight;
    WORD biPlanes;
    WORD biBitCount;
    DWORD biCompression;
    DWORD biSizeImage;
    LONG biXPelsPerMeter;
    LONG biYPelsPerMeter;
    DWORD biClrUsed;
    DWORD biClrImportant;
};
static_assert(sizeof(BITMAPINFOHEADER) == 40, "the DIB header is 40 bytes on disk");

struct BITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    RGBQUAD bmiColors[1];  // as many as the header counts follow
};
using LPBITMAPINFO = BITMAPINFO*;

struct BITMAPFILEHEADER {
    WORD bfType;
    DWORD bfSize;
    WORD bfReserved1;
    WORD bfReserved2;
    DWORD bfOffBits;
};

constexpr DWORD BI_RGB = 0;
constexpr DWORD BI_RLE8 = 1;
constexpr DWORD BI_RLE4 = 2;
constexpr DWORD BI_BITFIELDS = 3;
constexpr UINT DIB_RGB_COLORS = 0;
constexpr UINT DIB_PAL_COLORS = 1;
constexpr DWORD SRCCOPY = 0x00CC0020;

// Stretch modes.
constexpr int BLACKONWHITE = 1;
constexpr int WHITEONBLACK = 2;
constexpr int COLORONCOLOR = 3;
constexpr int HALFTONE = 4;

// Background modes.
constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;

constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;
constexpr int GDI_ERROR = -1;

// ---- the device context -----------------------------------------------------------------------------
namespace gdi {

// What a device context draws on: a surface's bytes and the palette its indexes mean. Valid while the
// display lock is held.
class DcTarget {
  public:
    virtual uint8_t* DcBits() = 0;
    virtual int DcWidth() const = 0;
    virtual int DcHeight() const = 0;
    virtual int DcPitch() const = 0;
    virtual const PALETTEENTRY* DcPalette() const = 0;  // 256 entries

  protected:
    ~DcTarget() = default;
};

}  // namespace gdi

struct HDC__ {
    gdi::DcTarget* target = nullptr;
    int stretchMode = BLACKONWHITE;
    // Text state, read by the text drawing: the selected font object, the colours and the background mode.
    HGDIOBJ font = nullptr;
    COLORREF textColor = 0x000000;
    COLORREF bkColor = 0xFFFFFF;
    int bkMode = OPAQUE;
};

namespace gdi {

// The surface side of GetDC and ReleaseDC. A released context is no longer accepted by any call.
HDC CreateSurfaceDC(DcTarget* target);
void DeleteSurfaceDC(HDC dc);
// The context when it is live (display lock held), else null.
HDC__* LiveDC(HDC dc);

// The nearest entry of a 256-entry palette: least squared distance, the lowest index among equals.
int NearestPaletteIndex(const PALETTEENTRY* palette, COLORREF color);
// The palette index a context writes for a colour: -1 for a context that is not live.
int NearestIndex(HDC dc, COLORREF color);

}  // namespace gdi

int SetStretchBltMode(HDC dc, int mode);
int GetStretchBltMode(HDC dc);
// The colour of the pixel's palette entry; CLR_INVALID outside the surface or for a dead context.
COLORREF GetPixel(HDC dc, int x, int y);
// Writes the nearest palette index and returns the colour of that entry; -1 outside the surface.
COLORREF SetPixel(HDC dc, int x, int y, COLORREF color);
// Copies a BI_RGB DIB of 1, 4, 8, 16, 24 or 32 bits per pixel, scaled by dropping or repeating rows and
// columns (COLORONCOLOR; the other modes draw the same way on an 8-bit surface), clipped to the surface.
// Negative widths mirror. Returns the number of source scan lines, 0 on failure (bad context, bad
// header, another compression, palette-relative colours or a raster operation other than SRCCOPY).
int StretchDIBits(HDC dc, int xDest, int yDest, int destWidth, int destHeight, int xSrc, int ySrc,
                  int srcWidth, int srcHeight, const void* bits, const BITMAPINFO* info, UINT usage,
                  DWORD rop);
