// labels: asan
// Layers and work surfaces: the shaped save-under taken and put back at positions left of the screen
// and past its edges, erasing on one page or both, moves, swaps and copies that share pictures without
// deleting one twice, the work-surface grabs, the scrolling strip and the flash.
#include <vector>

#include "scenes/scenes.h"
#include "shell/shell_calls.h"
#include "unit/test_pages_support.h"

namespace {

using pagestest::Bmp8;
using pagestest::GameScreen;
using pagestest::Pixels;
using pagestest::Read;

constexpr uint8_t kKey = 63;

// A w x h layer picture: a filled disc of its own pattern (100-139) on the key colour, with `hole`
// pixels of 255 inside it when asked.
std::vector<uint8_t> Disc(int w, int h, bool hole = false) {
    std::vector<uint8_t> px(static_cast<size_t>(w) * h, kKey);
    const int cx = w / 2, cy = h / 2, r2 = (w / 2) * (h / 2);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if ((x - cx) * (x - cx) * h / w + (y - cy) * (y - cy) * w / h <= r2)
                px[static_cast<size_t>(y) * w + x] = static_cast<uint8_t>(100 + (x * 3 + y) % 40);
    if (hole)
        px[static_cast<size_t>(cy) * w + cx] = 255;
    return px;
}

class Layers : public GameScreen {
  protected:
    void SetUp() override {
        GameScreen::SetUp();
        ASSERT_EQ(CreateLayers(), 1);
        quvtest::WriteFile("wide.bmp", Bmp8(320, 120, Disc(320, 120)));
        quvtest::WriteFile("small.bmp", Bmp8(40, 30, Disc(40, 30)));
        saved_ = g_ShellCalls;
    }
    void TearDown() override {
        g_ShellCalls = saved_;
        g_TimerId = 0;
        GameScreen::TearDown();
    }
    static void Paint() {
        pagestest::PaintPattern(g_Pages[0], 0);
        pagestest::PaintPattern(g_Pages[1], 7);
    }
    LayerDesc Desc(const char* file, PackedPos pos, int key = kKey) { return LayerDesc{key, file, pos}; }

    ShellCalls saved_;
};

// The page must hold the layer picture's pixel (column offset `sx`) wherever the picture is opaque
// inside the drawn block, and `before` everywhere else.
void ExpectLayerOver(const Pixels& page, const Pixels& before, const std::vector<uint8_t>& pic, int picW,
                     int picH, int x, int sx) {
    for (int py = 0; py < 480; ++py)
        for (int px = 0; px < 640; ++px) {
            const int lx = px - x + sx, ly = py;
            uint8_t want = before.at(px, py);
            if (px >= x && lx < picW && ly < picH && lx >= sx) {
                uint8_t v = pic[static_cast<size_t>(ly) * picW + lx];
                if (v != kKey)
                    want = v;
            }
            ASSERT_EQ(page.at(px, py), want) << "at " << px << "," << py;
        }
}

TEST_F(Layers, CreateMakesScreenWorkSurfacesAndPlayAreaLayerSurfacesKeyedWhite) {
    for (CWorkSurface* w : g_WorkSurfaces) {
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->GetWidth(), 640u);
        EXPECT_EQ(w->GetHeight(), 480u);
        EXPECT_EQ(w->bColorKey, 0);
    }
    for (int i = 0; i < kLayerCount; ++i) {
        ASSERT_NE(g_LayerSurfaces[i], nullptr);
        EXPECT_EQ(g_LayerSurfaces[i]->GetHeight(), 400u);
        EXPECT_EQ(g_LayerSurfaces[i]->bColorKey, 1);
        EXPECT_EQ(g_LayerPictures[i], nullptr);
        EXPECT_EQ(g_LayerOwned[i], 0);
    }
    const LayerDesc d = Desc("small.bmp", 0);
    LayerLoad(8, &d);
    FreeLayerPictures();
    EXPECT_EQ(g_LayerSurfaces[0], nullptr);
    EXPECT_NE(g_LayerSurfaces[8], nullptr) << "layer 8 is left to FreeLayers";
    FreeLayers();
    FreeLayers();
    for (int i = 0; i < kLayerCount; ++i) {
        EXPECT_EQ(g_LayerSurfaces[i], nullptr);
        EXPECT_EQ(g_LayerPictures[i], nullptr);
    }
    for (CWorkSurface* w : g_WorkSurfaces) EXPECT_EQ(w, nullptr);
}

