// labels: asan
// The event mode's entry into a place: the area search, the event file and label, the clock advance;
// the clock on its own; the return to the field and the step out of a place.
#include <gtest/gtest.h>

#include "support/fake_host.h"
#include "field/field.h"
#include "script/event_mode.h"
#include "script/script.h"
#include "script/script.h"
#include "shell/app.h"
#include "shell/shell.h"
#include "unit/field_fixture.h"
#include "unit/quv_test_util.h"

namespace {

// Each test starts in the event mode with a fresh script state. The calendar is set in the field
// order used below (Month, Day, Hour, Minute, Weekday, RedrawFlags) to month 4, day 2, 10:00,
// weekday 1. Teardown resets the script state again and leaves the mode at kModeScenes, so the
// next suite does not inherit the event mode.
class EventMode : public ::testing::Test {
  protected:
    void SetUp() override {
        RegisterShellResources();
        ResetScriptState();
        g_Calendar = {4, 2, 10, 0, 1, 0};
        g_GameMode = kModeEvent;
    }
    void TearDown() override {
        ResetScriptState();
        g_GameMode = kModeScenes;
    }
    bool Logged(const std::string& utf8) const { return fieldtest::Logged(rec_, utf8); }
    // Held for the length of each test, while the event and map files below are written by
    // relative name.
    quvtest::ScratchFolder dir_;
    // Records the host's log lines, which Logged searches for a UTF-8 substring.
    testhost::ScopedHost rec_;
};

// The cases pin rectangle edges: (61,8) lies in area 1 but (62,8) does not. The same point
// (140,41) gives 0 on the first map and 6 on the second, so the flag word picks which map's
// rectangles are searched.
TEST_F(EventMode, TheAreaIsTheFirstRectangleOfTheCurrentMapThatHoldsTheWalker) {
    struct Case {
        uint32_t flags;
        int x, y, area;
    } cases[] = {
        {0, 22, 20, 0},
        {0, 31, 24, 0},
        {0, 32, 24, 0},
        {0, 58, 5, 1},
        {0, 61, 8, 1},
        {0, 62, 8, 0},
        {0, 150, 58, 20},
        {0, 146, 55, 20},
        {0, 114, 59, 17},
        {0, 157, 7, 11},
        {0, 140, 41, 0},
        {kFlagSecondMap, 140, 41, 6},
        {kFlagSecondMap, 143, 42, 6},
        {kFlagSecondMap, 22, 20, 0},
        {kFlagSecondMap, 37, 92, 2},
        {kFlagSecondMap, 136, 88, 8},
    };
    for (const Case& c : cases) {
        // FindArea reads the map choice from the first story-flag word, so the word is set before
        // each lookup.
        g_SaveBlock.StoryFlags[0] = c.flags;
        EXPECT_EQ(FindArea(c.x, c.y), c.area) << c.flags << " " << c.x << "," << c.y;
    }
}

// Two tables transcribed apart must agree: each place's walk position lies in that place's area.
TEST_F(EventMode, EveryPlacesWalkPositionLiesInItsArea) {
    struct Map {
        uint32_t flags;
        int places, positions;
    } maps[] = {{0, kAreaCountMap1, kWalkPositionCount1},
                {kFlagSecondMap, kAreaCountMap2, kWalkPositionCount2}};
    // Only the first `places` positions are checked against their areas. Positions beyond that
    // must still exist, while index `positions` and -1 must be refused, so both ends of the table
    // are pinned.
    for (const Map& m : maps) {
        g_SaveBlock.StoryFlags[0] = m.flags;
        for (int i = 0; i < m.positions; ++i) {
            MapPos p;
            ASSERT_TRUE(WalkPositionFor(i, &p));
            if (i < m.places) {
                EXPECT_EQ(FindArea(p.x, p.y), i) << m.flags << " position " << i;
            }
        }
        MapPos p;
        EXPECT_FALSE(WalkPositionFor(m.positions, &p));
        EXPECT_FALSE(WalkPositionFor(-1, &p));
    }
}

TEST_F(EventMode, EnteringAPlaceLoadsTheMapsFileJumpsToItsLabelAndAdvancesTheClock) {
    // Each file: label n followed by a byte that names it, for the areas used here and 0x98, 0xA0.
    auto file = [](uint8_t tag) {
        quvtest::Bytes b;
        for (int label : {0, 6, 17, 0x98, 0xA0}) {
            b.push_back(0xFE);
            b.push_back(static_cast<uint8_t>(label));
            b.push_back(tag);
            b.push_back(static_cast<uint8_t>(label));
            b.push_back(0xFF);
        }
        return b;
    };
    quvtest::WriteFile("P_MAIN.DAT", file(1));
    quvtest::WriteFile("P_MAIN2.DAT", file(2));
    // From the table: with no flags, (114,62) uses area and label 17 and adds 10 minutes. Cases
    // with bit 0x0008 set leave the minute at 0. 0x0400 swaps the label to 0x98, and 0x1400 or
    // 0x0800 swap it to 0xA0, while the area stays what FindArea gives.
    struct Case {
        uint32_t flags;
        int x, y;
        int file, label, area;
        int minute;
    } cases[] = {
        {0, 114, 62, 1, 17, 17, 10},
        {0x0008, 114, 62, 1, 17, 17, 0},
        {0x0400, 114, 62, 1, 0x98, 17, 10},
        {0x0408, 114, 62, 1, 0x98, 17, 0},
        {0x1400, 114, 62, 1, 0xA0, 17, 10},
        {0x0800, 10, 10, 1, 0xA0, 0, 10},
        {kFlagSecondMap, 141, 41, 2, 6, 6, 10},
        {kFlagSecondMap, 10, 10, 2, 0, 0, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.flags) + " " + std::to_string(c.x) + "," + std::to_string(c.y));
        g_SaveBlock.StoryFlags[0] = c.flags;
        // The clock and walker are reset per case, so each minute check starts from 10:00.
        g_Calendar = {4, 2, 10, 0, 1, 0};
        g_WalkerPos = {static_cast<uint8_t>(c.x), static_cast<uint8_t>(c.y)};
        // The tick starts from the enter-area state, with the script waiting on the walk to the
        // entrance.
        g_EventModeState = kEventEnterArea;
        g_ScriptState = kScriptWaitWalkToEntrance;
        EventModeTick();
        EXPECT_EQ(g_EventModeState, kEventRunScript);
        EXPECT_EQ(g_CurrentArea, c.area);
        EXPECT_EQ(g_CurrentPlace, c.area);
        EXPECT_EQ(g_ScriptState.load(), kScriptRunning);
        // Keeps the two reads below inside the loaded buffer.
        ASSERT_LT(g_ScriptPc + 1, g_ScriptBufferSize);
        EXPECT_EQ(g_ScriptBuffer[g_ScriptPc], c.file);
        EXPECT_EQ(g_ScriptBuffer[g_ScriptPc + 1], c.label);
        EXPECT_EQ(g_Calendar.Minute, c.minute);
        // Hour stays 10 in every case, because a ten-minute advance from 10:00 never carries.
        EXPECT_EQ(g_Calendar.Hour, 10);
    }
}

