// The two pages: the game draws on one and presents one; each frame copies the shown page to the back
// buffer. Also the palette made from "Mouse.BMP" and the page operations every subsystem uses.
#include <new>

#include "display/display.h"
#include "graphics/graphics.h"
#include "frame/frame.h"

// The play area is the top 640 by 400 of the screen; the picture window is x 64 to 575, rows 0 to
// 303.
const RECT g_PlayAreaRect = {0, 0, 640, 400};
const RECT g_PictureWindowRect = {64, 0, 576, 304};

namespace {

CFxSurface* Page(int i) {
    // Only the low bit counts, so index 3 is page 1.
    return g_Pages[i & 1];
}

}  // namespace

int CreatePages() {
    // The palette comes first and is set on the front buffer before any page exists; without it no
    // page is made.
    g_Palette = DDPaletteFromBitmap("Mouse.BMP");
    if (!g_Palette) {
        ReportError(kErrFileOpen);
        return 0;
    }
    DDSetPalette(lpFrontBuffer, g_Palette);
    for (int i = 0; i < 2; ++i) {
        g_Pages[i] = new (std::nothrow) CFxSurface();
        if (!g_Pages[i]) {
            ReportError(kErrOutOfMemory);
            return 0;
        }
        if (!g_Pages[i]->Create(GetScreenWidth(), GetScreenHeight(), 1)) {
            ReportError(kErrSurfaceAlloc);
            return 0;
        }
    }
    // Both indices start at 0, so drawing starts on the shown page.
    g_DrawPage = 0;
    g_ShownPage = 0;
    return 1;
}

void FreePages() {
    // The kept picture is deleted along with the pages.
    delete g_KeptPicture;
    g_KeptPicture = nullptr;
    for (CFxSurface*& page : g_Pages) {
        delete page;
        page = nullptr;
    }
    if (g_Palette) {
        g_Palette->Release();
        g_Palette = nullptr;
    }
}

void PresentShownPage() {
    // Nothing is presented while the window is inactive or the game is not running.
    if (g_WindowActive.load() != 1 || g_GameRunning.load() != 1)
        return;
    if (CFxSurface* page = Page(g_ShownPage))
        page->Blt(0, 0);
}

void SetShownPageIndex(int i) {
    g_ShownPage = i & 1;
}
void SetDrawPageIndex(int i) {
    g_DrawPage = i & 1;
}
void SetShownPage(int i) {
    SetShownPageIndex(i);
}
void SetDrawPage(int i) {
    SetDrawPageIndex(i);
}
void DrawOnShownPage() {
    g_DrawPage = g_ShownPage;
}
void DrawOnHiddenPage() {
    g_DrawPage = g_ShownPage ^ 1;
}
void FlipPages() {
    // Only the shown index toggles: a caller drawing on the hidden page is drawing on the shown
    // one after the flip.
    SetShownPage(g_ShownPage ^ 1);
}

CFxSurface* DrawPageSurface() {
    return Page(g_DrawPage);
}

void FlipIfDrawingOnShown() {
    // Only a draw onto the shown page calls FlipIfActive.
    if (g_DrawPage == g_ShownPage)
        FlipIfActive();
}

void ClearPageSurface(int i) {
    if (CFxSurface* page = Page(i))
        page->Fill(0, nullptr);
}
void ClearPage(int i) {
    ClearPageSurface(i);
}

void CopyShownToHidden() {
    CFxSurface* shown = Page(g_ShownPage);
    CFxSurface* hidden = Page(g_ShownPage ^ 1);
    if (shown && hidden) {
        RECT r = g_PlayAreaRect;
        hidden->BltFrom(0, 0, shown, &r, DDBLTFAST_WAIT);
    }
    // After the whole play area is copied, drawing moves to the shown page, which later calls such
    // as LayerCaptureAndShow rely on.
    DrawOnShownPage();
}

void ClearWindowOnDrawPage() {
    if (CFxSurface* page = DrawPageSurface()) {
        RECT r = g_PictureWindowRect;
        page->Fill(0, &r);
    }
    FlipIfDrawingOnShown();
}

// Copies the picture window to the same place on the shown page; the draw page is left as it was.
void CopyWindowHiddenToShown() {
    CFxSurface* shown = Page(g_ShownPage);
    CFxSurface* hidden = Page(g_ShownPage ^ 1);
    if (!shown || !hidden)
        return;
    RECT r = g_PictureWindowRect;
    shown->BltFrom(static_cast<DWORD>(r.left), static_cast<DWORD>(r.top), hidden, &r, DDBLTFAST_WAIT);
}

void ClearWindowOnShownPage() {
    DrawOnShownPage();
    ClearWindowOnDrawPage();
}
