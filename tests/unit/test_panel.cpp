// labels: asan
// Drawing on the shared pictures and full-screen pictures: the status panel's glyphs for a table of
// dates and times against a glyph sheet whose cels each have a colour of their own, the walker frame's
// source blocks, face selection, the label and marker save-unders, ShowPicture in its three modes and
// the music room's number.
#include <cstring>
#include <string>
#include <vector>

#include "scenes/scenes.h"
#include "unit/test_pages_support.h"

namespace {

using pagestest::Bmp8;
using pagestest::GameScreen;
using pagestest::Pattern;
using pagestest::Pixels;
using pagestest::Read;

// Fill index for the page before each draw. It differs from the sheet's ground (2), the glyph
// colours (100 to 135) and the frame's marked pixel (77), so any pixel a draw touched shows.
constexpr uint8_t kBackground = 5;
// Index of the sheet outside cels 0-35. It is not kBackground, so a copy that took in ground
// around a cel would be caught.
constexpr uint8_t kSheetGround = 2;

// Cel k of the glyph sheet painted 100 + k (only the cels the panel may draw, 0-35).
std::vector<uint8_t> GlyphFixture() {
    // 640 by 112 is the size moji.bmp is written at below. Cel bounds are half open: l and t
    // inclusive, r and b exclusive.
    std::vector<uint8_t> px(640 * 112, kSheetGround);
    for (int k = 0; k <= 35; ++k) {
        const CelRect& c = GlyphCels[k];
        for (int y = c.t; y < c.b; ++y)
            for (int x = c.l; x < c.r; ++x)
                px[static_cast<size_t>(y) * 640 + x] = static_cast<uint8_t>(100 + k);
    }
    return px;
}

// Keeps g_Calendar as it was after the base set-up and puts it back before the base tear-down, so
// the dates a test sets do not carry into the next test.
class Panel : public GameScreen {
  protected:
    void SetUp() override {
        GameScreen::SetUp();
        // Taken after GameScreen::SetUp, so the saved value is the one its ResetGameState left.
        saved_ = g_Calendar;
    }
    void TearDown() override {
        g_Calendar = saved_;
        GameScreen::TearDown();
    }
    Calendar saved_{};
};

// Each case sets a date and time, redraws the panel over a fresh page, then checks the top-left
// and bottom-right pixel of every glyph place.
TEST_F(Panel, TheStatusPanelDrawsTheGlyphsOfTheDateAndTime) {
    quvtest::WriteFile("moji.bmp", Bmp8(640, 112, GlyphFixture()));
    std::vector<uint8_t> frame(640 * 480, 0);  // key 0: only the marked pixel shows
    // The only non-key pixel of the frame. It is checked after drawing to show that the frame was
    // drawn and no glyph covered that spot.
    frame[static_cast<size_t>(450) * 640 + 300] = 77;
    quvtest::WriteFile("FRAME.BMP", Bmp8(640, 480, frame));
    // Both loads are asserted, so a failed read stops the test before it compares pixels.
    ASSERT_EQ(LoadFrameImage(), 1);
    ASSERT_EQ(LoadGlyphSheet(), 1);
    // Every place a glyph can go; the cel expected there, -1 for none.
    struct Place {
        // Top-left page pixel of one glyph place. The 14 places are in the same order as
        // Case::cel.
        int x, y;
    } const places[] = {{560, 368}, {576, 352}, {584, 352}, {592, 352}, {600, 352}, {608, 352}, {616, 352},
                        {0, 352},   {16, 352},  {0, 368},   {16, 368},  {32, 368},  {48, 368},  {64, 368}};
    struct Case {
        Calendar c;
        // Cel index expected at each place, or -1 when the place must keep the background.
        int cel[14];
    } cases[] = {
        // day 20 at 12:00: no month tens, the small "2" and "0" of the day, before noon, "1" "2" : "0" "0"
        {{4, 20, 12, 0, 3, 0}, {3, -1, 25, 32, 23, 31, 33, 17, 18, 7, 8, 20, 16, 16}},
        // day 5 at 13:05 in month 10: the month's ones digit 0 is the "0" glyph as the day's is
        {{10, 5, 13, 5, 0, 0}, {0, 22, 31, 32, -1, 26, 33, 21, 18, 7, 9, 20, 16, 11}},
        // 9:30 has no hour tens; the minutes keep both digits
        {{12, 14, 9, 30, 6, 0}, {6, 22, 23, 32, 22, 25, 33, 17, 18, -1, 15, 20, 9, 16}},
        {{3, 31, 19, 59, 1, 0}, {1, -1, 24, 32, 24, 22, 33, 21, 18, 7, 15, 20, 11, 15}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.c.Month << "/" << c.c.Day << " " << c.c.Hour << ":" << c.c.Minute);
        g_Calendar = c.c;
        // Refilled for each case, so glyphs left by an earlier date cannot satisfy a later one.
        pagestest::FillWith(g_Pages[0], kBackground);
        DrawStatusPanel();
        Pixels page = Read(g_Pages[0]);
        for (size_t i = 0; i < std::size(places); ++i) {
            // Maps a cel to the colour GlyphFixture painted it. Cel 25 gives 125, and -1 gives
            // kBackground.
            const int want = c.cel[i] < 0 ? kBackground : 100 + c.cel[i];
            EXPECT_EQ(page.at(places[i].x, places[i].y), want) << "at " << places[i].x << "," << places[i].y;
            // The whole glyph is there, and nothing of a neighbour.
            if (c.cel[i] >= 0) {
                const CelRect& r = GlyphCels[c.cel[i]];
                // The far corner of the cel's area, offset by its width and height less one. A cel
                // 8 wide and 16 tall placed at (576, 352) would be checked again at (583, 367).
                EXPECT_EQ(page.at(places[i].x + (r.r - r.l) - 1, places[i].y + (r.b - r.t) - 1), want);
            }
        }
        EXPECT_EQ(page.at(300, 450), 77) << "the frame comes first";
        // (300, 300) is outside every glyph place and the frame's marked pixel, so it must still
        // be background.
        EXPECT_EQ(page.at(300, 300), kBackground);
    }
}

// Poses 0-3 take their sheet row from g_WalkFrame and pose 4 from g_IdleFrame. Idle 11 or -1, pose
// 5 or -1, and any walker other than 0 leave the page untouched.
TEST_F(Panel, TheWalkerFrameComesFromItsTableRowAndOnlyTheFirstWalkerDraws) {
    quvtest::WriteFile("c_sin.BMP", Bmp8(96, 292, Pattern(96, 292)));
    ASSERT_EQ(LoadCharacterImages(), 1);
    const uint8_t cell[2] = {10, 5};  // (80, 40)
    // sx and sy are the expected top-left of the 24 by 32 source block in c_sin.BMP.
    struct Case {
        int walker, pose, walk, idle;
        int sx, sy;  // -1: nothing drawn
    } cases[] = {
        {0, 0, 0, 0, 0, 0},     {0, 1, 1, 0, 24, 32}, {0, 2, 2, 0, 48, 0},   {0, 3, 3, 0, 72, 64},
        {0, 1, 0x41, 0, 24, 0}, {0, 1, 5, 0, 24, 32}, {0, 3, 7, 0, 72, 64},  {0, 4, 0, 1, 0, 97},
        {0, 4, 0, 7, 0, 225},   {0, 4, 0, 10, 0, 97}, {0, 4, 0, 3, 0, 129},  {0, 4, 0, 11, -1, -1},
        {0, 4, 0, -1, -1, -1},  {0, 5, 0, 0, -1, -1}, {0, -1, 0, 0, -1, -1}, {1, 0, 0, 0, -1, -1},
        {7, 4, 0, 1, -1, -1},
    };
    // The same pixels written to c_sin.BMP, used to work out the expected copy.
    const std::vector<uint8_t> sheet = Pattern(96, 292);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "walker " << c.walker << " pose " << c.pose << " walk " << c.walk
                                        << " idle " << c.idle);
        g_WalkFrame = c.walk;
        g_IdleFrame = c.idle;
        pagestest::FillWith(g_Pages[0], kBackground);
        DrawFacePart(c.walker, cell, c.pose);
        // g_FaceIndex takes the walker number even in the cases where nothing is drawn.
        EXPECT_EQ(g_FaceIndex, c.walker);
        Pixels page = Read(g_Pages[0]);
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x) {
                // The block lands at (80, 40) and is 24 wide and 32 tall. Every other pixel stays
                // background.
                bool in = c.sx >= 0 && x >= 80 && x < 104 && y >= 40 && y < 72;
                uint8_t want =
                    in ? sheet[static_cast<size_t>(c.sy + y - 40) * 96 + (c.sx + x - 80)] : kBackground;
                ASSERT_EQ(page.at(x, y), want) << x << "," << y;
            }
    }
    // 3072 is 32 rows of the 96-wide sheet, the row the walk-1 case expects.
    EXPECT_EQ(FaceRowTable[1], 3072);
    EXPECT_EQ(FaceIdleTable[7], 21504);
}

