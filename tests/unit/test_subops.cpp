// labels: asan
// The sub-operations of op 0x16: decision tables for the schedule columns, the place tour and the
// visited places, and one assembled instance of every sub-operation run from a known state (where the
// run lands, the wait it enters, what it changed).
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "graphics/anim.h"
#include "graphics/graphics.h"
#include "qscript.h"
#include "script/schedule.h"
#include "script/script.h"
#include "script/script_tables.h"
#include "script/subops.h"
#include "shell/shell_calls.h"
#include "unit/test_typewriter_support.h"

namespace {

using pagestest::Bmp8;
using pagestest::Read;
using quvtest::Bytes;

// Every page is filled with this value before a drawing sub-op runs, so a pixel that still holds
// it afterwards was not drawn.
constexpr uint8_t kBackground = 7;

// Extends the Typewriter fixture. SetUp puts the game in event mode, sets a known calendar and
// clears every animation channel. TearDown releases the channels and returns the mode to scenes,
// so no test sees another test's channels or mode.
class SubOps : public typewritertest::Typewriter {
  protected:
    void SetUp() override {
        Typewriter::SetUp();
        ResetFieldState();
        g_Calendar = {4, 5, 10, 0, 2, 0};
        g_GameMode = kModeEvent;
        AnimResetAll();
        // AnimResetAll is followed by an explicit clear of each channel's script pointers, cels
        // and position, so a channel loaded by an earlier test cannot leave a cel or a spot
        // behind.
        for (int ch = 0; ch < kAnimChannelCount; ++ch) {
            g_AnimScriptPos[ch] = g_AnimLoopStart[ch] = nullptr;
            g_AnimCel[ch] = g_AnimCelCount[ch] = 0;
            g_AnimPos[ch] = {0, 0};
        }
        // Draw and shown page both start at 0, so the checks that expect the draw page back on the
        // shown page begin from a known pair.
        SetDrawPage(0);
        SetShownPage(0);
    }
    void TearDown() override {
        AnimReleaseAll();
        g_GameMode = kModeScenes;
        ResetFieldState();
        Typewriter::TearDown();
    }

    // The source behind label 1, then a marker instruction and an end byte; `labels` follow, each
    // label L stores L as the current place, so the place tells where a jump went.
    void Load(const std::string& body, const std::vector<int>& labels = {}) {
        // The marker after the body is what RanThrough counts. If the sub-op jumps or waits, the
        // marker does not run.
        std::string src = "label 1\n" + body + "\nOpCountB\nend\n";
        for (int l : labels)
            src += "label " + std::to_string(l) + "\nOpSetPlace " + std::to_string(l) + "\nend\n";
        qscript::Result r = qscript::Assemble(src);
        // On failure the message shows the first assembler error and then the whole source.
        ASSERT_TRUE(r.ok) << (r.errors.empty() ? "" : r.errors[0]) << "\n" << src;
        LendScript(r.bytes);
        body_ = static_cast<uint32_t>(r.bytes.size());
        // Where the marker instruction stands: the end of the body.
        qscript::Options loose;
        // Assembling only label 1 and the body gives the byte offset where the marker starts.
        // WaitsBehind compares the saved position with this offset. Checks are off for this
        // shortened fragment.
        loose.checks = false;
        qscript::Result head = qscript::Assemble("label 1\n" + body + "\n", loose);
        ASSERT_TRUE(head.ok);
        after_ = static_cast<uint32_t>(head.bytes.size());
    }
    // Runs from label 1 until the run stops.
    void Run() {
        // The run always starts from label 1 and continues until it faults, waits or reaches an
        // end byte.
        GotoLabel(1);
        RunScript();
    }
    void RunBody(const std::string& body, const std::vector<int>& labels = {}) {
        Load(body, labels);
        Run();
    }
    // The raw bytes 16 <sub> <operands> behind label 1.
    void RunRaw(const Bytes& ops) {
        // Raw bytes skip the assembler, so columns, indexes and sub-op numbers the assembler might
        // refuse still reach the interpreter.
        Bytes b = {0xFE, 0x01, 0x16};
        b.insert(b.end(), ops.begin(), ops.end());
        b.insert(b.end(), {0x71, 0xFF});
        LendScript(b);
        Run();
    }
    // The run went past the instruction to the marker and stopped at the end byte without a wait.
    bool RanThrough() const { return !ScriptFaulted() && g_CounterB == 1 && g_ScriptState == kScriptRunning; }
    // The run stopped on the instruction's wait, saved right behind it.
    bool WaitsBehind(int state) const {
        // The saved position must equal the marker's offset, so resuming runs the marker next. A
        // counter of 0 shows the marker has not run yet.
        return !ScriptFaulted() && g_ScriptState == state && g_ScriptPc == after_ && g_CounterB == 0;
    }
    bool ErrorLogged() const { return Logged("script error"); }

