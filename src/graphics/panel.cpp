// Drawing built on the shared pictures: the label and marker save-unders, the walker frame cut from a
// character sheet, the status panel with the calendar, and the music room's number.
#include <cstdio>

#include "graphics/graphics.h"

const int32_t FaceRowTable[4] = {0, 3072, 0, 6144};
const int32_t FaceIdleTable[11] = {0, 9216, 15360, 12288, 15360, 9216, 0, 21504, 18432, 21504, 9216};

namespace {

constexpr int kMarkerSaveX = 0;
constexpr int kMarkerSaveY = 260;
constexpr int kMarkerSize = 32;
constexpr int kSheetStride = 96;  // the walker frames are addressed as if every sheet were this wide
constexpr int kFrameWidth = 24;
constexpr int kFrameHeight = 32;
constexpr int kIdlePose = 4;

// Glyph cels of the panel.
constexpr int kLargeDigitBase = 6;   // + d, 1-10 ("0" is 10)
constexpr int kSmallDigitBase = 21;  // + d, 1-10
constexpr int kBeforeNoon = 17;
constexpr int kNoonMark = 18;
constexpr int kSeparator = 20;
constexpr int kAfterNoon = 21;
constexpr int kMonthMark = 32;
constexpr int kDayMark = 33;

CPicture* Sheet(int i) {
    return i >= 0 && i < kCharacterSheetCount ? g_CharacterPictures[i] : nullptr;
}

PackedPos Unpack(PackedPos pos, DWORD* x, DWORD* y) {
    *x = static_cast<DWORD>((pos % 80) * 8);
    *y = static_cast<DWORD>(pos / 80);
    return pos;
}

void Glyph(int cel, DWORD x, DWORD y) {
    if (g_GlyphSheet)
        g_GlyphSheet->BltCel(x, y, cel);
}

// A ones digit of 0 is the "0" glyph, drawn as digit 10.
int Ones(int v) {
    const int o = v % 10;
    return o == 0 ? 10 : o;
}

// A date field: the tens glyph when there is one, the ones glyph, then the field's mark.
void DateField(int value, DWORD x, int mark) {
    const int t = value / 10;
    if (t != 0)
        Glyph(kSmallDigitBase + t, x, 352);
    Glyph(kSmallDigitBase + Ones(value), x + 8, 352);
    Glyph(mark, x + 16, 352);
}

}  // namespace

void SaveUnderLabel(PackedPos pos) {
    DWORD x, y;
    Unpack(pos, &x, &y);
    if (g_LabelSaveUnder)
        g_LabelSaveUnder->Grab(x, y);
}

void RestoreUnderLabel(PackedPos pos) {
    DWORD x, y;
    Unpack(pos, &x, &y);
    if (g_LabelSaveUnder)
        g_LabelSaveUnder->Blt(x, y);
}

void SaveUnderMarker(int sheet, int x, int y) {
    if (CPicture* p = Sheet(sheet))
        p->PageGrabRect(static_cast<DWORD>(x), static_cast<DWORD>(y), kMarkerSaveX, kMarkerSaveY, kMarkerSize,
                        kMarkerSize);
}

void RestoreUnderMarker(int sheet, int x, int y) {
    CPicture* p = Sheet(sheet);
    CFxSurface* page = DrawPageSurface();
    if (!p || !p->IsCreated() || !page)
        return;
    // Unkeyed: the kept block is background, and a white pixel of it is as much background as any other.
    RECT r = {kMarkerSaveX, kMarkerSaveY, kMarkerSaveX + kMarkerSize, kMarkerSaveY + kMarkerSize};
    page->BltFrom(static_cast<DWORD>(x), static_cast<DWORD>(y), p, &r, DDBLTFAST_WAIT);
    FlipIfDrawingOnShown();
}

void SelectFaceImage(int n) {
    const int index = (n % kCharacterSheetCount + kCharacterSheetCount) % kCharacterSheetCount;
    g_FaceIndex = index;
    if (index == 8)
        g_FacePicture2 = g_CharacterPictures[8];
    else
        g_FacePicture = g_CharacterPictures[index];
}

void DrawFacePart(int walker, const uint8_t* cell, int pose) {
    g_FaceIndex = walker;
    if (!cell || pose < 0 || pose > kIdlePose)
        return;
    int32_t entry;
    if (pose == kIdlePose) {
        if (g_IdleFrame < 0 || g_IdleFrame >= 11)
            return;
        entry = FaceIdleTable[g_IdleFrame];
    } else {
        // Bit 0x40 holds the first frame; the table has four walk frames.
        const int32_t frame = (g_WalkFrame & 0x40) ? 0 : g_WalkFrame & 3;
        entry = FaceRowTable[frame];
    }
    const int32_t f = pose * kFrameWidth + entry;
    if (walker == 0 && g_FacePicture)
        g_FacePicture->PageBltRect(cell[0] * 8u, cell[1] * 8u, static_cast<DWORD>(f % kSheetStride),
                                   static_cast<DWORD>(f / kSheetStride), kFrameWidth, kFrameHeight);
}

void DrawStatusPanel() {
    if (g_FramePicture)
        g_FramePicture->PageBlt(0, 0);
    const Calendar& c = *g_GraphicsLinks.calendar;
    Glyph(c.Weekday, 560, 368);
    DateField(c.Month, 576, kMonthMark);
    DateField(c.Day, 600, kDayMark);
    Glyph(c.Hour > 12 ? kAfterNoon : kBeforeNoon, 0, 352);
    Glyph(kNoonMark, 16, 352);
    const int ht = c.Hour / 10;
    if (ht != 0)
        Glyph(kLargeDigitBase + ht, 0, 368);
    Glyph(kLargeDigitBase + Ones(c.Hour), 16, 368);
    Glyph(kSeparator, 32, 368);
    // Minutes always show two digits.
    const int mt = c.Minute / 10;
    Glyph(kLargeDigitBase + (mt == 0 ? 10 : mt), 48, 368);
    Glyph(kLargeDigitBase + Ones(c.Minute), 64, 368);
}

void ShowMusicNumber(int n) {
    char text[40];
    std::snprintf(text, sizeof text, "Music Number = %d  ", n);
    DrawTextAt(text, 0x3EA8, 255, 0);
}
