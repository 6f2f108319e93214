/*
 * Device contexts over 8-bit surfaces. Each context made for a target is recorded in a live set,
 * and every entry point looks its handle up there under the display lock before touching the
 * target, so a released handle is refused with 0, -1 or CLR_INVALID. Colours go in as the nearest
 * palette entry and come back as that entry's RGB.
 */
#include "platform/gdi/dc.h"

#include <unordered_set>

#include "platform/ddraw/display_lock.h"

namespace gdi {
namespace {

// Live contexts, so a handle used after its ReleaseDC is refused instead of followed.
std::unordered_set<HDC__*>& LiveSet() {
    // Built on first use; every caller holds the display lock, which serialises use of the set.
    static std::unordered_set<HDC__*> live;
    return live;
}

}  // namespace

HDC CreateSurfaceDC(DcTarget* target) {
    ddraw::DisplayLock lock;
    if (!target)
        return nullptr;
    auto* dc = new HDC__();
    dc->target = target;
    LiveSet().insert(dc);
    return dc;
}

void DeleteSurfaceDC(HDC dc) {
    ddraw::DisplayLock lock;
    // erase returns 0 for a handle not in the set, so a second release or an unknown handle
    // deletes nothing.
    if (LiveSet().erase(dc) != 0)
        delete dc;
}

// Takes no lock itself: the caller holds the display lock, as every function here does.
HDC__* LiveDC(HDC dc) {
    if (!dc)
        return nullptr;
    auto& live = LiveSet();
    return live.count(dc) != 0 ? dc : nullptr;
}

int NearestPaletteIndex(const PALETTEENTRY* palette, COLORREF color) {
    const int r = GetRValue(color), g = GetGValue(color), b = GetBValue(color);
    int best = 0;
    // Above any real distance: three channel differences of at most 255, squared and summed, reach
    // at most 195,075.
    int bestDistance = 1 << 30;
    for (int i = 0; i < 256; ++i) {
        const int dr = palette[i].peRed - r, dg = palette[i].peGreen - g, db = palette[i].peBlue - b;
        const int d = dr * dr + dg * dg + db * db;
        // Strictly less: among equals the first (lowest) index stays.
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
            // Nothing beats an exact match, so the search stops at the first one.
            if (d == 0)
                break;
        }
    }
    return best;
}

int NearestIndex(HDC dc, COLORREF color) {
    ddraw::DisplayLock lock;
    HDC__* live = LiveDC(dc);
    // -1 keeps a dead context apart from index 0, which is a real entry.
    if (!live)
        return -1;
    return NearestPaletteIndex(live->target->DcPalette(), color);
}

}  // namespace gdi

namespace {

COLORREF EntryColor(const PALETTEENTRY& e) {
    return RGB(e.peRed, e.peGreen, e.peBlue);
}

bool Inside(const gdi::DcTarget* t, int x, int y) {
    return x >= 0 && y >= 0 && x < t->DcWidth() && y < t->DcHeight();
}

}  // namespace

int SetStretchBltMode(HDC dc, int mode) {
    ddraw::DisplayLock lock;
    HDC__* live = gdi::LiveDC(dc);
    // Only modes 1 to 4 are taken; since the field only ever holds those, a returned 0 always
    // means refusal.
    if (!live || mode < BLACKONWHITE || mode > HALFTONE)
        return 0;
    int old = live->stretchMode;
    live->stretchMode = mode;
    return old;
}

int GetStretchBltMode(HDC dc) {
    ddraw::DisplayLock lock;
    HDC__* live = gdi::LiveDC(dc);
    return live ? live->stretchMode : 0;
}

COLORREF GetPixel(HDC dc, int x, int y) {
    ddraw::DisplayLock lock;
    HDC__* live = gdi::LiveDC(dc);
    if (!live || !Inside(live->target, x, y))
        return CLR_INVALID;
    gdi::DcTarget* t = live->target;
    // Row y begins y * pitch bytes in; pitch may exceed the width. Inside has already refused
    // negative x and y.
    uint8_t index = t->DcBits()[static_cast<size_t>(y) * t->DcPitch() + x];
    return EntryColor(t->DcPalette()[index]);
}

COLORREF SetPixel(HDC dc, int x, int y, COLORREF color) {
    ddraw::DisplayLock lock;
    HDC__* live = gdi::LiveDC(dc);
    if (!live || !Inside(live->target, x, y))
        return CLR_INVALID;
    gdi::DcTarget* t = live->target;
    const PALETTEENTRY* palette = t->DcPalette();
    int index = gdi::NearestPaletteIndex(palette, color);
    t->DcBits()[static_cast<size_t>(y) * t->DcPitch() + x] = static_cast<uint8_t>(index);
    // Asked for (250,0,0) with (255,0,0) the nearest entry, the pixel gets that entry's index and
    // the call returns RGB(255,0,0).
    return EntryColor(palette[index]);
}