// The index is n mod 18 made non-negative: -1 gives 17, -10 gives 8, and INT_MIN gives -2 + 18 =
// 16. In these cases index 8 goes into g_FacePicture2 and every other index into g_FacePicture.
TEST_F(Panel, SelectFaceImageTakesANonNegativeRemainder) {
    ASSERT_EQ(LoadCharacterImages(), 1);
    struct Case {
        int n, index;
        bool second;
    } cases[] = {{3, 3, false},   {26, 8, true},   {8, 8, true},
                 {17, 17, false}, {18, 0, false},  {-1, 17, false},
                 {-10, 8, true},  {-18, 0, false}, {-2147483647 - 1, 16, false}};
    for (const Case& c : cases) {
        // Both slots are cleared first, so the check that the other slot stays null is meaningful.
        g_FacePicture = g_FacePicture2 = nullptr;
        SelectFaceImage(c.n);
        EXPECT_EQ(g_FaceIndex, c.index) << c.n;
        EXPECT_EQ(c.second ? g_FacePicture2 : g_FacePicture, g_CharacterPictures[c.index]) << c.n;
        EXPECT_EQ(c.second ? g_FacePicture : g_FacePicture2, nullptr) << c.n;
    }
}

TEST_F(Panel, TheMarkerSaveUnderGivesBackEveryPixelWhiteOnesToo) {
    ASSERT_EQ(LoadCharacterImages(), 1);
    quvtest::WriteFile("c_yuma.BMP", Bmp8(96, 292, std::vector<uint8_t>(96 * 292, 9)));
    // Sheet 2 is replaced with a solid index-9 picture keyed on white, so its contents are known.
    delete g_CharacterPictures[2];
    g_CharacterPictures[2] = new CPicture("c_yuma.BMP");
    g_CharacterPictures[2]->SetColorKey(RGB(255, 255, 255), 0);
    pagestest::PaintPattern(g_Pages[0], 0);
    // White pixels in the block that is kept.
    DDSURFACEDESC d{};
    d.dwSize = sizeof d;
    ASSERT_EQ(g_Pages[0]->GetSurface()->Lock(nullptr, &d, DDLOCK_WAIT, nullptr), DD_OK);
    // A white diagonal inside the 32 by 32 block at (100, 50). A white-keyed copy would skip these
    // pixels, so the restore must give them back as raw pixels.
    for (int i = 0; i < 32; ++i) static_cast<uint8_t*>(d.lpSurface)[(50 + i) * d.lPitch + 100 + i] = 255;
    g_Pages[0]->GetSurface()->Unlock(nullptr);
    const Pixels before = Read(g_Pages[0]);
    // Save, wipe the whole page, then restore. Only the saved block can come back.
    SaveUnderMarker(2, 100, 50);
    pagestest::FillWith(g_Pages[0], kBackground);
    RestoreUnderMarker(2, 100, 50);
    Pixels page = Read(g_Pages[0]);
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
            bool in = x >= 100 && x < 132 && y >= 50 && y < 82;
            ASSERT_EQ(page.at(x, y), in ? before.at(x, y) : kBackground) << x << "," << y;
        }
    // Sheets that do not exist are left alone.
    SaveUnderMarker(18, 0, 0);
    // Index 18 and index -1 name no sheet. These calls only need to return without touching
    // anything, which the sanitizer build checks.
    RestoreUnderMarker(-1, 0, 0);
}