    uint32_t body_ = 0, after_ = 0;
};

struct Clock {
    int hour, minute;
};
// Prints a clock for traces as H:MM, e.g. 8:05.
std::ostream& operator<<(std::ostream& os, const Clock& c) {
    return os << c.hour << ":" << (c.minute < 10 ? "0" : "") << c.minute;
}

// ---- the schedule columns ---------------------------------------------------------------------------

TEST_F(SubOps, ClearSlotsFromNowClearsTheRunThatBeginsAtTheCurrentSlot) {
    // From the cases, slots are half hours from 8:00 with slot 1 in bit 0: 8:10 is bit 0, 8:40 is
    // bit 1 and 19:30 is bit 23. The unbroken run of set bits starting at the current slot is
    // cleared. For example, 0x27 at 8:10 loses bits 0 to 2, stops at the clear bit 3 and keeps bit
    // 5.
    struct Case {
        Clock at;
        uint32_t before, after;
    } cases[] = {
        {{8, 10}, 0x000027, 0x000020},   // slots 1-3 and 6 set: 1-3 cleared, 6 stays
        {{8, 40}, 0x000027, 0x000021},   // from slot 2: 2-3 cleared, slot 1 before it untouched
        {{9, 0}, 0x000001, 0x000001},    // slot 3 is clear: nothing is
        {{7, 15}, 0x000003, 0x000000},   // before 8:00 the hour counts as 8
        {{8, 0}, 0xFFFFFF, 0x800000},    // a whole day's run stops before the last slot
        {{19, 0}, 0xFFFFFF, 0xBFFFFF},   // slot 23: one bit
        {{19, 30}, 0xFFFFFF, 0x7FFFFF},  // slot 24 clears its own bit
        {{19, 45}, 0x400000, 0x400000}, {{20, 0}, 0x000027, 0x000027},  // from 20:00 nothing is cleared
        {{20, 0}, 0xFFFFFF, 0xFFFFFF},  {{23, 59}, 0xFFFFFF, 0xFFFFFF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.at << " mask 0x" << std::hex << c.before);
        // Both columns 4 and 5 of every row get the same mask, state and lock. The checks can then
        // show that only the mask of column 5 changes, and only in rows 0 to 30.
        for (int r = 0; r < kScheduleRows; ++r) {
            for (int col : {4, 5}) {
                ScheduleEntry e = ScheduleAt(r, col);
                e.SetSlotMask(c.before);
                e.State() = 0x25;
                e.Lock() = 1;
            }
        }
        g_Calendar.Hour = c.at.hour;
        g_Calendar.Minute = c.at.minute;
        g_CounterB = 0;
        RunBody("Op16ClearSlotsFromNow 5");
        EXPECT_TRUE(RanThrough());
        EXPECT_EQ(ScheduleAt(0, 5).SlotMask(), c.after);
        EXPECT_EQ(ScheduleAt(30, 5).SlotMask(), c.after);
        EXPECT_EQ(ScheduleAt(31, 5).SlotMask(), c.before) << "the fallback row is never touched";
        EXPECT_EQ(ScheduleAt(7, 4).SlotMask(), c.before) << "nor another column";
        // State and lock sit in the same entry as the mask. Seeing them unchanged shows the clear
        // writes the mask alone.
        EXPECT_EQ(ScheduleAt(7, 5).State(), 0x25);
        EXPECT_EQ(ScheduleAt(7, 5).Lock(), 1);
    }
}

TEST_F(SubOps, BumpAndResetChangeTheCountsOfOneColumnOfRows0To30) {
    // The cases show a bump adds one only when bit 0x20 is set, so 0x1F and 0x00 stay. A carry out
    // of the low nibble lands in bit 0x10, so 0x2F becomes 0x30. A reset clears the low nibble
    // whatever the other bits are, so 0xFF becomes 0xF0 and 0x05 becomes 0x00.
    struct Case {
        const char* op;
        uint8_t before, after;
    } cases[] = {
        {"Op16BumpCounts", 0x2F, 0x30},  // 15 carries into bit 0x10 and becomes 0
        {"Op16BumpCounts", 0x20, 0x21},  {"Op16BumpCounts", 0xE4, 0xE5},
        {"Op16BumpCounts", 0x1F, 0x1F},  // not shared: untouched
        {"Op16BumpCounts", 0x00, 0x00},  {"Op16ResetCounts", 0x2F, 0x20},
        {"Op16ResetCounts", 0xFF, 0xF0}, {"Op16ResetCounts", 0x05, 0x00},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.op << " on 0x" << std::hex << int{c.before});
        for (int r = 0; r < kScheduleRows; ++r)
            for (int col : {12, 13}) {
                ScheduleAt(r, col).State() = c.before;
                // A slot mask is set beside each state so the check at the end can show the count
                // sub-ops leave the mask alone.
                ScheduleAt(r, col).SetSlotMask(0x123456);
            }
        g_CounterB = 0;
        RunBody(std::string(c.op) + " 13");
        EXPECT_TRUE(RanThrough());
        for (int r : {0, 15, 30}) EXPECT_EQ(ScheduleAt(r, 13).State(), c.after) << "row " << r;
        EXPECT_EQ(ScheduleAt(31, 13).State(), c.before);
        EXPECT_EQ(ScheduleAt(3, 12).State(), c.before);
        EXPECT_EQ(ScheduleAt(3, 13).SlotMask(), 0x123456u);
    }
}

