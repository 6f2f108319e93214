// labels: asan
// The walk sequence over the joined maps: the whole run from either town (the walker's path, the
// window's path, the states it passes), one walker on each page after every step with nothing left
// behind, the step counter, the pictures made once and each missing one on its own, and the release.
#include <algorithm>
#include <set>

#include "unit/field_fixture.h"
#include "unit/test_pages_support.h"

namespace {

using pagestest::Pixels;

constexpr int kTileW = 64, kTileH = 80;

// Four poses of 64 x 80, each one solid colour of its own, so every pixel of a drawn tile shows.
quvtest::Bytes WalkerSheet() {
    std::vector<uint8_t> px(4 * kTileW * kTileH);
    for (int y = 0; y < kTileH; ++y)
        for (int x = 0; x < 4 * kTileW; ++x) px[y * 4 * kTileW + x] = static_cast<uint8_t>(240 + x / kTileW);
    return pagestest::Bmp8(4 * kTileW, kTileH, px);
}

quvtest::Bytes MapBytes() {
    return quvtest::Bytes(kMapFileBytes, 0);
}

class WalkSequence : public pagestest::GameScreen, public fieldtest::FieldMap {
  protected:
    void SetUp() override {
        GameScreen::SetUp();
        PrepareField();
        quvtest::WriteFile("SK1.BMP", WalkerSheet());
        for (const char* n : {"QOR1_1.MAP", "QOR1_2.MAP", "QOR1_3.MAP"}) quvtest::WriteFile(n, MapBytes());
        g_GameRunning = 0;  // no tick: the steps' counter is set by hand
        g_ShownPage = 0;
        DrawOnShownPage();
    }
    void TearDown() override {
        ReleaseField();
        GameScreen::TearDown();
    }

    void FromMap(int town) { g_SaveBlock.StoryFlags[0] = town == 2 ? kFlagSecondMap : 0; }

    // Steps until the sequence ends (or `limit` frames), the step counter run out before each frame;
    // after every step each page that has been drawn on shows one walker and nothing else.
    struct Path {
        std::set<int32_t> states;
        std::vector<WalkSequenceSprite> sprite;
        std::vector<ViewOrigin> origin;
    };
    Path Run(int limit = 2000) {
        Path p;
        WalkSequenceTick();  // state 0: the set-up
        p.states.insert(0);
        if (g_WalkSequenceState == kWalkSequenceInit)
            return p;
        const Pixels clean = pagestest::Read(g_Pages[0]);
        EXPECT_EQ(clean.data, pagestest::Read(g_Pages[1]).data);
        for (int frame = 0; frame < limit && g_WalkSequenceState != kWalkSequenceInit; ++frame) {
            p.states.insert(g_WalkSequenceState);
            g_CountdownTimers[0] = 0;
            WalkSequenceTick();
            p.sprite.push_back(g_WalkSequenceSprite);
            p.origin.push_back(g_ViewOrigin);
            for (int page = 0; page < 2; ++page) ExpectOneWalker(page, clean);
            if (HasFailure())
                break;
        }
        return p;
    }

    // Without a tile sheet the window renders nothing, so a page differs from its state after the
    // set-up only where a walker is drawn: exactly the tile at the page's drawn position.
    void ExpectOneWalker(int page, const Pixels& clean) {
        const Pixels now = pagestest::Read(g_Pages[page]);
        const WalkSequencePage& wp = g_WalkSequencePages[page];
        // The whole page held against what it must show first: the pixel by pixel look below, which
        // names the first pixel that is wrong, is dear for every step of a run.
        Pixels want = clean;
        if (wp.grabbed)
            for (int y = wp.y; y < std::min(wp.y + kTileH, 480); ++y)
                for (int x = wp.x; x < std::min(wp.x + kTileW, 640); ++x)
                    want.data[static_cast<size_t>(y) * want.width + x] = static_cast<uint8_t>(240 + wp.pose);
        if (now.width == want.width && now.data == want.data)
            return;
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x) {
                const bool inWalker =
                    wp.grabbed && x >= wp.x && x < wp.x + kTileW && y >= wp.y && y < wp.y + kTileH;
                if (inWalker)
                    ASSERT_EQ(now.at(x, y), 240 + wp.pose) << "page " << page << " at " << x << "," << y;
                else
                    ASSERT_EQ(now.at(x, y), clean.at(x, y))
                        << "page " << page << " keeps something at " << x << "," << y;
            }
    }
};