TEST_F(Panel, TheLabelSaveUnderKeepsTheBlockUnderAPlaceLabel) {
    ASSERT_EQ(LoadMapOverviews(), 1);
    pagestest::PaintPattern(g_Pages[0], 0);
    const Pixels before = Read(g_Pages[0]);
    // Row 100 times 80, plus column 30. The column counts 8-pixel steps, so 30 gives x = 240.
    const PackedPos pos = 100 * 80 + 30;  // (240, 100)
    SaveUnderLabel(pos);
    pagestest::FillWith(g_Pages[0], kBackground);
    RestoreUnderLabel(pos);
    Pixels page = Read(g_Pages[0]);
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
            // The kept block is 144 pixels wide and 32 tall from (240, 100).
            bool in = x >= 240 && x < 384 && y >= 100 && y < 132;
            ASSERT_EQ(page.at(x, y), in ? before.at(x, y) : kBackground) << x << "," << y;
        }
}

// ---- ShowPicture --------------------------------------------------------------------------------------

class ShowPictureTest : public Panel {
  protected:
    void SetUp() override {
        Panel::SetUp();
        picture_ = Pattern(640, 400);
        // White pixels put at every seventh column on row x mod 400 (x = 413 gives row 13). A
        // keyed draw must leave background there.
        for (int x = 0; x < 640; x += 7) picture_[static_cast<size_t>(x % 400) * 640 + x] = 255;
        quvtest::WriteFile("H01.BMP", Bmp8(640, 400, picture_));
        pagestest::FillWith(g_Pages[0], kBackground);
        pagestest::FillWith(g_Pages[1], kBackground);
    }
    // The expected page: rows 0-399 from column fromX hold the picture except its white pixels,
    // and everything else keeps the background.
    void ExpectPicture(int page, int fromX) {
        Pixels p = Read(g_Pages[page]);
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x) {
                uint8_t want = kBackground;
                if (x >= fromX && y < 400 && picture_[static_cast<size_t>(y) * 640 + x] != 255)
                    want = picture_[static_cast<size_t>(y) * 640 + x];
                ASSERT_EQ(p.at(x, y), want) << x << "," << y;
            }
    }
    std::vector<uint8_t> picture_;
};

