// The opening's interpreter: its opcode table against the event scripts' handlers, the end of the
// opening (by its end byte, a missing file or a broken script), the checks on every operand, the
// per-frame budget, the jumps, and its wait states.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "field/field.h"
#include "scenes/opening.h"
#include "scenes/scenes.h"
#include "script/script_tables.h"
#include "shell/shell.h"
#include "unit/script_test_util.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Fixture for the opening's interpreter: SetUp and TearDown both reset scene state, so one test's
// globals cannot leak into the next, and SetUp puts the scene mode on the opening script so that
// OpeningScriptTick has something to run.
class Opening : public scripttest::ScriptTest {
  protected:
    void SetUp() override {
        ScriptTest::SetUp();
        ResetScenesState();
        g_SceneMode = kSceneOpeningScript;
        // The list starts idle, so a list-idle wait only holds where a case sets g_ListBusy
        // itself.
        g_ListBusy = 0;
    }
    void TearDown() override {
        ResetScenesState();
        ScriptTest::TearDown();
    }
    // The file is truncated, so a short script fully replaces a longer one left by an earlier case
    // in the same test.
    static void WriteScript(const Bytes& b) {
        std::ofstream f(kOpeningScriptName, std::ios::binary | std::ios::trunc);
        f.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
    }
    // Loads the script and runs frames until the opening leaves mode 49 or `frames` have run.
    static void Run(const Bytes& b, int frames = 4) {
        WriteScript(b);
        // The loop stops as soon as the mode leaves the opening, so no tick runs after the hand-on
        // to the list intro.
        for (int i = 0; i < frames && g_SceneMode == kSceneOpeningScript; ++i) OpeningScriptTick();
    }
    // All three must hold together: list-intro mode, the completed flag, and variable 0 equal to
    // 5. A stray 5 in variable 0 alone does not count as the end.
    static bool Ended() {
        return g_SceneMode == kSceneListIntro && g_OpeningCompleted == 1 && g_ScriptVars[0] == 5;
    }
    // Returns -1 when FLAG0 is missing or empty. This keeps "never written" apart from a written
    // byte of 0.
    static int UnlockFileByte() {
        std::ifstream f("FLAG0", std::ios::binary);
        char c = 0;
        if (!f.get(c))
            return -1;
        return static_cast<uint8_t>(c);
    }
};

// Opcode 0 is skipped. A row with eventOp < 0 belongs to the opening alone and must carry an
// "OpeningOp" name. Any other row must match the event interpreter's row, taken from the sub-op
// table when eventSub >= 0, by both name and operand string.
TEST_F(Opening, EachRowThatRunsAnEventHandlerTakesThatHandlersNameAndOperands) {
    for (int op = 1; op < opening::kOpcodeCount; ++op) {
        const opening::Signature& s = opening::kOpcodes[op];
        SCOPED_TRACE(s.name);
        ASSERT_NE(OpeningOpTable[op], nullptr);
        if (s.eventOp < 0) {
            EXPECT_EQ(std::string(s.name).rfind("OpeningOp", 0), 0u);
            continue;
        }
        const script::Signature& e =
            s.eventSub >= 0 ? script::kSubOps[s.eventSub] : script::kOpcodes[s.eventOp];
        EXPECT_STREQ(s.name, e.name);
        EXPECT_STREQ(s.operands, e.operands);
        EXPECT_FALSE(e.waitsAlways) << "a shared handler must not leave the event interpreter waiting";
    }
    // Opcodes 0 and 0x67 have no signature, which matches the "no opcode of the opening" fault
    // cases further down.
    EXPECT_EQ(opening::OpcodeSignature(0), nullptr);
    EXPECT_EQ(opening::OpcodeSignature(0x67), nullptr);
    EXPECT_EQ(opening::FindOpcode("OpeningOpLayerGrab"), 0x36);
    // The forms the Part calls out: two bytes for 0x1C and 0x24, one for 0x0A and 0x41.
    EXPECT_STREQ(opening::kOpcodes[0x1C].operands, "bb");
    EXPECT_STREQ(opening::kOpcodes[0x24].operands, "bb");
    EXPECT_STREQ(opening::kOpcodes[0x0A].operands, "b");
    EXPECT_STREQ(opening::kOpcodes[0x41].operands, "b");
    EXPECT_STREQ(opening::kOpcodes[0x64].operands, "wbbw");
}

