// The menu window and the choice menus: ten item slots drawn in a frame of glyph pieces, a highlight
// that follows the pointer, and a save-under that puts the page back when the menu closes.
#include "script/menu.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "display/debug.h"
#include "display/state_list.h"
#include "graphics/anim.h"
#include "graphics/graphics.h"
#include "script/script.h"
#include "script/script.h"
#include "frame/frame.h"

// The menu is pulled up as it grows.
const uint8_t ChoiceTopOffsets[kMenuSlots + 1] = {0, 136, 136, 116, 116, 96, 96, 76, 76, 56, 56};
const int32_t ChoiceHeights[kMenuSlots + 1] = {0, 32, 52, 72, 92, 112, 132, 152, 172, 192, 212};

namespace {

// Frame pieces of the glyph sheet, each 16 x 20.
constexpr int kPieceTopLeft = 41;
constexpr int kPieceLeft = 44;
constexpr int kPieceBottomLeft = 47;
constexpr int kPiecePixels = 16;

constexpr int kTextColour = 255;
constexpr int kTextBackground = 0;

// The block the current grab holds, in page pixels.
#define VELUNOR_MENU_LOCALS(X) X(MenuBlock, g_SaveUnderBlock, , {})
VELUNOR_MENU_LOCALS(VELUNOR_STATE_DEFINE)

int PosX(int32_t pos) {
    return (pos % 80) * 8;
}
int PosY(int32_t pos) {
    return pos / 80;
}

bool ValidItem(int k) {
    return k >= 1 && k <= g_MenuRows && k <= kMenuSlots;
}

void DrawItem(int k, int fg, int bg) {
    if (ValidItem(k))
        DrawTextAt(g_MenuItemText[k - 1], g_MenuItemPos[k - 1], fg, bg);
}

void DrawPiece(int piece, int x, int y) {
    if (g_GlyphSheet)
        g_GlyphSheet->BltCel(static_cast<DWORD>(x), static_cast<DWORD>(y), piece);
}

// The page the menu draws on, as wide and high as it really is.
void PageSize(int32_t* w, int32_t* h) {
    CFxSurface* page = DrawPageSurface();
    *w = page ? static_cast<int32_t>(page->GetWidth()) : 0;
    *h = page ? static_cast<int32_t>(page->GetHeight()) : 0;
}

}  // namespace

// ---- parameters -------------------------------------------------------------------------------------

void MenuSetRows(int n) {
    g_MenuRows = n;
    g_MenuSelection = -1;
}
int MenuGetRows() {
    return g_MenuRows;
}
void MenuSetWidth(int w) {
    g_MenuWidth = w;
}
int MenuGetWidth() {
    return g_MenuWidth;
}
void MenuSetBoxWidth(int w) {
    g_MenuBoxWidth = w;
}
int MenuGetBoxWidth() {
    return g_MenuBoxWidth;
}
void MenuSetBoxHeight(int h) {
    g_MenuBoxHeight = h;
}
int MenuGetBoxHeight() {
    return g_MenuBoxHeight;
}
void MenuSetPos(int32_t pos) {
    g_MenuPos = pos;
}
int32_t MenuGetPos() {
    return g_MenuPos;
}
void MenuSetHitLeft(int v) {
    g_MenuHitLeft = v;
}
void MenuSetHitTop(int v) {
    g_MenuHitTop = v;
}
void MenuSetHitRight(int v) {
    g_MenuHitRight = v;
}
int MenuGetHitLeft() {
    return g_MenuHitLeft;
}
int MenuGetHitTop() {
    return g_MenuHitTop;
}
int MenuGetHitRight() {
    return g_MenuHitRight;
}
int MenuGetSelection() {
    return g_MenuSelection;
}
void MenuSetGrabbed(int flags) {
    g_MenuGrabbed = flags;
}
int MenuGetGrabbed() {
    return g_MenuGrabbed;
}

void MenuSetItem(int i, const char* text, int32_t pos) {
    if (i < 0 || i >= kMenuSlots)
        return;
    const size_t n = text ? strnlen(text, kMenuItemBytes - 1) : 0;
    std::memcpy(g_MenuItemText[i], text ? text : "", n);
    g_MenuItemText[i][n] = '\0';
    g_MenuItemPos[i] = pos;
    if (i == 0)
        g_MenuSelection = 1;
}

