// Font objects and DrawTextA on surface device contexts. A font object is only its logical font: the
// face is asked of the font engine at each draw (it keeps its faces cached), so no object here outlives
// the engine's faces.
#include "platform/gdi/gdi_text.h"

#include <cstring>
#include <unordered_set>

#include "platform/ddraw/display_lock.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/font_raster.h"
#include "platform/win32/codepage.h"

// The one kind of GDI object the stand-in hands out.
struct HGDIOBJ__ {
    LOGFONTA font;
    bool stock;
};

namespace {

using ddraw::DisplayLock;

// Fonts made and not yet deleted, so a deleted or foreign handle is refused instead of followed.
std::unordered_set<HGDIOBJ__*>& LiveFonts() {
    static std::unordered_set<HGDIOBJ__*> live;
    return live;
}

// The system font of a code-page-950 system: 16 px cells, 8 px single-byte advance.
HGDIOBJ__* StockSystemFont() {
    static HGDIOBJ__* font = [] {
        auto* f = new HGDIOBJ__{};
        f->stock = true;
        f->font.lfHeight = 16;
        f->font.lfWidth = 8;
        f->font.lfWeight = FW_NORMAL;
        f->font.lfCharSet = CHINESEBIG5_CHARSET;
        std::strcpy(f->font.lfFaceName, "System");
        LiveFonts().insert(f);
        return f;
    }();
    return font;
}

HGDIOBJ__* LiveFont(HGDIOBJ object) {
    if (!object)
        return nullptr;
    StockSystemFont();
    return LiveFonts().count(object) != 0 ? object : nullptr;
}

}  // namespace

namespace gdi {

size_t CopyFaceName(char* out, const char* name) {
    size_t n = 0;
    if (name) {
        // At most LF_FACESIZE - 1 bytes, and never the lead byte of a character without its trail.
        n = codepage::WholeCharacterPrefix(std::string_view(name, strnlen(name, LF_FACESIZE)),
                                           LF_FACESIZE - 1);
        std::memcpy(out, name, n);
    }
    std::memset(out + n, 0, LF_FACESIZE - n);
    return n;
}

}  // namespace gdi

HGDIOBJ GetStockObject(int object) {
    DisplayLock lock;
    return object == SYSTEM_FONT ? StockSystemFont() : nullptr;
}

int GetObjectA(HGDIOBJ object, int size, void* buffer) {
    DisplayLock lock;
    HGDIOBJ__* font = LiveFont(object);
    if (!font)
        return 0;
    if (!buffer)
        return static_cast<int>(sizeof(LOGFONTA));
    if (size < static_cast<int>(sizeof(LOGFONTA)))
        return 0;
    std::memcpy(buffer, &font->font, sizeof(LOGFONTA));
    return static_cast<int>(sizeof(LOGFONTA));
}

HFONT CreateFontIndirectA(const LOGFONTA* font) {
    DisplayLock lock;
    if (!font)
        return nullptr;
    auto* f = new HGDIOBJ__{};
    f->font = *font;
    // The caller's name need not be terminated inside its field; ours always is.
    char name[LF_FACESIZE + 1];
    std::memcpy(name, font->lfFaceName, LF_FACESIZE);
    name[LF_FACESIZE] = '\0';
    gdi::CopyFaceName(f->font.lfFaceName, name);
    f->stock = false;
    LiveFonts().insert(f);
    return f;
}

HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) {
    DisplayLock lock;
    HDC__* live = gdi::LiveDC(dc);
    HGDIOBJ__* font = LiveFont(object);
    if (!live || !font)
        return nullptr;
    HGDIOBJ old = LiveFont(live->font) ? live->font : StockSystemFont();
    live->font = font;
    return old;
}

BOOL DeleteObject(HGDIOBJ object) {
    DisplayLock lock;
    HGDIOBJ__* font = LiveFont(object);
    if (!font)
        return FALSE;
    if (font->stock)
        return TRUE;
    LiveFonts().erase(font);
    delete font;
    return TRUE;
}

COLORREF SetTextColor(HDC dc, COLORREF color) {
    DisplayLock lock;
    HDC__* live = gdi::LiveDC(dc);
    if (!live)
        return CLR_INVALID;
    const COLORREF old = live->textColor;
    live->textColor = color;
    return old;
}

COLORREF SetBkColor(HDC dc, COLORREF color) {
    DisplayLock lock;
    HDC__* live = gdi::LiveDC(dc);
    if (!live)
        return CLR_INVALID;
    const COLORREF old = live->bkColor;
    live->bkColor = color;
    return old;
}

COLORREF GetTextColor(HDC dc) {
    DisplayLock lock;
    HDC__* live = gdi::LiveDC(dc);
    return live ? live->textColor : CLR_INVALID;
}

COLORREF GetBkColor(HDC dc) {
    DisplayLock lock;
    HDC__* live = gdi::LiveDC(dc);
    return live ? live->bkColor : CLR_INVALID;
}

int SetBkMode(HDC dc, int mode) {
    DisplayLock lock;
    HDC__* live = gdi::LiveDC(dc);
    if (!live || (mode != TRANSPARENT && mode != OPAQUE))
        return 0;
    const int old = live->bkMode;
    live->bkMode = mode;
    return old;
}

int GetBkMode(HDC dc) {
    DisplayLock lock;
    HDC__* live = gdi::LiveDC(dc);
    return live ? live->bkMode : 0;
}

int DrawTextA(HDC dc, LPCSTR text, int count, LPRECT rect, UINT format) {
    DisplayLock lock;
    HDC__* live = gdi::LiveDC(dc);
    if (!live || !text || !rect)
        return 0;
    // A font deleted while selected draws as the system font rather than through a dead handle.
    const HGDIOBJ__* font = LiveFont(live->font);
    if (!font)
        font = StockSystemFont();
    gdi::FontRequest request;
    request.faceName = font->font.lfFaceName;
    request.height = font->font.lfHeight;
    request.width = font->font.lfWidth;
    request.weight = font->font.lfWeight;
    const gdi::FontFace* face = gdi::AcquireFace(request);
    if (!face)
        return 0;

    gdi::DcTarget* t = live->target;
    const PALETTEENTRY* palette = t->DcPalette();
    gdi::TextPaint paint;
    paint.text = static_cast<uint8_t>(gdi::NearestPaletteIndex(palette, live->textColor));
    paint.back = static_cast<uint8_t>(gdi::NearestPaletteIndex(palette, live->bkColor));
    paint.opaque = live->bkMode != TRANSPARENT;
    const gdi::TextTarget target{t->DcBits(), t->DcPitch(), t->DcWidth(), t->DcHeight()};
    const codepage::CodePage cp =
        font->font.lfCharSet == SHIFTJIS_CHARSET ? codepage::CodePage::kCp932 : codepage::CodePage::kCp950;
    return gdi::DrawTextInto(target, *face, text, count, *rect, format, paint, cp);
}
