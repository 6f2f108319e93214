// labels: asan
// The two pages: made with the palette of "Mouse.BMP", chosen for drawing and showing, cleared, copied
// and presented.
#include <string>

#include "unit/test_pages_support.h"

namespace {

using pagestest::GameScreen;
using pagestest::Pixels;
using pagestest::Read;

class Pages : public GameScreen {};

// The primary's palette must equal TestColour entry by entry for all 256 entries. Each page must
// be a 640 x 480 surface with colour key 0, and both page indexes must start at 0.
TEST_F(Pages, CreatePagesPutsTheBitmapsPaletteOnThePrimaryAndMakesTwoScreenPages) {
    ASSERT_NE(g_Palette, nullptr);
    PALETTEENTRY front[256];
    IDirectDrawPalette* attached = nullptr;
    ASSERT_EQ(lpFrontBuffer->GetPalette(&attached), DD_OK);
    ASSERT_EQ(attached->GetEntries(0, 0, 256, front), DD_OK);
    attached->Release();
    for (int i = 0; i < 256; ++i) {
        PALETTEENTRY want = pagestest::TestColour(i);
        ASSERT_EQ(front[i].peRed, want.peRed) << i;
        ASSERT_EQ(front[i].peGreen, want.peGreen) << i;
        ASSERT_EQ(front[i].peBlue, want.peBlue) << i;
    }
    for (CFxSurface* page : g_Pages) {
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->GetWidth(), 640u);
        EXPECT_EQ(page->GetHeight(), 480u);
        EXPECT_EQ(page->bColorKey, 0);
    }
    EXPECT_EQ(g_DrawPage, 0);
    EXPECT_EQ(g_ShownPage, 0);
}

// When CreatePalette fails, the file-open report is logged and no palette or page is made. When
// CreateSurface fails on its first or second call, the surface report is logged and one or two
// page objects are left behind for FreePages to release.
TEST_F(Pages, NoPaletteMeansNoPageAndAFileErrorAPageThatCannotBeMadeASurfaceError) {
    struct Case {
        const char* method;
        int afterCalls;
        const char* report;
        bool palette;
        int pagesMade;  // page objects left for FreePages
    } cases[] = {
        {"CreatePalette", 0, "開啟檔案失敗", false, 0},
        {"CreateSurface", 0, "Surface 分配失敗", true, 1},
        {"CreateSurface", 1, "Surface 分配失敗", true, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method + std::to_string(c.afterCalls));
        // Every case starts from nothing, and the capture is cleared, so Logged sees only this
        // case's lines.
        FreePages();
        capture->lines.clear();
        ddraw::test::FailNextCall(c.method, DDERR_OUTOFMEMORY, c.afterCalls);
        EXPECT_EQ(CreatePages(), 0);
        // Failures are cleared before the checks, so the FreePages calls that follow run without
        // injected errors.
        ddraw::test::ClearFailures();
        EXPECT_TRUE(Logged(c.report));
        EXPECT_EQ(g_Palette != nullptr, c.palette);
        EXPECT_EQ((g_Pages[0] != nullptr) + (g_Pages[1] != nullptr), c.pagesMade);
    }
    // FreePages also releases the page objects left by a failed CreateSurface, so both slots end
    // as null.
    FreePages();
    EXPECT_EQ(g_Pages[0], nullptr);
    EXPECT_EQ(g_Pages[1], nullptr);
}

TEST_F(Pages, WithoutMouseBmpThePagesStillComeUpWithTheDefaultPalette) {
    FreePages();
    std::remove("Mouse.BMP");
    ASSERT_EQ(CreatePages(), 1);
    PALETTEENTRY e[256];
    ASSERT_EQ(g_Palette->GetEntries(0, 0, 256, e), DD_OK);
    // In a 3-3-2 cube, 0xE0 is 111 000 00 in binary: red at its top step, with no green or blue.
    EXPECT_EQ(e[0xE0].peRed, 255);  // the 3-3-2 cube's pure red
    EXPECT_EQ(e[0xE0].peGreen, 0);
}

// The second call finds both pages and the palette already null and must leave them that way.
TEST_F(Pages, FreePagesTwiceDoesNothingTheSecondTime) {
    FreePages();
    EXPECT_EQ(g_Pages[0], nullptr);
    EXPECT_EQ(g_Pages[1], nullptr);
    EXPECT_EQ(g_Palette, nullptr);
    FreePages();
    EXPECT_EQ(g_Pages[0], nullptr);
}

