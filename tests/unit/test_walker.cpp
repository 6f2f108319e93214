// labels: asan
// The walker's marker over the two pages: drawn on the hidden page over its save-under, the pages
// swapped, the previous marker erased from the page that was just hidden; the idle animation.
#include "unit/field_fixture.h"
#include "unit/test_pages_support.h"

namespace {

using pagestest::Pixels;

// Fixture that joins the page-drawing screen with a prepared field, so each test drives the
// walker's marker over both real pages and compares them with a clean snapshot.
class Walker : public pagestest::GameScreen, public fieldtest::FieldMap {
  protected:
    void SetUp() override {
        GameScreen::SetUp();
        PrepareField();
        // Each character file is written as a 96 x 292 patterned picture before
        // LoadCharacterImages reads them, so the load has files to read; the test requires it to
        // return 1.
        for (const char* n : CharacterFileTable)
            quvtest::WriteFile(n, pagestest::Bmp8(96, 292, pagestest::Pattern(96, 292)));
        ASSERT_EQ(LoadCharacterImages(), 1);
        SelectFaceImage(0);
        g_GameRunning = 0;  // no tick here: the one-tick wait of a redraw returns at once
        g_ShownPage = 0;
        DrawOnShownPage();
        // Both pages get the same pattern, so the one snapshot taken from page 0 serves as the
        // clean reference for either page.
        for (CFxSurface* p : g_Pages) pagestest::PaintPattern(p, 0);
        clean_ = pagestest::Read(g_Pages[0]);
    }
    void TearDown() override {
        ReleaseField();
        GameScreen::TearDown();
    }
    // The pixels of page i that differ from the clean page, as a bounding box (empty: none).
    RECT Dirty(int i) const {
        const Pixels p = pagestest::Read(g_Pages[i]);
        // The box starts inverted, so each differing pixel shrinks left and top and grows right
        // and bottom. One changed pixel at (5, 7) gives {5, 7, 6, 8}. With no change, right 0
        // stays at or below left 640, which Empty reports.
        RECT r = {640, 480, 0, 0};
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x)
                if (p.at(x, y) != clean_.at(x, y)) {
                    r.left = std::min<LONG>(r.left, x);
                    r.top = std::min<LONG>(r.top, y);
                    r.right = std::max<LONG>(r.right, x + 1);
                    r.bottom = std::max<LONG>(r.bottom, y + 1);
                }
        return r;
    }
    static bool Empty(const RECT& r) { return r.right <= r.left; }
    // Cells are 8 pixels and the marker is 24 x 32, so cell (60, 40) gives {480, 320, 504, 352}.
    static RECT MarkerAt(ScreenCell c) { return {8 * c.x, 8 * c.y, 8 * c.x + 24, 8 * c.y + 32}; }
    void Redraw() {
        g_WalkerFlags |= kMarkerRedraw;
        SyncWalkerPages();
    }
    Pixels clean_;
};

void ExpectRect(const RECT& a, const RECT& b) {
    EXPECT_EQ(a.left, b.left);
    EXPECT_EQ(a.top, b.top);
    EXPECT_EQ(a.right, b.right);
    EXPECT_EQ(a.bottom, b.bottom);
}

TEST_F(Walker, EachRedrawLeavesExactlyOneMarkerOnTheTwoPages) {
    // Party 1 is the player alone. Party 3 adds a companion, whose history cell is set 3 cells to
    // the right; the dirty box must still match the player's marker alone.
    for (int32_t party : {1, 3}) {
        SCOPED_TRACE(party);
        // The pages are repainted on each pass, so the second party starts from pages equal to the
        // clean snapshot.
        for (CFxSurface* p : g_Pages) pagestest::PaintPattern(p, 0);
        g_WalkerFlags = party | kMarkerKeep;
        PlaceAt(60, 40);
        g_CellHistory[5] = {static_cast<uint8_t>(g_PlayerCell.x + 3), g_PlayerCell.y};
        const int shown = g_ShownPage;
        Redraw();
        EXPECT_EQ(g_ShownPage, shown ^ 1);
        EXPECT_EQ(g_ShownParty, party);
        ExpectRect(Dirty(g_ShownPage), MarkerAt(g_PlayerCell));
        EXPECT_TRUE(Empty(Dirty(g_ShownPage ^ 1)));
        for (int step = 0; step < 3; ++step) {
            ++g_PlayerCell.x;
            g_CellHistory[5].x = static_cast<uint8_t>(g_CellHistory[5].x + 1);
            Redraw();
            // The new marker on the shown page, and only there; no companion figure is drawn.
            ExpectRect(Dirty(g_ShownPage), MarkerAt(g_PlayerCell));
            EXPECT_TRUE(Empty(Dirty(g_ShownPage ^ 1))) << "a stale marker stayed behind";
            EXPECT_EQ(g_CellHistory[0].x, g_PlayerCell.x);
            EXPECT_EQ(g_CellHistory[6].x, g_CellHistory[5].x);
            EXPECT_TRUE(g_WalkerFlags & kMarkerDrawn);
            EXPECT_FALSE(g_WalkerFlags & kMarkerRedraw);
        }
        // Keeping only the party bits drops the marker bits before the next pass.
        g_WalkerFlags &= kPartyMask;
    }
}