TEST_F(SubOps, AColumnOutsideTheRowIsAScriptErrorThatWritesNothing) {
    // Each of sub-ops 0x00 to 0x02 takes a column byte. Column 14 lies just past column 13, which
    // the other tests use. 0x80 and 0xFF probe the top half of the byte.
    for (uint8_t sub : {0x00, 0x01, 0x02}) {
        for (uint8_t column : {14, 0x80, 0xFF}) {
            SCOPED_TRACE(testing::Message() << "sub-op " << int{sub} << " column " << int{column});
            // 0x2F would change under a bump or a reset and has slot bits to clear, so a write
            // past the column check would show in the byte loop below.
            std::memset(g_ScheduleTable, 0x2F, sizeof g_ScheduleTable);
            capture->lines.clear();
            g_CounterB = 0;
            // At 8:00 the current slot is inside the day, so a clear that slipped through would
            // have bits to remove.
            g_Calendar.Hour = 8;
            RunRaw({sub, column});
            EXPECT_TRUE(ScriptFaulted());
            EXPECT_EQ(g_CounterB, 0);
            EXPECT_TRUE(ErrorLogged());
            // ASSERT stops at the first changed byte instead of reporting every byte of the table.
            for (uint8_t b : g_ScheduleTable) ASSERT_EQ(b, 0x2F);
        }
    }
}

// ---- the place tour -----------------------------------------------------------------------------------

TEST_F(SubOps, TheVisitSequenceGoesToTheNextStopOrOutOfTheTour) {
    // In the rows, a stop lands on 0xA0 plus the counter and raises the counter by one: 3 at 18:10
    // lands on 0xA3 and leaves 4. Other rows land on 0x9B or 0x9D with the counter unchanged. From
    // 9 on the counter no longer grows, and the run lands on 0xA9, or on 0x9D in area 6.
    struct Case {
        Clock at;
        uint8_t counter;
        int32_t area;
        int label;
        uint8_t counterAfter;
    } cases[] = {
        {{18, 10}, 3, 0, 0xA3, 4},    {{17, 40}, 3, 0, 0x9B, 3},    {{17, 29}, 0, 0, 0xA0, 1},
        {{18, 30}, 5, 6, 0x9B, 5},    {{19, 0}, 8, 0, 0xA8, 9},     {{19, 59}, 8, 0, 0x9B, 8},
        {{10, 0}, 9, 0, 0xA9, 9},     {{10, 0}, 9, 6, 0x9D, 9},     {{10, 0}, 12, 0, 0xA9, 12},
        {{10, 0}, 255, 3, 0xA9, 255}, {{10, 0}, 255, 6, 0x9D, 255},
    };
    // Each of these labels stores its own number as the place, so the place after the run names
    // the label reached.
    std::vector<int> labels = {0x9B, 0x9D};
    for (int l = 0xA0; l <= 0xA9; ++l) labels.push_back(l);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.at << " counter " << int{c.counter} << " area " << c.area);
        g_Calendar.Hour = c.at.hour;
        g_Calendar.Minute = c.at.minute;
        g_CounterA = c.counter;
        g_CurrentArea = c.area;
        // -1 matches no label, so a run that jumped nowhere would fail the place check.
        g_CurrentPlace = -1;
        g_CounterB = 0;
        RunBody("Op16VisitSequence", labels);
        EXPECT_FALSE(ScriptFaulted());
        EXPECT_EQ(g_CurrentPlace, c.label);
        EXPECT_EQ(g_CounterA, c.counterAfter);
        EXPECT_EQ(g_CounterB, 0) << "the run never falls through";
    }
}