TEST_F(EventMode, TheClockCarriesMinutesHoursAndEveryWholeDay) {
    // Worked cases: day 2 at 19:55 plus 10 minutes gives 20:05 on the same day. 23:55 on weekday 6
    // plus 10 gives day 3, 0:05, weekday 0, so weekdays wrap after 6. 65535 minutes is 45 days and
    // 735 minutes, giving day 47, 12:15, and weekday (0+45) mod 7 = 3.
    struct Case {
        int day, hour, minute, weekday;
        uint32_t add;
        int wantDay, wantHour, wantMinute, wantWeekday, flags;
    } cases[] = {
        {2, 19, 55, 1, 10, 2, 20, 5, 1, 0x0C},         {2, 23, 55, 6, 10, 3, 0, 5, 0, 0x1E},
        {2, 8, 30, 1, 90, 2, 10, 0, 1, 0x0C},          {2, 8, 30, 1, 29, 2, 8, 59, 1, 0x08},
        {2, 10, 0, 1, 0, 2, 10, 0, 1, 0x08},           {5, 23, 0, 5, 24 * 60 + 90, 7, 0, 30, 0, 0x1E},
        {3, 12, 0, 2, 3 * 24 * 60, 6, 12, 0, 5, 0x1E}, {2, 12, 0, 4, 10 * 24 * 60 + 30, 12, 12, 30, 0, 0x1E},
        {2, 0, 0, 0, 65535, 47, 12, 15, 3, 0x1E},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.hour) + ":" + std::to_string(c.minute) + " + " + std::to_string(c.add));
        g_Calendar = {4, c.day, c.hour, c.minute, c.weekday, 0};
        AdvanceClock(c.add);
        // Month stays 4 however many days pass; days are not folded into months.
        EXPECT_EQ(g_Calendar.Month, 4);
        EXPECT_EQ(g_Calendar.Day, c.wantDay);
        EXPECT_EQ(g_Calendar.Hour, c.wantHour);
        EXPECT_EQ(g_Calendar.Minute, c.wantMinute);
        EXPECT_EQ(g_Calendar.Weekday, c.wantWeekday);
        // RedrawFlags is expected 0x08 when only the minute moves, even for an add of 0. It is
        // 0x0C once the hour changes and 0x1E once the day does.
        EXPECT_EQ(g_Calendar.RedrawFlags, c.flags);
    }
}

