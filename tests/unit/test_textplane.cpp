// labels: asan
// Text output through the text plane: colours from the captured palette, copies to one or both pages,
// the name plate's two passes, the message window's clear and the blinking prompt mark.
#include <string>

#include "unit/test_pages_support.h"

namespace {

using pagestest::GameScreen;
using pagestest::Pixels;
using pagestest::Read;

// Every page is filled with index 5 before each test. That value is neither the text colour 255
// nor the background 0 used below, so any pixel the text touched can be told from one it left
// alone.
constexpr uint8_t kPageColour = 5;

class TextPlane : public GameScreen {
  protected:
    // The order matters to the tests: the plane must exist before any text call, and the palette
    // must be captured (g_PaletteSaved 1) before SetTextColours, whose colours are read from the
    // saved entries; an ASSERT failing here ends the test before its body runs.
    void SetUp() override {
        GameScreen::SetUp();
        ASSERT_EQ(CreateTextPlane(), 1);
        ASSERT_NE(g_TextPlane, nullptr);
        FadeOutFast1();  // the text colours come from the captured palette
        ASSERT_EQ(g_PaletteSaved, 1);
        pagestest::FillWith(g_Pages[0], kPageColour);
        pagestest::FillWith(g_Pages[1], kPageColour);
    }
    // The plane must be clear again wherever it was copied from.
    void ExpectPlaneClear(int w, int h) {
        // The loops stop at 480 rows and 640 columns, so callers can pass the size of what they
        // drew even when it overruns the plane.
        Pixels plane = Read(g_TextPlane);
        for (int y = 0; y < h && y < 480; ++y)
            for (int x = 0; x < w && x < 640; ++x) ASSERT_EQ(plane.at(x, y), 0) << x << "," << y;
    }
    // Counts the bytes equal to v over the whole page. A count of 640 * 480 for kPageColour proves
    // a page was left entirely untouched.
    static int Count(const Pixels& p, uint8_t v) {
        int n = 0;
        for (uint8_t b : p.data) n += b == v;
        return n;
    }
};

// The plane matches the 640 by 480 screen and its font cell is 8 wide and 18 high, which the block
// sizes below rely on; FreeTextPlane is then called a second time, with the plane already null,
// and must not fail.
TEST_F(TextPlane, IsScreenSizedWithAnEightByEighteenCell) {
    EXPECT_EQ(g_TextPlane->GetWidth(), 640u);
    EXPECT_EQ(g_TextPlane->GetHeight(), 480u);
    EXPECT_EQ(g_TextPlane->lfFont.lfWidth, 8);
    EXPECT_EQ(g_TextPlane->lfFont.lfHeight, 18);
    FreeTextPlane();
    EXPECT_EQ(g_TextPlane, nullptr);
    FreeTextPlane();
}

TEST_F(TextPlane, SetTextPosUnpacksThePackedPosition) {
    struct Case {
        PackedPos pos;
        int x, y;
    } cases[] = {{0, 0, 0}, {0x70C0, 512, 360}, {0x3EA8, 320, 200}, {79, 632, 0}, {80 * 479 + 1, 8, 479}};
    // A packed position is 80 * y + x / 8, so x is (pos % 80) * 8 and y is pos / 80; for example
    // 0x70C0 is 28864 = 80 * 360 + 64, giving (512, 360), and 79 is the last cell of row 0 at x
    // 632.
    for (const Case& c : cases) {
        SetTextPos(c.pos);
        EXPECT_EQ(g_TextX, c.x) << c.pos;
        EXPECT_EQ(g_TextY, c.y) << c.pos;
    }
}

TEST_F(TextPlane, ColoursAreTheCapturedPaletteEntriesAndBlackBeforeAnyCapture) {
    // A real index becomes the RGB of that captured entry, index 255 is expected as white, and -1
    // is kept as the COLORREF -1 that marks a transparent background.
    SetTextColours(181, -1);
    PALETTEENTRY e = pagestest::TestColour(181);
    EXPECT_EQ(g_TextPlane->crText, RGB(e.peRed, e.peGreen, e.peBlue));
    EXPECT_EQ(g_TextPlane->crBack, static_cast<COLORREF>(-1));
    SetTextColours(255, 63);
    e = pagestest::TestColour(63);
    EXPECT_EQ(g_TextPlane->crText, RGB(255, 255, 255));
    EXPECT_EQ(g_TextPlane->crBack, RGB(e.peRed, e.peGreen, e.peBlue));

    // Wiping the saved palette and its flag stands for a state where nothing was captured; both
    // colours then come out 0.
    std::memset(g_SavedPalette, 0, sizeof g_SavedPalette);
    g_PaletteSaved = 0;
    SetTextColours(255, 162);
    EXPECT_EQ(g_TextPlane->crText, 0u);
    EXPECT_EQ(g_TextPlane->crBack, 0u);
}

TEST_F(TextPlane, TheFirstCaptureIsKeptWhenThePaletteChangesLater) {
    PALETTEENTRY changed[256];
    for (auto& c : changed) c = {1, 2, 3, 0};
    // The live palette is set to one colour everywhere and faded again, yet the saved entries must
    // still hold what was captured in SetUp.
    ASSERT_EQ(g_Palette->SetEntries(0, 0, 256, changed), DD_OK);
    FadeOutFast2();
    FadeOutFast1();
    EXPECT_EQ(g_SavedPalette[255].peRed, 255);
    EXPECT_EQ(g_SavedPalette[181].peRed, 181);
}

TEST_F(TextPlane, DrawTextAtCopiesTheTextBlockToTheDrawPageOnlyAndClearsThePlane) {
    SetShownPage(0);
    SetDrawPage(1);
    size_t flips = Flips();
    // Packed 80 * 100 + 10 is (80, 100); two 8-pixel characters make a block 16 wide and 18 high,
    // x 80 to 95 and y 100 to 117, the only region the loop below lets change.
    DrawTextAt("Hi", 80 * 100 + 10, 255, 0);  // (80, 100)
    Pixels drawn = Read(g_Pages[1]);
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
            bool inBlock = x >= 80 && x < 96 && y >= 100 && y < 118;
            uint8_t v = drawn.at(x, y);
            if (inBlock)
                ASSERT_TRUE(v == 0 || v == 255) << x << "," << y << " " << int(v);
            else
                ASSERT_EQ(v, kPageColour) << x << "," << y;
        }
    EXPECT_GT(Count(drawn, 255), 0);
    // The shown page 0 stays untouched, since without the both-pages flag only the draw page
    // receives text.
    EXPECT_EQ(Count(Read(g_Pages[0]), kPageColour), 640 * 480);
    ExpectPlaneClear(16, 18);
    EXPECT_EQ(Flips(), flips);  // text never flips by itself
    EXPECT_EQ(g_DrawPage, 1);

