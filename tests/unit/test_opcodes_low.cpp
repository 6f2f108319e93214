// labels: asan
// The instructions 0x00-0x3F that draw, load, choose texts and branch by the clock: the decision
// tables of the time-of-day branch, the day-end check, the slot branch and the text rotations; every
// index operand held to its table; and one assembled instance of each, run from a known state.
#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "field/field.h"
#include "graphics/anim.h"
#include "script/opcodes_low.h"
#include "script/script_tables.h"
#include "unit/field_fixture.h"
#include "unit/script_test_util.h"
#include "unit/test_pages_support.h"

namespace {

using pagestest::Bmp8;
using pagestest::Pixels;
using pagestest::Read;
using scripttest::Asm;
using scripttest::Bytes;
using scripttest::LoadMain;

// Fixture for the low opcodes, on top of a screen and a field map. SetUp copies SlotBranchMasks
// into masks_ and TearDown copies them back, because OpSlotBranch can zero a day's row in that
// shared table (see the day-six test).
class OpcodesLow : public pagestest::GameScreen, public fieldtest::FieldMap {
  protected:
    void SetUp() override {
        GameScreen::SetUp();
        PrepareField();
        g_GameRunning = 0;  // no tick: the waits inside the field's set-up return at once
        ASSERT_EQ(CreateLayers(), 1);
        ResetScriptState();
        AnimResetAll();
        // The rows are saved before any test runs a slot branch, so the copy holds the unmodified
        // table.
        std::memcpy(masks_, SlotBranchMasks, sizeof masks_);
        // Day 3 at 10:00. The second field is the day and the next two are hour and minute: the
        // day-six test overwrites the second field with 6, and OpAdvanceClock 45 from here ends at
        // 10:45.
        g_Calendar = {4, 3, 10, 0, 1, 0};
        g_WalkerPos = {60, 40};
    }
    void TearDown() override {
        // Restored first, so a zeroed day-6 row cannot leak into the next test.
        std::memcpy(SlotBranchMasks, masks_, sizeof masks_);
        AnimReleaseAll();
        AnimResetAll();
        FreeLayers();
        ReleaseField();
        ResetScriptState();
        GameScreen::TearDown();
    }

    // Assembles "label 1", the body and an end byte, and runs it once from label 1.
    void Run(const std::string& body) { RunBytes(Asm("label 1\n" + body + "\nend\n")); }
    // Each run gets a new buffer. The state is set to running because an earlier run may have
    // stopped in a wait. RunScript then goes on until an end byte, a wait or a fault.
    void RunBytes(const Bytes& b) {
        scripttest::FreshScriptBuffer();
        LoadMain(b);
        g_ScriptState = kScriptRunning;
        GotoLabel(1);
        RunScript();
    }
    // Labels that record in the area where the run arrived.
    static std::string Landings(std::initializer_list<int> labels) {
        std::string s;
        for (int l : labels)
            s += "label " + std::to_string(l) + "\nOpSetArea " + std::to_string(l) + "\nend\n";
        return s;
    }