TEST_F(EventMode, TheEndOfAnEventReturnsToTheFieldWhichSetsItselfUpAfresh) {
    // The opcode reads the map into g_MapBuffer, so a real buffer is lent for the test and both
    // pointers are cleared at the end.
    std::vector<MapCell> buffer(kMapBufferCells);
    g_MapBuffer = buffer.data();
    quvtest::Bytes second(kMapFileBytes, 0);
    // A marker first byte shows that the second map's file was the one read into g_MapCells.
    second[0] = 0x34;
    quvtest::WriteFile("qor1_2.map", second);
    g_MapCells = nullptr;
    g_SaveBlock.StoryFlags[0] = kFlagSecondMap;
    g_FacingHistory[0] = 3;
    g_WalkFrame = 0x42;
    // Only the low bits survive the return: 0xF003 becomes 3.
    g_WalkerFlags = 0xF003;
    g_DrawnOrigin[0] = {3, 4};
    g_DrawnOrigin[1] = {5, 6};
    g_FieldState = kFieldMapPicker;
    uint32_t pos = 0;
    // pos is checked to stay 0 afterwards, so this opcode consumes no operand bytes.
    OpcodeTable[0x1C](pos);
    EXPECT_EQ(g_GameMode.load(), kModeField);
    EXPECT_EQ(g_FieldState, kFieldSetUp);
    EXPECT_EQ(g_WalkerFlags, 3);
    EXPECT_EQ(g_FacingHistory[0], 0);
    EXPECT_EQ(g_WalkFrame, 0);
    EXPECT_EQ(g_TileSheet, g_TileSheets[1]);
    EXPECT_EQ(g_MapCells[0], 0x34);
    for (const ViewOrigin& o : g_DrawnOrigin) {
        EXPECT_EQ(o.x, kOriginInvalidX);
        EXPECT_EQ(o.y, kOriginInvalidY);
    }
    EXPECT_EQ(pos, 0u);
    g_MapBuffer = g_MapCells = nullptr;
}

TEST_F(EventMode, StepOutOfAPlaceMovesTheWalkerByItsDoorsOffset) {
    struct Case {
        uint32_t flags;
        int place, dx, dy;
    } cases[] = {{0, 0, 0, 2},
                 {0, 1, -3, 0},
                 {0, 20, 2, 0},
                 {0, 2, 0, 2},
                 {kFlagSecondMap, 2, 2, 0},
                 {kFlagSecondMap, 1, 0, 2},
                 {kFlagSecondMap, 20, 0, 2},
                 {0, 200, 0, 2}};
    // Every case starts from (100,50) and checks the offset added. Place 200, not among the listed
    // places, gets the same (0,2) as place 0 on the first map.
    for (const Case& c : cases) {
        g_SaveBlock.StoryFlags[0] = c.flags;
        g_CurrentPlace = c.place;
        g_WalkerPos = {100, 50};
        uint32_t pos = 0;
        OpcodeTable[0x1D](pos);
        EXPECT_EQ(g_WalkerPos.x, 100 + c.dx) << c.flags << " place " << c.place;
        EXPECT_EQ(g_WalkerPos.y, 50 + c.dy) << c.flags << " place " << c.place;
    }
}

TEST_F(EventMode, ShowTextSetsTheTextNumberAndWaits) {
    // Two little-endian 16-bit operands: 0x34,0x12 read as 0x1234, then 0x54,0x00 read as 84. Each
    // call moves pos by 2.
    const uint8_t code[] = {0x34, 0x12, 0x54, 0x00};
    g_ScriptBuffer = code;
    g_ScriptBufferSize = sizeof code;
    g_ScriptState = kScriptRunning;
    uint32_t pos = 0;
    OpcodeTable[0x03](pos);
    EXPECT_EQ(g_TextNumber, 0x1234);
    EXPECT_EQ(g_ScriptState.load(), kScriptWaitText);
    EXPECT_EQ(pos, 2u);
    // Only the second call is expected to log the number; the first leaves no such line.
    EXPECT_FALSE(Logged("文字編號"));
    g_ScriptState = kScriptRunning;
    OpcodeTable[0x03](pos);
    EXPECT_EQ(g_TextNumber, 84);
    EXPECT_TRUE(Logged("文字編號 84"));
    // g_ScriptBuffer points at a local array, so the globals are cleared before it goes out of
    // scope.
    g_TextNumber = 0;
    g_ScriptBuffer = nullptr;
    g_ScriptBufferSize = 0;
}

}  // namespace