void MenuSelect(int k) {
    DrawItem(g_MenuSelection, kTextColour, kTextBackground);
    g_MenuSelection = ValidItem(k) ? k : 0;
    DrawItem(g_MenuSelection, kTextBackground, kTextColour);
    SetTextColours(kTextColour, kTextBackground);
}

// ---- save-under -------------------------------------------------------------------------------------

MenuBlock MenuSaveUnderBlock() {
    return g_MenuSaveUnderValid ? g_SaveUnderBlock : MenuBlock{0, 0, 0, 0};
}

void MenuSaveUnder() {
    if (g_MenuSaveUnder) {
        delete g_MenuSaveUnder;
        g_MenuSaveUnder = nullptr;
    }
    g_MenuSaveUnderValid = 0;
    // 8 pixels left of and above the frame's corner; a block reaching past the page keeps only what
    // lies on it, so the restore writes back exactly the pixels it took.
    int64_t x = int64_t{PosX(g_MenuPos)} - 8, y = int64_t{PosY(g_MenuPos)} - 8;
    int64_t right = x + 8 * int64_t{g_MenuBoxWidth} + 32, bottom = y + int64_t{g_MenuBoxHeight} + 32;
    int32_t pw, ph;
    PageSize(&pw, &ph);
    x = std::max<int64_t>(x, 0);
    y = std::max<int64_t>(y, 0);
    right = std::min<int64_t>(right, pw);
    bottom = std::min<int64_t>(bottom, ph);
    if (right <= x || bottom <= y)
        return;  // nothing of it lies on the page
    const MenuBlock b = {static_cast<int32_t>(x), static_cast<int32_t>(y), static_cast<int32_t>(right - x),
                         static_cast<int32_t>(bottom - y)};
    auto* s = new (std::nothrow) CWorkSurface();
    if (!s || !s->Create(static_cast<DWORD>(b.w), static_cast<DWORD>(b.h), 1)) {
        delete s;
        ReportError(kErrOutOfMemory);
        return;
    }
    s->GrabRect(0, 0, static_cast<DWORD>(b.x), static_cast<DWORD>(b.y), static_cast<DWORD>(b.w),
                static_cast<DWORD>(b.h));
    g_MenuSaveUnder = s;
    g_SaveUnderBlock = b;
    g_MenuSaveUnderPage = g_DrawPage;
    g_MenuSaveUnderValid = 1;
}

void MenuRestoreUnder() {
    if (g_MenuSaveUnder) {
        const int32_t page = g_DrawPage;
        SetDrawPage(g_MenuSaveUnderPage);
        const MenuBlock& b = g_SaveUnderBlock;
        g_MenuSaveUnder->BltRect(static_cast<DWORD>(b.x), static_cast<DWORD>(b.y), 0, 0,
                                 static_cast<DWORD>(b.w), static_cast<DWORD>(b.h));
        SetDrawPage(page);
        delete g_MenuSaveUnder;
        g_MenuSaveUnder = nullptr;
    }
    g_MenuSaveUnderValid = 0;
}

// ---- frame ------------------------------------------------------------------------------------------

void MenuDrawFrame() {
    const int x = PosX(g_MenuPos), y = PosY(g_MenuPos);
    const int w = std::clamp(g_MenuWidth, 0, kMenuMaxWidth), n = std::clamp(g_MenuRows, 0, kMenuSlots);
    // Three pieces a row: the corner or edge, the width's fill, the other corner or edge. The bottom row
    // goes over the last item row's pieces.
    auto row = [&](int first, int top) {
        DrawPiece(first, x, top);
        for (int k = 0; k < w; ++k) DrawPiece(first + 1, x + kPiecePixels * (k + 1), top);
        DrawPiece(first + 2, x + kPiecePixels * (w + 1), top);
    };
    row(kPieceTopLeft, y);
    for (int r = 1; r <= n; ++r) row(kPieceLeft, y + kMenuRowPixels * r);
    row(kPieceBottomLeft, y + kMenuRowPixels * n);
}

void ResetMenuLocals() {
    VELUNOR_MENU_LOCALS(VELUNOR_STATE_RESET)
}