TEST_F(Walker, WithoutTheKeepBitADrawnMarkerIsTakenOffTheScreenInTheNextFrame) {
    g_WalkerFlags = 1;
    PlaceAt(60, 40);
    Redraw();
    ++g_PlayerCell.x;
    Redraw();
    ASSERT_FALSE(Empty(Dirty(g_ShownPage)));
    SyncWalkerPages();
    EXPECT_TRUE(Empty(Dirty(g_ShownPage)));
    EXPECT_TRUE(Empty(Dirty(g_ShownPage ^ 1)));
    EXPECT_EQ(g_WalkerFlags & (kMarkerDrawn | kMarkerErase), 0);
}

TEST_F(Walker, ARedrawWithNoPartyDrawsNothingButSwapsThePages) {
    g_WalkerFlags = 0;
    PlaceAt(60, 40);
    const int shown = g_ShownPage;
    Redraw();
    EXPECT_EQ(g_ShownPage, shown ^ 1);
    EXPECT_EQ(g_ShownParty, 0);
    EXPECT_TRUE(Empty(Dirty(0)));
    EXPECT_TRUE(Empty(Dirty(1)));
}

TEST_F(Walker, AfterThePictureCoveredTheWindowTheNextRedrawErasesNothing) {
    g_WalkerFlags = 1 | kMarkerKeep;
    PlaceAt(60, 40);
    Redraw();
    ++g_PlayerCell.x;
    Redraw();
    // A picture over both pages, and the marker bits forgotten as a script step does.
    for (CFxSurface* p : g_Pages) pagestest::FillWith(p, 7);
    // These three steps clear the marker bits and the shown party while leaving the pages filled
    // with 7.
    g_WalkerFlags &= kPartyMask;
    g_ShownParty = 0;
    g_WalkerFlags |= kMarkerKeep;
    Redraw();
    // After the swap, this hidden page is the one an erase of the old marker would have written
    // to.
    const Pixels hidden = pagestest::Read(g_Pages[g_ShownPage ^ 1]);
    for (uint8_t v : hidden.data) ASSERT_EQ(v, 7) << "an old save-under was put back over the picture";
}

TEST_F(Walker, TheIdleAnimationRunsOnlyForThePlayerAloneAndWhenItsDelayHasRunOut) {
    struct Case {
        int32_t party;
        int countdown, frame;
        bool steps;
        int nextFrame;
    } cases[] = {{1, 0, 0, true, 1},  {1, 0, 10, true, 0}, {1, 3, 0, false, 0},
                 {3, 0, 0, false, 0}, {0, 0, 0, false, 0}, {2, 0, 4, false, 4}};
    for (const Case& c : cases) {
        g_WalkerFlags = c.party;
        g_CountdownTimers[1] = c.countdown;
        g_IdleFrame = c.frame;
        g_FacingHistory[0] = kPoseDown;
        WalkerIdleTick();
        EXPECT_EQ(g_IdleFrame, c.steps ? c.nextFrame : c.frame);
        EXPECT_EQ(g_FacingHistory[0], c.steps ? kPoseIdle : kPoseDown);
        EXPECT_EQ((g_WalkerFlags & kMarkerRedraw) != 0, c.steps);
        if (c.steps) {
            // On a step, the countdown is reloaded with the delay of the new frame.
            EXPECT_EQ(g_CountdownTimers[1].load(), IdleDelays[c.nextFrame]);
        }
    }
    EXPECT_EQ(CountParty(), 1);
    g_WalkerFlags = 0xFFFF;
    EXPECT_EQ(CountParty(), 12);
    // g_IdleFrame is a global, so it is put back to 0 here.
    g_IdleFrame = 0;
}

}  // namespace
