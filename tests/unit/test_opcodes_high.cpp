// labels: asan
// The instructions 0x40-0x98: the decisions of the day-end branch, the schedule test and the flag and
// unlock tests; the new-day hooks, the two-file load, the return from an event and every checked index
// operand; and one assembled instance of each instruction run from a known state, with where the run
// lands, the wait it leaves and what it changed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "graphics/anim.h"
#include "script/opcodes_high.h"
#include "script/schedule.h"
#include "script_test_util.h"
#include "unit/field_fixture.h"
#include "unit/test_typewriter_support.h"

namespace {

using pagestest::Read;
using scripttest::Asm;
using scripttest::Bytes;
using scripttest::LoadMain;

// ---- the state-only instructions ------------------------------------------------------------------

class OpsHigh : public scripttest::ScriptTest {
  protected:
    // Each test starts from the same field state and calendar. The gallery state starts at
    // kGalleryEndingStart so that the instance cases can tell OpReplayBackToMenu, which moves it
    // to kGalleryOpen, from OpClickWait, which leaves it where it was.
    void SetUp() override {
        ScriptTest::SetUp();
        ResetFieldState();
        // By the field order that OpSetCalendar and the save-menu test bear out (month, day, hour,
        // minute, weekday, redraw flags), this is month 4, day 3, 10:00, weekday 1, with no redraw
        // flags.
        g_Calendar = {4, 3, 10, 0, 1, 0};
        g_GameRunning = 0;  // the blocking waits return at once
        g_ListBusy = 0;
        g_GalleryState = kGalleryEndingStart;
    }
    // Puts the list-busy word and the gallery state back, so no other test sees the values these
    // cases leave.
    void TearDown() override {
        g_ListBusy = 0;
        g_GalleryState = kGalleryOpen;
        ResetFieldState();
        ScriptTest::TearDown();
    }
    // Label 1 runs `body`; each label in `targets` sets the place to its own number and ends.
    void RunAt1(const std::string& body, const std::vector<int>& targets = {}) {
        // The body falls through into OpSetPlace kWentOn, so a run that goes on behind the
        // instruction leaves 0xEE as the place. For example, RunAt1("OpScheduleTest 4, 2", {2})
        // assembles label 1, the test, OpSetPlace 238 and end, then label 2 with OpSetPlace 2 and
        // end.
        std::string src = "label 1\n" + body + "\nOpSetPlace " + std::to_string(kWentOn) + "\nend\n";
        for (int t : targets)
            src += "label " + std::to_string(t) + "\nOpSetPlace " + std::to_string(t) + "\nend\n";
        LoadMain(Asm(src));
        // Zeroed first, so a place of 0 after the run means that neither a target label nor the
        // trailing OpSetPlace ran: the instruction stopped the run with a script error or a wait.
        g_CurrentPlace = 0;
        GotoLabel(1);
        RunScript();
    }
    // The place a label set, or -1 when the run went on behind the instruction.
    static constexpr int kWentOn = 0xEE;
    // Gives -1 for a fall-through, the label's number when a target was taken, and 0 when nothing
    // set the place.
    static int Landed() { return g_CurrentPlace == kWentOn ? -1 : g_CurrentPlace; }
};

// Each case sets the day, counters A and B and story bit 0x4, then checks which label the branch
// picked. Bit 0x4 survives only in the day-3 case with A 9 and B 1; every other case clears it.
TEST_F(OpsHigh, TheDayEndBranchGoesByTheDayAndTheCountsOfIt) {
    struct Case {
        int day, a, b;
        bool alt;   // story word 0 bit 0x4
        int label;  // where the run went
        bool altAfter;
    } cases[] = {
        {3, 9, 1, false, 0xFC, false},      {3, 8, 2, false, 0xFA, false},  {3, 9, 2, false, 0x98, false},
        {3, 9, 2, true, 0x99, false},       {3, 9, 1, true, 0xFC, true},    {8, 2, 0, false, 0xF8, false},
        {8, 3, 0, true, 0x99, false},       {2, 0, 0, false, 0x9A, false},  {6, 5, 3, false, 0xFC, false},
        {6, 4, 4, false, 0xFA, false},      {6, 5, 4, true, 0x98, false},   {9, 0, 0, false, 0xF8, false},
        {10, 0, 0, true, 0xA0, false},      {13, 2, 0, false, 0x97, false}, {13, 1, 0, false, 0xF8, false},
        {12, 200, 200, false, 0x98, false},
    };
    // Every label the branch can pick exists here and only records its own number, so the place
    // tells which one was taken.
    const std::vector<int> targets = {0x97, 0x98, 0x99, 0x9A, 0x9B, 0x9F, 0xA0, 0xF8, 0xFA, 0xFC};
    for (const Case& c : cases) {
        SCOPED_TRACE("day " + std::to_string(c.day) + " A " + std::to_string(c.a) + " B " +
                     std::to_string(c.b) + (c.alt ? " alt" : ""));
        g_Calendar.Day = c.day;
        g_CounterA = static_cast<uint8_t>(c.a);
        g_CounterB = static_cast<uint8_t>(c.b);
        // Bits 0x0101 are set beside bit 0x4 so the check below can show that the branch changes
        // no story bit other than 0x4.
        g_SaveBlock.StoryFlags[0] = 0x0101 | (c.alt ? 0x4u : 0u);
        // The walker flags' high bits 0xF000 are set so the check can show that the branch drops
        // them and keeps the low party bits 0x000D.
        g_WalkerFlags = 0xF00D;
        g_ShownParty = 0x000D;
        RunAt1("OpDayEnd", targets);
        EXPECT_FALSE(ScriptFaulted());
        EXPECT_EQ(g_CurrentPlace, c.label);
        EXPECT_EQ(g_SaveBlock.StoryFlags[0], 0x0101 | (c.altAfter ? 0x4u : 0u));
        EXPECT_EQ(g_WalkerFlags, 0x000D) << "the party stays, no marker is kept";
        EXPECT_EQ(g_ShownParty, 0);
    }
}

// Days 2 to 13 are the only ones the branch accepts. Each day outside that range must add exactly
// one line to Lines() and leave both the place and the walker flags as they were.
TEST_F(OpsHigh, TheDayEndBranchOutsideDays2To13IsAScriptError) {
    for (int day : {-5, 0, 1, 14, 15, 1000}) {
        SCOPED_TRACE(day);
        g_Calendar.Day = day;
        g_WalkerFlags = 0xF001;
        // Taken before the run, so the check can count the lines that this one script error adds.
        const size_t before = Lines();
        RunAt1("OpDayEnd", {0x97, 0x98, 0x9A, 0xF8, 0xFA, 0xFC});
        EXPECT_TRUE(ScriptFaulted());
        EXPECT_EQ(Lines(), before + 1);
        EXPECT_EQ(g_CurrentPlace, 0) << "no label was taken";
        EXPECT_EQ(g_WalkerFlags, 0xF001) << "nothing changed before the check";
    }
}

// The cases place a visit in 24 half-hour slots, from 8:00 to 19:30, as bits of the slot mask. The
// bit is (hour - 8) * 2 + minute / 30; for example, 19:45 gives 11 * 2 + 1 = 23, the bit 1u << 23
// that the last-slot case sets. Times before 8:00 fall into slot 0, and 20:00 and later match no
// bit.
TEST_F(OpsHigh, TheScheduleTestTakesTheFirstEntryOpenNowWithVisitsLeftAndNoLock) {
    struct Entry {
        int column;
        uint32_t mask;
        uint8_t state, lock;
    };
    struct Case {
        const char* what;
        std::vector<Entry> entries;
        int row, hour, minute, coin;
        int landed;  // 2 jumped to L, -1 went on
        uint8_t latch;
    } cases[] = {
        {"an empty row", {}, 4, 8, 0, 0, -1, 0},
        {"an open entry with a visit left", {{0, 0x1, 0x01, 0}}, 4, 8, 0, 0, 2, 0},
        {"no visits left", {{0, 0x1, 0x10, 0}}, 4, 8, 0, 0, -1, 0},
        {"locked", {{0, 0x1, 0x01, 1}}, 4, 8, 0, 0, -1, 0},
        {"not open this half hour", {{0, 0x2, 0x01, 0}}, 4, 8, 0, 0, -1, 0},
        {"the second half hour", {{0, 0x2, 0x01, 0}}, 4, 8, 30, 0, 2, 0},
        {"before 8:00 counts as the first slot", {{0, 0x1, 0x01, 0}}, 4, 6, 10, 0, 2, 0},
        {"the last slot, 19:30", {{13, 1u << 23, 0x03, 0}}, 4, 19, 45, 0, 2, 0},
        {"20:00 names no slot", {{0, 0xFFFFFF, 0x03, 0}}, 4, 20, 0, 0, -1, 0},
        {"passes over entries that do not qualify",
         {{0, 0x1, 0x00, 0}, {1, 0x1, 0x01, 2}, {6, 0x1, 0x02, 0}},
         4,
         8,
         0,
         0,
         2,
         0},
        {"a shared entry on the coin's set side", {{0, 0x1, 0x21, 0}}, 4, 8, 0, 1, 2, 0xFF},
        {"a shared entry on the clear side ends the test",
         {{0, 0x1, 0x21, 0}, {1, 0x1, 0x01, 0}},
         4,
         8,
         0,
         0,
         -1,
         0},
        {"another row's entries do not count", {{0, 0x1, 0x01, 0}}, 5, 8, 0, 0, -1, 0},
        {"the last row", {{3, 0x1, 0x01, 0}}, 31, 8, 0, 0, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from an empty table, so only its own entries can qualify.
        std::memset(g_ScheduleTable, 0, sizeof g_ScheduleTable);
        // The other-row case writes its entry into row 4 while the instruction tests row 5
        // (c.row), so a qualifying entry exists but in the wrong row.
        const int row = c.what == std::string("another row's entries do not count") ? 4 : c.row;
        for (const Entry& e : c.entries) {
            // The entry accessor reads and writes g_ScheduleTable, so these writes are what the
            // instruction sees.
            ScheduleEntry at = ScheduleAt(row, e.column);
            at.SetSlotMask(e.mask);
            at.State() = e.state;
            at.Lock() = e.lock;
        }
        g_Calendar.Hour = c.hour;
        g_Calendar.Minute = c.minute;
        // Variable 7 gives the coin's side, and the two values differ only in their lowest bit.
        // Only a shared entry tested with the set side leaves 0xFF in the latch.
        g_ScriptVars[7] = c.coin ? 0x13 : 0x12;
        g_SharedLatch = 0;
        RunAt1("OpScheduleTest " + std::to_string(c.row) + ", 2", {2});
        EXPECT_FALSE(ScriptFaulted());
        EXPECT_EQ(Landed(), c.landed);
        EXPECT_EQ(g_SharedLatch, c.latch);
    }
}

// OpGotoIfFlags jumps when the story word masked to its low 16 bits shares a bit with the mask.
// OpGotoUnlessUnlocked jumps when the unlock flags share no bit with the mask, which is why mask
// 0x00 jumps even with all flags set.
TEST_F(OpsHigh, TheFlagAndUnlockTestsJumpByTheirBits) {
    struct Case {
        const char* body;
        int word;
        uint32_t flags;
        uint8_t unlock;
        int landed;
    } cases[] = {
        {"OpGotoIfFlags 3, 0x0001, 2", 3, 0x10000, 0, -1},  // only the low 16 bits are tested
        {"OpGotoIfFlags 3, 0x0004, 2", 3, 0x0006, 0, 2},
        {"OpGotoIfFlags 14, 0x8000, 2", 14, 0x8000, 0, 2},
        {"OpGotoIfFlags 0, 0xFFFF, 2", 0, 0xFFFF0000, 0, -1},
        {"OpGotoUnlessUnlocked 0x01, 2", 0, 0, 0x03, -1},
        {"OpGotoUnlessUnlocked 0x02, 2", 0, 0, 0x01, 2},
        {"OpGotoUnlessUnlocked 0x00, 2", 0, 0, 0xFF, 2},
        {"OpGotoUnlessUnlocked 0x80, 2", 0, 0, 0x80, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        // The whole save block is zeroed, so only the one word each case sets can affect the test.
        std::memset(&g_SaveBlock, 0, sizeof g_SaveBlock);
        g_SaveBlock.StoryFlags[c.word] = c.flags;
        g_UnlockFlags = c.unlock;
        g_CounterB = 0;
        RunAt1(c.body, {2});
        EXPECT_FALSE(ScriptFaulted());
        EXPECT_EQ(Landed(), c.landed);
    }
}

// The jump fires only while bit 0x2000 of story word 0 is set, and it clears that bit while
// keeping the others. For example, 0x2005 jumps and leaves 0x0005, and 0xDFFF, which has every low
// bit except 0x2000, goes on.
TEST_F(OpsHigh, TheOnceJumpTakesItsBitAndJumpsOnlyWhileItIsSet) {
    struct Case {
        uint32_t word0;
        bool jumps;
        uint32_t after;
    } cases[] = {{0x2000, true, 0}, {0x2005, true, 0x0005}, {0x0005, false, 0x0005}, {0xDFFF, false, 0xDFFF}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word0);
        g_SaveBlock.StoryFlags[0] = c.word0;
        g_CounterA = g_CounterB = 0;
        // The two paths record different counters: the jump runs OpCountA at @there, and going on
        // runs OpCountB.
        LoadMain(Asm("label 1\nOpJumpOnceIfFlag2000 @there\nOpCountB\nend\n@there:\nOpCountA\nend\n"));
        GotoLabel(1);
        RunScript();
        EXPECT_EQ(g_CounterA, c.jumps ? 1 : 0);
        EXPECT_EQ(g_CounterB, c.jumps ? 0 : 1);
        EXPECT_EQ(g_SaveBlock.StoryFlags[0], c.after);
    }
    // Twice in a row: the second run finds the bit clear and goes on behind the word.
    g_SaveBlock.StoryFlags[0] = 0x2000;
    // The first run jumps and clears the bit, and the second run finds it clear, so each counter
    // ends at 1.
    g_CounterA = g_CounterB = 0;
    GotoLabel(1);
    RunScript();
    GotoLabel(1);
    RunScript();
    EXPECT_EQ(g_CounterA, 1);
    EXPECT_EQ(g_CounterB, 1);
}

// Every run seeds the state with nonzero values. The new day always zeroes counters A and B and
// the slot hit and miss counts and restores the default character delay. Only day 14 also empties
// the schedule table and clears the visited places and the visit count.
TEST_F(OpsHigh, TheNewDayRunsTheHookOfItsDayOnlyInsideTheCalendar) {
    struct Case {
        int day;
        bool lastDay;
    } cases[] = {{2, false}, {7, false}, {13, false}, {14, true}, {1, false}, {15, false}, {-2, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.day);
        g_Calendar.Day = c.day;
        // Filling the table with 0x5A lets the check below find any byte the last-day hook did not
        // clear.
        std::memset(g_ScheduleTable, 0x5A, sizeof g_ScheduleTable);
        g_VisitedPlaces = 0x1FFFFF;
        g_VisitCount = 3;
        g_CounterA = 7;
        g_SlotHitCount = 4;
        g_SlotMissCount = 2;
        g_CharDelay = 0;
        // OpCountB runs first, so counter B is 1 before OpNewDay and its reset to 0 shows.
        RunAt1("OpCountB\nOpNewDay");
        EXPECT_FALSE(ScriptFaulted());
        EXPECT_EQ(Landed(), -1);
        EXPECT_EQ(g_CounterA, 0);
        EXPECT_EQ(g_CounterB, 0);
        EXPECT_EQ(g_SlotHitCount, 0);
        EXPECT_EQ(g_SlotMissCount, 0);
        EXPECT_EQ(g_CharDelay, g_DefaultCharDelay);
        // The table counts as emptied only when its first and last bytes are 0 and no 0x5A byte is
        // left anywhere in it.
        const bool emptied = g_ScheduleTable[0] == 0 && g_ScheduleTable[kScheduleBytes - 1] == 0 &&
                             std::memchr(g_ScheduleTable, 0x5A, sizeof g_ScheduleTable) == nullptr;
        EXPECT_EQ(emptied, c.lastDay);
        EXPECT_EQ(g_VisitedPlaces, c.lastDay ? 0u : 0x1FFFFFu);
        EXPECT_EQ(g_VisitCount, c.lastDay ? 0 : 3);
    }
}

// The entry would qualify at any slot: its mask covers all 24 slots and its state is 0x05. It is
// still passed over because the day-14 OpNewDay has just emptied the table.
TEST_F(OpsHigh, AfterTheLastDayTheSchedulePicksNothingUntilOneIsLoadedAgain) {
    ScheduleEntry e = ScheduleAt(4, 0);
    e.SetSlotMask(0xFFFFFF);
    e.State() = 0x05;
    g_Calendar.Day = 14;
    RunAt1("OpNewDay\nOpScheduleTest 4, 2", {2});
    EXPECT_EQ(Landed(), -1);
}

// The flags keep v & 0x7F, and the clock is copied whenever v is nonzero. So 0x80 gives flags 0
// but still copies the clock and sets the pointer to (312, 192).
TEST_F(OpsHigh, TheSaveMenuFlagsKeepSevenBitsAndCopyTheClock) {
    struct Case {
        int v;
        int32_t flags;
        bool copied;
    } cases[] = {{0, 0, false}, {1, 1, true}, {0x80, 0, true}, {0xFF, 0x7F, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.v);
        g_SaveBlock = {};
        // This calendar is day 9, 17:40, weekday 5; these are the values the copy must carry into
        // the save block.
        g_Calendar = {4, 9, 17, 40, 5, 0};
        g_PointerX = g_PointerY = 0;
        RunAt1("OpSetSaveMenu " + std::to_string(c.v));
        EXPECT_EQ(g_SaveMenuFlags, c.flags);
        EXPECT_EQ(Landed(), -1) << "the interpreter is not held";
        EXPECT_EQ(g_SaveBlock.SavedDay, c.copied ? 9 : 0);
        EXPECT_EQ(g_SaveBlock.SavedHour, c.copied ? 17 : 0);
        EXPECT_EQ(g_SaveBlock.SavedMinute, c.copied ? 40 : 0);
        EXPECT_EQ(g_SaveBlock.SavedWeekday, c.copied ? 5 : 0);
        EXPECT_EQ(g_PointerX.load(), c.copied ? 312 : 0);
        EXPECT_EQ(g_PointerY.load(), c.copied ? 192 : 0);
    }
}

// The instruction's two name operands are read from the old main buffer, which the new main file
// then overwrites. The test passes only if both names survive that overwrite.
TEST_F(OpsHigh, TheTwoFileLoadKeepsBothNamesThroughTheOverwrite) {
    // The instruction stands in the old main file; the new main file is longer and overwrites it.
    const Bytes newMain =
        Asm("label 5\nOpCountA\nend\n.word 0x7777\n.word 0x7777\n.word 0x7777\n.word 0x7777\n");
    // Four padding words make the new main file longer than the old one, so its load covers the
    // bytes where the instruction and its names stood.
    quvtest::WriteFile("NEWMAIN.DAT", newMain);
    quvtest::WriteFile("DAY.DAT", Asm("label 0x96\nOpCountB\nOpCountB\nend\n"));
    LoadMain(Asm("label 1\nOpLoadEventFiles \"DAY.DAT\", \"NEWMAIN.DAT\"\nend\n"));
    GotoLabel(1);
    RunScript();
    EXPECT_FALSE(ScriptFaulted());
    EXPECT_STREQ(g_AppendName, "DAY.DAT");
    EXPECT_EQ(g_ScriptFileSize, newMain.size()) << "the new main file's size";
    EXPECT_EQ(g_CounterB, 2) << "the run went on at label 0x96 of the appended file";
    EXPECT_EQ(g_CounterA, 0);
    // The run ended at an offset past the new main file's size, inside the appended file that sits
    // behind the new main file.
    EXPECT_EQ(g_ScriptPc, g_ScriptFileSize + 2);
}

// Nineteen characters is the longest first name the instruction accepts. Twenty or more must raise
// a script error before the name buffer is written or any file is loaded.
TEST_F(OpsHigh, TheTwoFileLoadRefusesAFirstNameOverNineteenCharacters) {
    struct Case {
        std::string name;
        bool refused;
    } cases[] = {{std::string(19, 'A'), false}, {std::string(20, 'A'), true}, {std::string(300, 'B'), true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.size());
        quvtest::WriteFile("M.DAT", Asm("label 0x96\nOpCountA\nend\n"));
        // The buffer is filled with 'x' and terminated, so an untouched buffer reads as 19 'x'
        // characters; this shows that g_AppendName holds 20 bytes.
        std::memset(g_AppendName, 'x', sizeof g_AppendName - 1);
        g_AppendName[sizeof g_AppendName - 1] = 0;
        g_CounterA = 0;
        // Written by hand: the assembler itself refuses such a name.
        const std::string raw =
            "\xFE\x01\x42" + c.name + std::string(1, '\0') + "M.DAT" + std::string(1, '\0') + "\xFF";
        Bytes b;
        b.reserve(raw.size());
        for (char ch : raw) b.push_back(static_cast<uint8_t>(ch));
        LoadMain(b);
        // Recorded so a refused load can be shown to have left the file size as it was.
        const uint32_t oldSize = g_ScriptFileSize;
        GotoLabel(1);
        RunScript();
        EXPECT_EQ(ScriptFaulted(), c.refused);
        if (c.refused) {
            EXPECT_EQ(std::string(g_AppendName), std::string(19, 'x')) << "the name buffer is untouched";
            EXPECT_EQ(g_ScriptFileSize, oldSize) << "nothing was loaded";
        } else {
            EXPECT_EQ(std::string(g_AppendName), c.name);
        }
    }
}

// Before an event is picked, a return pointer of -1 raises a script error and runs neither
// counter. Once the pointer is 5, the return goes straight to the OpCountB.
TEST_F(OpsHigh, TheReturnFromAnEventNeedsAPickedEvent) {
    LoadMain(Asm("label 1\nOpReturnFromEvent\nOpCountA\nend\nOpCountB\nend\n"));
    const uint32_t back = 5;  // the OpCountB
    g_EventReturnPtr = -1;
    GotoLabel(1);
    RunScript();
    EXPECT_TRUE(ScriptFaulted()) << "before any event was picked";
    EXPECT_EQ(g_CounterA + g_CounterB, 0);
    g_EventReturnPtr = static_cast<int32_t>(back);
    GotoLabel(1);
    RunScript();
    EXPECT_FALSE(ScriptFaulted());
    EXPECT_EQ(g_CounterB, 1);
    EXPECT_EQ(g_ScriptPc, back) << "an end byte next restarts at the return position";
    // The end byte behind OpCountB restarts the run at the return position, so a second run counts
    // B again.
    RunScript();
    EXPECT_EQ(g_CounterB, 2);
}

// The cases pin down these limits: schedule rows 0-31; flag words 0-14; variable operands 0-7 for
// OpAnimHold and OpAnimMoveBy, where -1 and 0x107 are also refused; layers 0-8; and step-script
// index 0-15. The .byte forms write operands that the assembler would not emit.
TEST_F(OpsHigh, IndexOperandsOutsideTheirTablesAreScriptErrors) {
    struct Case {
        const char* body;
        bool error;
    } cases[] = {
        {"OpScheduleTest 31, 2", false},
        {"OpScheduleTest 32, 2", true},
        {"OpScheduleTest 255, 2", true},
        {"OpGotoIfFlags 14, 4, 2", false},
        {".byte 0x48, 15, 1, 0, 2", true},
        {"OpClearFlags 14, 4", false},
        {".byte 0x6B, 15, 1, 0", true},
        {"OpAnimHold 7", false},
        {".byte 0x79, 8", true},
        {"OpAnimMoveBy 7, 1", false},
        {"OpAnimMoveBy 8, 1", true},
        {"OpAnimMoveBy -1, 1", true},
        {"OpAnimMoveBy 0x107, 1", true},
        {"OpLayerMove 8, 0", false},
        {"OpLayerMove 9, 0", true},
        {"OpLayerMove -1, 0", true},
        {"OpLoadAnimRecordSameFile 1, 1, 1, 0, 0, 0, 15, 0", false},
        {"OpLoadAnimRecordSameFile 1, 1, 1, 0, 0, 0, 16, 0", true},
        {".byte 0x93, 1, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 8", true},
        {"OpLoadAnimRecord \"X.BMP\", 1, 1, 1, 0, 0, 0, 0x8000, 0", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        std::memset(g_ScriptVars, 0xFF, sizeof g_ScriptVars);  // -1: no channel
        // A marker value that each refused instruction must leave in place.
        g_SaveBlock.StoryFlags[14] = 3;
        RunAt1(c.body, {2});
        EXPECT_EQ(ScriptFaulted(), c.error);
        // A refused instruction stops the run before anything sets the place, so the place stays
        // 0. An accepted one falls through to kWentOn.
        EXPECT_EQ(Landed(), c.error ? 0 : -1);
        if (c.error) {
            EXPECT_EQ(g_SaveBlock.StoryFlags[14], 3u) << "nothing changed";
            for (int v = 0; v < kScriptVarCount; ++v) EXPECT_EQ(g_ScriptVars[v], -1) << v;
        }
    }
}

// The day is taken modulo 100, so 105 reads as 5 and 117 as 17. A tens digit of 0 becomes glyph
// 12, as day 2 gives 12, 2, while 10 and 20 keep their digit 1 or 2.
TEST_F(OpsHigh, TheDayTitleGlyphsAreFourTheTitleTheTwoDigitsAndTheClose) {
    struct Case {
        int day;
        int glyphs[5];
    } cases[] = {
        {2, {4, 10, 12, 2, 11}},  {9, {4, 10, 12, 9, 11}}, {10, {4, 10, 1, 0, 11}},
        {14, {4, 10, 1, 4, 11}},  {20, {4, 10, 2, 0, 11}}, {105, {4, 10, 12, 5, 11}},
        {117, {4, 10, 1, 7, 11}}, {-1, {4, 10, 9, 5, 11}},  // a wild day still names cells of the sheet
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.day);
        int got[5];
        DayTitleGlyphs(c.day, got);
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(got[i], c.glyphs[i]) << i;
            EXPECT_LT(got[i], kDayTitleGlyphCount);
        }
    }
    // A cell packs the sheet's x in eighths in its low byte and y in its upper bits. So cell 3
    // sits at (0, 30), and cell 11, 60 << 8 | 30, sits at (240, 60).
    EXPECT_EQ(DayTitleGlyphCells[3], 30u << 8);
    EXPECT_EQ(DayTitleGlyphCells[11], 60u << 8 | 30);
}

// One instance of each state-only instruction: where the run lands, its wait, what it changed.
struct Instance {
    const char* body;
    // Both setup and check may be empty. The setup runs after the fixture is reset, and the check
    // runs after the instruction.
    std::function<void()> setup;
    ScriptState state;  // kScriptRunning: the run went on behind it
    std::function<void()> check;
};

// Each case resets the fixture, runs its setup, runs the instruction as label 1, and checks the
// wait state. A waiting run must stop right behind the instruction, and a running one must fall
// through.
TEST_F(OpsHigh, EachStateInstructionRunsFromAKnownState) {
    const Instance cases[] = {
        {"OpSetFieldButtonsOff 3", [] { g_FieldButtonsOff = 0; }, kScriptRunning,
         [] { EXPECT_EQ(g_FieldButtonsOff, 3); }},
        {"OpSetWalkerPos 0x9D, 0x5F",
         [] {
             // The walker position gets hex operands; 0x9D and 0x5F are 157 and 95 in decimal.
             g_WalkerPos = {1, 1};
         },
         kScriptRunning,
         [] {
             EXPECT_EQ(g_WalkerPos.x, 157);
             EXPECT_EQ(g_WalkerPos.y, 95);
         }},
        {"OpSetCalendar 5, 12, 18, 30, 6", [] { g_Calendar = {4, 2, 8, 0, 0, 0}; }, kScriptRunning,
         [] {
             EXPECT_EQ(g_Calendar.Month, 5);
             EXPECT_EQ(g_Calendar.Day, 12);
             EXPECT_EQ(g_Calendar.Hour, 18);
             EXPECT_EQ(g_Calendar.Minute, 30);
             EXPECT_EQ(g_Calendar.Weekday, 6);
             // Every redraw bit is set, so the whole calendar display is marked for redrawing.
             EXPECT_EQ(g_Calendar.RedrawFlags, 0xFFFF);
         }},
        {"OpSetParty 0x0105", [] { g_WalkerFlags = 0x3001; }, kScriptRunning,
         [] { EXPECT_EQ(g_WalkerFlags, 0x0105); }},
        {"OpTextWithListBusy 0x0300, 0x0102", [] { g_ListBusy = 0x0004; }, kScriptWaitText,
         [] {
             // The list-busy operand is ORed into the word: 0x0004 | 0x0300 gives 0x0304.
             EXPECT_EQ(g_ListBusy.load(), 0x0304);
             EXPECT_EQ(g_TextNumber, 0x0102u);
         }},
        {"OpWaitListIdle", {}, kScriptWaitListIdle, {}},
        {"OpResetAnims", [] { g_AnimFlags[3] = kAnimInUse | kAnimPlaying; }, kScriptRunning,
         [] { EXPECT_EQ(g_AnimFlags[3], 0); }},
        {"OpSetCostume 0x0104", [] { g_CostumeFlags = 0; }, kScriptRunning,
         [] { EXPECT_EQ(g_CostumeFlags, 0x04); }},
        {"OpTextWalkSequence 0x0203", {}, kScriptWaitWalkSequence, [] { EXPECT_EQ(g_TextNumber, 0x0203u); }},
        {"OpEndGame", {}, kScriptWaitEnding, {}},
        {"0x92", {}, kScriptWaitEnding, {}},
        {"OpWaitListIdleClear", {}, kScriptWaitListIdle, {}},
        {"OpTextWithListBusyWait 1, 0x0104", [] { g_MessageState = kMessageEndWait; }, kScriptWaitListIdle,
         [] {
             EXPECT_EQ(g_MessageState, kMessageStart);
             EXPECT_EQ(g_ListBusy.load(), 1);
             EXPECT_EQ(g_TextNumber, 0x0104u);
         }},
        {"OpAnimHold 2",
         [] {
             g_ScriptVars[2] = 4;
             g_AnimFlags[4] = kAnimInUse | kAnimPlaying;
             g_AnimCountdown[4] = 50;
         },
         kScriptRunning,
         [] { EXPECT_EQ(g_AnimCountdown[4].load(), 0) << "the channel in variable 2 was held"; }},
        {"OpAnimMoveBy 1, -81",
         [] {
             g_ScriptVars[1] = 2;
             g_AnimPos[2] = {160, 100};
         },
         kScriptRunning,
         [] {
             // The offset counts 80 columns of 8 pixels to a row: -81 is one row up and one column
             // left, so (160, 100) becomes (152, 99).
             EXPECT_EQ(g_AnimPos[2].x, 152);
             EXPECT_EQ(g_AnimPos[2].y, 99);
         }},
        {"OpSetWalkSpeed 2\nOpSetWalkSpeed 9", [] { g_WalkSpeed = 5; }, kScriptRunning,
         [] {
             // The speed slot holds one saved value, so the second call both sets the speed and
             // overwrites the saved 2.
             EXPECT_EQ(g_WalkSpeed, 9);
             EXPECT_EQ(g_SavedWalkSpeed, 2) << "one saved value: the second overwrote it";
         }},
        {"OpSetWalkSpeed 2\nOpRestoreWalkSpeed", [] { g_WalkSpeed = 5; }, kScriptRunning,
         [] { EXPECT_EQ(g_WalkSpeed, 5); }},
        {"OpSetFieldMusic 0x83", [] { g_FieldMusic = 0; }, kScriptRunning,
         [] { EXPECT_EQ(g_FieldMusic, 0x83); }},
        {"OpSetListBusy 0x0011", [] { g_ListBusy = 0x0100; }, kScriptRunning,
         [] { EXPECT_EQ(g_ListBusy.load(), 0x0011); }},
        {"OpWait 45", {}, kScriptRunning, [] { EXPECT_EQ(g_CountdownTimers[2].load(), 45); }},
        {"OpWait200", {}, kScriptRunning, [] { EXPECT_EQ(g_CountdownTimers[2].load(), 200); }},
        {"OpReplayBackToMenu", {}, kScriptWaitClick, [] { EXPECT_EQ(g_GalleryState, kGalleryOpen); }},
        {"OpShowText96 0x0105", {}, kScriptWaitText12, [] { EXPECT_EQ(g_TextNumber, 0x0105u); }},
        {"OpClickWait", {}, kScriptWaitClick, [] { EXPECT_EQ(g_GalleryState, kGalleryEndingStart); }},
    };
    for (const Instance& c : cases) {
        SCOPED_TRACE(c.body);
        // Restores the fixture's state before each case, so no case sees what the previous one
        // left.
        SetUp();
        if (c.setup)
            c.setup();
        // RunAt1's source starts with the same label and body, so the offset of this end byte is
        // where the trailing OpSetPlace begins, right behind the instruction.
        const uint32_t end =
            static_cast<uint32_t>(Asm("label 1\n" + std::string(c.body) + "\nend\n").size() - 1);
        RunAt1(c.body);
        EXPECT_FALSE(ScriptFaulted());
        EXPECT_EQ(g_ScriptState.load(), c.state);
        if (c.state != 0) {
            EXPECT_EQ(g_ScriptPc, end) << "the run stopped right behind the instruction";
            EXPECT_EQ(g_CurrentPlace, 0);
        } else {
            EXPECT_EQ(Landed(), -1) << "the run went on behind the instruction";
        }
        if (c.check)
            c.check();
        // The state is put back to running and every animation channel is reset, so the next case
        // starts clean.
        g_ScriptState = kScriptRunning;
        AnimResetAll();
    }
}

// ---- the instructions that draw --------------------------------------------------------------------

// Whether both pages hold the same play area (0, 0)-(640, 400).
bool SamePlayArea() {
    // Pages are read row by row at 640 bytes a row, so the first 640 * 400 bytes cover rows 0-399.
    const pagestest::Pixels a = Read(g_Pages[0]), b = Read(g_Pages[1]);
    return std::equal(a.data.begin(), a.data.begin() + 640 * 400, b.data.begin());
}

class OpsHighScreen : public typewritertest::Typewriter {
  protected:
    // Adds the layers to the typewriter fixture, clears every animation channel, and sets the
    // calendar to day 14, 9:00, weekday 3.
    void SetUp() override {
        Typewriter::SetUp();
        ASSERT_EQ(CreateLayers(), 1);
        g_GameRunning = 0;  // the blocking waits return at once
        for (int ch = 0; ch < kAnimChannelCount; ++ch) g_AnimFlags[ch] = 0;
        g_ListBusy = 0;
        g_Calendar = {4, 14, 9, 0, 3, 0};
    }
    void TearDown() override {
        AnimResetAll();
        AnimReleaseAll();
        FreeLayerPictures();
        FreeLayers();
        g_ListBusy = 0;
        Typewriter::TearDown();
    }
    // The trailing OpCountB shows a fall-through as counter B 1. The run starts at offset 0
    // without a label, so label-free bodies run as written.
    void Run(const std::string& body) {
        // In the loaders' own buffer, where a picture name stays readable by its offset.
        LoadMain(Asm(body + "\nOpCountB\nend\n"));
        g_ScriptPc = 0;
        g_CounterB = 0;
        RunScript();
    }
};

TEST_F(OpsHighScreen, TheDayTitleCardPutsTheDaysGlyphsFromTheSheetOnTheHiddenPage) {
    // A patterned sheet lets each copied pixel be traced back to the sheet position it came from.
    quvtest::WriteFile("FONT.BMP", pagestest::Bmp8(640, 400, pagestest::Pattern(640, 400)));
    struct Case {
        int day;
        int glyphs[5];
        int atWindow;  // in a game, pictures go into the picture window: the sheet is still read whole
    } cases[] = {{14, {4, 10, 1, 4, 11}, 0},
                 {3, {4, 10, 12, 3, 11}, 0},
                 {3, {4, 10, 12, 3, 11}, 1},
                 {10, {4, 10, 1, 0, 11}, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "day " << c.day << " window " << c.atWindow);
        g_Calendar.Day = c.day;
        g_DrawPage = g_ShownPage = 0;
        g_PictureAtWindow = c.atWindow;
        Run("OpDayTitle");
        EXPECT_EQ(g_PictureAtWindow, c.atWindow) << "later pictures go where they went before";
        g_PictureAtWindow = 0;
        EXPECT_FALSE(ScriptFaulted());
        EXPECT_EQ(g_CounterB, 1);
        EXPECT_EQ(LastPictureName(), "FONT.BMP");
        // The card was drawn on page 1, shown, and then page 0 came back, so page 1 still holds
        // the card for the checks below.
        EXPECT_EQ(g_ShownPage, 0) << "the card was shown, then the other page again";
        EXPECT_EQ(g_DrawPage, 0);
        const typewritertest::Pixels card = Read(g_Pages[1]);
        const std::vector<uint8_t> sheet = pagestest::Pattern(640, 400);
        for (int i = 0; i < 5; ++i) {
            const uint32_t cell = DayTitleGlyphCells[c.glyphs[i]];
            // For example, glyph 11 in cell 60 << 8 | 30 is read from sheet (240, 60) and lands at
            // x 120 + 80 * 4 = 440, y 152.
            const int sx = static_cast<int>(cell & 0xFF) * 8, sy = static_cast<int>(cell >> 8);
            for (int dy : {0, 13, 29})
                for (int dx : {0, 41, 79})
                    EXPECT_EQ(card.at(120 + 80 * i + dx, 152 + dy), sheet[(sy + dy) * 640 + sx + dx])
                        << "glyph " << i << " at " << dx << "," << dy;
        }
        // The five 80 by 30 cells cover x 120-519 and y 152-181. The pixels just outside must stay
        // 0.
        EXPECT_EQ(card.at(119, 152), 0) << "nothing left of the row";
        EXPECT_EQ(card.at(120, 182), 0) << "nothing below the cells";
    }
}

// The leading digit of each line is not part of the caption. For example, 51 x's plus one two-byte
// character make exactly 53 bytes and are kept, while 52 x's leave no room for the character, so
// it is dropped whole.
TEST_F(OpsHighScreen, CaptionsTakeTheFirstLineOfTheirMessageCutAt53Bytes) {
    const auto times = [](int n, const std::string& s) {
        std::string out;
        for (int i = 0; i < n; ++i) out += s;
        return out;
    };
    // The line and the wanted caption in UTF-8; the message file holds them in CP950, two bytes a
    // character, so a cut through a character would leave its first byte alone at the end.
    struct Case {
        const char* body;
        std::string line;
        std::string want;
    } cases[] = {
        {"OpCaption 0x0101", "0Short line", "Short line"},
        {"OpCaption 0x0101", "0" + std::string(60, 'x'), std::string(53, 'x')},
        {"OpCaption 0x0101", "0" + std::string(51, 'x') + "中文", std::string(51, 'x') + "中"},
        {"OpCaption 0x0101", "0" + std::string(52, 'x') + "中文", std::string(52, 'x')},
        {"OpCaption 0x0101", "0" + times(27, "中"), times(26, "中")},
        {"OpCaption 0x0101", "0x" + times(27, "中"), "x" + times(26, "中")},
        {"OpCaptionCard 0, 0x0101", "3" + std::string(50, 'x') + "中文", std::string(50, 'x') + "中"},
        {"OpCaptionCard 0, 0x0101", "3Card", "Card"},
        {"OpCaptionCard 1, 0x0101", "3Card", "Card"},
        {"OpCaption 0x0202", "0Not this one", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        // Only message 0x0101 exists, so the 0x0202 case finds nothing and leaves an empty
        // caption.
        Lend(typewritertest::Msg("$0101\n" + c.line + "\nmore\n$"));
        g_DrawPage = g_ShownPage = 0;
        Run(c.body);
        EXPECT_FALSE(ScriptFaulted());
        EXPECT_EQ(g_CounterB, 1);
        EXPECT_EQ(g_ScriptState.load(), kScriptRunning);
        EXPECT_EQ(std::string(g_CaptionLine), codepage::Utf8ToCp950(c.want));
        // The search number is set to the caption's message while it is looked up, then put back
        // to 0.
        EXPECT_EQ(g_TextNumber, 0u) << "the search number is put back";
        EXPECT_EQ(g_DrawPage, g_ShownPage) << "back on the shown page";
    }
}

// Day 2 with zero counts picks label 0x9A. The point (300, 150) inside the picture window tells
// whether the window was cleared.
TEST_F(OpsHighScreen, TheDayEndKeepsThePictureWindowOnItsSecondStretch) {
    for (bool alt : {false, true}) {
        SCOPED_TRACE(alt);
        pagestest::PaintPattern(g_Pages[0], 0);
        g_DrawPage = g_ShownPage = 0;
        g_Calendar.Day = 2;
        g_SaveBlock.StoryFlags[0] = alt ? 0x4 : 0;
        Run("OpDayEnd\nend\nlabel 0x9A\nend\nlabel 0x9B\nend");
        EXPECT_FALSE(ScriptFaulted());
        const typewritertest::Pixels p = Read(g_Pages[0]);
        EXPECT_EQ(p.at(300, 150) == 0, !alt) << "the window is cleared unless bit 0x4 was set";
    }
}

// The first load names the sheet, has 3 cels, puts its channel in variable 4 and uses step script
// 6. The second load has 2 cels, puts its channel in variable 5 and uses step script 0.
TEST_F(OpsHighScreen, TheInlineDescriptorLoadsAChannelWithItsStepScript) {
    quvtest::WriteFile("SHEET.BMP", pagestest::Bmp8(160, 64, pagestest::Pattern(160, 64)));
    // The second load names no file: it takes the last picture name, the first one's string operand.
    Run("OpLoadAnimRecord \"SHEET.BMP\", 3, 5, 48, 80, 9, 0x1910, 6, 4\n"
        "OpLoadAnimRecordSameFile 2, 4, 32, 0, 0, 0, 0, 5");
    EXPECT_FALSE(ScriptFaulted());
    // The first load took channel 0, and its last operand named variable 4 to hold it.
    ASSERT_EQ(g_ScriptVars[4], 0);
    EXPECT_EQ(LastPictureName(), "SHEET.BMP");
    EXPECT_EQ(g_AnimCelCount[0], 3u);
    EXPECT_EQ(AnimGetScriptStart(0), AnimScripts[6]);
    // 0x1910 is 6416 = 80 * 80 + 16, so the channel sits at x 16 * 8 = 128, y 80.
    EXPECT_EQ(g_AnimPos[0].x, (0x1910 % 80) * 8);
    EXPECT_EQ(g_AnimPos[0].y, 0x1910 / 80);
    ASSERT_NE(g_AnimPicture[0], nullptr);
    ASSERT_EQ(g_AnimPicture[0]->CelCount(), 3);
    EXPECT_EQ(g_AnimPicture[0]->Cel(1)->left, 40);
    EXPECT_EQ(g_AnimPicture[0]->Cel(1)->top, 1);
    EXPECT_EQ(g_AnimPicture[0]->Cel(1)->bottom, 49);
    EXPECT_EQ(g_DrawPage, g_ShownPage);
    // The second load took the next channel, 1, and stored it in variable 5.
    EXPECT_EQ(g_ScriptVars[5], 1);
    EXPECT_EQ(g_AnimCelCount[1], 2u);
    EXPECT_EQ(AnimGetScriptStart(1), AnimScripts[0]);
}

TEST_F(OpsHighScreen, EachDrawingInstructionRunsFromAKnownState) {
    // A uniform picture of value 77 makes it easy to see which page the picture reached.
    quvtest::WriteFile("PIC.BMP", pagestest::Bmp8(640, 480, std::vector<uint8_t>(640 * 480, 77)));
    const Instance cases[] = {
        {"OpShowPictureFile \"PIC.BMP\"", [] { g_DrawPage = g_ShownPage = 1; }, kScriptRunning,
         [] {
             EXPECT_EQ(LastPictureName(), "PIC.BMP");
             EXPECT_EQ(Read(g_Pages[1]).at(10, 10), 77);
             EXPECT_EQ(Read(g_Pages[0]).at(10, 10), 0);
         }},
        {"OpFadeOut50", {}, kScriptRunning, {}},
        {"OpFadeIn51", {}, kScriptRunning, {}},
        {"OpFadeIn57", {}, kScriptRunning, {}},
        {"OpFadeOut8D", {}, kScriptRunning, {}},
        {"OpShowOtherPage", [] { g_DrawPage = g_ShownPage = 0; }, kScriptRunning,
         [] {
             EXPECT_EQ(g_ShownPage, 1);
             EXPECT_EQ(g_DrawPage, 0) << "the draw page stays";
         }},
        {"OpShowOtherPage\nOpShowOtherPage", [] { g_DrawPage = g_ShownPage = 0; }, kScriptRunning,
         [] { EXPECT_EQ(g_ShownPage, 0); }},
        {"OpClearWindow", [] { pagestest::PaintPattern(g_Pages[0], 0); }, kScriptRunning,
         [] {
             const typewritertest::Pixels p = Read(g_Pages[0]);
             EXPECT_EQ(p.at(300, 150), 0);
             EXPECT_NE(p.at(10, 450), 0) << "only the picture window";
         }},
        {"OpCopyShownToHidden", [] { pagestest::PaintPattern(g_Pages[0], 3); }, kScriptRunning,
         [] { EXPECT_TRUE(SamePlayArea()); }},
        {"OpListReset 1", [] { pagestest::PaintPattern(g_Pages[0], 3); }, kScriptRunning,
         [] { EXPECT_TRUE(SamePlayArea()); }},
        {"OpListSetup 1, 2", [] { pagestest::PaintPattern(g_Pages[0], 3); }, kScriptRunning,
         [] { EXPECT_TRUE(SamePlayArea()); }},
        {"OpClearDrawPage", [] { pagestest::PaintPattern(g_Pages[0], 3); }, kScriptRunning,
         [] { EXPECT_EQ(Read(g_Pages[0]).at(5, 470), 0); }},
        {"OpNop8C 1",
         [] {
             g_ShownPage = 1;
             g_DrawPage = 0;
         },
         kScriptRunning, [] { EXPECT_EQ(g_DrawPage, 1); }},
        {"OpLayerMove 2, 0x0A0B",
         {},
         kScriptRunning,
         [] {
             EXPECT_EQ(g_LayerPos[2].x, 88);
             EXPECT_EQ(g_LayerPos[2].y, 32);
         }},
        {"OpLayerMove 3, -81",
         {},
         kScriptRunning,
         [] {
             EXPECT_EQ(g_LayerPos[3].x, 0) << "left of the screen: the picture is cut instead";
             EXPECT_EQ(g_LayerPos[3].y, 0);
         }},
        {"OpTextAfterCopy 1, 2, 0x0106", [] { pagestest::PaintPattern(g_Pages[0], 3); }, kScriptWaitText12,
         [] {
             EXPECT_EQ(g_TextNumber, 0x0106u);
             EXPECT_TRUE(SamePlayArea());
         }},
        {"OpShowAndClickWait", [] { pagestest::PaintPattern(g_Pages[1], 3); }, kScriptWaitClick,
         [] { EXPECT_EQ(Read(g_Pages[0]).at(300, 150), Read(g_Pages[1]).at(300, 150)); }},
        {"OpFlashWork", {}, kScriptRunning, [] { EXPECT_EQ(g_DrawPage, g_ShownPage); }},
        {"OpFlashA", {}, kScriptRunning, {}},
        {"OpFlashB", {}, kScriptRunning, {}},
        {"OpFlashB90 7", {}, kScriptRunning, {}},
        {"OpLoadSpriteSetMa32", {}, kScriptRunning, {}},
        {"OpLoadLayer56 0, 3", {}, kScriptRunning, {}},
    };
    for (const Instance& c : cases) {
        SCOPED_TRACE(c.body);
        std::memset(g_ScriptVars, 0, sizeof g_ScriptVars);
        // Both pages start blank, so every pixel that changes comes from the case's setup or its
        // instruction.
        for (int i = 0; i < 2; ++i) pagestest::FillWith(g_Pages[i], 0);
        g_DrawPage = g_ShownPage = 0;
        if (c.setup)
            c.setup();
        // Run has no label prefix, so the end offset comes from the body alone.
        const uint32_t end = static_cast<uint32_t>(Asm(std::string(c.body) + "\nend\n").size() - 1);
        Run(c.body);
        EXPECT_FALSE(ScriptFaulted());
        EXPECT_EQ(g_ScriptState.load(), c.state);
        if (c.state != 0) {
            EXPECT_EQ(g_ScriptPc, end);
            // A waiting run stops before OpCountB, so counter B staying 0 backs up the stop offset
            // above.
            EXPECT_EQ(g_CounterB, 0);
        } else {
            EXPECT_EQ(g_CounterB, 1);
        }
        if (c.check)
            c.check();
        g_ScriptState = kScriptRunning;
        g_TextNumber = 0;
        AnimResetAll();
    }
}

// ---- the walks -------------------------------------------------------------------------------------

class OpsHighWalk : public OpsHighScreen, public fieldtest::FieldMap {
  protected:
    // The field map is prepared after the screen and released before it, in reverse order.
    void SetUp() override {
        OpsHighScreen::SetUp();
        PrepareField();
    }
    void TearDown() override {
        ReleaseField();
        OpsHighScreen::TearDown();
    }
};

// Positions 0-24 are valid on the first map and 0-12 on the second. Mode 0 waits for the walk to
// the entrance, and modes 1 and 200 both wait for the walk to finish.
TEST_F(OpsHighWalk, TheWalkToAPositionTakesTheCurrentMapsTableAndItsModesWait) {
    struct Case {
        uint32_t flags;
        int position, mode;
        bool error;
        ScriptState state;
    } cases[] = {
        {0, 0, 0, false, kScriptWaitWalkToEntrance},
        {0, 24, 1, false, kScriptWaitWalkDone},
        {0, 25, 0, true, kScriptRunning},
        {kFlagSecondMap, 12, 0, false, kScriptWaitWalkToEntrance},
        {kFlagSecondMap, 13, 0, true, kScriptRunning},
        {kFlagSecondMap, 3, 200, false, kScriptWaitWalkDone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.position) + (c.flags ? " second map" : " first map"));
        g_SaveBlock.StoryFlags[0] = c.flags;
        g_WalkTarget = {0, 0};
        // Each case starts the walker from the same map point, so any detour over the bridge
        // depends only on the target.
        PlaceAt(60, 40);
        Run("OpWalkToPosition " + std::to_string(c.position) + ", " + std::to_string(c.mode));
        EXPECT_EQ(ScriptFaulted(), c.error);
        EXPECT_EQ(g_ScriptState.load(), c.state);
        if (!c.error) {
            const MapPos want = c.flags ? WalkPositions2[c.position] : WalkPositions1[c.position];
            // A walk across the river goes by the bridge first and keeps the real target apart.
            const MapPos target = g_DetourActive ? g_RealWalkTarget : g_WalkTarget;
            EXPECT_EQ(target.x, want.x);
            EXPECT_EQ(target.y, want.y);
            // The run stopped at offset 3, behind the instruction, to wait for the walk.
            EXPECT_EQ(g_ScriptPc, 3u);
        }
        g_ScriptState = kScriptRunning;
        // The walk is stopped so the next case starts from a standing walker.
        g_Walking = 0;
    }
}

TEST_F(OpsHighWalk, TheJoinedMapScrollStartsTheWalkSequence) {
    g_ViewOrigin = {10, 4};
    g_WalkSequenceState = kWalkSequenceInit;
    Run("OpWideMapScroll");
    EXPECT_FALSE(ScriptFaulted());
    EXPECT_EQ(g_ScriptState.load(), kScriptWaitWalkSequence);
    // The run stopped at offset 1, behind the one instruction, to wait for the sequence.
    EXPECT_EQ(g_ScriptPc, 1u);
    EXPECT_EQ(g_WalkSequenceState, kWalkSequenceScroll);
    // The scroll moves the view origin one step right, from 10 to 11.
    EXPECT_EQ(g_ViewOrigin.x, 11u);
    EXPECT_EQ(Read(g_Pages[0]).data, Read(g_Pages[1]).data) << "both pages show the joined map";
    g_ScriptState = kScriptRunning;
    // Put back to its initial state so no later test starts in the middle of a sequence.
    g_WalkSequenceState = kWalkSequenceInit;
}

}  // namespace