TEST_F(Layers, AShownLayerIsErasedPixelForPixelAtEveryPositionItIsMovedTo) {
    const std::vector<uint8_t> pic = Disc(320, 120);
    struct Step {
        PackedPos pos;
        int x, sx;  // page column and picture column the drawing starts at
    } steps[] = {{-25, 0, 200}, {-10, 0, 80}, {0, 0, 0}, {81 * 80 + 40, 320, 0}};
    SetDrawPage(1);  // the hidden page: nothing flips
    Paint();
    const Pixels before = Read(g_Pages[1]);
    const Pixels shownPage = Read(g_Pages[0]);
    const LayerDesc d = Desc("wide.bmp", steps[0].pos);
    LayerLoad(4, &d);
    EXPECT_EQ(g_LayerOwned[4], 1);
    for (const Step& s : steps) {
        SCOPED_TRACE(s.pos);
        if (s.pos != steps[0].pos)
            LayerMove(4, s.pos);
        EXPECT_EQ(g_LayerPos[4].x, s.x);
        EXPECT_EQ(g_LayerRects[4].left, s.sx);
        LayerShow(4);
        Pixels shown = Read(g_Pages[1]);
        if (s.pos == 81 * 80 + 40) {
            // Down one row and right to x 320: the picture's right half is cut at the screen edge.
            EXPECT_EQ(g_LayerPos[4].y, 81);
        } else {
            ExpectLayerOver(shown, before, pic, 320, 120, s.x, s.sx);
        }
        LayerErase(4);
        EXPECT_EQ(Read(g_Pages[1]).data, before.data);
    }
    EXPECT_EQ(Read(g_Pages[0]).data, shownPage.data) << "only the draw page is touched";
    EXPECT_EQ(Flips(), 0u);
}

TEST_F(Layers, WhiteInTheLayerPictureIsNeitherCapturedNorRestored) {
    quvtest::WriteFile("holed.bmp", Bmp8(40, 30, Disc(40, 30, true)));
    Paint();
    const Pixels before = Read(g_Pages[0]);
    const LayerDesc d = Desc("holed.bmp", 10 * 80 + 10);
    LayerLoad(0, &d);
    LayerShow(0);
    // The 255 pixel was drawn (it is not the picture's key), and erasing leaves it there.
    EXPECT_EQ(Read(g_Pages[0]).at(80 + 20, 10 + 15), 255);
    LayerErase(0);
    Pixels after = Read(g_Pages[0]);
    EXPECT_EQ(after.at(80 + 20, 10 + 15), 255);
    after.data[static_cast<size_t>(25) * 640 + 100] = before.at(100, 25);
    EXPECT_EQ(after.data, before.data);
}

// The save-under itself, for a picture whose rows end part-way into a group of sixteen pixels (the
// capture takes sixteen at a time): the page's pixel under every pixel the picture covers, white under
// its key and its own white pixel, and white all around.
TEST_F(Layers, TheSaveUnderHoldsThePageUnderTheShapeAndWhiteElsewhere) {
    constexpr int kW = 45, kH = 30, kX = 80, kY = 10;
    const std::vector<uint8_t> pic = Disc(kW, kH, true);
    quvtest::WriteFile("odd.bmp", Bmp8(kW, kH, pic));
    Paint();
    const Pixels page = Read(g_Pages[0]);
    const LayerDesc d = Desc("odd.bmp", kY * 80 + kX / 8);
    LayerLoad(0, &d);
    const Pixels save = Read(g_LayerSurfaces[0]);
    ASSERT_EQ(save.height, 400u);
    int covered = 0;
    for (int y = 0; y < 400; ++y)
        for (int x = 0; x < 640; ++x) {
            const bool inside = x >= kX && x < kX + kW && y >= kY && y < kY + kH;
            const uint8_t v = inside ? pic[static_cast<size_t>(y - kY) * kW + (x - kX)] : kKey;
            const bool shape = v != kKey && v != 255;
            covered += shape;
            ASSERT_EQ(save.at(x, y), shape ? page.at(x, y) : 255) << x << "," << y;
        }
    EXPECT_GT(covered, kW * kH / 2);
}

