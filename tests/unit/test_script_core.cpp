// labels: asan
// The interpreter's core: the label search, the run loop, the per-frame step, the append loader,
// the bounds of every read and jump, and the placeholders' operand lengths.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "script_test_util.h"

namespace {

using scripttest::Asm;
using scripttest::Bytes;
using scripttest::LoadAppended;
using scripttest::LoadMain;

// Gives every case here a fresh interpreter state through scripttest::ScriptTest, plus Lend, which
// lets a case run a byte block with nothing readable behind its last byte, so bounds errors show
// up at the block's own end.
class ScriptCore : public scripttest::ScriptTest {
  protected:
    // Points the interpreter at a block of exactly these bytes, as a menu lends one.
    void Lend(const Bytes& block) {
        // The copy comes first and the pointer is taken from it, so callers may pass a temporary
        // such as Lend({0x70, 0xFF, 0xFE}) whose bytes die at the end of their statement.
        lent_ = block;
        g_ScriptBuffer = lent_.data();
        // This size is the bound every read, jump and label search is checked against; bytes in
        // the storage buffer past it are never reached while the block is lent.
        g_ScriptBufferSize = static_cast<uint32_t>(lent_.size());
        // Starting at 0 is why the error cases expect g_ScriptPc to be 0 after a failed run: a
        // fault does not save a new position.
        g_ScriptPc = 0;
    }
    // Owns the bytes g_ScriptBuffer points at while a block is lent; a later Lend replaces them
    // and repoints the globals.
    Bytes lent_;
};

// ---- the label search -------------------------------------------------------------------------------

TEST_F(ScriptCore, LabelSearchTakesTheFirstPairFromTheBufferStartWhateverItStandsIn) {
    // Bytes to copy into the storage buffer at a given offset, so one case can put markers in both
    // the main and the appended region.
    struct Place {
        uint32_t at;
        Bytes bytes;
    };
    struct Case {
        const char* what;
        std::vector<Place> bytes;
        int label;
        // Signed and 64 bits wide, so both -1 and any 32-bit buffer offset fit.
        int64_t pc;  // -1: not found
    } cases[] = {
        {"FE FE 05 is label 5 at the second FE", {{0, {0xFE, 0xFE, 0x05}}}, 5, 3},
        {"an operand word 0x07FE shadows the marker FE 07",
         {{0, {0x03, 0xFE, 0x07, 0xFF, 0xFE, 0x07, 0x0C}}},
         7,
         3},
        {"main file before appended file", {{10, {0xFE, 0x09}}, {2000, {0xFE, 0x09}}}, 9, 12},
        {"appended file before stale tail", {{2000, {0xFE, 0x04}}, {3000, {0xFE, 0x04}}}, 4, 2002},
        {"the stale tail is searched too", {{60000, {0xFE, 0x21}}}, 0x21, 60002},
        {"a pair at the very end of the budget", {{65533, {0xFE, 0x30}}}, 0x30, 65535},
        {"a marker on the last byte has no label byte", {{65534, {0xFE}}}, 0x00, -1},
        {"a label nowhere", {{0, {0xFE, 0x01}}}, 0x02, -1},
    };
    // The search steps one byte at a time, not instruction by instruction: in the first case FE at
    // 0 is followed by FE, not 05, so the match is FE 05 at 1 and the pc is 3, the byte behind the
    // label.
    for (const Case& c : cases) {
        ResetScriptState();
        // Each case writes into a buffer made after ResetScriptState, so the places of an earlier
        // case are not meant to carry over.
        ASSERT_TRUE(EnsureScriptBuffer());
        for (const Place& p : c.bytes)
            std::memcpy(ScriptBufferStorage() + p.at, p.bytes.data(), p.bytes.size());
        // The pairs at 2000, 3000 and 60000 lie past this file size yet are found, which shows the
        // search runs to the buffer end and not to the main file's end.
        g_ScriptFileSize = 1000;
        // A nonzero pc and a wait state are set first, so the case can tell that GotoLabel always
        // sets the running state but moves the pc only when it finds the label.
        g_ScriptPc = 77;
        g_ScriptState = kScriptWaitWalkToEntrance;
        // A found label logs nothing; a missing one logs exactly one line and faults.
        size_t before = Lines();
        GotoLabel(c.label);
        EXPECT_EQ(g_ScriptState, kScriptRunning) << c.what;
        if (c.pc >= 0) {
            EXPECT_EQ(g_ScriptPc, static_cast<uint32_t>(c.pc)) << c.what;
            // GotoLabel sets the saved position and the run position to the same offset.
            EXPECT_EQ(g_ScriptRunPos, g_ScriptPc) << c.what;
            EXPECT_EQ(Lines(), before) << c.what;
        } else {
            EXPECT_EQ(g_ScriptPc, 77u) << c.what;  // the saved position stays
            EXPECT_EQ(Lines(), before + 1) << c.what;
            EXPECT_TRUE(ScriptFaulted()) << c.what;
        }
    }
}

// The lent block 70 FF FE has its marker on its last byte, so the label byte would be at offset 3,
// outside the block; the FE 02 pair in storage at 10 is not searched because the lent block
// replaces storage.
TEST_F(ScriptCore, ALentBlockIsSearchedOnlyAsFarAsItReaches) {
    ASSERT_TRUE(EnsureScriptBuffer());
    ScriptBufferStorage()[10] = 0xFE;
    ScriptBufferStorage()[11] = 0x02;
    Lend({0x70, 0xFF, 0xFE});  // the marker's label byte would lie behind the block
    GotoLabel(2);
    EXPECT_TRUE(ScriptFaulted());
    EXPECT_EQ(Logged("label 0x02 not found"), 1u);
}

// ---- the run loop -------------------------------------------------------------------------------

TEST_F(ScriptCore, AStretchWithoutWaitRunsAgainEveryFrame) {
    // Label 1 occupies offsets 0 and 1, so the run starts at 2 and the three one-byte instructions
    // follow.
    LoadMain(Asm("label 1\nOpCountA\nOpCountB\nOpCountA\nend\n"));
    GotoLabel(1);
    // With no wait, no new position is saved, so each tick reruns from offset 2: A rises by 2 and
    // B by 1 per frame while pc stays 2.
    for (int frame = 1; frame <= 3; ++frame) {
        ScriptTick();
        EXPECT_EQ(g_CounterA, 2 * frame);
        EXPECT_EQ(g_CounterB, frame);
        EXPECT_EQ(g_ScriptPc, 2u);
        EXPECT_EQ(g_ScriptState, kScriptRunning);
    }
}

// Offsets: label 0-1, OpCountA 2, OpShowText 3-5 with a two-byte operand, so the position saved
// behind the text is 6.
TEST_F(ScriptCore, AJumpByOffsetThenAnEndByteRestartsAtTheSavedOffset) {
    LoadMain(
        Asm("label 1\n"
            "OpCountA\n"
            "OpShowText 5\n"  // waits: the position after it is saved
            "OpCountB\n"
            "OpJump @on\n"
            "end\n"
            "@on:\n"
            "OpCountB\n"
            "end\n"));
    GotoLabel(1);
    ScriptTick();  // runs up to the text
    EXPECT_EQ(g_ScriptState, kScriptWaitText);
    EXPECT_EQ(g_ScriptPc, 6u);
    EXPECT_EQ(g_CounterA, 1);
    g_TextNumber = 0;  // the typewriter has shown the text
    // Ending the wait takes the whole tick: B is still 0 here, since the next tick leaves it at 2
    // and not 4.
    ScriptTick();      // the text wait ends
    EXPECT_EQ(g_ScriptState, kScriptRunning);
    // From 6: OpCountB, the jump to @on, OpCountB again and the end byte, so B is 2; the end byte
    // sends the next frame back to the saved 6, which lies past OpCountA.
    ScriptTick();
    EXPECT_EQ(g_CounterB, 2);
    EXPECT_EQ(g_ScriptPc, 6u);  // the jump moved only the run position
    ScriptTick();
    EXPECT_EQ(g_CounterB, 4);
    EXPECT_EQ(g_CounterA, 1);
}

// The main file ends with the append and no end byte: after appending, control goes on at offset
// 0, running OpCountB and then waiting on the text with pc 4, behind its three bytes.
TEST_F(ScriptCore, Op31AppendsTheFileAndGoesOnAtOffsetZero) {
    Bytes day = Asm("label 0x96\nOpCountB\nend\n");
    quvtest::WriteFile("APP.DAT", day);
    Bytes main = Asm("OpCountB\nOpShowText 1\nend\nlabel 1\nOpCountA\nOpAppendEventFile \"APP.DAT\"\n");
    LoadMain(main);
    GotoLabel(1);
    EXPECT_TRUE(RunScript());
    EXPECT_EQ(g_CounterA, 1);
    EXPECT_EQ(g_CounterB, 1);  // offset 0 ran
    EXPECT_EQ(g_ScriptState, kScriptWaitText);
    EXPECT_EQ(g_ScriptPc, 4u);
    // The file size stays the main file's own, so appended bytes sit at main.size() onward and
    // label 0x96 is found at main.size() + 2.
    EXPECT_EQ(g_ScriptFileSize, main.size());
    EXPECT_EQ(std::memcmp(ScriptBufferStorage() + main.size(), day.data(), day.size()), 0);
    GotoLabel(0x96);
    EXPECT_EQ(g_ScriptPc, main.size() + 2);
}

TEST_F(ScriptCore, AnAppendedFileIsCutAtTheBufferEndAndTheMainSizeStays) {
    // Multiplying by 13 gives varied bytes, so a copy put at the wrong offset or cut short would
    // not compare equal.
    Bytes big(65000);
    for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<uint8_t>(i * 13 + 1);
    quvtest::WriteFile("BIG.DAT", big);
    LoadMain(Bytes(1000, 0x0C));
    OpAppendEventFile("BIG.DAT");
    // Only 64535 of the 65000 bytes fit behind the 1000-byte main file: 1000 + 64535 = 65535, the
    // buffer's end.
    EXPECT_EQ(g_LastReadSize, 64535);
    EXPECT_EQ(g_ScriptFileSize, 1000u);
    EXPECT_EQ(g_ScriptRunPos, 0u);
    EXPECT_EQ(g_ScriptBuffer, ScriptBufferStorage());
    EXPECT_EQ(g_ScriptBufferSize, kTextBufferBytes);
    EXPECT_EQ(std::memcmp(ScriptBufferStorage() + 1000, big.data(), 64535), 0);
}

// With no main file loaded, the append makes the buffer itself and places the file at offset 0, so
// its label 2 is found at pc 2.
TEST_F(ScriptCore, AnAppendBeforeAnyLoadMakesTheBufferAndAMissingFileKeepsTheMainSize) {
    quvtest::WriteFile("DAY.DAT", Asm("label 2\nend\n"));
    OpAppendEventFile("DAY.DAT");
    ASSERT_NE(ScriptBufferStorage(), nullptr);
    EXPECT_EQ(g_ScriptBuffer, ScriptBufferStorage());
    EXPECT_EQ(g_ScriptFileSize, 0u);
    GotoLabel(2);
    EXPECT_EQ(g_ScriptPc, 2u);

    LoadMain(Bytes(300, 0x0C));
    // A missing file logs its load-failure line once and leaves the main file size at 300.
    OpAppendEventFile("NONE.DAT");
    EXPECT_EQ(g_ScriptFileSize, 300u);
    EXPECT_EQ(Logged("載入 NONE.DAT 時失敗"), 1u);
}

TEST_F(ScriptCore, NothingRunsAndNoWaitEndsWhileTheSaveMenuHoldsTheInterpreter) {
    LoadMain(Asm("label 1\nOpWaitAsync 0\nOpCountA\nend\n"));
    GotoLabel(1);
    ScriptTick();
    ASSERT_EQ(g_ScriptState, kScriptWaitTimer);
    // With the open bit set, ticks neither run instructions nor end waits, even a timer wait whose
    // countdown of 0 has run out.
    g_SaveMenuFlags = kSaveMenuOpen | 1;
    for (int i = 0; i < 5; ++i) ScriptTick();
    EXPECT_EQ(g_ScriptState, kScriptWaitTimer);  // the countdown is long out; the wait stays
    // 0x7F releases the hold, so kSaveMenuOpen is not among those seven bits.
    g_SaveMenuFlags = 0x7F;                      // other bits do not hold it
    ScriptTick();
    EXPECT_EQ(g_ScriptState, kScriptRunning);
    // Here the wait has ended, yet the held tick still runs nothing; A counts only once the flags
    // clear.
    g_SaveMenuFlags = kSaveMenuOpen;
    ScriptTick();
    EXPECT_EQ(g_CounterA, 0);
    g_SaveMenuFlags = 0;
    ScriptTick();
    EXPECT_EQ(g_CounterA, 1);
}

TEST_F(ScriptCore, ACircleOfJumpsStopsForTheFrameAndRunsAgainInTheNext) {
    LoadMain(Asm("label 1\n@top:\nOpCountA\nOpJump @top\n"));
    GotoLabel(1);
    // Half of the budget's instructions are OpCountA; the cast compares modulo 256, as the counter
    // wraps. The budget ends the frame with one logged line, keeps the state running, and the next
    // frame logs again.
    ScriptTick();
    EXPECT_EQ(Logged("100000 instructions without a wait"), 1u);
    EXPECT_EQ(g_CounterA, static_cast<uint8_t>(kInstructionBudget / 2));
    EXPECT_EQ(g_ScriptState, kScriptRunning);
    ScriptTick();
    EXPECT_EQ(Logged("100000 instructions without a wait"), 2u);
}

// ---- script errors --------------------------------------------------------------------------------

TEST_F(ScriptCore, ScriptErrorsStopTheRunWithOneLineNamingTheOffset) {
    struct Case {
        const char* what;
        Bytes block;  // lent as it stands, so nothing lies behind it
        // Matters only for 0x5D, whose jump is counted from the appended file's start at this
        // offset: 2 + 2 = 4 lies past the four-byte block.
        uint32_t fileSize;
        // Looked for as a substring of the last logged line.
        const char* line;
    } cases[] = {
        {"a byte that is no opcode", {0x70, 0x99}, 0, "script error at offset 1"},
        {"0xFD", {0x70, 0x70, 0xFD, 0x70}, 0, "script error at offset 2"},
        {"running into a label marker", {0x70, 0xFE, 0x01}, 0, "script error at offset 1: run into a label"},
        {"running off the block", {0x70, 0x70}, 0, "script error at offset 2: run past the end"},
        {"a word cut by the end", {0x03, 0x05}, 0, "script error at offset 2: operand past the end"},
        {"a string without its NUL", {0x02, 'A', 'B'}, 0, "script error at offset 1: string without"},
        {"0x2D before the start", {0x70, 0x2D, 0x03, 0x00}, 0, "script error at offset 2: jump back before"},
        {"0x6F past the end", {0x6F, 0x04, 0x00, 0xFF}, 0, "script error at offset 1: jump past the end"},
        {"0x5D past the end", {0x5D, 0x02, 0x00, 0xFF}, 2, "script error at offset 1: jump past the end"},
        {"0x60 past the end", {0x70, 0x60, 0xFF, 0xFF}, 0, "script error at offset 2: jump past the end"},
        {"0x44 with no event", {0x44}, 0, "script error at offset 1: no event"},
        {"an empty sub-operation", {0x16, 0x09}, 0, "script error at offset 1: no such sub-operation"},
        {"a sub-operation beyond the table",
         {0x16, 0x24},
         0,
         "script error at offset 1: no such sub-operation"},
        {"a story-flag word beyond 14",
         {0x33, 15, 0x01, 0x00},
         0,
         "script error at offset 1: story-flag word"},
        {"a label that is nowhere", {0x36, 0x44}, 0, "label 0x44 not found"},
        {"a choice at the very end",
         {0x5F, 0x01, 0x00, 0x00, 0x00},
         0,
         "choice entry 0x0001 is not in the message file"},
    };
    for (const Case& c : cases) {
        Lend(c.block);
        g_ScriptFileSize = c.fileSize;
        // The running state makes the tick start at offset 0 of the lent block.
        g_ScriptState = kScriptRunning;
        // Checked again after each run, so no case, including story-flag word 15, writes into word
        // 14.
        g_SaveBlock.StoryFlags[14] = 0;
        size_t before = Lines();
        ScriptTick();
        // The choice instruction itself passes with its four operand bytes, saving pc 5; only the
        // second tick, reading its labels, fails.
        bool choice = g_ScriptState == kScriptWaitChoice;
        if (choice)
            ScriptTick();  // the choice's wait reads its labels
        EXPECT_EQ(g_ScriptState, kScriptRunning) << c.what;
        EXPECT_EQ(g_ScriptPc, choice ? 5u : 0u) << c.what;
        // Each error logs exactly one line and stops the run.
        ASSERT_EQ(Lines(), before + 1) << c.what;
        EXPECT_NE(rec_->lines.back().find(c.line), std::string::npos) << c.what << ": " << rec_->lines.back();
        EXPECT_EQ(g_SaveBlock.StoryFlags[14], 0u) << c.what;
    }
}

TEST_F(ScriptCore, OperandChecksRefuseVariablesAndFlagWordsOutsideTheirTables) {
    // pos 1 points at the 0x08 operand byte, a variable index outside 0-7; it is refused with
    // index 0 and a fault.
    Lend({0x70, 0x08, 0xFF});
    uint32_t pos = 1;
    // Gives the check a run position, as a run in progress would have.
    g_ScriptRunPos = 1;
    EXPECT_EQ(FetchScriptVarIndex(pos), 0u);
    EXPECT_TRUE(ScriptFaulted());
    EXPECT_EQ(GetScriptVar(8), 0);
    EXPECT_EQ(Logged("variable operand outside 0-7"), 2u);  // outside a run every error has its line
    // After a new run, a read of an in-range variable returns the stored value.
    RunScript();                                            // a new run starts clean
    EXPECT_EQ(GetScriptVar(7), g_ScriptVars[7]);
}

TEST_F(ScriptCore, TheReturnPositionAndThePictureNameAreCheckedOffsets) {
    // Offsets: label 1 at 0-1, OpCountA 2, OpReturnFromEvent 3, label 2 at 4-5, OpCountB 6, so the
    // return lands on OpCountB and leaves the pc at 6.
    LoadMain(Asm("label 1\nOpCountA\nOpReturnFromEvent\nlabel 2\nOpCountB\nend\n"));
    g_EventReturnPtr = 6;  // the OpCountB
    GotoLabel(1);
    ScriptTick();
    EXPECT_EQ(g_CounterA, 1);
    EXPECT_EQ(g_CounterB, 1);
    EXPECT_EQ(g_ScriptPc, 6u);

    const char name[] = "PIC.BMP";
    std::memcpy(ScriptBufferStorage() + 100, name, sizeof name);
    SetLastPictureOffset(100);
    EXPECT_EQ(LastPictureName(), "PIC.BMP");
    // Only the offset is kept, so the name is read from whatever bytes lie there now.
    std::memcpy(ScriptBufferStorage() + 100, "NEW", 3);  // a reload: the name reads what is there now
    EXPECT_EQ(LastPictureName(), "NEW.BMP");
    // 535 bytes from 65000 fill the buffer to its end at 65535 with no NUL, so the name is empty.
    std::memset(ScriptBufferStorage() + 65000, 'A', 535);
    SetLastPictureOffset(65000);
    EXPECT_EQ(LastPictureName(), "");  // no NUL before the buffer's end
    // A name set directly is returned as it stands, in place of one read at an offset.
    SetLastPictureName("FONT.BMP");
    EXPECT_EQ(LastPictureName(), "FONT.BMP");

    // Static, so the bytes g_ScriptBuffer now points at stay valid after the case returns.
    static const Bytes block = {0x72, 'M', 'O', 'J', 'I', 0};
    g_ScriptBuffer = block.data();
    g_ScriptBufferSize = static_cast<uint32_t>(block.size());
    SetLastPictureOffset(1);
    std::memset(ScriptBufferStorage(), 0, 200);
    EXPECT_EQ(LastPictureName(), "MOJI");  // a lent block's name is its own
    // Offset 5 is the block's closing NUL, so the name read there is empty.
    SetLastPictureOffset(5);
    EXPECT_EQ(LastPictureName(), "");
}

// ---- the instructions built here ---------------------------------------------------------------

TEST_F(ScriptCore, JumpsAndFlagInstructionsTakeTheirBranches) {
    struct Case {
        const char* what;
        const char* source;  // entered at label 1; label 9 counts B, falling through counts A
        uint32_t flagWord;   // story-flag word 3 before, and word 0
        uint8_t unlock;
        int counterA, counterB;
        // Set 0x0100 | 0x0005 = 0x0105; clear 0x0006 & ~0x0004 = 0x0002; the tests only read, so
        // the word stays as it was.
        uint32_t flagAfter;
    } cases[] = {
        {"set bits", "label 1\nOpSetFlags 3, 0x0005\nOpCountA\nend\n", 0x0100, 0, 1, 0, 0x0105},
        {"clear bits", "label 1\nOpClearFlags 3, 0x0004\nOpCountA\nend\n", 0x0006, 0, 1, 0, 0x0002},
        {"test: only the low 16 bits",
         "label 1\nOpGotoIfFlags 3, 0x0001, 9\nOpCountA\nend\nlabel 9\nOpCountB\nend\n", 0x10000, 0, 1, 0,
         0x10000},
        {"test: a bit set", "label 1\nOpGotoIfFlags 3, 0x0003, 9\nOpCountA\nend\nlabel 9\nOpCountB\nend\n",
         0x0002, 0, 0, 1, 0x0002},
        {"unlocked: no jump",
         "label 1\nOpGotoUnlessUnlocked 0x01, 9\nOpCountA\nend\nlabel 9\nOpCountB\nend\n", 0, 0x03, 1, 0, 0},
        {"locked: jump", "label 1\nOpGotoUnlessUnlocked 0x01, 9\nOpCountA\nend\nlabel 9\nOpCountB\nend\n", 0,
         0x02, 0, 1, 0},
        {"0x37 with 0 is a goto", "label 1\nOpGotoOffset 9, 0\nlabel 9\nOpCountB\nend\n", 0, 0, 0, 1, 0},
        {"0x37 lands behind its label",
         "label 1\nOpGotoOffset 9, @on\nlabel 9\nOpCountA\n@on:\nOpCountB\nend\n", 0, 0, 0, 1, 0},
        {"sub-op 0x0B with 0 is a goto", "label 1\nOp16GotoLabelOffset 9, 0\nlabel 9\nOpCountB\nend\n", 0, 0,
         0, 1, 0},
    };
    for (const Case& c : cases) {
        // Each case resets state and counters, so counts from one source do not leak into the
        // next.
        ResetScriptState();
        LoadMain(Asm(c.source));
        g_SaveBlock.StoryFlags[3] = c.flagWord;
        g_UnlockFlags = c.unlock;
        g_CounterA = g_CounterB = 0;
        GotoLabel(1);
        RunScript();
        EXPECT_EQ(g_CounterA, c.counterA) << c.what;
        EXPECT_EQ(g_CounterB, c.counterB) << c.what;
        EXPECT_EQ(g_SaveBlock.StoryFlags[3], c.flagAfter) << c.what;
    }
}

TEST_F(ScriptCore, JumpBackByFourRepeatsTheInstructionBeforeIt) {
    // OpCountB, a 3-byte OpAdvanceClock, then 0x2D 04 00: d = 4 reaches back to the clock's opcode,
    // not to the OpCountB before it, so the two instructions circle until the budget ends the frame.
    LoadMain({0xFE, 0x01, 0x71, 0x32, 0x05, 0x00, 0x2D, 0x04, 0x00});
    GotoLabel(1);
    // 0x2D counts back from offset 7, the byte behind it: 7 - 4 = 3, the clock's opcode, so
    // OpCountB at 2 runs only once.
    ScriptTick();
    EXPECT_EQ(g_CounterB, 1);
    EXPECT_EQ(Logged("instructions without a wait"), 1u);
    EXPECT_EQ(Logged("script error"), 0u);
}

TEST_F(ScriptCore, Op7CJumpsOnlyOnce) {
    LoadMain(Asm("label 1\nOpJumpOnceIfFlag2000 @on\nOpCountA\nend\n@on:\nOpCountB\nend\n"));
    // The jump clears bit 0x2000, leaving 0x0001, so the second run from label 1 falls through and
    // counts A instead.
    g_SaveBlock.StoryFlags[0] = 0x2001;
    GotoLabel(1);
    RunScript();
    EXPECT_EQ(g_CounterB, 1);
    EXPECT_EQ(g_SaveBlock.StoryFlags[0], 0x0001u);
    RunScript();
    EXPECT_EQ(g_CounterA, 1);
    EXPECT_EQ(g_CounterB, 1);
}

TEST_F(ScriptCore, Op5DCountsFromTheAppendedFileAndWithNoMainFileIsOp6F) {
    Bytes main = Asm("label 1\nOpJumpAppended 2\nend\n");
    LoadMain(main);
    // The appended bytes start at main.size(); the jump of 2 from there lands on 0x71, counting B
    // and skipping the 0x70.
    LoadAppended({0x70, 0xFF, 0x71, 0xFF});
    GotoLabel(1);
    RunScript();
    EXPECT_EQ(g_CounterB, 1);
    EXPECT_EQ(g_CounterA, 0);
    g_ScriptFileSize = 0;
    // With file size 0 and pc 0, the run executes these copied bytes: 0x60 with word 4 lands on
    // the 0x70 at offset 4.
    std::memcpy(ScriptBufferStorage(), Bytes{0x60, 0x04, 0x00, 0xFF, 0x70, 0xFF}.data(), 6);
    g_ScriptPc = 0;
    RunScript();
    EXPECT_EQ(g_CounterA, 1);
}

TEST_F(ScriptCore, Op78AddsUnlockBitsAndWritesTheFileAtOnce) {
    // 0x02 | 0x01 = 0x03, and FLAG0 holds that one byte as soon as the run ends.
    g_UnlockFlags = 0x02;
    LoadMain(Asm("label 1\nOpSetUnlockFlags 0x01\nend\n"));
    GotoLabel(1);
    RunScript();
    EXPECT_EQ(g_UnlockFlags, 0x03);
    EXPECT_EQ(quvtest::ReadFile("FLAG0"), Bytes{0x03});
}

TEST_F(ScriptCore, Op78InACircleWritesTheFileOnlyWhenItsBitsChange) {
    LoadMain(
        Asm("label 1\n@a:\nOpSetUnlockFlags 0x01\nOpJump @a\n"
            "label 2\nOpSetUnlockFlags 0x04\nend\n"));
    GotoLabel(1);
    // FLAG0 then holds 0x01; label 2 adds 0x04, so the next write gives 0x05.
    ScriptTick();  // ends by the budget, after one write and not after fifty thousand
    EXPECT_EQ(Logged("instructions without a wait"), 1u);
    EXPECT_EQ(quvtest::ReadFile("FLAG0"), Bytes{0x01});
    GotoLabel(2);
    ScriptTick();
    EXPECT_EQ(quvtest::ReadFile("FLAG0"), Bytes{0x05});
    std::filesystem::remove("FLAG0");
    g_UnlockFlags = 0x05;
    // The file was deleted first, so reading it back shows this call writes even though the flags
    // did not change.
    WriteUnlockFile();  // the opening's end writes the byte unchanged, whatever op 0x78 did before
    EXPECT_EQ(quvtest::ReadFile("FLAG0"), Bytes{0x05});
}

// ---- placeholders ---------------------------------------------------------------------------------

// Each instruction's operand bytes (strings counted apart) and the wait it always enters, written out
// from the instruction tables by hand; the signature table must agree with them.
struct Shape {
    int op;
    int bytes;    // fixed operand bytes
    int strings;  // NUL-terminated strings among the operands
    // The wait-state number the run must end in; 0 means the instruction falls through to the
    // OpCountA behind it.
    int wait;
};

// Opcodes missing here are not run by the operand check, apart from 0x16 through kSubShapes and
// 0x2F by its own call.
const Shape kShapes[] = {
    {0x00, 2, 0, 0},  {0x01, 3, 0, 0},  {0x02, 0, 1, 0},  {0x03, 2, 0, 1},  {0x04, 1, 0, 0},
    {0x05, 1, 0, 0},  {0x06, 1, 0, 0},  {0x07, 1, 0, 0},  {0x08, 2, 0, 0},  {0x09, 2, 0, 0},
    {0x0A, 2, 0, 0},  {0x0B, 2, 0, 0},  {0x0C, 0, 0, 0},  {0x0D, 1, 0, 0},  {0x0E, 0, 0, 0},
    {0x0F, 0, 0, 0},  {0x10, 0, 0, 0},  {0x11, 0, 0, 0},  {0x12, 0, 0, 0},  {0x13, 0, 0, 0},
    {0x14, 0, 0, 0},  {0x15, 0, 0, 0},  {0x18, 0, 0, 0},  {0x19, 0, 0, 0},  {0x1A, 0, 0, 0},
    {0x1B, 0, 0, 0},  {0x1C, 0, 0, 0},  {0x1D, 0, 0, 0},  {0x1E, 0, 0, 0},  {0x1F, 0, 0, 0},
    {0x20, 0, 0, 0},  {0x21, 0, 0, 0},  {0x22, 1, 0, 0},  {0x23, 1, 0, 0},  {0x24, 0, 1, 0},
    {0x25, 0, 1, 0},  {0x26, 4, 0, 1},  {0x27, 4, 0, 1},  {0x29, 4, 0, 1},  {0x2A, 8, 0, 1},
    {0x2C, 0, 0, 0},  {0x2E, 0, 0, 0},  {0x30, 8, 0, 1},  {0x32, 2, 0, 0},  {0x33, 3, 0, 0},
    {0x35, 1, 0, 0},  {0x38, 0, 0, 0},  {0x39, 1, 0, 0},  {0x3A, 2, 1, 0},  {0x3B, 0, 0, 0},
    {0x3C, 0, 0, 0},  {0x3D, 4, 0, 0},  {0x3E, 0, 0, 0},  {0x3F, 6, 0, 0},  {0x41, 1, 0, 0},
    {0x43, 1, 0, 0},  {0x45, 1, 0, 0},  {0x46, 2, 0, 0},  {0x47, 2, 0, 0},  {0x48, 4, 0, 0},
    {0x49, 0, 0, 0},  {0x4A, 5, 0, 0},  {0x4B, 1, 0, 0},  {0x4C, 4, 0, 0},  {0x4D, 4, 0, 0},
    {0x4E, 0, 1, 0},  {0x4F, 0, 0, 0},  {0x50, 0, 0, 0},  {0x51, 0, 0, 0},  {0x52, 0, 0, 0},
    {0x53, 0, 0, 0},  {0x54, 2, 0, 0},  {0x55, 0, 0, 0},  {0x56, 2, 0, 0},  {0x57, 0, 0, 0},
    {0x58, 0, 0, 0},  {0x59, 0, 1, 0},  {0x5A, 1, 0, 0},  {0x5B, 2, 0, 0},  {0x5C, 4, 0, 1},
    {0x5E, 2, 0, 3},  {0x61, 0, 0, 7},  {0x62, 0, 0, 0},  {0x63, 2, 0, 0},  {0x64, 0, 0, 0},
    {0x65, 3, 0, 0},  {0x66, 1, 0, 0},  {0x67, 0, 0, 0},  {0x68, 0, 0, 0},  {0x69, 2, 0, 0},
    {0x6A, 0, 0, 0},  {0x6B, 3, 0, 0},  {0x6C, 2, 0, 9},  {0x6D, 0, 0, 9},  {0x6E, 0, 0, 0},
    {0x70, 0, 0, 0},  {0x71, 0, 0, 0},  {0x72, 15, 1, 0}, {0x73, 0, 0, 10}, {0x74, 0, 0, 7},
    {0x75, 4, 0, 7},  {0x76, 0, 0, 11}, {0x77, 0, 0, 11}, {0x78, 1, 0, 0},  {0x79, 1, 0, 0},
    {0x7A, 0, 0, 0},  {0x7B, 0, 0, 0},  {0x7C, 2, 0, 0},  {0x7D, 4, 0, 0},  {0x7E, 4, 0, 0},
    {0x7F, 4, 0, 12}, {0x80, 1, 0, 0},  {0x81, 1, 0, 0},  {0x82, 0, 0, 0},  {0x83, 1, 0, 0},
    {0x84, 0, 0, 0},  {0x85, 1, 0, 0},  {0x86, 2, 0, 0},  {0x87, 1, 0, 0},  {0x88, 2, 0, 0},
    {0x89, 2, 0, 0},  {0x8A, 1, 0, 0},  {0x8B, 0, 0, 0},  {0x8C, 1, 0, 0},  {0x8D, 0, 0, 0},
    {0x8E, 3, 0, 0},  {0x8F, 3, 0, 0},  {0x90, 1, 0, 0},  {0x91, 2, 0, 14}, {0x92, 0, 0, 10},
    {0x93, 15, 0, 0}, {0x94, 0, 0, 11}, {0x95, 0, 0, 0},  {0x96, 2, 0, 12}, {0x97, 0, 0, 11},
    {0x98, 2, 0, 0},
};

// Sub-operations of op 0x16, the same way (0x06, whose one script index is 0, is run in its own test).
const Shape kSubShapes[] = {
    {0x00, 1, 0, 0}, {0x01, 1, 0, 0},  {0x02, 1, 0, 0}, {0x03, 1, 0, 0},  {0x04, 0, 0, 5},  {0x05, 0, 0, 0},
    {0x07, 2, 0, 6}, {0x08, 2, 0, 0},  {0x0C, 3, 0, 0}, {0x0D, 0, 0, 0},  {0x0E, 0, 0, 0},  {0x0F, 2, 0, 0},
    {0x10, 4, 0, 0}, {0x11, 0, 0, 0},  {0x12, 2, 2, 8}, {0x13, 0, 0, 1},  {0x16, 0, 0, 13}, {0x17, 0, 0, 0},
    {0x19, 1, 0, 0}, {0x1A, 0, 0, 0},  {0x1B, 1, 0, 0}, {0x1C, 0, 0, 0},  {0x1D, 0, 0, 0},  {0x1E, 1, 0, 0},
    {0x1F, 1, 0, 0}, {0x20, 1, 0, 15}, {0x21, 0, 0, 0}, {0x22, 0, 0, 16}, {0x23, 0, 0, 0},
};

// Instructions whose word operands index a table (a word 0x0101 lies outside it) or whose mode byte
// chooses the wait: their operands are all 0 instead.
bool ZeroOperands(const Bytes& head) {
    // Only one-byte heads qualify, so sub-operations of 0x16 always get operands of 1.
    return head.size() == 1 &&
           (head[0] == 0x5E || head[0] == 0x72 || head[0] == 0x7D || head[0] == 0x7E || head[0] == 0x93);
}

// Runs one instruction whose operands are all 1 (strings "A"), followed by OpCountA and an end byte,
// and tells whether the run landed right behind it.
void RunShape(const Bytes& head, const Shape& s, const std::string& what) {
    // Label 1 first, so GotoLabel(1) puts the run on the instruction at offset 2.
    Bytes b = {0xFE, 0x01};
    b.insert(b.end(), head.begin(), head.end());
    // Strings go in before the fixed bytes, matching the layout in which 0x72's name follows its
    // opcode directly.
    for (int i = 0; i < s.strings; ++i) b.insert(b.end(), {'A', 0});
    b.insert(b.end(), static_cast<size_t>(s.bytes), ZeroOperands(head) ? 0x00 : 0x01);
    // Where OpCountA starts: a waiting instruction must save exactly this offset, or its operand
    // count is wrong.
    size_t after = b.size();
    b.insert(b.end(), {0x70, 0xFF});
    // Where a built instruction would refuse operands of 1 or start a walk, operands it runs on at once:
    // animation record 0 (record 1 is an empty row), and the walk's place where no walk is made.
    g_CurrentArea = g_CurrentPlace = 0;
    // after - 2 is the first of 0x3A's two fixed operand bytes, which follow its string.
    if (head[0] == 0x3A)
        b[after - 2] = 0;
    if (head[0] == 0x3F) {
        // after - 4 is the third of 0x3F's six operand bytes; area and place are set to the same
        // 17.
        b[after - 4] = 17;
        g_CurrentArea = g_CurrentPlace = 17;
    }
    g_Calendar = {};  // the day-end checks do not jump
    scripttest::FreshScriptBuffer();
    LoadMain(b);
    g_CounterA = 0;
    std::memset(&g_SaveBlock, 0, sizeof g_SaveBlock);  // the flag tests then do not jump
    g_UnlockFlags = 0xFF;                              // nor does op 0x98
    GotoLabel(1);
    RunScript();
    EXPECT_FALSE(ScriptFaulted()) << what;
    // The wait check covers a wrong operand count from both sides: too few bytes runs into the
    // next instruction, too many skips OpCountA.
    EXPECT_EQ(g_ScriptState, s.wait) << what;
    if (s.wait) {
        EXPECT_EQ(g_ScriptPc, after) << what;
    } else {
        EXPECT_EQ(g_CounterA, head[0] == 0x70 ? 2 : 1) << what;  // op 0x70 counts itself
    }
}

TEST_F(ScriptCore, EveryInstructionTakesExactlyItsOperands) {
    for (const Shape& s : kShapes) {
        char what[32];
        std::snprintf(what, sizeof what, "op 0x%02X", s.op);
        RunShape({static_cast<uint8_t>(s.op)}, s, what);
        const script::Signature* sig = script::OpcodeSignature(s.op);
        // The signature's wait counts only where it is marked as always taken, so conditional
        // waits must appear as 0.
        EXPECT_EQ(sig->waitsAlways ? sig->wait : 0, s.wait) << what;
    }
    for (const Shape& s : kSubShapes) {
        char what[32];
        std::snprintf(what, sizeof what, "sub-op 0x%02X", s.op);
        RunShape({0x16, static_cast<uint8_t>(s.op)}, s, what);
    }
    // Op 0x2F: a count, then that many words.
    RunShape({0x2F, 3}, {0x2F, 6, 0, 1}, "op 0x2F");
}

TEST_F(ScriptCore, TheTablesHoldEveryOpcodeAndTheirNames) {
    // 0x73 and 0x92 share one handler and both list wait state 10, the one named WaitEnding.
    EXPECT_EQ(OpcodeTable[0x73], OpcodeTable[0x92]);
    for (int op = 0; op < script::kOpcodeCount; ++op) EXPECT_NE(OpcodeTable[op], nullptr) << op;
    for (int sub = 0; sub < script::kSubOpCount; ++sub)
        EXPECT_EQ(SubOpTable[sub] == nullptr, script::SubOpSignature(sub) == nullptr) << sub;
    // States 0-16 are the wait numbers the shape tables use.
    for (int s = 0; s <= 16; ++s) EXPECT_NE(WaitStateTable[s], nullptr) << s;
    EXPECT_STREQ(script::kWaitStateNames[10], "WaitEnding");
    script::NamedInstruction n{};
    ASSERT_TRUE(script::FindInstruction("OpEndGame", &n));
    EXPECT_EQ(n.opcode, 0x73);
    EXPECT_TRUE(script::OpcodeNameShared(0x92));
    EXPECT_FALSE(script::OpcodeNameShared(0x91));
}

TEST_F(ScriptCore, TheEndOfTheGameIsFinal) {
    LoadMain(Asm("label 1\nOpEndGame\nOpCountA\nend\n"));
    GotoLabel(1);
    // Four ticks leave the state at WaitEnding and never reach the OpCountA behind OpEndGame.
    for (int i = 0; i < 4; ++i) ScriptTick();
    EXPECT_EQ(g_ScriptState, kScriptWaitEnding);
    EXPECT_EQ(g_CounterA, 0);
}

}  // namespace