TEST_F(SubOps, MarkVisitedJumpsOnTheFourthVisitOfPlace17OnceEveryPlaceIsMarked) {
    // kAll sets bits 0 to 20. The count grows only at place 17. A jump needs every bit of kAll
    // marked, this visit included, and the count to reach 4 after its increment: 3 jumps, 2 does
    // not.
    constexpr uint32_t kAll = 0x1FFFFF;
    struct Case {
        uint32_t visited;
        int32_t count;
        int32_t place;
        bool jumps;
        int32_t countAfter;
        uint32_t visitedAfter;
    } cases[] = {
        {kAll, 3, 17, true, 4, kAll},                             // the fourth visit
        {kAll, 2, 17, false, 3, kAll},                            // the third
        {kAll & ~(1u << 17), 3, 17, true, 4, kAll},               // this visit completes the tour
        {kAll & ~(1u << 5), 3, 17, false, 4, kAll & ~(1u << 5)},  // a place still missing
        {kAll & ~(1u << 5), 9, 5, false, 9, kAll},                // only place 17 can end the tour
        {kAll, 10, 3, false, 10, kAll},
        {0, 0, 20, false, 0, 1u << 20},
        {0, 0, 31, false, 0, 1u << 31},  // the last bit the record holds
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "place " << c.place << " count " << c.count << " visited 0x"
                                        << std::hex << c.visited);
        g_VisitedPlaces = c.visited;
        g_VisitCount = c.count;
        g_CurrentPlace = c.place;
        g_CounterB = 0;
        // Label 0x40 sets the place to 0x40, so that place means the jump was taken. Otherwise the
        // marker runs and counter B becomes 1.
        RunBody("Op16MarkVisited 0x40", {0x40});
        EXPECT_FALSE(ScriptFaulted());
        EXPECT_EQ(g_CurrentPlace == 0x40, c.jumps);
        EXPECT_EQ(g_CounterB, c.jumps ? 0 : 1);
        EXPECT_EQ(g_VisitCount, c.countAfter);
        EXPECT_EQ(g_VisitedPlaces, c.visitedAfter);
    }
    // A place past the record's bits is a script error that marks nothing.
    for (int32_t place : {32, 40, -1}) {
        SCOPED_TRACE(place);
        // 0x5 is a set of marked places that must come out unchanged.
        g_VisitedPlaces = 0x5;
        g_CurrentPlace = place;
        g_CounterB = 0;
        capture->lines.clear();
        RunBody("Op16MarkVisited 0x40", {0x40});
        EXPECT_TRUE(ScriptFaulted());
        EXPECT_TRUE(ErrorLogged());
        EXPECT_EQ(g_VisitedPlaces, 0x5u);
        EXPECT_EQ(g_CounterB, 0);
    }
}

// ---- every sub-operation once -------------------------------------------------------------------------