TEST_F(WalkSequence, EachTownsRunTakesItsOwnRoadAndEndsWhereItShould) {
    struct Case {
        int town;
        WalkSequenceSprite lastSprite;
        ViewOrigin lastOrigin;
        std::set<int32_t> states;
        // Where the walker stands and the window lies when the window starts to move.
        WalkSequenceSprite atScroll;
    } cases[] = {
        // 98 pixels left and 15 down, the window 31 rows down and 32 columns right, the end at once.
        {1, {1, 30, 15}, {80, 31}, {0, 1, 2, 3}, {3, 30, 15}},
        // 13 pixels up, the window 112 columns left and 31 rows up, the walker out at the top.
        {2, {2, 128, 0}, {48, 0}, {0, 1, 2, 3, 4, 5}, {0, 128, 15}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.town);
        FromMap(c.town);
        const Path p = Run();
        ASSERT_FALSE(HasFailure());
        EXPECT_EQ(g_WalkSequenceState, kWalkSequenceInit);
        EXPECT_EQ(p.states, c.states);
        ASSERT_FALSE(p.sprite.empty());
        EXPECT_EQ(p.sprite.back().x, c.lastSprite.x);
        EXPECT_EQ(p.sprite.back().y, c.lastSprite.y);
        EXPECT_EQ(p.sprite.back().pose, c.lastSprite.pose);
        EXPECT_EQ(p.origin.back().x, c.lastOrigin.x);
        EXPECT_EQ(p.origin.back().y, c.lastOrigin.y);
        // The first step that moved the window found the walker where its walk ended.
        const ViewOrigin start = c.town == 1 ? ViewOrigin{48, 0} : ViewOrigin{160, 31};
        for (size_t i = 0; i < p.origin.size(); ++i)
            if (p.origin[i].x != start.x || p.origin[i].y != start.y) {
                EXPECT_EQ(p.sprite[i].x, c.atScroll.x);
                EXPECT_EQ(p.sprite[i].y, c.atScroll.y);
                break;
            }
        // The window moves one cell a step and never leaves the joined map.
        for (size_t i = 1; i < p.origin.size(); ++i) {
            const int dx = std::abs(static_cast<int>(p.origin[i].x) - static_cast<int>(p.origin[i - 1].x));
            const int dy = std::abs(p.origin[i].y - p.origin[i - 1].y);
            EXPECT_LE(dx + dy, 1) << "step " << i;
            EXPECT_LE(p.origin[i].x + kViewColumns, 240u);
            EXPECT_LE(p.origin[i].y + kViewRows, kMapRows);
        }
        FreeWalkSequenceImages();
    }
}

TEST_F(WalkSequence, AStepWaitsForTheCounterItFindsRunning) {
    FromMap(1);
    WalkSequenceTick();
    WalkSequenceTick();
    ASSERT_EQ(g_WalkSequenceState, kWalkSequenceSpriteWalk);
    const WalkSequenceSprite before = g_WalkSequenceSprite;
    const int shown = g_ShownPage;
    g_CountdownTimers[0] = 3;
    WalkSequenceTick();
    EXPECT_EQ(g_WalkSequenceSprite.x, before.x);
    EXPECT_EQ(g_ShownPage, shown);
    EXPECT_EQ(g_CountdownTimers[0].load(), 3);
    g_CountdownTimers[0] = 0;
    WalkSequenceTick();
    EXPECT_EQ(g_WalkSequenceSprite.x, before.x - 1);
    EXPECT_EQ(g_CountdownTimers[0].load(), 5);
    EXPECT_EQ(g_ShownPage, shown ^ 1);
}