// FlipPages changes only the shown index. DrawOnShownPage sets draw to equal shown.
// DrawOnHiddenPage sets draw to the other page, 1 - shown.
TEST_F(Pages, SelectionMovesOnlyTheIndexesItNames) {
    struct Case {
        int shown, draw;
        void (*op)();
        int wantShown, wantDraw;
    } cases[] = {
        {0, 0, FlipPages, 1, 0},  // drawing stays on the page that is now hidden
        {0, 1, FlipPages, 1, 1},  // drawing stays on the page that is now shown
        {1, 1, FlipPages, 0, 1},        {1, 0, DrawOnShownPage, 1, 1},
        {1, 1, DrawOnHiddenPage, 1, 0}, {0, 0, DrawOnHiddenPage, 0, 1},
    };
    for (const Case& c : cases) {
        SetShownPage(c.shown);
        SetDrawPage(c.draw);
        c.op();
        EXPECT_EQ(g_ShownPage, c.wantShown) << c.shown << c.draw;
        EXPECT_EQ(g_DrawPage, c.wantDraw) << c.shown << c.draw;
    }
}

TEST_F(Pages, CopyShownToHiddenCopiesThePlayAreaOnlyAndDrawsOnTheShownPageAfterwards) {
    SetShownPage(1);
    SetDrawPage(0);
    pagestest::PaintPattern(g_Pages[1], 0);
    pagestest::FillWith(g_Pages[0], 3);
    size_t flips = Flips();
    CopyShownToHidden();
    Pixels shown = Read(g_Pages[1]), hidden = Read(g_Pages[0]);
    // Rows 0-399 come from the shown page. Rows 400-479 of the hidden page keep their fill of 3.
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
            uint8_t want = y < 400 ? shown.at(x, y) : 3;
            ASSERT_EQ(hidden.at(x, y), want) << x << "," << y;
        }
    EXPECT_EQ(g_DrawPage, 1);
    EXPECT_EQ(Flips(), flips);
}

TEST_F(Pages, CopyWindowHiddenToShownCopiesExactlyThePictureWindowAndDoesNotFlip) {
    pagestest::PaintPattern(g_Pages[1], 5);
    pagestest::FillWith(g_Pages[0], 2);
    SetDrawPage(1);
    size_t flips = Flips();
    CopyWindowHiddenToShown();
    Pixels shown = Read(g_Pages[0]), hidden = Read(g_Pages[1]);
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
            // The picture window is 512 x 304: x 64..575 and y 0..303.
            bool inWindow = x >= 64 && x < 576 && y < 304;
            ASSERT_EQ(shown.at(x, y), inWindow ? hidden.at(x, y) : 2) << x << "," << y;
        }
    EXPECT_EQ(g_DrawPage, 1);
    EXPECT_EQ(Flips(), flips);
}

TEST_F(Pages, ClearingTheWindowFlipsOnlyWhenTheDrawPageIsShown) {
    // With page 0 shown, draw page 1 is the hidden one and is only cleared. Draw page 0 is the
    // shown one, so clearing it adds one flip.
    for (int draw : {1, 0}) {
        pagestest::FillWith(g_Pages[draw], 9);
        SetShownPage(0);
        SetDrawPage(draw);
        size_t flips = Flips();
        ClearWindowOnDrawPage();
        Pixels p = Read(g_Pages[draw]);
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x) {
                bool inWindow = x >= 64 && x < 576 && y < 304;
                ASSERT_EQ(p.at(x, y), inWindow ? 0 : 9) << draw << " " << x << "," << y;
            }
        EXPECT_EQ(Flips(), flips + (draw == 0 ? 1 : 0)) << draw;
    }
}

TEST_F(Pages, ClearWindowOnShownPageMovesDrawingThereAndFlips) {
    SetShownPage(1);
    SetDrawPage(0);
    pagestest::FillWith(g_Pages[1], 9);
    pagestest::FillWith(g_Pages[0], 9);
    size_t flips = Flips();
    ClearWindowOnShownPage();
    // Drawing moves from page 0 to the shown page 1. Only page 1's window is cleared, with one
    // flip.
    EXPECT_EQ(g_DrawPage, 1);
    EXPECT_EQ(Read(g_Pages[1]).at(64, 0), 0);
    EXPECT_EQ(Read(g_Pages[0]).at(64, 0), 9);
    EXPECT_EQ(Flips(), flips + 1);
}

TEST_F(Pages, ClearPageFillsThatPageWholeWithColourZeroAndNeverFlips) {
    pagestest::FillWith(g_Pages[0], 7);
    pagestest::FillWith(g_Pages[1], 7);
    size_t flips = Flips();
    ClearPage(1);
    for (uint8_t v : Read(g_Pages[1]).data) ASSERT_EQ(v, 0);
    for (uint8_t v : Read(g_Pages[0]).data) ASSERT_EQ(v, 7);
    EXPECT_EQ(Flips(), flips);
}

