// labels: asan
// The tile-map view: the window's origin and the marker's cell from the walker's position, the full
// and the compare render, the catch-up of the other page, the foot cells, and the joined map.
#include "support/fake_host.h"
#include "filemgr/filemgr.h"
#include "shell/app.h"
#include "unit/field_fixture.h"
#include "unit/quv_test_util.h"

namespace {

class MapView : public fieldtest::FieldState {};

// The cases trace ComputeScroll per axis: while x is at most 33 and y at most 20 the origin stays
// at 0,0 and the marker sits at column x + 8, row y. Past that, each two steps move the origin one
// cell, e.g. x 34 gives origin 1 and column 40, y 21 gives origin row 1 and row 19. The origin
// stops at 48,31, so from 128,81 on only the marker moves, up to column 69, row 34 at 157,96.
TEST_F(MapView, TheWindowFollowsTheWalkerAndStopsAtTheMapsBorder) {
    struct Case {
        int x, y;
        uint32_t ox;
        int oy, col, row;
    } cases[] = {
        {0, 0, 0, 0, 8, 0},        {10, 18, 0, 0, 18, 18},    {31, 19, 0, 0, 39, 19},
        {32, 20, 0, 0, 40, 20},    {33, 21, 0, 1, 41, 19},    {34, 40, 1, 10, 40, 20},
        {127, 80, 47, 30, 41, 20}, {128, 81, 48, 31, 40, 19}, {157, 96, 48, 31, 69, 34},
        {60, 19, 14, 0, 40, 19},   {61, 22, 14, 1, 41, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        g_WalkerPos = {static_cast<uint8_t>(c.x), static_cast<uint8_t>(c.y)};
        ComputeScroll();
        EXPECT_EQ(g_ViewOrigin.x, c.ox);
        EXPECT_EQ(g_ViewOrigin.y, c.oy);
        EXPECT_EQ(g_PlayerCell.x, c.col);
        EXPECT_EQ(g_PlayerCell.y, c.row);
    }
}

// ComputeScroll also lays the six-entry trail: entry 0's facing is copied into entries 1 to 5, and
// the cells go right of the marker at offsets 1, 2, 3, 3, 3, 3, all on the marker's row.
TEST_F(MapView, TheTrailIsLaidBesideTheMarkerToTheRightOrWhenAskedToTheLeft) {
    g_WalkerPos = {60, 40};
    g_FacingHistory[0] = kPoseUp;
    // 9 is a filler the checks below look for, so they show whether an entry was overwritten.
    for (int i = 1; i < 6; ++i) g_FacingHistory[i] = 9;
    ComputeScroll();
    const int right[6] = {1, 2, 3, 3, 3, 3};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(g_CellHistory[i].x, g_PlayerCell.x + right[i]) << i;
        EXPECT_EQ(g_CellHistory[i].y, g_PlayerCell.y) << i;
    }
    for (int i = 1; i < 6; ++i) EXPECT_EQ(g_FacingHistory[i], kPoseUp) << i;
    // Bit 0x80 on entry 0 asks for the trail on the left. ComputeScroll clears that bit, and in
    // this case it leaves entries 1 to 5 as they were.
    g_FacingHistory[0] = 0x80 | kPoseLeft;
    for (int i = 1; i < 6; ++i) g_FacingHistory[i] = 9;
    ComputeScroll();
    for (int i = 0; i < 6; ++i) EXPECT_EQ(g_CellHistory[i].x, g_PlayerCell.x - right[i]) << i;
    for (int i = 1; i < 6; ++i) EXPECT_EQ(g_FacingHistory[i], 9) << i;
    EXPECT_EQ(g_FacingHistory[0], kPoseLeft);
}

// The first step finds both drawn origins invalid and draws the full window of 608 cells. Later
// steps draw only what differs from page 0's last render: 0 for the same origin or a two-column
// scroll, and 608 for the one-column scroll from 12 to 13.
TEST_F(MapView, AFullRenderDrawsEveryCellAndACompareRenderOnlyTheChangedOnes) {
    // Columns alternate between two cell words, so a scroll by one column changes every cell but a
    // scroll by two changes none; one odd cell shows where a scroll brings a difference.
    for (size_t i = 0; i < kMapBufferCells; ++i) buffer_[i] = static_cast<MapCell>(0x8000 | (i % 2));
    g_ViewOrigin = {10, 5};
    // Invalid origins on both pages force the first render to draw every cell.
    g_DrawnOrigin[0] = g_DrawnOrigin[1] = {kOriginInvalidX, kOriginInvalidY};
    struct Step {
        uint32_t ox;
        uint8_t oy;
        uint64_t drawn;
    } steps[] = {{10, 5, 608}, {10, 5, 0}, {12, 5, 0}, {13, 5, 608}, {13, 6, 0}};
    g_ShownPage = 1;  // the hidden page is 0
    for (const Step& s : steps) {
        g_ViewOrigin = {s.ox, s.oy};
        const uint64_t before = g_MapTilesDrawn;
        DrawMapView(kMapPitch);
        EXPECT_EQ(g_MapTilesDrawn - before, s.drawn) << s.ox << "," << int(s.oy);
        // With page 1 shown, each render goes to page 0 and records its origin there.
        EXPECT_EQ(g_DrawPage, 0);
        EXPECT_EQ(g_DrawnOrigin[0].x, s.ox);
        EXPECT_EQ(g_DrawnOrigin[0].y, s.oy);
        // Bit 0 of g_ViewRendered is set by each render; the catch-up in the next test clears it.
        EXPECT_TRUE(g_ViewRendered & 1);
    }
    // A flag change counts as a change too.
    buffer_[6 * kMapColumns + 14] |= kMapEntrance;
    const uint64_t before = g_MapTilesDrawn;
    g_ViewOrigin = {13, 5};
    DrawMapView(kMapPitch);
    EXPECT_EQ(g_MapTilesDrawn - before, 2u);  // the cell enters the window at two places
    g_ShownPage = 0;
}

// When page 1's drawn origin equals page 0's, RefreshMapView draws nothing and leaves
// g_ViewRendered as it was.
TEST_F(MapView, TheOtherPageCatchesUpOnlyWhenTheOriginsDiffer) {
    g_ShownPage = 0;
    g_DrawnOrigin[0] = {4, 4};
    g_DrawnOrigin[1] = {4, 4};
    g_ViewRendered = 1;
    uint64_t before = g_MapTilesDrawn;
    RefreshMapView();
    EXPECT_EQ(g_MapTilesDrawn, before);
    EXPECT_EQ(g_ViewRendered, 1u);
    // An invalid origin on page 1 differs from any real one, so the refresh redraws the whole
    // window there at the view origin.
    g_DrawnOrigin[1] = {kOriginInvalidX, kOriginInvalidY};
    g_ViewOrigin = {4, 4};
    RefreshMapView();
    // before still holds, because the first refresh drew nothing.
    EXPECT_EQ(g_MapTilesDrawn - before, 608u);
    EXPECT_EQ(g_DrawnOrigin[1].x, 4u);
    EXPECT_EQ(g_ViewRendered & 1, 0u);
}

// Set marks 30,21 with 'D' and 31,21 with '#'; the door checks below read the first as an entrance
// and the second as not passable.
TEST_F(MapView, FootCellsAndTheirParitiesAndNothingOffTheMap) {
    Set(30, 21, 'D');
    Set(31, 21, '#');
    // Positions 60,40 and 61,39 fall in the same cell 30,21 with opposite parities on both axes;
    // 0,0 and 157,96 are the corners, at cell 0,1 and cell 78,49.
    struct Case {
        int x, y, col, row;
        bool xOdd, yOdd;
    } cases[] = {{60, 40, 30, 21, false, true},
                 {61, 39, 30, 21, true, false},
                 {0, 0, 0, 1, false, true},
                 {157, 96, 78, 49, true, true}};
    for (const Case& c : cases) {
        const FootCell f = MapCellAt(c.x, c.y);
        EXPECT_EQ(f.column, c.col);
        EXPECT_EQ(f.row, c.row);
        EXPECT_EQ(f.xOdd, c.xOdd);
        EXPECT_EQ(f.yOdd, c.yOdd);
    }
    // The foot cell at 30,21 is the door, and its right neighbour is the '#' cell at 31,21.
    const FootCell door = MapCellAt(60, 40);
    EXPECT_TRUE(door.cell & kMapEntrance);
    EXPECT_FALSE(door.right & kMapPassable);
    // Beyond the last column and row nothing is passable.
    EXPECT_EQ(MapCellAt(158, 40).right, 0);
    // MapCellValue reads zero for column 80, row 50 and column -1, the values just outside the
    // cells used here.
    EXPECT_EQ(MapCellValue(80, 0), 0);
    EXPECT_EQ(MapCellValue(0, 50), 0);
    EXPECT_EQ(MapCellValue(-1, 3), 0);
}

// Reuses FieldState for the cell buffer and adds the error reporter's texts. The scratch folder
// and recording host are members, so they are built before SetUp and destroyed after TearDown.
class MergedMap : public fieldtest::FieldState {
  protected:
    void SetUp() override {
        FieldState::SetUp();
        RegisterShellResources();
    }
    void TearDown() override {
        // Clears the file manager's state, which OpenArchive changed, before FieldState's own
        // teardown.
        ResetFilemgrState();
        FieldState::TearDown();
    }
    // Makes a whole map file of little-endian words base + i % 80, so each word shows its source
    // file by base and its column by the low part. For example, word 81 of the 0x3000 file reads
    // 0x3001.
    static quvtest::Bytes MapOf(uint16_t base) {
        quvtest::Bytes b(kMapFileBytes);
        for (size_t i = 0; i < kMapFileBytes / 2; ++i) {
            const uint16_t v = static_cast<uint16_t>(base + i % 80);
            b[2 * i] = static_cast<uint8_t>(v);
            b[2 * i + 1] = static_cast<uint8_t>(v >> 8);
        }
        return b;
    }
    bool Logged(const std::string& utf8) const { return fieldtest::Logged(rec_, utf8); }
    quvtest::ScratchFolder dir_;
    testhost::ScopedHost rec_;
};

// The merged map is 240 cells wide. Each row holds QOR1_1's row at columns 0 to 79, QOR1_3's at 80
// to 159 and QOR1_2's at 160 to 239, so column 159 reads 0x3000 + 79 and column 160 reads 0x2000.
TEST_F(MergedMap, TheCountryLiesBetweenTheTwoTownsInEveryRow) {
    quvtest::RawArchive a;
    a.Add("QOR1_1.MAP", MapOf(0x1000));
    a.Add("QOR1_2.MAP", MapOf(0x2000));
    a.Add("QOR1_3.MAP", MapOf(0x3000));
    quvtest::WriteFile("maps.quv", a.Build());
    ASSERT_EQ(OpenArchive("maps.quv"), kFileOk);
    LoadMergedMap();
    for (int r : {0, 1, 25, 49})
        for (int c : {0, 79, 80, 159, 160, 239}) {
            const uint16_t want = static_cast<uint16_t>((c < 80    ? 0x1000
                                                         : c < 160 ? 0x3000
                                                                   : 0x2000) +
                                                        c % 80);
            EXPECT_EQ(g_MapCells[r * 240 + c], want) << r << "," << c;
        }
    // Names are the archive's, whatever their case: the single-map loader finds the same members.
    LoadMapFile(1);
    // LoadMapFile(1) replaces the merged cells with QOR1_2 alone, read from the archive through
    // its lower-case table name.
    EXPECT_EQ(g_MapCells[5], 0x2005);
}

// With QOR1_2 left out, the merge fails even though the other two members exist. Every cell keeps
// its 0x5A5A filler, and the logged failure names the missing member.
TEST_F(MergedMap, AMissingMemberLeavesTheBufferAsItWas) {
    quvtest::RawArchive a;
    a.Add("QOR1_1.MAP", MapOf(0x1000));
    a.Add("QOR1_3.MAP", MapOf(0x3000));
    quvtest::WriteFile("maps.quv", a.Build());
    ASSERT_EQ(OpenArchive("maps.quv"), kFileOk);
    for (size_t i = 0; i < kMapBufferCells; ++i) buffer_[i] = 0x5A5A;
    LoadMergedMap();
    for (size_t i = 0; i < kMapBufferCells; ++i) ASSERT_EQ(buffer_[i], 0x5A5A) << i;
    EXPECT_TRUE(Logged("載入 QOR1_2.MAP 時失敗"));
}

// SelectMapSet(0) fails on the missing qor1_1.map and the cells stay zero, without the passable
// bit, so neither WalkTo nor DragWalk moves the walker from 60.
TEST_F(MergedMap, WithoutAnyMapTheFieldIsEmptyAndNothingWalks) {
    // The buffer as the loader makes it: zero-filled; the map file is missing.
    for (size_t i = 0; i < kMapBufferCells; ++i) buffer_[i] = 0;
    SelectMapSet(0);
    EXPECT_TRUE(Logged("載入 qor1_1.map 時失敗"));
    PlaceAt(60, 40);
    WalkTo(100, 40);
    EXPECT_EQ(g_Walking, 0);
    EXPECT_EQ(g_WalkerPos.x, 60);
    g_PointerX = 8 * 60;
    g_PointerY = 8 * 20;
    DragWalk();
    EXPECT_EQ(g_WalkerPos.x, 60);
}

}  // namespace