TEST_F(Layers, AnEraseGivesBackOnlyThePixelsTheShapeCovered) {
    Paint();
    const LayerDesc d = Desc("small.bmp", 10 * 80 + 10);  // (80, 10), 40 x 30
    LayerLoad(0, &d);
    LayerShow(0);
    // Drawn since inside the layer's rectangle but outside its disc: the corners.
    DDSURFACEDESC s{};
    s.dwSize = sizeof s;
    ASSERT_EQ(g_Pages[0]->GetSurface()->Lock(nullptr, &s, DDLOCK_WAIT, nullptr), DD_OK);
    auto* px = static_cast<uint8_t*>(s.lpSurface);
    px[10 * s.lPitch + 80] = 3;
    px[39 * s.lPitch + 119] = 3;
    px[25 * s.lPitch + 100] = 3;  // and one on the disc, which the erase puts back
    g_Pages[0]->GetSurface()->Unlock(nullptr);
    LayerErase(0);
    Pixels page = Read(g_Pages[0]);
    EXPECT_EQ(page.at(80, 10), 3);
    EXPECT_EQ(page.at(119, 39), 3);
    EXPECT_NE(page.at(100, 25), 3);
}

TEST_F(Layers, CaptureAndShowThenEraseBothRestoresBothPages) {
    Paint();
    SetShownPage(0);
    SetDrawPage(1);
    const Pixels shownBefore = Read(g_Pages[0]);
    const LayerDesc d = Desc("small.bmp", 20 * 80 + 30);
    LayerLoad(2, &d);
    size_t flips = Flips();
    LayerCaptureAndShow(2);
    EXPECT_EQ(g_DrawPage, 0);
    EXPECT_GT(Flips(), flips) << "drawn on the shown page";
    // The hidden page now equals the shown page's play area before the layer was drawn.
    Pixels hidden = Read(g_Pages[1]);
    for (int y = 0; y < 400; ++y)
        for (int x = 0; x < 640; ++x) ASSERT_EQ(hidden.at(x, y), shownBefore.at(x, y)) << x << "," << y;
    EXPECT_NE(Read(g_Pages[0]).data, shownBefore.data);
    LayerEraseBoth(2);
    EXPECT_EQ(Read(g_Pages[0]).data, shownBefore.data);
    Pixels hiddenAfter = Read(g_Pages[1]);
    EXPECT_EQ(hiddenAfter.data, hidden.data);
    EXPECT_EQ(g_DrawPage, g_ShownPage);
}

TEST_F(Layers, OtherModesAndOtherIndexesDrawNothing) {
    Paint();
    const Pixels before = Read(g_Pages[0]);
    const LayerDesc d = Desc("small.bmp", 0);
    LayerLoad(1, &d);
    LayerDraw(1, 2);
    LayerDraw(1, -1);
    for (int bad : {-1, 9, 100}) {
        LayerLoad(bad, &d);
        LayerCapture(bad);
        LayerDraw(bad, 0);
        LayerShow(bad);
        LayerErase(bad);
        LayerEraseBoth(bad);
        LayerCaptureAndShow(bad);
        LayerMove(bad, 5);
        LayerGrab(bad, 0, 10, 10);
        LayerSwap(bad, 1);
        LayerSwap(1, bad);
        LayerCopy(bad, 1);
        LayerCopy(1, bad);
    }
    EXPECT_EQ(Read(g_Pages[0]).data, before.data);
    EXPECT_EQ(g_LayerOwned[1], 1);
    EXPECT_TRUE(Logged("LayerLoad: no layer 9"));
}