// Whole mode draws from x = 0 and window mode from x = 64. Drawing on the shown page 0 flips twice
// in whole mode and once in window mode, while page 1 never flips.
TEST_F(ShowPictureTest, WholeAndWindowModesDrawKeyedOnTheDrawPageAndFlipWhenItIsShown) {
    struct Case {
        int atWindow;
        int drawPage;  // the shown page is 0
        int fromX;
        size_t flips;
    } cases[] = {{0, 0, 0, 2}, {0, 1, 0, 0}, {1, 0, 64, 1}, {1, 1, 64, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "window " << c.atWindow << " page " << c.drawPage);
        pagestest::FillWith(g_Pages[0], kBackground);
        pagestest::FillWith(g_Pages[1], kBackground);
        g_PictureAtWindow = c.atWindow;
        SetDrawPage(c.drawPage);
        // The count is taken before the call, so only this call's flips are measured.
        const size_t flips = Flips();
        EXPECT_EQ(ShowPicture("H01.BMP"), 1);
        EXPECT_EQ(Flips() - flips, c.flips);
        ExpectPicture(c.drawPage, c.fromX);
        // The page not drawn on must stay all background.
        Pixels other = Read(g_Pages[c.drawPage ^ 1]);
        for (uint8_t v : other.data) ASSERT_EQ(v, kBackground);
    }
    // With g_PictureFlags left at 0, no case keeps a picture.
    EXPECT_EQ(g_KeptPicture, nullptr);
}