TEST_F(Opening, TheTablesHoldTheirRows) {
    EXPECT_STREQ(OpeningLayerRecords[0].file, "SUB_T.BMP");
    EXPECT_EQ(OpeningLayerRecords[8].pos, -9);
    EXPECT_EQ(OpeningLayerRecords[15].key, 255);
    EXPECT_STREQ(OpeningPictures[57], "QOR06.BMP");
    EXPECT_EQ(OpeningPictures[47], nullptr);
    EXPECT_EQ(OpeningMessageFiles[4], nullptr);
    EXPECT_EQ(OpeningAnimRecords[9].script, nullptr);
    EXPECT_EQ(OpeningKeyedAnimRecords[11].anim.script, nullptr);
    // Row 17: 88 x 80 cels from (144, 169), shown at (144, 169).
    EXPECT_EQ(OpeningAnimRecords[17].celWidth, 11);
    // Offsets count 80 bytes per screen row and 8 pixels per byte. For row 17, 88 / 8 = 11 bytes
    // wide, and (144, 169) gives 169 * 80 + 144 / 8 = 13520 + 18.
    EXPECT_EQ(OpeningAnimRecords[17].sheetPos, 169 * 80 + 18);
    EXPECT_EQ(OpeningKeyedAnimRecords[15].key, 1);
    // The same rule: x 368 / 8 = 46 on row 112.
    EXPECT_EQ(OpeningKeyedAnimRecords[15].anim.screenPos, 112 * 80 + 46);
    // O6 is shared script 1 from its twelfth step; O7 ends with the whole of shared script 1.
    EXPECT_EQ(OpeningKeyedAnimRecords[1].anim.script, AnimScripts[1] + 11);
    const int s1 = AnimScriptLengths[1];
    // The loop runs to k == s1 inclusive, so the entry at index s1 of the shared script must be
    // copied into O7 as well.
    for (int k = 0; k <= s1; ++k) {
        EXPECT_EQ(kOpeningStepO7[13 + k].cel, AnimScripts[1][k].cel) << k;
        EXPECT_EQ(kOpeningStepO7[13 + k].delay, AnimScripts[1][k].delay) << k;
    }
    EXPECT_EQ(OpeningDrawScripts[0], kStepScriptD + 2);
    EXPECT_EQ(OpeningWalkTargets[6][0], 125);
    EXPECT_EQ(OpeningPlaceWalks[3][2], 152);
    EXPECT_EQ(OpeningGrabRecords[1].pos, 968);
}

TEST_F(Opening, TheEndByteMarksTheOpeningDoneWritesTheUnlockFileAndHandsOn) {
    g_UnlockFlags = 0x04;
    g_ScriptVars[0] = 5;  // a stray 5 says nothing before the end
    // The script is 0x23 followed by the end byte. After one tick nothing is marked or written
    // yet; the hand-on shows only after the second tick.
    WriteScript({0x23, 0xFF});
    OpeningScriptTick();
    EXPECT_EQ(g_OpeningCompleted, 0);
    EXPECT_EQ(g_OpeningScriptState, kOpeningRun);
    EXPECT_EQ(UnlockFileByte(), -1) << "nothing is written before the end";
    OpeningScriptTick();
    EXPECT_TRUE(Ended());
    // The program counter stays on the end byte (offset 1) rather than moving past it.
    EXPECT_EQ(g_ScriptPc, 1u) << "the run stands on the end byte";
    EXPECT_EQ(g_OpeningScriptState, kOpeningRun);
    EXPECT_EQ(UnlockFileByte(), 0x04);
}