TEST_F(Pages, PresentShownPageCopiesTheShownPageOnlyWhileActiveAndRunning) {
    struct Case {
        int active, running;
        bool copies;
    } cases[] = {{1, 1, true}, {0, 1, false}, {1, 0, false}};
    for (const Case& c : cases) {
        pagestest::FillWith(g_Pages[1], 44);
        pagestest::FillWith(g_Pages[0], 11);
        testing_support::ScreenFixture::FillAll(lpBackBuffer, 0);
        SetShownPage(1);
        g_WindowActive = c.active;
        g_GameRunning = c.running;
        PresentShownPage();
        uint8_t want = c.copies ? 44 : 0;
        // Both corners are checked, so the copy must cover the full 640 x 480.
        EXPECT_EQ(testing_support::ScreenFixture::Peek(lpBackBuffer, 0, 0), want) << c.active << c.running;
        EXPECT_EQ(testing_support::ScreenFixture::Peek(lpBackBuffer, 639, 479), want);
    }
    // Restores both globals, because later tests depend on them.
    g_WindowActive = 1;
    g_GameRunning = 1;
}

}  // namespace

namespace {

// ChangePalette sets all 256 entries to (9, 8, 7), so any later restore of the saved colours
// shows. Entry reads the whole palette and returns one entry.
class PaletteCapture : public pagestest::GameScreen {
  protected:
    void ChangePalette() {
        PALETTEENTRY changed[256];
        for (auto& c : changed) c = {9, 8, 7, 0};
        ASSERT_EQ(g_Palette->SetEntries(0, 0, 256, changed), DD_OK);
    }
    PALETTEENTRY Entry(int i) {
        PALETTEENTRY e[256];
        EXPECT_EQ(g_Palette->GetEntries(0, 0, 256, e), DD_OK);
        return e[i];
    }
};

TEST_F(PaletteCapture, OnlyTheFirstFadeOutCapturesAndFadeInsChangeNothing) {
    EXPECT_EQ(g_PaletteSaved, 0);
    EXPECT_EQ(g_SavedPalette[255].peRed, 0);  // all zero before the capture
    // The fade-ins never capture. Only the first fade-out saves the palette; the second leaves the
    // copy taken before ChangePalette untouched.
    FadeInFast1();
    FadeInFast2();
    EXPECT_EQ(g_PaletteSaved, 0);
    FadeOutFast2();
    EXPECT_EQ(g_PaletteSaved, 1);
    EXPECT_EQ(g_SavedPalette[181].peRed, 181);
    EXPECT_EQ(g_SavedPalette[181].peGreen, pagestest::TestColour(181).peGreen);
    ChangePalette();
    FadeOutFast1();
    EXPECT_EQ(g_SavedPalette[181].peRed, 181);
    EXPECT_EQ(Entry(181).peRed, 9);  // no fade touched the screen's colours
}

TEST_F(PaletteCapture, RestorePaletteCapturesFirstThenPutsTheSavedColoursBack) {
    void (*restores[])() = {RestorePalette,  RestorePaletteA, RestorePaletteB, RestorePaletteC,
                            RestorePaletteD, RestorePaletteE, RestorePaletteF, RestorePaletteG,
                            RestorePaletteH, RestorePaletteI, RestorePaletteJ, RestorePaletteK};
    // The first RestorePalette captures, so every restore after it has a saved palette to put
    // back.
    RestorePalette();
    ASSERT_EQ(g_PaletteSaved, 1);
    for (auto restore : restores) {
        ChangePalette();
        restore();
        // TestColour puts 100 in red at index 100 and 255 in blue at index 255. The restore must
        // bring these back over the (9, 8, 7) fill.
        EXPECT_EQ(Entry(100).peRed, 100);
        EXPECT_EQ(Entry(255).peBlue, 255);
    }
}

TEST_F(PaletteCapture, RestorePaletteAtAnotherDepthDoesNothingNotEvenTheCapture) {
    const DWORD bpp = dwScreenBpp;
    // The depth is restored straight after the call, so later tests see the original bpp. At 16
    // bpp RestorePalette neither captures nor writes, so the entry keeps the changed red of 9.
    dwScreenBpp = 16;
    ChangePalette();
    RestorePalette();
    dwScreenBpp = bpp;
    EXPECT_EQ(g_PaletteSaved, 0);
    EXPECT_EQ(Entry(100).peRed, 9);
}

}  // namespace