TEST_F(WalkSequence, ASecondRunUsesThePicturesOfTheFirst) {
    FromMap(1);
    Run();
    ASSERT_EQ(g_WalkSequenceState, kWalkSequenceInit);
    CPicture* picture = g_WalkSequencePicture;
    CWorkSurface* under0 = g_WalkSequencePages[0].saveUnder;
    ASSERT_NE(picture, nullptr);
    std::filesystem::remove("SK1.BMP");
    capture->lines.clear();
    const Path p = Run();
    ASSERT_FALSE(HasFailure());
    EXPECT_EQ(g_WalkSequencePicture, picture);
    EXPECT_EQ(g_WalkSequencePages[0].saveUnder, under0);
    EXPECT_EQ(p.sprite.back().x, 30);
    EXPECT_FALSE(Logged("SK1.BMP"));
}

TEST_F(WalkSequence, EachMissingObjectIsMadeOnItsOwnAndTheRunEndsWhileOneIsMissing) {
    FromMap(2);
    // The picture's file is missing: nothing is set up, the sequence stays at 0 (the wait ends).
    std::filesystem::remove("SK1.BMP");
    WalkSequenceTick();
    EXPECT_EQ(g_WalkSequenceState, kWalkSequenceInit);
    EXPECT_FALSE(WalkSequenceImagesReady());
    ASSERT_NE(g_WalkSequencePages[0].saveUnder, nullptr);
    CWorkSurface* under0 = g_WalkSequencePages[0].saveUnder;
    CWorkSurface* under1 = g_WalkSequencePages[1].saveUnder;
    // The file is back: only the picture is made, the save-unders stay as they were.
    quvtest::WriteFile("SK1.BMP", WalkerSheet());
    WalkSequenceTick();
    EXPECT_EQ(g_WalkSequenceState, kWalkSequenceShowMap);
    EXPECT_TRUE(WalkSequenceImagesReady());
    EXPECT_EQ(g_WalkSequencePages[0].saveUnder, under0);
    EXPECT_EQ(g_WalkSequencePages[1].saveUnder, under1);
    // One save-under gone: made again alone, and nothing grabbed before is restored.
    CPicture* picture = g_WalkSequencePicture;
    delete g_WalkSequencePages[1].saveUnder;
    g_WalkSequencePages[1].saveUnder = nullptr;
    g_WalkSequencePages[0].grabbed = true;
    g_WalkSequenceState = kWalkSequenceInit;
    WalkSequenceTick();
    EXPECT_EQ(g_WalkSequenceState, kWalkSequenceShowMap);
    EXPECT_EQ(g_WalkSequencePicture, picture);
    EXPECT_EQ(g_WalkSequencePages[0].saveUnder, under0);
    EXPECT_NE(g_WalkSequencePages[1].saveUnder, nullptr);
    EXPECT_FALSE(g_WalkSequencePages[0].grabbed);
    EXPECT_FALSE(g_WalkSequencePages[1].grabbed);
}

TEST_F(WalkSequence, AStateOutsideTheTableDoesNothingAndTheReleaseCanBeRepeated) {
    // Values no state has: one past the last, far out, below the first.
    for (int32_t state : {int32_t{kWalkSequenceStateCount}, 100, -1}) {
        g_WalkSequenceState = static_cast<WalkSequenceState>(state);
        const Pixels before = pagestest::Read(g_Pages[g_ShownPage]);
        WalkSequenceTick();
        EXPECT_EQ(g_WalkSequenceState, state);
        EXPECT_EQ(pagestest::Read(g_Pages[g_ShownPage]).data, before.data);
    }
    g_WalkSequenceState = kWalkSequenceInit;
    WalkSequenceTick();
    ASSERT_TRUE(WalkSequenceImagesReady());
    FreeWalkSequenceImages();
    FreeWalkSequenceImages();
    EXPECT_EQ(g_WalkSequencePicture, nullptr);
    EXPECT_EQ(g_WalkSequencePages[0].saveUnder, nullptr);
    EXPECT_EQ(g_WalkSequencePages[1].saveUnder, nullptr);
}

}  // namespace