// No script file exists here. The first tick logs the load failure and then ends the opening as
// the end byte does, writing g_UnlockFlags (0 here) to FLAG0; a written 0 reads back as 0 rather
// than -1.
TEST_F(Opening, AMissingScriptEndsTheOpeningAsItsEndByteWould) {
    g_UnlockFlags = 0;
    OpeningScriptTick();
    EXPECT_TRUE(Ended());
    EXPECT_EQ(UnlockFileByte(), 0);
    EXPECT_EQ(Logged("OPEN_SUB.DAT could not be loaded"), 1u);
}

// Each case holds a script, the kind of fault it carries, and the log text that must appear
// exactly once. Examples: an operand past its table, an empty table entry, a variable past 0-7, a
// jump or word running past the file, a script with no end byte.
TEST_F(Opening, EveryOperandIsCheckedAndABrokenScriptEndsTheOpening) {
    struct Case {
        const char* name;
        Bytes script;
        const char* line;
    };
    const Case cases[] = {
        {"opcode 0x00", {0x00, 0xFF}, "no opcode of the opening"},
        {"opcode 0x67", {0x67, 0xFF}, "no opcode of the opening"},
        {"a label marker", {0xFE, 0x01, 0xFF}, "no opcode of the opening"},
        {"layer record 21", {0x07, 21, 0, 0xFF}, "layer record outside"},
        {"layer 9", {0x07, 1, 9, 0xFF}, "layer outside 0-8"},
        {"layer 9 of 0x41", {0x41, 9, 0xFF}, "layer outside 0-8"},
        {"page 4", {0x04, 4, 0xFF}, "page outside 0-3"},
        {"picture 58", {0x14, 58, 0xFF}, "picture outside"},
        {"the empty picture 47", {0x14, 47, 0xFF}, "empty picture entry"},
        {"the empty message file 4", {0x0D, 4, 0xFF}, "empty message-file entry"},
        {"the empty animation row 9", {0x1E, 9, 0, 0, 0xFF}, "empty animation record"},
        {"the empty keyed row 11", {0x22, 11, 0, 0, 0xFF}, "empty keyed animation record"},
        {"variable word 8", {0x1E, 0, 8, 0, 0xFF}, "variable operand outside 0-7"},
        {"variable 8 of a shared handler", {0x10, 8, 0xFF}, "variable operand outside 0-7"},
        {"step script 3", {0x33, 0, 3, 0, 0xFF}, "step script outside"},
        {"walk record 9", {0x2A, 1, 0, 9, 0, 0xFF}, "walk record outside"},
        {"walk target 7", {0x34, 7, 0, 0xFF}, "walk target outside"},
        {"place 6", {0x2D, 6, 0xFF}, "place outside"},
        {"grab record 2", {0x36, 2, 0xFF}, "grab record outside"},
        {"select picture 1", {0x38, 1, 0xFF}, "picture outside"},
        {"a jump past the file", {0x51, 0x10, 0x00, 0xFF}, "jump past the end"},
        {"a word cut off by the end of the file", {0x19, 0x01}, "past the end"},
        {"no end byte", {0x23, 0x23}, "run past the end of the opening script"},
        {"an empty file", {}, "run past the end of the opening script"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // SetUp runs again for each case, because the previous case left the mode on the list
        // intro.
        SetUp();
        rec_->lines.clear();
        Run(c.script);
        EXPECT_TRUE(Ended());
        EXPECT_EQ(Logged(c.line), 1u);
        // None of the faulty scripts sets a text, so a nonzero g_TextNumber would mean an
        // instruction ran after the fault.
        EXPECT_EQ(g_TextNumber, 0u) << "nothing after the fault ran";
        // Both files are removed, so the next case starts with no script and no FLAG0 from this
        // one.
        std::filesystem::remove(kOpeningScriptName);
        std::filesystem::remove("FLAG0");
    }
}

TEST_F(Opening, JumpsGoToFileOffsetsAndACircleStopsAtTheBudgetForTheFrame) {
    // A jump over bytes that are no instruction, to a text.
    Run({0x51, 0x05, 0x00, 0x00, 0x67, 0x19, 0x22, 0x01, 0xFF}, 2);
    EXPECT_EQ(g_TextNumber, 0x0122u);
    EXPECT_EQ(g_OpeningScriptState, kOpeningWaitText);
    EXPECT_EQ(g_ScriptPc, 8u);
    EXPECT_EQ(Logged("script error"), 0u);

    SetUp();
    // A small budget makes the loop, which never waits, hit the per-frame cap fast. Each capped
    // frame is logged and the script carries on next frame instead of faulting.
    g_InstructionBudget = 50;
    Run({0x23, 0x3B, 0x00, 0x00}, 3);  // 0x3B jumps back to the start, for ever
    EXPECT_EQ(g_SceneMode, kSceneOpeningScript)
        << "a circle is no fault: the opening goes on in the next frame";
    EXPECT_EQ(g_OpeningScriptState, kOpeningRun);
    EXPECT_EQ(Logged("instructions without a wait"), 2u);
}

TEST_F(Opening, EachWaitEndsOnItsConditionAndTheScriptGoesOnInTheNextFrame) {
    struct Case {
        const char* name;
        Bytes script;
        OpeningState state;
        void (*release)();
    };
    // Each case gives the script, the wait state it should reach, and a function that clears that
    // wait's condition. The countdown case waits on g_CountdownTimers[2], the text cases on
    // g_TextNumber, and the list cases on g_ListBusy.
    const Case cases[] = {
        {"0x19 text", {0x19, 0x01, 0x00, 0x23, 0xFF}, kOpeningWaitText, [] { g_TextNumber = 0; }},
        {"0x52 text and list", {0x52, 0x01, 0x00, 0x23, 0xFF}, kOpeningWaitText, [] { g_TextNumber = 0; }},
        {"0x48 countdown",
         {0x48, 0x0A, 0x00, 0x23, 0xFF},
         kOpeningWaitCountdown,
         [] { g_CountdownTimers[2] = 0; }},
        {"0x49 list idle", {0x53, 0x23, 0xFF}, kOpeningWaitListIdle, [] { g_ListBusy = 0; }},
        {"0x55 list speed", {0x55, 0x02, 0x23, 0xFF}, kOpeningWaitListIdle, [] { g_ListBusy = 0; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        // Every case marks the list busy, so the list-idle waits have something to wait on.
        g_ListBusy = 1;
        Run(c.script, 2);
        ASSERT_EQ(g_OpeningScriptState, c.state);
        OpeningScriptTick();
        OpeningScriptTick();
        EXPECT_EQ(g_OpeningScriptState, c.state) << "the wait holds";
        c.release();
        // The tick that sees the condition cleared only returns to kOpeningRun. The 0x23 and end
        // byte run on the following tick.
        OpeningScriptTick();
        EXPECT_EQ(g_OpeningScriptState, kOpeningRun);
        EXPECT_EQ(g_SceneMode, kSceneOpeningScript) << "the rest runs only in the next frame";
        OpeningScriptTick();
        EXPECT_TRUE(Ended());
    }
    // 0x0B arms the countdown and goes straight on.
    SetUp();
    // 0x0B arms timer 2 with the word 0x0030 and does not wait, so the 0x19 after it runs in the
    // same pass and sets text 2.
    Run({0x0B, 0x30, 0x00, 0x19, 0x02, 0x00, 0xFF}, 2);
    EXPECT_EQ(g_CountdownTimers[2], 0x30);
    EXPECT_EQ(g_TextNumber, 2u);
}

TEST_F(Opening, TheFlipWaitWalksTheDelayListAndEndsOnThePageWithoutTheFlash) {
    // Variable 1 holds the position in the delay list. A nonzero variable 6 keeps the flipping
    // going, and clearing it together with the text ends the wait.
    g_ScriptVars[1] = 0;
    g_ScriptVars[6] = 1;
    SetShownPage(1);
    Run({0x3A, 0x07, 0x00, 0xFF}, 2);
    ASSERT_EQ(g_OpeningScriptState, kOpeningWaitTextFlipping);
    std::vector<int32_t> delays;
    std::vector<int32_t> pages;
    // Each tick with timer 2 at zero takes the next delay and flips the shown page. Starting from
    // page 1, the pages run 0, 1, 0, 1 against delays 3, 20, 3, 5, 3, 40, 3, 20.
    for (int i = 0; i < 8; ++i) {
        g_CountdownTimers[2] = 0;
        OpeningScriptTick();
        delays.push_back(g_CountdownTimers[2]);
        pages.push_back(g_ShownPage);
    }
    EXPECT_EQ(delays, (std::vector<int32_t>{3, 20, 3, 5, 3, 40, 3, 20}));
    EXPECT_EQ(pages, (std::vector<int32_t>{0, 1, 0, 1, 0, 1, 0, 1}));
    // A position a script overwrote starts the list again.
    g_ScriptVars[1] = 0x12345;
    g_CountdownTimers[2] = 0;
    OpeningScriptTick();
    EXPECT_EQ(g_CountdownTimers[2], 3);
    g_ScriptVars[6] = 0;
    g_TextNumber = 0;
    OpeningScriptTick();
    EXPECT_EQ(g_ShownPage, 0);
    EXPECT_EQ(g_OpeningScriptState, kOpeningRun);
}

TEST_F(Opening, TheCreepTakesAtMostFourStepsAndResetsTheWalkFrameAtTheTextsEnd) {
    struct Case {
        const char* name;
        uint8_t op;
        int32_t bit;
    };
    for (const Case& c : {Case{"walker", 0x65, 0x80}, Case{"companion", 0x66, 0x40}}) {
        SCOPED_TRACE(c.name);
        SetUp();
        // Starting positions chosen so the walker's four steps show as x 10→14 and 30→34.
        g_PlayerCell = {10, 20};
        g_WalkerPos = {30, 40};
        // The trail is seeded with x = 0..6, so each shift along it is visible.
        for (int i = 0; i < 7; ++i) g_CellHistory[i] = {static_cast<uint8_t>(i), 0};
        g_WalkerFlags = 1;
        // The operand word 5 sets both the text number and the per-step delay put into timer 2.
        Run({c.op, 0x05, 0x00, 0xFF}, 2);
        ASSERT_EQ(g_OpeningScriptState, c.bit == 0x80 ? kOpeningWaitWalkerCreep : kOpeningWaitCompanionCreep);
        EXPECT_EQ(g_TextNumber, 5u);
        // Ten ticks with the timer cleared give ten chances to step, but g_CreepCount stops at 4.
        for (int i = 0; i < 10; ++i) {
            g_CountdownTimers[2] = 0;
            OpeningScriptTick();
            EXPECT_EQ(g_CountdownTimers[2], 5);
        }
        EXPECT_EQ(g_CreepCount, 4);
        if (c.bit == 0x80) {
            EXPECT_EQ(g_PlayerCell.x, 14);
            EXPECT_EQ(g_WalkerPos.x, 34);
            // The walker case keeps step 4 in the low bits, with bit 0x80 set.
            EXPECT_EQ(g_WalkFrame, 4 | 0x80);
        } else {
            EXPECT_EQ(g_PlayerCell.x, 10);
            EXPECT_EQ(g_WalkFrame, 0x40) << "the companion's fourth step shows frame 0";
        }
        EXPECT_TRUE(g_WalkerFlags & kMarkerRedraw);
        EXPECT_EQ(g_CellHistory[1].x, 0) << "the trail moved on four times from entry 0";
        EXPECT_EQ(g_CellHistory[4].x, 0);
        // Ending the text ends the creep. The walk frame is masked to its low four bits: 4 | 0x80
        // becomes 4, and 0x40 becomes 0.
        g_TextNumber = 0;
        g_CountdownTimers[2] = 0;
        OpeningScriptTick();
        EXPECT_EQ(g_WalkFrame, c.bit == 0x80 ? 4 : 0) << "only the low four bits stay";
        EXPECT_EQ(g_OpeningScriptState, kOpeningRun);
    }
}

TEST_F(Opening, AStateOutsideTheTableEndsTheOpening) {
    // An out-of-range state is treated as the end of the opening, not as a state to dispatch.
    g_OpeningScriptState = kOpeningStateCount;  // one past the last state
    OpeningScriptTick();
    EXPECT_TRUE(Ended());
}

}  // namespace