TEST_F(Layers, CopiesAndSwapsShareAPictureWithoutDeletingItTwiceOrKeepingItDeleted) {
    Paint();
    const LayerDesc small = Desc("small.bmp", 10 * 80 + 10);
    const LayerDesc wide = Desc("wide.bmp", 0);
    LayerLoad(1, &small);
    CPicture* first = g_LayerPictures[1];
    LayerCopy(1, 3);
    EXPECT_EQ(g_LayerPictures[3], first);
    EXPECT_EQ(g_LayerOwned[3], 0);
    EXPECT_EQ(g_LayerPos[3].x, 80);
    // Reloading the sharer leaves the owner's picture alone.
    LayerLoad(3, &wide);
    EXPECT_EQ(g_LayerPictures[1], first);
    EXPECT_EQ(g_LayerOwned[3], 1);
    LayerShow(1);
    // Reloading the owner takes the picture from the sharer too: nothing draws a deleted picture.
    LayerCopy(1, 5);
    LayerLoad(1, &wide);
    EXPECT_EQ(g_LayerPictures[5], nullptr);
    LayerShow(5);
    LayerErase(5);
    // A copy onto a layer that owns a picture deletes that picture (once) instead of losing it.
    LayerCopy(1, 3);
    EXPECT_EQ(g_LayerPictures[3], g_LayerPictures[1]);
    EXPECT_EQ(g_LayerOwned[3], 0);
    EXPECT_EQ(g_LayerOwned[1], 1);
    LayerCopy(3, 1);  // the same picture: ownership stays
    EXPECT_EQ(g_LayerOwned[1], 1);
    // A swap moves ownership with the pictures.
    LayerLoad(6, &small);
    CPicture* six = g_LayerPictures[6];
    LayerSwap(6, 3);
    EXPECT_EQ(g_LayerPictures[3], six);
    EXPECT_EQ(g_LayerOwned[3], 1);
    EXPECT_EQ(g_LayerOwned[6], 0);
    EXPECT_EQ(g_LayerPictures[6], g_LayerPictures[1]);
    LayerLoad(6, &small);  // a sharer reloads: layer 1 keeps its picture
    EXPECT_NE(g_LayerPictures[1], nullptr);
    LayerShow(1);
    LayerShow(3);
    // FreeLayers deletes each picture once (the sanitizer build watches).
}

TEST_F(Layers, TheMaskAndTheGrabsStayInsideBothSurfaces) {
    Paint();
    const Pixels before = Read(g_Pages[0]);
    // At the bottom-right corner of the play area: all but one pixel row and column of the picture
    // lies past the layer surface's edges. The save-under covers the play area, so that is what the
    // erase gives back.
    const LayerDesc d = Desc("wide.bmp", 399 * 80 + 79);
    LayerLoad(7, &d);
    EXPECT_EQ(g_LayerPos[7].x, 632);
    EXPECT_EQ(g_LayerPos[7].y, 399);
    LayerShow(7);
    LayerErase(7);
    auto expectPlayArea = [&](const char* what) {
        Pixels page = Read(g_Pages[0]);
        for (int y = 0; y < 400; ++y)
            for (int x = 0; x < 640; ++x) ASSERT_EQ(page.at(x, y), before.at(x, y)) << what << x << "," << y;
    };
    expectPlayArea("corner ");
    LayerMove(7, 5000 * 80);
    LayerShow(7);
    LayerErase(7);
    LayerGrab(7, 399 * 80 + 70, 400, 300);
    WorkGrab(0, 470 * 80 + 70, 80, 480);
    WorkRestore(0, 470 * 80 + 70, 640, 480);
    expectPlayArea("off the page ");
}