TEST_F(SubOps, TheWaitingSubOperationsSaveTheRunBehindThemInTheirWaitState) {
    struct Case {
        const char* body;
        ScriptState state;
        std::function<void()> check;
    } cases[] = {
        {"Op16WaitAnimEnd", kScriptWaitAnimEnd, [] {}},
        {"Op16TextAnimated 0x0203", kScriptWaitTextAnimated,
         [] {
             EXPECT_EQ(g_TextNumber, 0x0203u);
             EXPECT_EQ(g_CountdownTimers[2].load(), 20);
             EXPECT_EQ(g_AnimStep, 0);
         }},
        {"Op16TextBlink \"ignored\", \"\", 0x0102", kScriptWaitTextBlink,
         [] {
             EXPECT_EQ(g_TextNumber, 0x0102u);
             EXPECT_EQ(g_ScriptVars[6], 1) << "the page shown when it began";
             EXPECT_EQ(g_AnimStep, 0);
         }},
        {"Op16TextWait", kScriptWaitText, [] { EXPECT_EQ(g_TextNumber, 0x0999u) << "the text already set"; }},
        {"Op16TextStroll", kScriptWaitTextStroll,
         [] { EXPECT_EQ(g_ScriptVars[6], 0) << "the stroll's first entry"; }},
        {"Op16IdleClickWait 9", kScriptWaitIdleClick, [] {}},
        {"Op16AnimClickWait", kScriptWaitClickAnimated, [] {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        // Each global gets a value no sub-op writes, so each check can tell whether its sub-op set
        // the value or left it. TextWait must keep 0x0999, while TextAnimated must replace it.
        // Shown page 1 differs from both the prior variable 6 and the default page.
        g_TextNumber = 0x0999;
        g_AnimStep = 77;
        g_ScriptVars[6] = 3;
        g_CountdownTimers[2] = 0;
        SetShownPage(1);
        g_CounterB = 0;
        RunBody(c.body);
        EXPECT_TRUE(WaitsBehind(c.state));
        c.check();
        // The run leaves the wait in place. Setting the state back to running lets the next case
        // start from a plain state.
        g_ScriptState = kScriptRunning;
        g_TextNumber = 0;
    }
}

TEST_F(SubOps, TheTestsJumpToTheirLabelOrRunOn) {
    // The place test compares the whole value: 0x0105 jumps and 0x05 runs on. The evening test
    // turns at 18:00 exactly, while 17:59 runs on.
    struct Case {
        const char* body;
        std::function<void()> setUp;
        int landsOn;  // the label the run went to, 0 when it ran on
    } cases[] = {
        {"Op16GotoIfPlace 0x0105, 0x40", [] { g_CurrentPlace = 0x0105; }, 0x40},
        {"Op16GotoIfPlace 0x0105, 0x40", [] { g_CurrentPlace = 0x05; }, 0},
        {"Op16GotoIfEvening 0x40", [] { g_Calendar = {4, 5, 18, 0, 2, 0}; }, 0x40},
        {"Op16GotoIfEvening 0x40", [] { g_Calendar = {4, 5, 17, 59, 2, 0}; }, 0},
        {"Op16GotoIfPlace10 0x40", [] { g_CurrentPlace = 10; }, 0x40},
        {"Op16GotoIfPlace10 0x40", [] { g_CurrentPlace = 11; }, 0},
        {"Op16GotoLabelOffset 0x40, 0", [] {}, 0x40},  // a plain jump to the label
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        g_CounterB = 0;
        // The set-up runs before the body. In a jumping case the label then overwrites the place
        // with 0x40, which is how the landing is seen.
        c.setUp();
        RunBody(c.body, {0x40});
        EXPECT_FALSE(ScriptFaulted());
        if (c.landsOn) {
            EXPECT_EQ(g_CurrentPlace, c.landsOn);
            EXPECT_EQ(g_CounterB, 0);
        } else {
            EXPECT_TRUE(RanThrough());
        }
    }
}

TEST_F(SubOps, TheLabelOffsetGoesOnBehindTheLabelAndSavesThatPosition) {
    // label 0x40, then OpCountB and OpCountB: 2 bytes behind the label only the second one runs.
    LendScript(
        qscript::Assemble("label 1\nOp16GotoLabelOffset 0x40, 1\nend\nlabel 0x40\nOpCountA\nOpCountB\nend\n")
            .bytes);
    // Counter A staying 0 shows the first instruction behind the label was skipped. Counter B at 1
    // shows the run resumed at the second.
    Run();
    EXPECT_FALSE(ScriptFaulted());
    EXPECT_EQ(g_CounterA, 0);
    EXPECT_EQ(g_CounterB, 1);
}

TEST_F(SubOps, TheChannelSubOperationsActOnTheChannelTheirVariableNames) {
    // Two cels of 16 x 8 side by side: cel 0 is 20, cel 1 is 21; the channel stands at (80, 40).
    std::vector<uint8_t> px(32 * 8);
    // Columns 0 to 15 hold 20 and columns 16 to 31 hold 21, so a single pixel tells which cel was
    // drawn.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 32; ++x) px[y * 32 + x] = static_cast<uint8_t>(20 + x / 16);
    quvtest::WriteFile("two.bmp", Bmp8(32, 8, px));
    AnimDesc d{2, 2, 8, 0, 0, 40 * 80 + 10, AnimScripts[0]};
    const int ch = AnimLoad("two.bmp", &d);
    // A negative channel means the load failed, and every later check would be meaningless.
    ASSERT_GE(ch, 0);
    // Variable 3 holds the channel. The draw sub-ops below name variable 3 rather than the channel
    // itself.
    g_ScriptVars[3] = ch;
    auto wipe = [] {
        for (CFxSurface* p : g_Pages) pagestest::FillWith(p, kBackground);
    };

    // Sub-op 0x08: the current cel on the hidden page, the next cel comes up; drawing back on the shown.
    wipe();
    // Cel 1 is drawn, so the pixel reads 21 on page 1, the hidden page while page 0 is shown. With
    // two cels the next one after 1 wraps to 0.
    g_AnimCel[ch] = 1;
    RunBody("Op16AnimDrawCel 0xEE, 3");
    EXPECT_TRUE(RanThrough());
    EXPECT_EQ(Read(g_Pages[1]).at(80, 40), 21);
    EXPECT_EQ(Read(g_Pages[0]).at(80, 40), kBackground);
    EXPECT_EQ(g_AnimCel[ch], 0u);
    EXPECT_EQ(g_DrawPage, g_ShownPage);

    // Sub-op 0x0C: the cel drawn 8 x 3 pixels to the right, the channel back where it stood.
    wipe();
    g_CounterB = 0;
    RunBody("Op16AnimDrawOffset 0, 3, 3");
    EXPECT_TRUE(RanThrough());
    const pagestest::Pixels hidden = Read(g_Pages[1]);
    // 80 plus 3 steps of 8 gives 104, where cel 0 (value 20) now shows, and the channel's own spot
    // stays background.
    EXPECT_EQ(hidden.at(104, 40), 20);
    EXPECT_EQ(hidden.at(80, 40), kBackground);
    EXPECT_EQ(g_AnimPos[ch].x, 80);
    EXPECT_EQ(g_AnimPos[ch].y, 40);
    // The previous draw left cel 0, and this draw moved it on to 1.
    EXPECT_EQ(g_AnimCel[ch], 1u);
    EXPECT_EQ(g_DrawPage, g_ShownPage);

    // Sub-op 0x1F: on the draw page as it is.
    wipe();
    g_CounterB = 0;
    RunBody("Op16AnimDrawCel1F 3");
    EXPECT_TRUE(RanThrough());
    // No page switch happens, so cel 1 lands on page 0, the draw page left equal to the shown one.
    EXPECT_EQ(Read(g_Pages[0]).at(80, 40), 21);

    // Sub-ops 0x03 and 0x06 put their step scripts on the channel in variable 0.
    g_ScriptVars[0] = ch;
    struct Case {
        const char* body;
        const AnimScriptEntry* script;
    } scripts[] = {{"Op16SetAnimScriptA 0", AnimScriptsA[0]},
                   {"Op16SetAnimScriptA 1", AnimScriptsA[1]},
                   {"Op16SetAnimScriptB 0", AnimScriptsB[0]}};
    for (const Case& c : scripts) {
        SCOPED_TRACE(c.body);
        g_CounterB = 0;
        RunBody(c.body);
        EXPECT_TRUE(RanThrough());
        EXPECT_EQ(AnimGetScriptStart(ch), c.script);
    }
    // An index past either table, or a variable past the eight, stops the run and changes nothing.
    for (const Bytes& raw : {Bytes{0x03, 2}, Bytes{0x06, 1}, Bytes{0x06, 0xFF}, Bytes{0x08, 0, 8},
                             Bytes{0x0C, 0, 9, 1}, Bytes{0x1F, 0x80}}) {
        SCOPED_TRACE(testing::Message() << "sub-op " << int{raw[0]} << " operand " << int{raw[1]});
        g_CounterB = 0;
        g_AnimCel[ch] = 0;
        capture->lines.clear();
        RunRaw(raw);
        EXPECT_TRUE(ScriptFaulted());
        EXPECT_TRUE(ErrorLogged());
        // The last successful set was B[0], and a faulting run must not replace it. Cel 0 set
        // before each run must likewise survive.
        EXPECT_EQ(AnimGetScriptStart(ch), AnimScriptsB[0]);
        EXPECT_EQ(g_AnimCel[ch], 0u);
    }
}

TEST_F(SubOps, TheStepScriptsRunTheirStepsAndEndOrLoop) {
    struct Case {
        const AnimScriptEntry* script;
        int steps;
        bool loops;
    } cases[] = {{AnimScriptsA[0], 3, false}, {AnimScriptsA[1], 24, false}, {AnimScriptsB[0], 19, true}};
    for (const Case& c : cases) {
        int n = 0;
        // Steps are counted up to the first loop or end marker, and every step must carry a delay
        // of 5.
        while (!IsAnimLoopMarker(c.script[n]) && !IsAnimEndMarker(c.script[n])) {
            EXPECT_EQ(c.script[n].delay, 5) << n;
            ++n;
        }
        EXPECT_EQ(n, c.steps);
        EXPECT_EQ(IsAnimLoopMarker(c.script[n]), c.loops);
    }
    // The length tables must agree with the steps counted for the two longer scripts.
    EXPECT_EQ(AnimScriptsALengths[1], 24);
    EXPECT_EQ(AnimScriptsBLengths[0], 19);
}

TEST_F(SubOps, TheLayerSwapTakesLayers0To8Only) {
    g_LayerPos[2] = {16, 8};
    g_LayerPos[7] = {40, 24};
    RunBody("Op16SwapLayers 2, 7");
    EXPECT_TRUE(RanThrough());
    EXPECT_EQ(g_LayerPos[2].x, 40);
    EXPECT_EQ(g_LayerPos[7].x, 16);
    // Layer 9, either as first or second operand, and 0xFF all fault. Layer 2 still holding 40
    // from the good swap shows the faulting runs wrote nothing.
    for (const Bytes& raw : {Bytes{0x0F, 9, 0}, Bytes{0x0F, 0, 9}, Bytes{0x0F, 0xFF, 2}}) {
        SCOPED_TRACE(testing::Message() << int{raw[1]} << " " << int{raw[2]});
        g_CounterB = 0;
        capture->lines.clear();
        RunRaw(raw);
        EXPECT_TRUE(ScriptFaulted());
        EXPECT_TRUE(ErrorLogged());
        EXPECT_EQ(g_LayerPos[2].x, 40);
    }
    // The layer positions are global, so they are cleared here rather than by SetUp.
    g_LayerPos[2] = g_LayerPos[7] = {0, 0};
}

TEST_F(SubOps, ThePlacePictureIsTheFirstMapsPictureOfTheCurrentPlace) {
    g_CurrentPlace = 4;
    // The picture file is written under the name the map-1 table gives for place 4, filled with
    // 33.
    const char* name = PlacePicturesMap1[4];
    quvtest::WriteFile(name, Bmp8(16, 8, std::vector<uint8_t>(16 * 8, 33)));
    for (CFxSurface* p : g_Pages) pagestest::FillWith(p, kBackground);
    RunBody("Op16ShowPlacePicture");
    EXPECT_TRUE(RanThrough());
    EXPECT_EQ(LastPictureName(), name);
    // The picture goes to page 1, the hidden page, and the draw page then returns to the shown
    // page.
    EXPECT_EQ(Read(g_Pages[1]).at(3, 3), 33) << "drawn on the hidden page";
    EXPECT_EQ(Read(g_Pages[0]).at(3, 3), kBackground);
    EXPECT_EQ(g_DrawPage, g_ShownPage);
    // kPlaceCountMap1 is one past the table, and -1 and 1000 lie outside it as well. The last
    // picture name staying unchanged shows no load was tried.
    for (int32_t place : {kPlaceCountMap1, -1, 1000}) {
        SCOPED_TRACE(place);
        g_CurrentPlace = place;
        g_CounterB = 0;
        capture->lines.clear();
        RunBody("Op16ShowPlacePicture");
        EXPECT_TRUE(ScriptFaulted());
        EXPECT_TRUE(ErrorLogged());
        EXPECT_EQ(LastPictureName(), name);
    }
}

TEST_F(SubOps, ThePausesPresentSixtyFramesAndDrawNothing) {
    // frames is static so the captureless lambda below can reach it.
    static int frames = 0;
    frames = 0;
    // The shell calls are global. The copy is put back at the end so later tests present frames
    // normally.
    const ShellCalls saved = g_ShellCalls;
    // Each presented frame stands for one tick of the timer.
    g_ShellCalls.PresentShownPage = [] {
        ++frames;
        DecrementIfNonzero(g_CountdownTimers[2]);
    };
    for (const char* body : {"Op16Delay60", "Op16ShowAndDelay60"}) {
        SCOPED_TRACE(body);
        frames = 0;
        g_CountdownTimers[2] = 0;
        g_CounterB = 0;
        SetDrawPage(1);
        for (CFxSurface* p : g_Pages) pagestest::FillWith(p, kBackground);
        RunBody(body);
        EXPECT_TRUE(RanThrough());
        EXPECT_EQ(frames, 59) << "the first round waits for nothing, each later one for a tick";
        // Delay60 leaves the draw page at 1, while ShowAndDelay60 returns it to the shown page.
        EXPECT_EQ(g_DrawPage, std::string(body) == "Op16Delay60" ? 1 : g_ShownPage);
        EXPECT_EQ(Read(g_Pages[0]).at(5, 5), kBackground);
        EXPECT_EQ(Read(g_Pages[1]).at(5, 5), kBackground);
    }
    g_ShellCalls = saved;
}

TEST_F(SubOps, TheSubOperationsWithoutWaitsLeaveTheirMark) {
    struct Case {
        const char* body;
        std::function<void()> check;
    } cases[] = {
        {"Op16Nop05", [] { EXPECT_EQ(g_DrawPage, g_ShownPage); }},
        {"Op16EnterField",
         [] {
             EXPECT_EQ(g_GameMode.load(), kModeField);
             EXPECT_EQ(g_FieldState, kFieldWalk);
         }},
        {"Op16ResetAnimStep",
         [] {
             EXPECT_EQ(g_CountdownTimers[2].load(), 20);
             EXPECT_EQ(g_AnimStep, 0);
         }},
        {"Op16Nop1A", [] { EXPECT_EQ(g_AnimStep, 5); }},
        {"Op16Nop1C", [] { EXPECT_EQ(g_AnimStep, 5); }},
        {"Op16Nop1D", [] { EXPECT_EQ(g_AnimStep, 5); }},
        {"Op16Nop23", [] { EXPECT_EQ(g_AnimStep, 5); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        // Each global starts at a value the cases can tell apart: field state set-up, anim step 5,
        // timer 0 and draw page 1. The nop cases must leave the anim step at 5, and Nop05 must
        // bring the draw page back to the shown one.
        g_GameMode = kModeEvent;
        g_FieldState = kFieldSetUp;
        g_AnimStep = 5;
        g_CountdownTimers[2] = 0;
        SetDrawPage(1);
        g_CounterB = 0;
        RunBody(c.body);
        EXPECT_TRUE(RanThrough());
        c.check();
    }
}

TEST_F(SubOps, EmptyAndUnknownSubOperationsAreScriptErrors) {
    for (uint8_t sub : {0x09, 0x0A, 0x14, 0x15, 0x24, 0x7F, 0xFF}) {
        SCOPED_TRACE(int{sub});
        g_CounterB = 0;
        capture->lines.clear();
        // The operand bytes only pad the instruction. The sub-op itself must fault before using
        // them.
        RunRaw({sub, 0x71, 0x71});
        EXPECT_TRUE(ScriptFaulted());
        EXPECT_TRUE(ErrorLogged());
        EXPECT_EQ(g_CounterB, 0);
        // Sub-ops at or past kSubOpCount look up entry 0x09 instead, an empty entry, which keeps
        // the index inside the table.
        EXPECT_EQ(SubOpTable[sub < script::kSubOpCount ? sub : 0x09], nullptr);
    }
}

}  // namespace