namespace {

TEST_F(ScriptCore, TheAssembledTestDayRunsBehindItsMainFileByItsOwnOffsets) {
    for (const char* name : {"T_MAIN.DAT", "T_DAY.DAT"})
        quvtest::WriteFile(name, quvtest::ReadFile(std::string(VELUNOR_BIN_DIR "/test_scripts/") + name));
    LoadEventFile("T_MAIN.DAT");
    uint32_t mainSize = g_ScriptFileSize;
    OpAppendEventFile("T_DAY.DAT");
    GotoLabel(0x96);
    // The day file begins with its label 0x96, two bytes behind the main file.
    ASSERT_EQ(g_ScriptPc, mainSize + 2);
    ScriptTick();
    EXPECT_FALSE(ScriptFaulted());
    EXPECT_EQ(g_SaveBlock.StoryFlags[0], 0x10u);
    EXPECT_EQ(g_CounterA, 0);  // op 0x37 landed behind the OpCountA
    EXPECT_EQ(g_CounterB, 2);  // then the main file's label 1
    EXPECT_EQ(g_ScriptState, kScriptWaitText);
    uint32_t saved = g_ScriptPc;
    // The position saved at the text wait lies inside the main file, so the day's run continued
    // into it.
    EXPECT_LT(saved, mainSize);
    g_TextNumber = 0;  // the typewriter has shown the text
    ScriptTick();
    ScriptTick();  // the main file's jump by offset goes round once more
    EXPECT_EQ(g_CounterB, 3);
    // The pc is unchanged, so the main file's offset jump moved only the run position.
    EXPECT_EQ(g_ScriptPc, saved);
}

}  // namespace