TEST_F(Layers, LayerGrabReplacesThatPartOfTheSaveUnder) {
    Paint();
    const LayerDesc d = Desc("small.bmp", 10 * 80 + 10);
    LayerLoad(0, &d);
    LayerShow(0);
    LayerErase(0);
    // The background under the layer changes; grabbing it makes the erase put the new one back.
    pagestest::FillWith(g_Pages[0], 9);
    LayerGrab(0, 10 * 80 + 10, 40, 30);
    LayerDraw(0, 0);
    EXPECT_NE(Read(g_Pages[0]).at(100, 25), 9);
    LayerErase(0);
    Pixels page = Read(g_Pages[0]);
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) ASSERT_EQ(page.at(x, y), 9) << x << "," << y;
}

TEST_F(Layers, WorkSurfacesGrabAndRestoreBlocksAndBlitFullScreenCopiesTheWhole) {
    Paint();
    const Pixels first = Read(g_Pages[0]);
    WorkGrabPlayArea(0);
    WorkGrabView(1);
    WorkGrab(2, 10 * 80 + 2, 3, 5);  // (16, 10), 24 x 5
    pagestest::FillWith(g_Pages[0], 4);
    WorkRestore(2, 10 * 80 + 2, 24, 5);
    Pixels page = Read(g_Pages[0]);
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
            bool in = x >= 16 && x < 40 && y >= 10 && y < 15;
            ASSERT_EQ(page.at(x, y), in ? first.at(x, y) : 4) << x << "," << y;
        }
    pagestest::FillWith(g_Pages[0], 4);
    WorkRestoreView(1);
    page = Read(g_Pages[0]);
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
            bool in = x >= 64 && x < 576 && y < 304;
            ASSERT_EQ(page.at(x, y), in ? first.at(x, y) : 4) << x << "," << y;
        }
    BlitFullScreen(0);
    page = Read(g_Pages[0]);
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            ASSERT_EQ(page.at(x, y), y < 400 ? first.at(x, y) : 0) << "work surfaces start black";
    for (int bad : {-1, 4}) {
        WorkGrabPlayArea(bad);
        WorkRestoreView(bad);
        BlitFullScreen(bad);
    }
}

TEST_F(Layers, TheStripIsCutAtTheWindowBottomAndItsIndexIsChecked) {
    Paint();
    const std::vector<uint8_t> pic = Disc(40, 30);
    quvtest::WriteFile("strip.bmp", Bmp8(40, 30, std::vector<uint8_t>(40 * 30, 50)));
    WorkGrabPlayArea(3);
    const LayerDesc d = Desc("strip.bmp", 0);
    LayerLoad(2, &d);
    ScrollStripDraw(0);  // before the strip is set up: nothing
    const Pixels before = Read(g_Pages[0]);
    ScrollStripInit(2, 3, 3);
    ScrollStripSetPos(0, 100 * 80 + 20);  // (160, 100): all 30 rows
    ScrollStripSetPos(1, 290 * 80 + 20);  // (160, 290): 14 rows above 304
    ScrollStripSetPos(2, 310 * 80 + 20);  // below the window: none
    ScrollStripSetPos(3, 0);              // no such position
    struct Case {
        int k, y, rows;
    } cases[] = {{0, 100, 30}, {1, 290, 14}, {2, 310, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.k);
        pagestest::FillWith(g_Pages[0], 4);
        ScrollStripDraw(c.k);
        Pixels page = Read(g_Pages[0]);
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x) {
                uint8_t want = 4;
                if (x >= 64 && x < 578 && y < 304)
                    want = before.at(x, y);
                if (x >= 160 && x < 200 && y >= c.y && y < c.y + c.rows)
                    want = 50;
                ASSERT_EQ(page.at(x, y), want) << x << "," << y;
            }
    }
    pagestest::FillWith(g_Pages[0], 4);
    ScrollStripDraw(3);
    ScrollStripDraw(-1);
    EXPECT_EQ(Read(g_Pages[0]).at(100, 100), 4);
    ScrollStripInit(2, 3, -5);
    ScrollStripDraw(0);
    EXPECT_EQ(Read(g_Pages[0]).at(100, 100), 4);
}