    // An empty text copies a block of no width.
    Pixels before = Read(g_Pages[1]);
    DrawTextAt("", 0, 255, 0);
    EXPECT_EQ(Read(g_Pages[1]).data, before.data);
}

TEST_F(TextPlane, FlushTextWithTheBothPagesBitReachesBothPagesAndEndsOnTheShownPage) {
    // Each pass repaints both pages because the previous one left text on them; 1 selects a
    // transparent background (-1) and 0 an opaque black one.
    for (int transparent : {1, 0}) {
        SCOPED_TRACE(transparent);
        pagestest::FillWith(g_Pages[0], kPageColour);
        pagestest::FillWith(g_Pages[1], kPageColour);
        SetShownPage(1);
        SetDrawPage(0);
        // With kMessageBothPages set, FlushText copies the 18 by 18 block at (240, 200) to both
        // pages and leaves the draw page equal to the shown page 1, so g_DrawPage goes from 0 to
        // 1.
        g_MessageFlags = kMessageBothPages;
        SetTextPos(80 * 200 + 30);  // (240, 200)
        SetTextColours(255, transparent ? -1 : 0);
        g_TextPlane->DrawString("W");
        FlushText(18, 18);
        EXPECT_EQ(g_DrawPage, 1);
        Pixels a = Read(g_Pages[0]), b = Read(g_Pages[1]);
        EXPECT_EQ(a.data, b.data);
        EXPECT_GT(Count(a, 255), 0);
        // Opaque text brings its box; transparent text only its strokes.
        EXPECT_EQ(Count(a, 0) > 0, !transparent);
        ExpectPlaneClear(18, 18);
    }
    // Reset so the tests after this one start without the both-pages behaviour.
    g_MessageFlags = 0;
}

TEST_F(TextPlane, DrawShadowTextDrawsAnOpaquePlateThenTheTextInTheShadowColourUpAndLeft) {
    const char* text = "Ab";
    // The strokes of the text alone, opaque, as a mask.
    DrawTextAt(text, 0, 255, 0);
    Pixels maskPage = Read(DrawPageSurface());
    auto stroke = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < 16 && y < 18 && maskPage.at(x, y) == 255;
    };
    pagestest::FillWith(DrawPageSurface(), kPageColour);

    const int px = 200, py = 100;
    // 80 * 100 + 25 unpacks to (200, 100). The call is expected to return 2 for the two characters
    // and to leave the text position one pixel up and left, at (199, 99), where the second pass is
    // drawn.
    EXPECT_EQ(DrawShadowText(text, 80 * py + px / 8), 2);
    EXPECT_EQ(g_TextX, px - 1);
    EXPECT_EQ(g_TextY, py - 1);
    Pixels page = Read(DrawPageSurface());
    // Each character gets a plate 20 by 20, so "Ab" covers x 200 to 239 and y 100 to 119; the loop
    // starts one pixel earlier on both axes to take in the shadow's extra row and column.
    const int w = 2 * 20, h = 20;
    int shadow = 0;
    for (int y = py - 1; y < py + h; ++y)
        for (int x = px - 1; x < px + w; ++x) {
            // Second pass: index 181 wherever its strokes (one pixel up and left) fall; first pass: the
            // plate of index 0 with the strokes in 255; outside the plate the page's own colour.
            uint8_t want;
            // Worked case: a mask stroke at (3, 5) must read 181 at (202, 104) and 255 at (203,
            // 105), unless another stroke's shadow lands there, because the second pass is drawn
            // over the first.
            if (stroke(x - (px - 1), y - (py - 1)))
                want = 181;
            else if (x >= px && y >= py)
                want = stroke(x - px, y - py) ? 255 : 0;
            else
                want = kPageColour;
            ASSERT_EQ(page.at(x, y), want) << x << "," << y;
            shadow += want == 181;
        }
    EXPECT_GT(shadow, 0);
    ExpectPlaneClear(w, h);
}

