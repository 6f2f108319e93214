// GDI fonts and text on surface device contexts: the stock system font, logical fonts made from a
// LOGFONTA, selection into a context, the text and background colours, and DrawTextA. The drawing is
// done by the font engine (font_raster.h) on the context's surface bytes; colours map to the nearest
// entry of the surface's palette as the context's pixel calls do.
//
// Every call takes the display lock (platform/ddraw/display_lock.h).
#pragma once

#include <cstddef>

#include "platform/gdi/font_raster.h"  // the DT_ format flags
#include "platform/win32/win32.h"

constexpr int LF_FACESIZE = 32;

struct LOGFONTA {
    LONG lfHeight;
    LONG lfWidth;
    LONG lfEscapement;
    LONG lfOrientation;
    LONG lfWeight;
    BYTE lfItalic;
    BYTE lfUnderline;
    BYTE lfStrikeOut;
    BYTE lfCharSet;
    BYTE lfOutPrecision;
    BYTE lfClipPrecision;
    BYTE lfQuality;
    BYTE lfPitchAndFamily;
    char lfFaceName[LF_FACESIZE];  // CP950
};
static_assert(sizeof(LOGFONTA) == 60, "LOGFONTA keeps its documented layout");
using LPLOGFONTA = LOGFONTA*;

using HFONT = HGDIOBJ;

// Stock objects.
constexpr int SYSTEM_FONT = 13;

// Weights and character sets.
constexpr LONG FW_NORMAL = 400;
constexpr LONG FW_BOLD = 700;
constexpr BYTE ANSI_CHARSET = 0;
constexpr BYTE DEFAULT_CHARSET = 1;
constexpr BYTE SHIFTJIS_CHARSET = 128;
constexpr BYTE CHINESEBIG5_CHARSET = 136;

namespace gdi {

// Copies a CP950 face name into a LOGFONTA's field: at most LF_FACESIZE - 1 bytes, never half a
// double-byte character, the rest of the field zeroed. Returns the bytes kept.
size_t CopyFaceName(char* field, const char* name);

}  // namespace gdi

HGDIOBJ GetStockObject(int object);
// Copies the font's LOGFONTA into `buffer` when it has room for it; returns the bytes copied (the
// object's size when `buffer` is null), 0 for anything that is not a font or a buffer too small.
int GetObjectA(HGDIOBJ object, int size, void* buffer);
HFONT CreateFontIndirectA(const LOGFONTA* font);
// Selects a font into a context and returns the one selected before (the stock system font for a
// fresh context); null for a dead context or an object that is not a font.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
// Deletes a font made by CreateFontIndirectA. Stock objects are never deleted (TRUE, as documented).
BOOL DeleteObject(HGDIOBJ object);
// Both return the earlier colour, CLR_INVALID for a dead context.
COLORREF SetTextColor(HDC dc, COLORREF color);
COLORREF SetBkColor(HDC dc, COLORREF color);
COLORREF GetTextColor(HDC dc);
COLORREF GetBkColor(HDC dc);
int SetBkMode(HDC dc, int mode);
int GetBkMode(HDC dc);
// Draws text into `rect` with the selected font and colours; `count` -1 reads up to the terminator.
// The font's character set gives the bytes' code page: Shift-JIS for SHIFTJIS_CHARSET, else CP950.
// Returns the height of the text drawn, 0 on failure.
int DrawTextA(HDC dc, LPCSTR text, int count, LPRECT rect, UINT format);