TEST_F(Layers, McLayersLoadOnTheHiddenPageAndSwapAfterAWait) {
    quvtest::WriteFile("MC01.BMP", Bmp8(40, 30, Disc(40, 30)));
    quvtest::WriteFile("MC02.BMP", Bmp8(40, 30, std::vector<uint8_t>(40 * 30, 77)));
    Paint();
    LoadMcLayers();
    EXPECT_EQ(g_DrawPage, 1);
    EXPECT_NE(g_LayerPictures[0], nullptr);
    EXPECT_NE(g_LayerPictures[2], nullptr);
    EXPECT_EQ(g_LayerPictures[1], nullptr);
    // Each presented frame stands in for ten ticks.
    g_ShellCalls.PresentShownPage = [] {
        g_CountdownTimers[2] = g_CountdownTimers[2] > 10 ? g_CountdownTimers[2] - 10 : 0;
    };
    const Pixels before = Read(g_Pages[1]);
    PlayMcLayerSwap();
    EXPECT_EQ(g_CountdownTimers[2].load(), 0);
    Pixels page = Read(g_Pages[1]);
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            ASSERT_EQ(page.at(x, y), x < 40 && y < 30 ? 77 : before.at(x, y)) << x << "," << y;
}

// The flash runs frames while the typewriter types by itself; each frame here stands for one tick.
std::vector<int>* g_MessageModes = nullptr;

TEST_F(Layers, TheFlashShowsTheWorkSurfaceOnBothPagesForFourteenPassesOfTenTicks) {
    Paint();
    SetShownPage(0);
    WorkGrabPlayArea(1);  // page 0's play area
    pagestest::FillWith(g_Pages[0], 6);
    pagestest::FillWith(g_Pages[1], 8);
    std::vector<int> modes;
    g_MessageModes = &modes;
    g_ShellCalls.MessageTick = [] { g_MessageModes->push_back(g_MessageFlags); };
    g_ShellCalls.PresentShownPage = [] { DecrementIfNonzero(g_CountdownTimers[2]); };
    g_TimerId = 1;  // a tick runs (the frames above stand in for it)
    g_MessageFlags = 0x05;
    const int shownBefore = g_ShownPage;
    FlashWorkSurface(1);
    ASSERT_EQ(modes.size(), 140u);
    for (int m : modes) ASSERT_EQ(m, 0x81);
    EXPECT_EQ(g_MessageFlags, 0);
    EXPECT_EQ(g_ShownPage, shownBefore) << "fourteen swaps";
    EXPECT_EQ(g_DrawPage, g_ShownPage);
    const Pixels work = Read(g_WorkSurfaces[1]);
    for (int p = 0; p < 2; ++p) {
        Pixels page = Read(g_Pages[p]);
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x) {
                uint8_t want = x >= 64 && y < 304 ? work.at(x, y) : (y < 400 ? 6 : (p == 0 ? 6 : 8));
                ASSERT_EQ(page.at(x, y), want) << p << ": " << x << "," << y;
            }
    }
    g_MessageModes = nullptr;
}

TEST_F(Layers, TheFlashEndsWhenNoTickCanCountItDown) {
    int frames = 0;
    static int* counter = nullptr;
    counter = &frames;
    g_ShellCalls.PresentShownPage = [] { ++*counter; };
    g_TimerId = 0;
    FlashWorkSurface(0);
    EXPECT_EQ(frames, 1) << "no tick: one frame, then the flash gives up";
    g_TimerId = 1;
    g_GameRunning = 0;
    frames = 0;
    FlashWorkSurface(0);
    EXPECT_EQ(frames, 1) << "the game is stopping";
    g_GameRunning = 1;
    EXPECT_EQ(g_MessageFlags, 0);
    counter = nullptr;
}

}  // namespace
