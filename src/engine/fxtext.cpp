// A surface that text is drawn on with a GDI font, word-wrapped from its top-left corner.
#include <cstring>
#include <string>

#include "engine/fxsurface.h"
#include "platform/win32/codepage.h"

// A width or height of 0, or past the screen, becomes the screen's. The surface is made in system
// memory, cleared to black and keyed on black, so pixels no text covers stay out of Show's copy.
// The font starts from the stock system font's description with only the face name replaced, and
// is made even when Create fails.
CFxText::CFxText(DWORD width, DWORD height) {
    if (width == 0 || width > GetScreenWidth())
        width = GetScreenWidth();
    if (height == 0 || height > GetScreenHeight())
        height = GetScreenHeight();
    xPos = yPos = 0;
    crText = 0xFFFFFF;
    crBack = 0;
    hFont = nullptr;
    if (CFxText::Create(width, height, TRUE)) {
        Fill(0, nullptr);
        SetColorKey(0, 1);
    }
    GetObjectA(GetStockObject(SYSTEM_FONT), sizeof(lfFont), &lfFont);
    // Converted once, on the first construction, because the ANSI font calls read the face name as
    // CP950 bytes.
    static const std::string face = codepage::Utf8ToCp950("細明體");
    gdi::CopyFaceName(lfFont.lfFaceName, face.c_str());
    hFont = CreateFontIndirectA(&lfFont);
}

CFxText::~CFxText() {
    if (hFont) {
        DeleteObject(hFont);
        hFont = nullptr;
    }
}

int CFxText::Show() {
    return Blt(xPos, yPos);
}

void CFxText::SetPos(DWORD x, DWORD y) {
    // Keeps room for two character widths and one character height inside the surface; for
    // example, a 640-wide surface with lfWidth 8 clamps x to 624.
    const DWORD right = dwWidth - 2 * static_cast<DWORD>(lfFont.lfWidth);
    const DWORD bottom = dwHeight - static_cast<DWORD>(lfFont.lfHeight);
    if (x > right)
        x = right;
    if (y > bottom)
        y = bottom;
    xPos = x;
    yPos = y;
}

void CFxText::SetColor(COLORREF text, COLORREF back) {
    crText = text;
    crBack = back;
}

void CFxText::PrintV(const char* format, const DebugArg* args, size_t count) {
    if (!format)
        return;
    // The buffer's last byte is the terminator's.
    const std::string text = FormatWvsprintf(format, args, count, kFxTextPrintBytes - 1);
    DrawString(text.c_str());
}

void CFxText::DrawString(const char* text) {
    if (!text)
        return;
    RECT rect{0, 0, static_cast<LONG>(dwWidth), static_cast<LONG>(dwHeight)};
    // hDC holds a handle only between DDrawGetDC and DDrawReleaseDC, so a failed get returns with
    // it null.
    hDC = nullptr;
    if (DDrawGetDC(lpSurface, &hDC) != DD_OK || !hDC)
        return;
    SelectObject(hDC, hFont);
    SetTextColor(hDC, crText);
    // 0xFFFFFFFF is not a GDI colour, so a transparent background is painted black, which the
    // colour key drops when shown.
    SetBkColor(hDC, crBack == 0xFFFFFFFF ? 0 : crBack);
    // Wraps at word breaks to the surface width from its top-left corner, and clips at the
    // surface's edges.
    DrawTextA(hDC, text, -1, &rect, DT_WORDBREAK);
    DDrawReleaseDC(lpSurface, hDC);
    hDC = nullptr;
}

void CFxText::SetFaceName(const char* name) {
    gdi::CopyFaceName(lfFont.lfFaceName, name);
    RemakeFont();
}

void CFxText::SetFontSize(LONG width, LONG height) {
    lfFont.lfWidth = width;
    lfFont.lfHeight = height;
    RemakeFont();
}

void CFxText::SetFontCell(LONG width, LONG height) {
    SetFontSize(width, height);
}

void CFxText::SetCharSet(BYTE charSet) {
    // An unchanged character set keeps the current font rather than remaking it.
    if (lfFont.lfCharSet == charSet)
        return;
    lfFont.lfCharSet = charSet;
    RemakeFont();
}

// A failed CreateFontIndirectA leaves hFont null, which the destructor and the next remake both
// allow.
void CFxText::RemakeFont() {
    if (hFont)
        DeleteObject(hFont);
    hFont = CreateFontIndirectA(&lfFont);
}