    // One row of three bytes per table day.
    uint8_t masks_[kSlotBranchDays][3];
};

// ---- decision tables --------------------------------------------------------------------------------

TEST_F(OpcodesLow, TheTimeOfDayBranchTakesTheFlagFirstThenTheWorkingHours) {
    // With the flag bit set, every hour goes to the second label. Without it, 10:00 to 17:59 goes
    // to the first label and every other time goes to the third.
    struct Case {
        int hour, minute;
        bool flag;
        int label;
    } cases[] = {
        {9, 59, false, 0x13}, {10, 0, false, 0x11}, {17, 59, false, 0x11},
        {18, 0, false, 0x13}, {0, 0, false, 0x13},  {23, 59, false, 0x13},
        {8, 0, true, 0x12},   {12, 0, true, 0x12},  {19, 30, true, 0x12},
    };
    for (const Case& c : cases) {
        g_Calendar.Hour = c.hour;
        g_Calendar.Minute = c.minute;
        // The flag is written as 0x2 rather than 0 when clear. The cases therefore also show that
        // a different bit in the same byte does not take the flag branch.
        g_SaveBlock.StoryFlags[4] = c.flag ? 0x1 : 0x2;
        g_CurrentArea = 0;
        // The plain end right after the op means a run that does not jump leaves the area at 0,
        // which fails the check.
        Run("OpGotoByTimeOfDay 0x11, 0x12, 0x13\nend\n" + Landings({0x11, 0x12, 0x13}));
        EXPECT_FALSE(ScriptFaulted());
        EXPECT_EQ(g_CurrentArea, c.label) << c.hour << ":" << c.minute << " flag " << c.flag;
    }
}

// In these cases, on the second map the day is over from minute 30 in hours 18 and 19, but not at
// 19:00. On the first map it is over from 20:00. An over day jumps to 0xFD; otherwise the run
// falls through to OpSetArea 1.
TEST_F(OpcodesLow, TheDayEndsAtEightOnTheFirstMapAndInTheLateHalfHoursOnTheSecond) {
    struct Case {
        bool second;
        int hour, minute;
        bool over;
    } cases[] = {
        {true, 18, 29, false},  {true, 18, 30, true}, {true, 19, 0, false},   {true, 19, 30, true},
        {true, 17, 59, false},  {true, 18, 59, true}, {false, 19, 59, false}, {false, 20, 0, true},
        {false, 18, 30, false}, {false, 23, 0, true},
    };
    for (const Case& c : cases) {
        g_SaveBlock.StoryFlags[0] = c.second ? kFlagSecondMap : 0;
        g_Calendar.Hour = c.hour;
        g_Calendar.Minute = c.minute;
        g_CurrentArea = 0;
        Run("OpEndOfDayCheck\nOpSetArea 1\nend\n" + Landings({0xFD}));
        EXPECT_EQ(g_CurrentArea, c.over ? 0xFD : 1) << c.second << " " << c.hour << ":" << c.minute;
        // Op 0x17 makes the same check before it reads its operands.
        g_CurrentArea = 0;
        // Only the late case is asserted. When it is not late the op goes on to its choice, and
        // the area is left unchecked.
        Run("OpChoiceUnlessLate 0x0101, 1, 1, 2\nOpSetArea 1\nend\n" + Landings({0xFD}));
        if (c.over) {
            EXPECT_EQ(g_CurrentArea, 0xFD);
        }
    }
}

// One visit after another, counters carried on: where each op 0x34 goes.
TEST_F(OpcodesLow, TheSlotBranchCountsHitsAndMissesByDayAndSelector) {
    // The rows fit this rule. A hit lands at 0x80 plus the hit count after it, except the first
    // hit with selector 0, which lands at a label of its day (0x9D on day 3, 0x9C on day 4, 0x9A
    // on day 5). A miss lands at 0x84 plus the miss count. From the third miss on, the count stays
    // at 2 and the run lands at 0x87. For example, day 3 at 13:00 with no misses gives misses 1
    // and 0x85.
    struct Step {
        int day, hour, minute, selector;
        int label;
        int hits, misses;  // the counters after it
    };
    struct Case {
        const char* what;
        std::vector<Step> steps;
    } cases[] = {
        {"day 3: first hit, a repeat with selector 0 counted as 1, then the misses in turn",
         {{3, 10, 0, 0, 0x9D, 1, 0},
          {3, 10, 30, 4, 0x82, 2, 0},
          {3, 13, 0, 0, 0x85, 2, 1},
          {3, 13, 0, 0, 0x86, 2, 2},
          {3, 13, 0, 0, 0x87, 2, 2},
          {3, 15, 59, 0, 0x87, 2, 2}}},
        {"the first hit of each day and the selectors 1-3",
         {{2, 16, 0, 1, 0x81, 1, 0},
          {2, 17, 59, 1, 0x82, 2, 0},
          {2, 12, 59, 2, 0x83, 3, 0},
          {2, 11, 0, 7, 0x84, 4, 0}}},
        {"day 4", {{4, 10, 0, 0, 0x9C, 1, 0}}},
        {"day 5", {{5, 16, 30, 0, 0x9A, 1, 0}}},
        {"the edges of the mask on day 2",
         {{2, 9, 59, 0, 0x85, 0, 1},
          {2, 13, 0, 0, 0x86, 0, 2},
          {2, 18, 0, 0, 0x87, 0, 2},
          {2, 20, 0, 0, 0x87, 0, 2}}},
        {"day 7 and later never hit", {{7, 10, 0, 0, 0x85, 0, 1}, {14, 16, 0, 0, 0x86, 0, 2}}},
        {"days before the table count a miss",
         {{1, 10, 0, 0, 0x85, 0, 1}, {0, 10, 0, 0, 0x86, 0, 2}, {-3, 10, 0, 0, 0x87, 0, 2}}},
        {"day 6: the afternoon is no hit and leaves the counters",
         {{6, 16, 0, 0, 0x86, 0, 0}, {6, 8, 0, 0, 0x86, 0, 0}}},
    };
    for (const Case& c : cases) {
        // Counters start at zero for each case but carry from one step to the next, as they do
        // across visits.
        g_SlotHitCount = g_SlotMissCount = 0;
        for (const Step& s : c.steps) {
            g_Calendar.Day = s.day;
            g_Calendar.Hour = s.hour;
            g_Calendar.Minute = s.minute;
            // The selector is read from script variable 7.
            g_ScriptVars[7] = s.selector;
            g_CurrentArea = 0;
            Run("OpSlotBranch\nend\n" +
                Landings({0x81, 0x82, 0x83, 0x84, 0x85, 0x86, 0x87, 0x99, 0x9A, 0x9C, 0x9D}));
            EXPECT_FALSE(ScriptFaulted()) << c.what;
            EXPECT_EQ(g_CurrentArea, s.label)
                << c.what << ", day " << s.day << " " << s.hour << ":" << s.minute;
            EXPECT_EQ(g_SlotHitCount, s.hits) << c.what;
            EXPECT_EQ(g_SlotMissCount, s.misses) << c.what;
        }
    }
}

// Day 6 at 10:00 with no hits is a first hit, landing at 0x99. It clears the whole day-6 row of
// SlotBranchMasks, which is why the fixture restores the table.
TEST_F(OpcodesLow, TheFirstDaySixHitClosesDaySixForTheRestOfTheRun) {
    const std::string body = "OpSlotBranch\nend\n" + Landings({0x82, 0x83, 0x84, 0x85, 0x86, 0x87, 0x99});
    g_Calendar = {4, 6, 10, 0, 1, 0};
    Run(body);
    EXPECT_EQ(g_CurrentArea, 0x99);
    const uint8_t zero[3] = {0, 0, 0};
    EXPECT_EQ(std::memcmp(SlotBranchMasks[kSlotBranchDay6], zero, 3), 0);
    // A later visit, and one in a new game whose counters are back at 0, both miss.
    for (int hits : {1, 0}) {
        g_SlotHitCount = hits;
        g_SlotMissCount = 0;
        g_Calendar.Hour = 11;
        Run(body);
        EXPECT_EQ(g_CurrentArea, 0x86) << hits;
        EXPECT_EQ(g_SlotMissCount, 0);
    }
    // The other days keep their masks.
    g_Calendar.Day = 5;
    g_SlotHitCount = 0;
    // The day-5 landing is not among the body's labels, so it is appended. Hit count 0 makes this
    // a first hit, which goes to the day label.
    Run(body + Landings({0x9A}));
    EXPECT_EQ(g_CurrentArea, 0x9A);
}

// Each row: the rotation before, the flag, and the text shown.
TEST_F(OpcodesLow, TheRotationsPickTheirTextsAndStayInsideTheirOperands) {
    // The OpTextRotate rows fit this rule: text index = min(rotation, last), and the byte counter
    // goes up by one with wrap. For example, 255 shows the third text and leaves 0. The OpTextPair
    // rows fit index = rotation, plus 2 when flag 9 is set, held to 3, and the counter is set to
    // 1. For example, rotation 2 with the flag gives 4, held to 3, so 0x34.
    struct Case {
        const char* body;
        int rotation;
        bool flag9;
        uint32_t text;
        int rotationAfter;
    } cases[] = {
        {"OpTextRotate 0x11, 0x12, 0x13", 0, false, 0x11, 1},
        {"OpTextRotate 0x11, 0x12, 0x13", 1, false, 0x12, 2},
        {"OpTextRotate 0x11, 0x12, 0x13", 2, false, 0x13, 3},
        {"OpTextRotate 0x11, 0x12, 0x13", 3, false, 0x13, 4},
        {"OpTextRotate 0x11, 0x12, 0x13", 200, false, 0x13, 201},
        {"OpTextRotate 0x11, 0x12, 0x13", 255, false, 0x13, 0},  // the counter wraps
        {"OpTextRotate 0x21", 7, false, 0x21, 8},
        {"OpTextPair 0x31, 0x32, 0x33, 0x34", 0, false, 0x31, 1},
        {"OpTextPair 0x31, 0x32, 0x33, 0x34", 1, false, 0x32, 1},
        {"OpTextPair 0x31, 0x32, 0x33, 0x34", 0, true, 0x33, 1},
        {"OpTextPair 0x31, 0x32, 0x33, 0x34", 1, true, 0x34, 1},
        {"OpTextPair 0x31, 0x32, 0x33, 0x34", 2, false, 0x33, 1},
        {"OpTextPair 0x31, 0x32, 0x33, 0x34", 2, true, 0x34, 1},  // held to the last text
        {"OpTextPair 0x31, 0x32, 0x33, 0x34", 250, false, 0x34, 1},
    };
    for (const Case& c : cases) {
        // The rotation counter is one byte; the cast lets 255 and 250 be set directly.
        g_TextRotation = static_cast<uint8_t>(c.rotation);
        g_SaveBlock.StoryFlags[9] = c.flag9 ? 0x1 : 0;
        g_TextNumber = 0;
        // OpCountA after the op shows whether the run went past it.
        Run(std::string(c.body) + "\nOpCountA");
        const std::string what = std::string(c.body) + " at " + std::to_string(c.rotation);
        EXPECT_FALSE(ScriptFaulted()) << what;
        EXPECT_EQ(g_TextNumber, c.text) << what;
        EXPECT_EQ(g_ScriptState, kScriptWaitText) << what;
        EXPECT_EQ(g_TextRotation, c.rotationAfter) << what;
        // 0x70 is OpCountA. Finding it at the program counter means the text op stopped the run
        // for its text wait before OpCountA ran.
        EXPECT_EQ(g_ScriptBuffer[g_ScriptPc], 0x70) << what << ": the run stopped right behind the texts";
    }
}

TEST_F(OpcodesLow, FiveVisitsOfAThreeTextRotationAfterAResetShowTheLastOneThreeTimes) {
    // Label 2 resets the rotation once. Each visit then re-enters label 1 from a running state, as
    // a new arrival would.
    const Bytes b = Asm("label 1\nOpTextRotate 0x11, 0x12, 0x13\nend\nlabel 2\nOpResetRotation\nend\n");
    scripttest::FreshScriptBuffer();
    LoadMain(b);
    GotoLabel(2);
    RunScript();
    std::vector<uint32_t> shown;
    for (int visit = 0; visit < 5; ++visit) {
        g_TextNumber = 0;
        g_ScriptState = kScriptRunning;
        GotoLabel(1);
        RunScript();
        shown.push_back(g_TextNumber);
    }
    EXPECT_EQ(shown, (std::vector<uint32_t>{0x11, 0x12, 0x13, 0x13, 0x13}));
}

// ---- operands outside their tables ------------------------------------------------------------------

TEST_F(OpcodesLow, AnIndexOutsideItsTableIsOneScriptErrorAndTheRunStopsWithNothingChanged) {
    // Each row is raw opcode bytes with one index past its table. mapFlags goes into story flag 0
    // to pick the map, and area is the current area that op 0x2C reads.
    struct Case {
        const char* what;
        Bytes instruction;
        uint32_t mapFlags = 0;
        int area = 0;
    } cases[] = {
        {"layer record 51", {0x00, 51, 0}},
        {"layer 9 of a load", {0x00, 0, 9}},
        {"empty sheet row 0", {0x01, 0, 0, 0}},
        {"sheet 47", {0x01, 47, 0, 0}},
        {"descriptor 53", {0x01, 1, 53, 0}},
        {"variable 8 of a sheet load", {0x01, 1, 0, 8}},
        {"variable 8 of a play", {0x05, 8}},
        {"variable 255 of a stop", {0x06, 255}},
        {"variable 8 of a pause", {0x07, 8}},
        {"layer 9 shown", {0x08, 0, 9}},
        {"layer 200 erased", {0x09, 0, 200}},
        {"layer 9 captured", {0x0A, 0, 9}},
        {"layer 9 erased on both", {0x0B, 0, 9}},
        {"picture 21", {0x0D, 21}},
        {"work operand 3 grabbed", {0x22, 3}},
        {"work operand 3 put back", {0x23, 3}},
        {"an empty record row", {0x3A, 'X', 0, 1, 0}},
        {"record 25", {0x3A, 'X', 0, 25, 0}},
        {"variable 8 of a file load", {0x3A, 'X', 0, 0, 8}},
        {"area 21 on the first map", {0x2C}, 0, 21},
        {"area 9 on the second map", {0x2C}, kFlagSecondMap, 9},
        {"a negative area", {0x2C}, 0, -1},
        {"walk position 25 on the first map", {0x3F, 1, 0, 25, 0, 5, 0}},
        {"walk position 13 on the second map", {0x3F, 1, 0, 13, 0, 5, 0}, kFlagSecondMap},
        {"a rotation of no texts", {0x2F, 0}},
    };
    // A readable 8x8 file named X exists, so the 0x3A rows fail on their index and not on a
    // missing file.
    quvtest::WriteFile("X", Bmp8(8, 8, std::vector<uint8_t>(64, 7)));
    for (const Case& c : cases) {
        // Built by hand: a label-1 header for RunBytes to start at, the bad instruction, then
        // OpCountA (0x70) and the end byte.
        Bytes b = {0xFE, 0x01};
        b.insert(b.end(), c.instruction.begin(), c.instruction.end());
        b.insert(b.end(), {0x70, 0xFF});
        g_SaveBlock.StoryFlags[0] = c.mapFlags;
        g_CurrentArea = c.area;
        g_CounterA = 0;
        std::memset(g_ScriptVars, 0, sizeof g_ScriptVars);
        const Pixels before[2] = {Read(g_Pages[0]), Read(g_Pages[1])};
        // Clearing the captured log makes CountLogged see only this run.
        capture->lines.clear();
        RunBytes(b);
        EXPECT_TRUE(ScriptFaulted()) << c.what;
        EXPECT_EQ(CountLogged("script error"), 1) << c.what;
        // A counter still at 0 means OpCountA behind the bad instruction never ran.
        EXPECT_EQ(g_CounterA, 0) << c.what << ": the run went on";
        // A fault leaves the state as running rather than entering a wait.
        EXPECT_EQ(g_ScriptState, kScriptRunning) << c.what;
        EXPECT_EQ(g_TextNumber, 0u) << c.what;
        // Nothing may be loaded, stored or drawn before the index is rejected: channels, layers,
        // variables, draw page and both pages are all compared with their state before the run.
        for (int ch = 0; ch < kAnimChannelCount; ++ch) EXPECT_EQ(g_AnimPicture[ch], nullptr) << c.what;
        for (int l = 0; l < kLayerCount; ++l) EXPECT_EQ(g_LayerPictures[l], nullptr) << c.what;
        for (int v = 0; v < kScriptVarCount; ++v) EXPECT_EQ(g_ScriptVars[v], 0) << c.what;
        EXPECT_EQ(g_DrawPage, g_ShownPage) << c.what;
        EXPECT_EQ(Read(g_Pages[0]).data, before[0].data) << c.what;
        EXPECT_EQ(Read(g_Pages[1]).data, before[1].data) << c.what;
    }
}

// ---- one instance of every instruction --------------------------------------------------------------

std::vector<uint8_t> Picture(int w, int h) {
    return pagestest::Pattern(w, h);
}

// One assembled instruction with its set-up and checks. The loop takes a zero state
// (kScriptRunning) to mean the run went on.
struct Instance {
    const char* source;
    std::function<void()> before;  // the state it starts from, besides the fixture's
    ScriptState state;             // the wait it leaves; kScriptRunning: the run went on
    std::function<void()> check;
};

TEST_F(OpcodesLow, EveryInstructionTakesItsOperandsAndDoesItsWork) {
    const std::vector<uint8_t> full = Picture(640, 480);
    // The files are written under the names the tables give, so each load finds its file.
    quvtest::WriteFile(PictureNames[1], Bmp8(640, 480, full));
    quvtest::WriteFile(PlacePicturesMap1[2], Bmp8(640, 480, full));
    // A layer of the single value 90 lets a pixel check tell whether the layer is on a page.
    quvtest::WriteFile(LayerRecords[3].file, Bmp8(64, 40, std::vector<uint8_t>(64 * 40, 90)));
    quvtest::WriteFile(AnimSheetNames[1], Bmp8(480, 240, Picture(480, 240)));
    quvtest::WriteFile("MA08.BMP", Bmp8(1024, 256, Picture(1024, 256)));
    quvtest::WriteFile("SHEET.BMP", Bmp8(400, 200, Picture(400, 200)));
    const int hidden = 1;  // the fixture shows page 0
    // The two pages get different patterns, so any copy between them shows up.
    auto paint = [] {
        pagestest::PaintPattern(g_Pages[0], 0);
        pagestest::PaintPattern(g_Pages[1], 9);
    };
    // The channel ends up in variable 2. Ops such as "OpAnimPlay 2" take that variable, whose
    // value 0 is the channel.
    auto loadChannel = [] {
        g_ScriptVars[2] = AnimLoad("SHEET.BMP", &AnimRecords[9]);
        ASSERT_EQ(g_ScriptVars[2], 0);
    };
    Pixels saved;
    // Returns a check that the shown text number is n.
    const auto text = [](uint32_t n) { return [n] { EXPECT_EQ(g_TextNumber, n); }; };
    const auto palette = [] { EXPECT_EQ(g_PaletteSaved, 1); };

    const Instance instances[] = {
        {"OpLoadLayer 3, 4", nullptr, kScriptRunning,
         [] {
             ASSERT_NE(g_LayerPictures[4], nullptr);
             EXPECT_EQ(g_LayerPictures[3], nullptr);
         }},
        {"OpLoadAnimSheet 1, 2, 5", nullptr, kScriptRunning,
         [] {
             // Variable 5 receives the channel, 0 here, and the channel takes its cel count from
             // descriptor 2.
             EXPECT_EQ(g_ScriptVars[5], 0);
             ASSERT_NE(g_AnimPicture[0], nullptr);
             EXPECT_EQ(g_AnimCelCount[0], static_cast<uint32_t>(AnimDescs[2].anim.celCount));
         }},
        {"OpAnimPlay 2", loadChannel, kScriptRunning, [] { EXPECT_TRUE(g_AnimFlags[0] & kAnimPlaying); }},
        {"OpAnimStop 2",
         [&] {
             loadChannel();
             AnimPlay(0);
         },
         kScriptRunning, [] { EXPECT_EQ(g_AnimFlags[0], 0); }},
        {"OpAnimPause 2",
         [&] {
             loadChannel();
             AnimPlay(0);
         },
         kScriptRunning,
         [] {
             EXPECT_FALSE(g_AnimFlags[0] & kAnimPlaying);
             EXPECT_TRUE(g_AnimFlags[0] & kAnimInUse);
         }},
        {"OpLayerShow 7, 4",
         [&] {
             paint();
             LayerLoad(4, &LayerRecords[3]);
         },
         kScriptRunning, [] { EXPECT_EQ(Read(g_Pages[0]).at(0, 0), 90); }},
        {"OpLayerErase 7, 4",
         [&] {
             paint();
             saved = Read(g_Pages[0]);
             LayerLoad(4, &LayerRecords[3]);
             LayerShow(4);
         },
         kScriptRunning, [&] { EXPECT_EQ(Read(g_Pages[0]).data, saved.data); }},
        {"OpLayerCaptureAndShow 7, 4",
         [&] {
             paint();
             LayerLoad(4, &LayerRecords[3]);
         },
         kScriptRunning,
         [&] {
             // The layer shows on page 0, and the hidden page matches the shown page outside it.
             EXPECT_EQ(Read(g_Pages[0]).at(0, 0), 90);
             EXPECT_EQ(Read(g_Pages[hidden]).at(100, 100), Read(g_Pages[0]).at(100, 100));
         }},
        {"OpLayerEraseBoth 7, 4",
         [&] {
             paint();
             LayerLoad(4, &LayerRecords[3]);
             LayerCaptureAndShow(4);
         },
         kScriptRunning,
         [&] {
             EXPECT_NE(Read(g_Pages[0]).at(0, 0), 90);
             EXPECT_NE(Read(g_Pages[hidden]).at(0, 0), 90);
         }},
        {"OpShowPicture 1", paint, kScriptRunning,
         [&] {
             EXPECT_EQ(Read(g_Pages[hidden]).data, full);
             EXPECT_EQ(LastPictureName(), PictureNames[1]);
         }},
        {"OpCopyPictureWindow", paint, kScriptRunning,
         [&] {
             const Pixels shown = Read(g_Pages[0]), back = Read(g_Pages[hidden]);
             EXPECT_EQ(shown.at(64, 0), back.at(64, 0));
             EXPECT_EQ(shown.at(575, 303), back.at(575, 303));
             EXPECT_NE(shown.at(63, 0), back.at(63, 0));
         }},
        {"OpClearPictureWindow", paint, kScriptRunning,
         [&] {
             const Pixels shown = Read(g_Pages[0]);
             EXPECT_EQ(shown.at(64, 0), 0);
             EXPECT_EQ(shown.at(575, 303), 0);
             EXPECT_NE(shown.at(63, 0), 0);
         }},
        {"OpRestorePalette10", nullptr, kScriptRunning, palette},
        {"OpRestorePalette11", nullptr, kScriptRunning, palette},
        {"OpRestorePalette12", nullptr, kScriptRunning, palette},
        {"OpRestorePalette13", nullptr, kScriptRunning, palette},
        {"OpRestorePalette14", nullptr, kScriptRunning, palette},
        {"OpRestorePalette15", nullptr, kScriptRunning, palette},
        {"OpRestorePalette38", nullptr, kScriptRunning, palette},
        {"OpRestorePalette3B", nullptr, kScriptRunning, palette},
        {"OpRestorePalette3C", nullptr, kScriptRunning, palette},
        {"OpShowCursor", [] { g_CursorVisible = 0; }, kScriptRunning,
         [] { EXPECT_NE(g_CursorVisible.load(), 0); }},
        {"OpHideCursor", [] { g_CursorVisible = 1; }, kScriptRunning,
         [] { EXPECT_EQ(g_CursorVisible.load(), 0); }},
        {"OpEndOfDayCheck", [] { g_Calendar.Hour = 19; }, kScriptRunning, nullptr},
        {"OpDrawOnHidden", nullptr, kScriptRunning, [&] { EXPECT_EQ(g_DrawPage, hidden); }},
        {"OpDrawOnShown", [] { DrawOnHiddenPage(); }, kScriptRunning, [] { EXPECT_EQ(g_DrawPage, 0); }},
        {"OpLoadSpriteSetMa08", nullptr, kScriptRunning,
         [] {
             // The sprite set loads four channels and stores channel k in variable k.
             for (int k = 0; k < 4; ++k) {
                 EXPECT_EQ(g_ScriptVars[k], k);
                 EXPECT_NE(g_AnimPicture[k], nullptr);
             }
         }},
        {"OpGrabToWork 0", paint, kScriptRunning,
         [] {
             // Operand 0 fills work surface 2 with page 0 down to (639,399), while work surface 0
             // stays different.
             const Pixels work = Read(g_WorkSurfaces[2]), page = Read(g_Pages[0]);
             EXPECT_EQ(work.at(0, 0), page.at(0, 0));
             EXPECT_EQ(work.at(639, 399), page.at(639, 399));
             EXPECT_NE(Read(g_WorkSurfaces[0]).at(639, 399), page.at(639, 399));
         }},
        {"OpPutFromWork 2",
         [&] {
             paint();
             pagestest::FillWith(g_WorkSurfaces[0], 77);
         },
         kScriptRunning,
         [] {
             // Operand 2 puts work surface 0, filled with 77, over the whole page.
             EXPECT_EQ(Read(g_Pages[0]).at(0, 0), 77);
             EXPECT_EQ(Read(g_Pages[0]).at(639, 479), 77);
         }},
        {"OpShowPictureFileHidden \"H05.BMP\"", nullptr, kScriptRunning, nullptr},
        {"OpTextByFlag9 0x101, 0x102", nullptr, kScriptWaitText, text(0x101)},
        {"OpTextByFlag9 0x101, 0x102", [] { g_SaveBlock.StoryFlags[9] = 1; }, kScriptWaitText, text(0x102)},
        {"OpTextByFlag6 0x101, 0x102", [] { g_SaveBlock.StoryFlags[9] = 1; }, kScriptWaitText, text(0x101)},
        {"OpTextByFlag6 0x101, 0x102", [] { g_SaveBlock.StoryFlags[6] = 1; }, kScriptWaitText, text(0x102)},
        {"OpTextByFlag9Bit1 0x101, 0x102", [] { g_SaveBlock.StoryFlags[9] = 1; }, kScriptWaitText,
         text(0x101)},
        {"OpTextByFlag9Bit1 0x101, 0x102", [] { g_SaveBlock.StoryFlags[9] = 2; }, kScriptWaitText,
         text(0x102)},
        {"OpTextBySelector 1, 2, 3, 0xFFFF", [] { g_ScriptVars[7] = 4; }, kScriptWaitText, text(1)},
        {"OpTextBySelector 1, 2, 3, 0xFFFF", [] { g_ScriptVars[7] = 6; }, kScriptWaitText, text(3)},
        {"OpTextBySelector 1, 2, 3, 0xFFFF", [] { g_ScriptVars[7] = -1; }, kScriptWaitText, text(0xFFFF)},
        {"OpEnterPlace",
         [&] {
             // Area 2's picture is drawn to the hidden page and appears on the shown page. The
             // high bits of the walker flags are cleared: 0xF003 becomes 0x003.
             paint();
             g_CurrentArea = 2;
             g_WalkerFlags = 0xF003;
         },
         kScriptRunning,
         [&] {
             EXPECT_EQ(Read(g_Pages[hidden]).data, full);
             EXPECT_EQ(Read(g_Pages[0]).at(100, 100), full[100 * 640 + 100]);
             EXPECT_EQ(g_WalkerFlags, 0x003);
         }},
        {"OpAdvanceClock 45", nullptr, kScriptRunning,
         [] {
             // 10:00 plus 45 minutes.
             EXPECT_EQ(g_Calendar.Hour, 10);
             EXPECT_EQ(g_Calendar.Minute, 45);
         }},
        {"OpLoadAnimFile \"SHEET.BMP\", 9, 6", nullptr, kScriptRunning,
         [] {
             EXPECT_EQ(g_ScriptVars[6], 0);
             EXPECT_EQ(g_AnimCelCount[0], 2u);
             EXPECT_EQ(LastPictureName(), "SHEET.BMP");
         }},
        {"OpWalkTo 0x0003, 3, 0, 0x0105", nullptr, kScriptWaitWalkToEntrance,
         [] {
             // With a third operand of 0 the target comes from the first map's positions and the
             // run waits at the entrance. The party bits take the first operand.
             EXPECT_EQ(g_WalkTarget.x, WalkPositions1[3].x);
             EXPECT_EQ(g_WalkTarget.y, WalkPositions1[3].y);
             EXPECT_EQ(g_WalkerFlags & kPartyMask, 0x003);
             EXPECT_EQ(g_TextNumber, 0x105u);
         }},
        {"OpWalkTo 0x0001, 12, 2, 0x0106", [] { g_SaveBlock.StoryFlags[0] = kFlagSecondMap; },
         kScriptWaitWalkDone,
         [] {
             // Third operand 2 on the second map waits for the walk to end instead.
             EXPECT_EQ(g_WalkTarget.x, WalkPositions2[12].x);
             EXPECT_EQ(g_WalkTarget.y, WalkPositions2[12].y);
             EXPECT_EQ(g_TextNumber, 0x106u);
         }},
        {"OpWalkTo 0x0001, 17, 0, 0x0107",
         [&] {
             paint();
             g_CurrentArea = g_CurrentPlace = 17;
         },
         kScriptRunning,
         [] {
             // The place is already current, so there is no walk and no text. The picture window
             // is cleared and the walker flags take the first operand.
             EXPECT_EQ(g_TextNumber, 0u);
             EXPECT_EQ(Read(g_Pages[0]).at(64, 0), 0);
             EXPECT_EQ(g_WalkerFlags, 1);
         }},
        {"OpWalkTo 0x0001, 4, 0, 0x0107",
         [] {
             g_SaveBlock.StoryFlags[0] = kFlagSecondMap;
             g_CurrentArea = g_CurrentPlace = 4;
             g_Calendar.Day = 10;
         },
         kScriptRunning,
         [] {
             // On the second map, place 4 on day 10 adds 0x4 to story flag 0 without a text.
             EXPECT_EQ(g_SaveBlock.StoryFlags[0], kFlagSecondMap | 0x4);
             EXPECT_EQ(g_TextNumber, 0u);
         }},
        {"OpWalkTo 0x0001, 4, 0, 0x0107",
         [&] {
             paint();
             g_SaveBlock.StoryFlags[0] = kFlagSecondMap;
             g_CurrentArea = g_CurrentPlace = 4;
             g_Calendar.Day = 9;
         },
         kScriptRunning,
         [] {
             // On day 9 the flag stays as it was and the window is cleared.
             EXPECT_EQ(g_SaveBlock.StoryFlags[0], kFlagSecondMap);
             EXPECT_EQ(Read(g_Pages[0]).at(64, 0), 0);
         }},
    };
    // The instances share one fixture, so each one starts from rebuilt layers, a new field and
    // zeroed save, variables, clock, area, text and pages.
    for (const Instance& in : instances) {
        SCOPED_TRACE(in.source);
        AnimReleaseAll();
        AnimResetAll();
        FreeLayers();
        ASSERT_EQ(CreateLayers(), 1);
        PrepareField();
        g_WalkerPos = {60, 40};
        g_SaveBlock = {};
        std::memset(g_ScriptVars, 0, sizeof g_ScriptVars);
        g_Calendar = {4, 3, 10, 0, 1, 0};
        g_CurrentArea = g_CurrentPlace = 0;
        g_TextNumber = 0;
        g_CounterA = 0;
        g_PaletteSaved = 0;
        SetDrawPage(0);
        SetShownPage(0);
        if (in.before)
            in.before();
        const Bytes b = Asm(std::string("label 1\n") + in.source + "\nOpCountA\nend\n");
        // Asm puts a one-byte end last, so OpCountA sits two bytes from the end.
        const uint32_t behind = static_cast<uint32_t>(b.size()) - 2;  // where OpCountA stands
        RunBytes(b);
        EXPECT_FALSE(ScriptFaulted());
        EXPECT_EQ(g_ScriptState, in.state);
        // A wait must leave the program counter on OpCountA; a run that goes on must have run it
        // once.
        if (in.state) {
            EXPECT_EQ(g_ScriptPc, behind);
        } else {
            EXPECT_EQ(g_CounterA, 1) << "the run went on behind the operands";
        }
        if (in.check)
            in.check();
        // No wait state is left for the next instance or TearDown.
        g_ScriptState = kScriptRunning;
    }
}

}  // namespace