TEST_F(TextPlane, DrawTextCharCopiesAnEighteenPixelSquareForASingleByteCode) {
    // Packed 80 * 10 + 10 is (80, 10), so the square spans x 80 to 97 and y 10 to 27; the loop
    // also checks a margin around it.
    SetTextPos(80 * 10 + 10);
    SetTextColours(255, 0);
    DrawTextChar('A');
    Pixels page = Read(DrawPageSurface());
    for (int y = 0; y < 40; ++y)
        for (int x = 70; x < 110; ++x) {
            bool inBlock = x >= 80 && x < 98 && y >= 10 && y < 28;
            uint8_t v = page.at(x, y);
            if (inBlock)
                ASSERT_TRUE(v == 0 || v == 255) << x << "," << y;
            else
                ASSERT_EQ(v, kPageColour) << x << "," << y;
        }
    // Half width: the right half of the square is all background.
    for (int y = 10; y < 28; ++y)
        for (int x = 88; x < 98; ++x) ASSERT_EQ(page.at(x, y), 0) << x << "," << y;
}

TEST_F(TextPlane, ClearMessageAreaFillsTheWindowWithAnOpaqueBackgroundAndNothingWithATransparentOne) {
    // With a transparent background the window is left as it was, yet the text position still
    // moves to the window's corner (96, 320).
    SetTextColours(255, -1);
    ClearMessageArea();
    EXPECT_EQ(Count(Read(DrawPageSurface()), kPageColour), 640 * 480);
    EXPECT_EQ(g_TextX, 96);
    EXPECT_EQ(g_TextY, 320);

    SetTextColours(255, 0);
    ClearMessageArea();
    Pixels page = Read(DrawPageSurface());
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
            // The window is 450 by 64 pixels from (96, 320), filled with the opaque background 0,
            // and nothing outside it changes.
            bool inWindow = x >= 96 && x < 96 + 450 && y >= 320 && y < 320 + 64;
            ASSERT_EQ(page.at(x, y), inWindow ? 0 : kPageColour) << x << "," << y;
        }
}

TEST_F(TextPlane, BlinkMorePromptDrawsTheMarkOrTheBlankAtMostOncePerTwentyTicks) {
    // The prompt mark's block is 18 by 18 at (512, 360), packed 0x70C0.
    auto promptBlock = [&] {
        Pixels p = Read(DrawPageSurface());
        std::vector<uint8_t> block;
        for (int y = 360; y < 378; ++y)
            for (int x = 512; x < 530; ++x) block.push_back(p.at(x, y));
        return block;
    };
    // With countdown 7 at 0 and the phase flag clear, the mark is drawn and the countdown restarts
    // at 20.
    g_CountdownTimers[7] = 0;
    g_MessageFlags = 0;
    BlinkMorePrompt();
    EXPECT_EQ(g_CountdownTimers[7].load(), 20);
    std::vector<uint8_t> mark = promptBlock();
    int strokes = 0;
    for (uint8_t v : mark) {
        ASSERT_TRUE(v == 0 || v == 255);
        strokes += v == 255;
    }
    EXPECT_GT(strokes, 0);

    // The counter still runs: nothing is drawn.
    g_MessageFlags = kMessageBlinkPhase;
    // A nonzero countdown returns at once, leaving both the block and the counter as they were.
    g_CountdownTimers[7] = 3;
    BlinkMorePrompt();
    EXPECT_EQ(promptBlock(), mark);
    EXPECT_EQ(g_CountdownTimers[7].load(), 3);

    // Run out: the blank replaces the mark.
    g_CountdownTimers[7] = 0;
    // With kMessageBlinkPhase set and the countdown at 0, every pixel of the block becomes
    // background 0.
    BlinkMorePrompt();
    for (uint8_t v : promptBlock()) ASSERT_EQ(v, 0);
    // Flag and countdown are reset for the tests that follow.
    g_MessageFlags = 0;
    g_CountdownTimers[7] = 0;
}

TEST_F(TextPlane, APlateWiderThanThePlaneStillLeavesThePlaneClear) {
    std::string longName(40, 'M');  // 40 x 20 = 800 pixels of plate
    DrawShadowText(longName.c_str(), 0);
    // The plane has only 640 columns, so the check stops there although the plate runs to 800.
    ExpectPlaneClear(640, 20);
}

}  // namespace