TEST_F(ShowPictureTest, KeepModeKeepsTheLatestPictureAndDrawsNothing) {
    g_PictureFlags = 1;
    EXPECT_EQ(ShowPicture("H01.BMP"), 1);
    // The first kept picture. The second call must still leave a kept, colour-keyed picture.
    CPicture* first = g_KeptPicture;
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(ShowPicture("H01.BMP"), 1);
    EXPECT_NE(g_KeptPicture, nullptr);
    EXPECT_EQ(g_KeptPicture->bColorKey, 1);
    Pixels p = Read(g_Pages[0]);
    // Keep mode neither draws nor flips.
    for (uint8_t v : p.data) ASSERT_EQ(v, kBackground);
    EXPECT_EQ(Flips(), 0u);
    // FreePages deletes the kept picture (the fixture's teardown does it; the sanitizer build checks).
}

TEST_F(ShowPictureTest, AMissingPictureChangesNothingAndReturnsZero) {
    const size_t flips = Flips();
    g_PictureFlags = 1;
    // A failed load in keep mode returns 0 and keeps nothing.
    EXPECT_EQ(ShowPicture("none.bmp"), 0);
    EXPECT_EQ(g_KeptPicture, nullptr);
    g_PictureFlags = 0;
    EXPECT_EQ(ShowPicture("none.bmp"), 0);
    EXPECT_EQ(Flips(), flips);
    Pixels p = Read(g_Pages[0]);
    for (uint8_t v : p.data) ASSERT_EQ(v, kBackground);
    // A picture narrower than the window's left edge draws nothing in window mode.
    quvtest::WriteFile("narrow.bmp", Bmp8(40, 40, Pattern(40, 40)));
    g_PictureAtWindow = 1;
    // The load succeeds, so the call returns 1 even though nothing shows.
    EXPECT_EQ(ShowPicture("narrow.bmp"), 1);
    p = Read(g_Pages[0]);
    for (uint8_t v : p.data) ASSERT_EQ(v, kBackground);
}

TEST_F(Panel, ShowMusicNumberWritesItsTextWhiteOnBlackAtTheMiddleOfTheScreen) {
    ASSERT_EQ(CreateTextPlane(), 1);
    FadeOutFast1();
    pagestest::FillWith(g_Pages[0], kBackground);
    ShowMusicNumber(12);
    // "Music Number = 12  " is 19 characters at 8 pixels each, which is 152. The box spans x
    // 320-471 and y 200-217.
    const int width = static_cast<int>(std::strlen("Music Number = 12  ")) * 8;
    Pixels page = Read(g_Pages[0]);
    int white = 0;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
            const bool in = x >= 320 && x < 320 + width && y >= 200 && y < 218;
            const uint8_t v = page.at(x, y);
            if (!in)
                ASSERT_EQ(v, kBackground) << x << "," << y;
            else
                ASSERT_TRUE(v == 0 || v == 255) << x << "," << y;
            white += v == 255;
        }
    // More than 50 white pixels shows that glyphs were drawn, not only the box.
    EXPECT_GT(white, 50);
    // The two blanks at the end are an opaque box of the background colour.
    for (int y = 200; y < 218; ++y)
        for (int x = 320 + width - 16; x < 320 + width; ++x) ASSERT_EQ(page.at(x, y), 0) << x << "," << y;
}

}  // namespace
