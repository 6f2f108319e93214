// labels: asan
// The title menu's picture buttons (adding, framing, the hit test's exclusive bounds, the blink) and the
// scene-mode machine: its table, the logo, the title menu built from the unlock file with the slot
// scan, and the click that leads to each item's mode.
#include <string>

#include "field/field.h"
#include "scenes/scenes.h"
#include "unit/test_menu_support.h"

namespace {

using menutest::MenuScreen;
using menutest::Ticks;
using pagestest::Bmp8;
using pagestest::Pixels;
using pagestest::Read;

// The four button pictures, written into the working directory by SetUp; AddButtons(n) loads the
// first n in this order, so button i comes from file i.
const char* const kButtons[4] = {"MENUE2.BMP", "MENUE3.BMP", "MENUE4.BMP", "MENUE5.BMP"};

// Tile t of button file k (0-3) is filled with one colour: 10 * (k + 2) + t.
uint8_t TileColour(int k, int t) {
    // Values run 20 to 27, 30 to 37, 40 to 47 and 50 to 57, all distinct, so one pixel names both
    // the file and the tile; for example k 2, t 3 gives 43.
    return static_cast<uint8_t>(10 * (k + 2) + t);
}

class TitleMenu : public MenuScreen {
  protected:
    void SetUp() override {
        MenuScreen::SetUp();
        for (int k = 0; k < 4; ++k) {
            // Each 540 by 192 picture holds four rows 48 high. A row's left 268 columns are tile 2
            // * row, the next 268 are tile 2 * row + 1, and the last four columns take tile 0's
            // colour; y 100 (row 2) thus gives tiles 4 and 5, eight tiles in all.
            std::vector<uint8_t> px(540 * 192);
            for (int y = 0; y < 192; ++y)
                for (int x = 0; x < 540; ++x) {
                    const int t = x < 268 ? 2 * (y / 48) : x < 536 ? 2 * (y / 48) + 1 : 0;
                    px[static_cast<size_t>(y) * 540 + x] = TileColour(k, t);
                }
            quvtest::WriteFile(kButtons[k], Bmp8(540, 192, px));
        }
        // MENUE1.BMP is the 336 by 144 box frame; Frame below gives the value the tests expect at
        // each of its pixels.
        quvtest::WriteFile("MENUE1.BMP", Bmp8(336, 144, pagestest::Pattern(336, 144)));
    }
    void TearDown() override {
        // Scene state is reset before the base teardown so one test's mode, pictures and flags do
        // not reach the next.
        ResetScenesState();
        MenuScreen::TearDown();
    }
    void AddButtons(int n) {
        for (int k = 0; k < n; ++k) AddChoicePicture(kButtons[k]);
    }
    // Which button file's tile 0 shows at button position i (-1: none of them).
    static int ButtonAt(int i) {
        // Samples x 200, 20 rows into slot i, where slots start at y 104 and are 48 high; for i 2
        // that is (200, 220). Only tile 0's colour counts as a button at rest.
        const uint8_t v = Read(g_Pages[g_DrawPage]).at(200, 104 + 48 * i + 20);
        for (int k = 0; k < 4; ++k)
            if (v == TileColour(k, 0))
                return k;
        return -1;
    }
    // Expected pixel of MENUE1.BMP at (x, y); for example Frame(334, 46) is (334 + 138) % 250 + 2
    // = 224.
    static uint8_t Frame(int x, int y) { return static_cast<uint8_t>((x + 3 * y) % 250 + 2); }
};

TEST_F(TitleMenu, AtMostFourButtonsAreKeptAndAPictureThatCannotBeMadeAddsNothing) {
    AddButtons(4);
    // A fifth picture is ignored once four are held.
    AddChoicePicture(kButtons[0]);
    ASSERT_EQ(g_ChoicePictures.size(), 4u);
    EXPECT_EQ(g_ChoicePictures[3]->nTileWidth, 268u);  // 270 rounded down to a multiple of 4
    EXPECT_EQ(g_ChoicePictures[3]->nTileHeight, 48u);
    EXPECT_EQ(g_ChoicePictures[3]->nTilesPerRow, 2u);
    ClearChoicePictures();
    EXPECT_TRUE(g_ChoicePictures.empty());
    // The log capture is emptied so that Logged sees only what the failed load writes.
    capture->lines.clear();
    AddChoicePicture("NOPE.BMP");
    EXPECT_TRUE(g_ChoicePictures.empty());
    EXPECT_TRUE(Logged("記憶體不足"));
}

TEST_F(TitleMenu, TheBoxFramesItsCountAndEveryButtonShowsItsRestingTile) {
    for (int n : {1, 2, 4}) {
        SCOPED_TRACE(n);
        // Page 0 is painted with a known pattern first, so pixels the box must leave alone can be
        // compared with their earlier values.
        pagestest::PaintPattern(g_Pages[0], 3);
        const std::vector<uint8_t> before = Page(0);
        ClearChoicePictures();
        AddButtons(n);
        DrawChoiceBox(n, "MENUE1.BMP");
        EXPECT_EQ(g_ChoiceBoxCount, n);
        Pixels p = Read(g_Pages[0]);
        // The frame's corner goes to (144, 56), so frame pixel (334, 46) lands at (478, 102). The
        // bottom piece, frame rows 96 to 143, starts at 104 + 48n, for example y 200 for two
        // buttons.
        EXPECT_EQ(p.at(144, 56), Frame(0, 0));
        EXPECT_EQ(p.at(478, 102), Frame(334, 46));
        const int bottom = 104 + 48 * n;
        EXPECT_EQ(p.at(144, bottom), Frame(0, 96));
        EXPECT_EQ(p.at(478, bottom + 46), Frame(334, 142));
        // Column 479 at the bottom edge is expected to keep the painted pattern.
        EXPECT_EQ(p.at(479, bottom), before[static_cast<size_t>(bottom) * 640 + 479]);
        // The side pieces run down both sides, three to a button.
        for (int x : {160, 448}) {
            // Each side column repeats a 16-row piece from frame rows 63 to 78, starting at y 104;
            // with one button, y 151 is 47 rows down, and 47 % 16 = 15 gives row 78.
            EXPECT_EQ(p.at(x, 104), Frame(0, 63));
            EXPECT_EQ(p.at(x + 15, bottom - 1), Frame(15, 78));
        }
        // Each slot i shows tile 0 of file i.
        for (int i = 0; i < n; ++i) EXPECT_EQ(ButtonAt(i), i);
        EXPECT_EQ(p.at(444, 120), before[120 * 640 + 444]) << "the buttons are 268 pixels wide";
    }
}

TEST_F(TitleMenu, AClickBetweenAButtonsRowsHitsIt) {
    AddButtons(4);
    DrawChoiceBox(4, "MENUE1.BMP");
    // Row k hits for y strictly between 104 + 48k and 104 + 48(k + 1), and x must lie strictly
    // between 207 and 625; a right click misses everything. So y 152 misses while 153 hits button
    // 1.
    struct Case {
        int x, y;
        bool left;
        int hit;
    } cases[] = {
        {300, 130, true, 0},  {300, 130, false, -1}, {300, 104, true, -1}, {300, 105, true, 0},
        {300, 152, true, -1}, {300, 153, true, 1},   {300, 295, true, 3},  {300, 296, true, -1},
        {207, 130, true, -1}, {208, 130, true, 0},   {200, 130, true, -1}, {624, 130, true, 0},
        {625, 130, true, -1}, {630, 130, true, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        // Countdowns are cleared and the choice is set to 7 before each point, so the checks see
        // only this click's blink and its result, which is -1 for a miss.
        Ticks().countdowns.clear();
        g_PictureChoice = 7;
        Point(c.x, c.y, c.left);
        EXPECT_EQ(HitTestChoice(), c.hit);
        EXPECT_EQ(g_PictureChoice, c.hit);
        // A hit starts the blink, one countdown for each of its 8 steps.
        EXPECT_EQ(Ticks().countdowns.size(), c.hit >= 0 ? 8u : 0u) << "a hit blinks";
    }
}

TEST_F(TitleMenu, TheHitTestLooksAtNoMoreButtonsThanTheBoxFourOrThoseLoaded) {
    // Only the smallest of the box count, four and the number of pictures loaded is tested. With 2
    // loaded, y 210 in row 2 misses; with count 1, y 160 in row 1 misses; count 9 still reaches
    // row 3 at y 270; count 0 hits nothing.
    struct Case {
        int loaded, count;
        int y;
        int hit;
    } cases[] = {
        {2, 4, 210, -1}, {2, 4, 160, 1}, {4, 1, 160, -1}, {4, 1, 130, 0}, {4, 9, 270, 3}, {4, 0, 130, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.loaded) + " " + std::to_string(c.count) + " " + std::to_string(c.y));
        ClearChoicePictures();
        AddButtons(c.loaded);
        DrawChoiceBox(c.count, "MENUE1.BMP");
        Point(300, c.y, true);
        EXPECT_EQ(HitTestChoice(), c.hit);
    }
    // The blink of a button that is not there draws nothing.
    Ticks().countdowns.clear();
    // The last case left a box count of 0, so choice 2 draws nothing either, just like -1 and 4.
    for (int i : {-1, 2, 4}) {
        g_PictureChoice = i;
        BlinkChoice();
    }
    EXPECT_TRUE(Ticks().countdowns.empty());
}

TEST_F(TitleMenu, TheBlinkShowsTilesOneToSevenThenRestsEachForThirtyTicks) {
    AddButtons(4);
    DrawChoiceBox(4, "MENUE1.BMP");
    // Watches pixel (200, 220) of button 2, recording its value at each countdown.
    Ticks().watchX = 200;
    Ticks().watchY = 104 + 48 * 2 + 20;
    g_PictureChoice = 2;
    BlinkChoice();
    // Eight countdowns of 30 ticks, during which the pixel showed tiles 1 to 7 of file 2 and then
    // tile 0 again.
    EXPECT_EQ(Ticks().countdowns, std::vector<int>(8, 30));
    std::vector<uint8_t> want;
    for (int t : {1, 2, 3, 4, 5, 6, 7, 0}) want.push_back(TileColour(2, t));
    EXPECT_EQ(Ticks().watched, want);
}

TEST_F(TitleMenu, TheItemsFollowTheUnlockFileAndTheSlotScanLeavesTheGameAlone) {
    struct Case {
        const char* name;
        bool file;
        std::vector<uint8_t> bytes;
        uint8_t before, after;
        int items;
    } cases[] = {
        {"no unlock file", false, {}, 0, 0, 1},
        {"bit 0 clear", true, {0x02}, 0, 0x02, 2},
        {"bit 0 set", true, {0x01}, 0, 0x01, 4},
        {"empty file keeps the byte", true, {}, 0x01, 0x01, 4},
        {"empty file, nothing set", true, {}, 0, 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // FLAG0 is removed in each case so the previous case's file does not carry over.
        std::filesystem::remove("FLAG0");
        if (c.file)
            quvtest::WriteFile("FLAG0", c.bytes);
        // Presetting the byte shows that an empty file leaves it as it was while one byte replaces
        // it. Bit 0 set gives 4 items against 2, and no file at all gives only 1.
        g_UnlockFlags = c.before;
        g_SceneMode = kSceneTitleMenuBuild;
        // One tick of the build mode makes the menu and moves on to the input mode.
        SceneModeTick();
        EXPECT_EQ(g_SceneMode, kSceneTitleMenuInput);
        EXPECT_EQ(g_UnlockFlags, c.after);
        EXPECT_EQ(g_ChoiceBoxCount, c.items);
        ASSERT_EQ(g_ChoicePictures.size(), static_cast<size_t>(c.items));
        for (int i = 0; i < 4; ++i) EXPECT_EQ(ButtonAt(i), i < c.items ? i : -1) << i;
        EXPECT_EQ(Read(g_Pages[0]).at(0, 0), 0) << "the page is cleared first";
        EXPECT_EQ(g_CursorVisible.load(), 1);
        EXPECT_EQ(g_CurrentTrack, -1);
    }
}

TEST_F(TitleMenu, TheSlotScanReadsEachSlotsDayIntoAScratchRecord) {
    // Slot i is read from FLAG(i + 1). FLAG2 and FLAG5 hold full blocks with days 7 and 12, FLAG3
    // is cut to 20 bytes, and FLAG1 and FLAG4 are not written here; those three each read as day
    // 0.
    SaveBlock slot{};
    slot.SavedDay = 7;
    slot.StoryFlags[0] = 0x1234;
    uint8_t bytes[kSaveBlockBytes];
    EncodeSaveBlock(slot, bytes);
    quvtest::WriteFile("FLAG2", quvtest::Bytes(bytes, bytes + kSaveBlockBytes));
    slot.SavedDay = 12;
    EncodeSaveBlock(slot, bytes);
    quvtest::WriteFile("FLAG5", quvtest::Bytes(bytes, bytes + kSaveBlockBytes));
    quvtest::WriteFile("FLAG3", quvtest::Bytes(bytes, bytes + 20));  // cut before the day
    // g_SaveBlock is preset so the checks below show the scan decodes into a separate record: the
    // file's StoryFlags[0] of 0x1234 never appears and the preset 99 stays.
    g_SaveBlock = {};
    g_SaveBlock.StoryFlags[3] = 99;
    // Days start at -1, so a slot the scan skipped would show.
    for (int32_t& d : g_SaveSlotDays) d = -1;
    ScanSaveSlots();
    const int32_t want[kSaveSlots] = {0, 7, 0, 0, 12};
    for (int i = 0; i < kSaveSlots; ++i) EXPECT_EQ(g_SaveSlotDays[i], want[i]) << i;
    EXPECT_EQ(g_SaveBlock.StoryFlags[0], 0u);
    EXPECT_EQ(g_SaveBlock.StoryFlags[3], 99u);
    EXPECT_EQ(g_SaveBlock.SavedDay, 0);
}

TEST_F(TitleMenu, ARebuildAfterTheUnlockFileGrewShowsEachItemOnce) {
    // Without FLAG0 the build makes one button; after the file gains bit 0, the rebuild must show
    // four, not the old one plus four.
    g_SceneMode = kSceneTitleMenuBuild;
    SceneModeTick();
    ASSERT_EQ(g_ChoicePictures.size(), 1u);
    quvtest::WriteFile("FLAG0", {0x01});
    g_SceneMode = kSceneTitleMenuBuild;
    SceneModeTick();
    ASSERT_EQ(g_ChoicePictures.size(), 4u);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(ButtonAt(i), i);
}

TEST_F(TitleMenu, AClickOnAnItemLeadsToItsMode) {
    quvtest::WriteFile("FLAG0", {0x01});
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        g_SceneMode = kSceneTitleMenuBuild;
        SceneModeTick();
        ASSERT_EQ(g_SceneMode, kSceneTitleMenuInput);
        // Nothing happens without a left click on a button.
        Point(300, 130 + 48 * i);
        g_RightButton = 1;
        SceneModeTick();
        g_RightButton = 0;
        Point(100, 130 + 48 * i, true);
        SceneModeTick();
        EXPECT_EQ(g_SceneMode, kSceneTitleMenuInput);
        Ticks().countdowns.clear();
        // A left click inside row i switches to the dispatch mode, starts the 8-step blink and
        // hides the cursor; the next tick sets the item's mode.
        Point(300, 130 + 48 * i, true);
        SceneModeTick();
        EXPECT_EQ(g_SceneMode, kSceneTitleMenuDispatch);
        EXPECT_EQ(Ticks().countdowns.size(), 8u);
        EXPECT_EQ(g_CursorVisible.load(), 0);
        SceneModeTick();
        EXPECT_EQ(g_SceneMode, TitleItemModes[i]);
    }
    // The four items map to modes 4, 50, 66 and 67.
    const int32_t modes[kTitleItems] = {4, 50, 66, 67};
    for (int i = 0; i < kTitleItems; ++i) EXPECT_EQ(TitleItemModes[i], modes[i]);
}

TEST_F(TitleMenu, TheLogoShowsItsPictureForAHundredTicksAndTurnsTheFieldButtonsOff) {
    quvtest::WriteFile("GMF.BMP", Bmp8(640, 480, pagestest::Pattern(640, 480)));
    g_FieldButtonsOff = 0;
    g_PictureFlags = 1;
    g_SceneMode = kSceneLogo;
    // One logo tick shows GMF.BMP on page 0, waits one 100-tick countdown, sets g_FieldButtonsOff
    // to 0xFF and clears g_PictureFlags before moving to the build mode.
    SceneModeTick();
    EXPECT_EQ(g_SceneMode, kSceneTitleMenuBuild);
    EXPECT_EQ(g_FieldButtonsOff, 0xFF);
    EXPECT_EQ(g_PictureFlags, 0);
    EXPECT_EQ(Ticks().countdowns, std::vector<int>{100});
    EXPECT_EQ(Page(0), pagestest::Pattern(640, 480));
}

TEST_F(TitleMenu, TheMachineHasSixtyEightRowsAndTheRowsNotBuiltYetReturnToTheTitle) {
    for (int m = 0; m < kSceneModeCount; ++m) {
        // Every one of the kSceneModeCount rows must have both a function and a name.
        EXPECT_NE(SceneModeTable[m], nullptr) << m;
        EXPECT_NE(SceneModeNames[m], nullptr) << m;
    }
    EXPECT_STREQ(SceneModeNames[kSceneOpeningScript], "OpeningScriptTick");
    EXPECT_STREQ(SceneModeNames[kSceneStartNewGame], "StartNewGame");
    // 40-42 stay; 51-55 hand on to the title card; every step ends drawing on the shown page.
    for (SceneMode m : {kSceneIdle40, kSceneIdle41, kSceneIdle42}) {
        g_SceneMode = m;
        // Shown page 1 and draw page 0, so after the tick the draw page must have become 1.
        g_ShownPage = 1;
        g_DrawPage = 0;
        SceneModeTick();
        EXPECT_EQ(g_SceneMode, m);
        EXPECT_EQ(g_DrawPage, 1);
    }
    g_ShownPage = g_DrawPage = 0;
    g_SceneMode = kSceneForward51;
    std::vector<SceneMode> road;
    // Five ticks from mode 51 step through 52 to 55 and then reach the title card.
    for (int k = 0; k < 5; ++k) {
        SceneModeTick();
        road.push_back(g_SceneMode);
    }
    EXPECT_EQ(road, (std::vector<SceneMode>{kSceneForward52, kSceneForward53, kSceneForward54,
                                            kSceneForward55, kSceneTitleCard}));
}

}  // namespace
