// The title menu's picture buttons: up to four pictures of 270 x 48 tiles (tile 0 at rest, 1-7 the
// blink), framed by a box picture, hit by a click between their rows.
#include <algorithm>
#include <new>

#include "graphics/graphics.h"
#include "script/menu.h"
#include "frame/frame.h"

std::vector<std::unique_ptr<CPicture>> g_ChoicePictures;

namespace {

constexpr DWORD kButtonX = 176;
constexpr DWORD kButtonTop = 104;
constexpr DWORD kButtonPitch = 48;
constexpr int kBlinkTiles = 7;
constexpr int kBlinkTicks = 30;

// The buttons the hit test and the blink may touch: no more than the box framed, four, or the
// pictures that really loaded.
int LiveButtons() {
    return std::clamp<int>(std::min<int>(g_ChoiceBoxCount, static_cast<int>(g_ChoicePictures.size())), 0,
                           kChoicePictureMax);
}

DWORD ButtonY(int i) {
    return kButtonTop + kButtonPitch * static_cast<DWORD>(i);
}

}  // namespace

void AddChoicePicture(const char* fileName) {
    if (g_ChoicePictures.size() >= static_cast<size_t>(kChoicePictureMax))
        return;
    std::unique_ptr<CPicture> p(new (std::nothrow) CPicture(fileName));
    if (!p || !p->IsCreated()) {
        ReportError(kErrOutOfMemory);
        return;
    }
    p->SetTileSize(270, 48);
    g_ChoicePictures.push_back(std::move(p));
}

void ClearChoicePictures() {
    g_ChoicePictures.clear();
}

void DrawChoiceBox(int count, const char* frameFileName) {
    g_ChoiceBoxCount = count;
    const DWORD n = static_cast<DWORD>(std::clamp(count, 0, kChoicePictureMax));
    {
        CCelPicture frame(frameFileName, -1);
        frame.AddCel(0, 0, 335, 47);
        frame.AddCel(0, 96, 335, 143);
        frame.AddCel(0, 63, 16, 79);
        frame.BltCel(144, 56, 0);
        frame.BltCel(144, ButtonY(static_cast<int>(n)), 1);
        for (DWORD j = 0; j < 3 * n; ++j) {
            frame.BltCel(160, kButtonTop + 16 * j, 2);
            frame.BltCel(448, kButtonTop + 16 * j, 2);
        }
    }
    for (size_t i = 0; i < g_ChoicePictures.size(); ++i)
        g_ChoicePictures[i]->PageBltTile(kButtonX, ButtonY(static_cast<int>(i)), 0);
}

int HitTestChoice() {
    g_PictureChoice = -1;
    if (!g_LeftButton.load())
        return -1;
    const int x = g_PointerX.load(), y = g_PointerY.load();
    if (x < 208 || x > 624)
        return -1;
    for (int i = 0; i < LiveButtons(); ++i) {
        const ButtonRect& r = ChoiceButtonRects[i];
        if (r.top < y && y < r.bottom) {
            g_PictureChoice = i;
            BlinkChoice();
            return i;
        }
    }
    return -1;
}

void BlinkChoice() {
    const int i = g_PictureChoice;
    if (i < 0 || i >= LiveButtons())
        return;
    CPicture* p = g_ChoicePictures[static_cast<size_t>(i)].get();
    for (int k = 1; k <= kBlinkTiles + 1; ++k) {
        p->PageBltTile(kButtonX, ButtonY(i), static_cast<DWORD>(k % (kBlinkTiles + 1)));
        g_CountdownTimers[2] = kBlinkTicks;
        WaitTicks();
    }
}
