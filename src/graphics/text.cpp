// Text output: everything is drawn at the text plane's top-left corner, copied to the page at the text
// position, and the copied block of the plane is cleared again.
#include <algorithm>
#include <cstring>
#include <new>

#include "graphics/graphics.h"
#include "frame/frame.h"

namespace {

// The prompt mark and the blank that replaces it, one Big5 character each, first byte low.
constexpr uint32_t kPromptBlank = 0xA1 | 0x40 << 8;  // "　"
constexpr uint32_t kPromptMark = 0xA1 | 0xBF << 8;   // "▼"
// Packed as row * 80 + column / 8: 0x70C0 = 28864 = 360 * 80 + 64, and 64 * 8 = 512.
constexpr PackedPos kPromptPos = 0x70C0;             // (512, 360)

COLORREF SavedColour(int index) {
    // Masking keeps any index in 0..255, so 256 reads entry 0 and -1 reads entry 255.
    const PALETTEENTRY& e = g_SavedPalette[index & 0xFF];
    return RGB(e.peRed, e.peGreen, e.peBlue);
}

bool TransparentText() {
    // A background of -1 is how SetTextColours marks a transparent background. This is false when
    // there is no plane.
    return g_TextPlane && g_TextPlane->crBack == static_cast<COLORREF>(-1);
}

// The block always starts at the plane's top-left corner, where all text is drawn.
RECT PlaneBlock(DWORD w, DWORD h) {
    return RECT{0, 0, static_cast<LONG>(w), static_cast<LONG>(h)};
}

}  // namespace

int CreateTextPlane() {
    g_TextPlane = new (std::nothrow) CTextPlane();
    if (!g_TextPlane) {
        ReportError(kErrOutOfMemory);
        return 0;
    }
    // The 8-pixel cell width and 18-pixel height match the 8 * length by 18 blocks that DrawTextAt
    // flushes.
    g_TextPlane->SetFontSize(8, 18);
    return 1;
}

void FreeTextPlane() {
    delete g_TextPlane;
    g_TextPlane = nullptr;
}

void SetTextPos(PackedPos pos) {
    // The column is snapped to 8 pixels. For example, 0x70C0 gives x 512 and y 360.
    g_TextX = (pos % 80) * 8;
    g_TextY = pos / 80;
}

void SetTextColours(int fg, int bg) {
    if (!g_TextPlane)
        return;
    // Indexes are palette entries; anything past the table wraps into it rather than reading beyond.
    g_TextPlane->SetColor(SavedColour(fg), bg == -1 ? static_cast<COLORREF>(-1) : SavedColour(bg));
}

void FlushText(DWORD w, DWORD h) {
    if (!g_TextPlane)
        return;
    const DWORD x = static_cast<DWORD>(g_TextX), y = static_cast<DWORD>(g_TextY);
    // Without kMessageBothPages, PageShow does the whole job and the plane block is not cleared
    // here.
    if (!(*g_GraphicsLinks.messageFlags & kMessageBothPages)) {
        g_TextPlane->PageShow(x, y, w, h);
        return;
    }
    // An empty block only leaves drawing on the shown page.
    if (w == 0 || h == 0) {
        DrawOnShownPage();
        return;
    }
    RECT r = PlaneBlock(w, h);
    // With a transparent background the plane's key colour lets the page show through.
    const DWORD flags = DDBLTFAST_WAIT | (TransparentText() ? DDBLTFAST_SRCCOLORKEY : 0);
    // The same block goes to the hidden page and then to the shown page, so both pages hold the
    // text after a flip. Drawing stays on the shown page afterwards.
    DrawOnHiddenPage();
    if (CFxSurface* page = DrawPageSurface())
        page->BltFrom(x, y, g_TextPlane, &r, flags);
    DrawOnShownPage();
    if (CFxSurface* page = DrawPageSurface())
        page->BltFrom(x, y, g_TextPlane, &r, flags);
    // The clear is clamped to the plane's size. ClearMessageArea's width of 450 therefore cannot
    // fill past a narrower plane.
    RECT clear = PlaneBlock(std::min(w, g_TextPlane->GetWidth()), std::min(h, g_TextPlane->GetHeight()));
    g_TextPlane->Fill(0, &clear);
}

void DrawTextChar(uint32_t code) {
    if (!g_TextPlane)
        return;
    // The low byte comes first. A single-byte code such as 'A' has a zero second byte and draws as
    // a one-character string.
    char text[3] = {static_cast<char>(code & 0xFF), static_cast<char>((code >> 8) & 0xFF), 0};
    g_TextPlane->DrawString(text);
    FlushText(18, 18);
}

void DrawTextAt(const char* text, PackedPos pos, int fg, int bg) {
    if (!g_TextPlane || !text)
        return;
    SetTextPos(pos);
    SetTextColours(fg, bg);
    g_TextPlane->DrawString(text);
    // Each byte counts 8 pixels, so a double-byte character gets 16.
    FlushText(static_cast<DWORD>(std::strlen(text)) * 8, 18);
}

void DrawShiftJisTextAt(const char* text, PackedPos pos, int fg, int bg) {
    if (!g_TextPlane)
        return;
    const BYTE charSet = g_TextPlane->lfFont.lfCharSet;
    g_TextPlane->SetCharSet(SHIFTJIS_CHARSET);
    DrawTextAt(text, pos, fg, bg);
    // The previous character set is restored, so later text is unaffected.
    g_TextPlane->SetCharSet(charSet);
}

// Draws the text in colour 255 on background 0, then again in colour 181 with a transparent
// background, one pixel up and left. Each byte is given 20 pixels. g_TextX and g_TextY stay one
// pixel off afterwards. Returns the byte length, or 0 when nothing is drawn.
int DrawShadowText(const char* text, PackedPos pos) {
    if (!g_TextPlane || !text)
        return 0;
    const int len = static_cast<int>(std::strlen(text));
    const DWORD w = static_cast<DWORD>(len) * 20;
    SetTextPos(pos);
    SetTextColours(255, 0);
    g_TextPlane->DrawString(text);
    FlushText(w, 20);
    SetTextColours(181, -1);
    g_TextPlane->DrawString(text);
    g_TextX -= 1;
    g_TextY -= 1;
    FlushText(w, 20);
    return len;
}

void ClearMessageArea() {
    if (!g_TextPlane)
        return;
    // The plane block is cleared first, so the flush at (96, 320) copies blank pixels over the
    // message area.
    RECT r = PlaneBlock(448, 80);
    g_TextPlane->Fill(0, &r);
    g_TextX = 96;
    g_TextY = 320;
    FlushText(450, 64);
}

void ScrollMessageWindow() {}

void BlinkMorePrompt() {
    // Timer 7 acts as the blink period: while it runs, nothing is redrawn. Which glyph is drawn
    // follows kMessageBlinkPhase, which this function does not change.
    if (g_CountdownTimers[7].load() != 0)
        return;
    g_CountdownTimers[7] = 20;
    SetTextPos(kPromptPos);
    SetTextColours(255, 0);
    DrawTextChar((*g_GraphicsLinks.messageFlags & kMessageBlinkPhase) ? kPromptBlank : kPromptMark);
}
