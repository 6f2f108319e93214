// The opcode table and the sub-operation table of op 0x16 (the text instructions are in text_ops.cpp,
// the wait-state table in wait_states.cpp).
//
// Built here: the jumps and the other instructions that only move the run, the file, music and
// unlock instructions over this folder's own loaders, the story-flag instructions, and the
// instructions that do nothing. The rest live by family: opcodes_low.cpp (0x00-0x3F),
// opcodes_high.cpp (0x40-0x98), subops.cpp (op 0x16), picker.cpp (op 0x1A).
#include <cstring>

#include "display/debug.h"
#include "platform/win32/codepage.h"
#include "script/menu.h"
#include "script/opcodes_high.h"
#include "script/opcodes_low.h"
#include "script/schedule.h"
#include "script/script.h"
#include "script/subops.h"

namespace {

using script::Signature;

// Declared ahead because SkipSubOp and SkipLayout call each other: a layout letter for a
// sub-operation goes through SkipSubOp, which skips that sub-operation's own layout in turn.
void SkipLayout(const char* layout, uint32_t& pos);

// Takes a sub-operation byte and that sub-operation's operands; an empty slot is a script error.
void SkipSubOp(uint32_t& pos) {
    // The sub-operation byte's own offset is kept so that an error line points at it, not at the
    // byte after it.
    uint32_t at = pos;
    uint32_t sub = FetchScriptByte(pos);
    const Signature* s = script::SubOpSignature(static_cast<int>(sub));
    // The lookup runs before this check, but a failed fetch is caught here, before any signature
    // is used.
    if (ScriptFaulted())
        return;
    // A null signature means the sub-operation byte names no slot with a layout.
    if (!s) {
        ScriptError(at, "no such sub-operation of op 0x16");
        return;
    }
    SkipLayout(s->operands, pos);
}

void SkipLayout(const char* layout, uint32_t& pos) {
    // Each layout character is one operand; the loop ends at the first fault, and every fetch
    // checks the buffer's size, so a short buffer stops the skip instead of reading past it.
    for (const char* k = layout; *k && !ScriptFaulted(); ++k) {
        switch (*k) {
            case script::kOpString:
                SkipScriptString(pos);
                break;
            // A count byte, then that many 16-bit words: a count of 3 takes 1 + 6 = 7 bytes.
            case script::kOpWordList: {
                uint32_t count = FetchScriptByte(pos);
                for (uint32_t i = 0; i < count && !ScriptFaulted(); ++i) FetchScriptWord(pos);
                break;
            }
            // Nothing is taken here, so the run stops right in front of the labels.
            case script::kOpChoiceLabels:
                break;  // the choice wait reads the item labels where the run stopped
            case script::kOpSubOp:
                SkipSubOp(pos);
                break;
            default:
                // Fixed-width operands are fetched byte by byte, so a buffer that ends in the
                // middle faults at the first missing byte.
                for (int i = script::FixedOperandBytes(*k); i > 0; --i) FetchScriptByte(pos);
                break;
        }
    }
}

// Moves the run to an offset that must lie inside the buffer.
void JumpTo(uint64_t target, uint32_t operandAt) {
    // The target is 64-bit, so a base plus an offset cannot wrap around to a small, valid-looking
    // offset before this test.
    if (target >= g_ScriptBufferSize) {
        ScriptError(operandAt, "jump past the end of the script");
        return;
    }
    // Only the run position moves; callers that need the saved offset to follow set g_ScriptPc
    // themselves.
    g_ScriptRunPos = static_cast<uint32_t>(target);
}

// Finds the label, then moves `delta` bytes past it: a marker at 100 puts g_ScriptPc at 102, and a
// delta of 5 lands at 107.
void GotoLabelAndMove(uint32_t label, uint32_t delta, uint32_t operandAt) {
    GotoLabel(static_cast<int>(label));
    if (ScriptFaulted())
        return;
    uint64_t target = static_cast<uint64_t>(g_ScriptPc) + delta;
    JumpTo(target, operandAt);
    // GotoLabel left g_ScriptPc on the label, so it is brought level with the moved run position;
    // a wait met next then resumes there.
    if (!ScriptFaulted())
        g_ScriptPc = g_ScriptRunPos;
}

// No bounds check here: callers pass an index from FetchScriptFlagIndex, which yields 0 on a bad
// operand, so word 0 stays in range.
uint32_t& StoryFlag(uint32_t k) {
    return g_SaveBlock.StoryFlags[k];
}

}  // namespace

// ---- built ------------------------------------------------------------------------------------------

void OpLoadMessageFile(uint32_t& pos) {
    // The name is copied out, and the file is only loaded when the string ended inside the buffer.
    std::string name = FetchScriptString(pos);
    if (!ScriptFaulted())
        LoadMessageFile(name.c_str());
}

void OpResetField(uint32_t&) {
    g_ScriptLinks.ResetField();
}

// Where the walker steps out of each place: one step down, except where the door faces elsewhere.
void OpStepOutOfPlace(uint32_t&) {
    // One step down (dy 2) by default; the place numbers to test depend on which town map is
    // current.
    int dx = 0, dy = 2;
    const bool second = g_SaveBlock.StoryFlags[0] & kFlagSecondMap;
    if (!second && g_CurrentPlace == 1) {
        dx = -3;
        dy = 0;
    } else if ((!second && g_CurrentPlace == 20) || (second && g_CurrentPlace == 2)) {
        dx = 2;
        dy = 0;
    }
    // The uint8_t cast wraps: an x of 1 moved by -3 becomes 254.
    g_ScriptLinks.walkerPos->x = static_cast<uint8_t>(g_ScriptLinks.walkerPos->x + dx);
    g_ScriptLinks.walkerPos->y = static_cast<uint8_t>(g_ScriptLinks.walkerPos->y + dy);
}

void OpPlayMusic(uint32_t& pos) {
    // The music number is passed on as read, from 0 to 255.
    PlayMusic(static_cast<int>(FetchScriptByte(pos)));
}

void OpPlayMusic45(uint32_t& pos) {
    // Op 0x45 takes the same operand and does the same as op 0x04.
    OpPlayMusic(pos);
}

void OpLoadSchedule(uint32_t& pos) {
    std::string name = FetchScriptString(pos);
    if (!ScriptFaulted())
        LoadScheduleFile(name.c_str());
}

void OpLoadListFile(uint32_t& pos) {
    std::string name = FetchScriptString(pos);
    if (!ScriptFaulted())
        LoadListFile(name.c_str());
}

void OpJumpBack(uint32_t& pos) {
    // `at` is the offset just past the opcode byte, and the distance counts back from there: for
    // an opcode at 200, d = 51 lands at 150.
    uint32_t at = pos;
    uint32_t d = FetchScriptWord(pos);
    if (ScriptFaulted())
        return;
    // A distance beyond `at` would wrap below offset 0; d equal to `at` lands exactly on offset 0.
    if (d > at) {
        ScriptError(at, "jump back before the start of the script");
        return;
    }
    // Inside a run, pos is g_ScriptRunPos itself, so this moves the run.
    pos = at - d;
}

void OpAppendEventFile(uint32_t& pos) {
    std::string name = FetchScriptString(pos);
    // The loader sets g_ScriptRunPos to 0, and inside a run that is this pos, so the run goes on
    // from the buffer's start.
    if (!ScriptFaulted())
        OpAppendEventFile(name.c_str());
}

// The bits operand is 16-bit, so only the low half of a 32-bit flag word can be set here.
void OpSetFlags(uint32_t& pos) {
    uint32_t k = FetchScriptFlagIndex(pos);
    uint32_t bits = FetchScriptWord(pos);
    if (!ScriptFaulted())
        StoryFlag(k) |= bits;
}

void OpClearFlags(uint32_t& pos) {
    uint32_t k = FetchScriptFlagIndex(pos);
    uint32_t bits = FetchScriptWord(pos);
    // The complement keeps the upper 16 bits set in the mask, so they are never cleared.
    if (!ScriptFaulted())
        StoryFlag(k) &= ~bits;
}

void OpGotoIfFlags(uint32_t& pos) {
    uint32_t k = FetchScriptFlagIndex(pos);
    uint32_t bits = FetchScriptWord(pos);
    uint32_t label = FetchScriptByte(pos);
    // All three operands are fetched before the test, and any single bit in common is enough to
    // jump.
    if (!ScriptFaulted() && (StoryFlag(k) & 0xFFFF & bits))
        GotoLabel(static_cast<int>(label));
}

void OpGotoIfFlag0Bit0(uint32_t& pos) {
    uint32_t label = FetchScriptByte(pos);
    if (!ScriptFaulted() && (StoryFlag(0) & 0x1))
        GotoLabel(static_cast<int>(label));
}

// Bit 0 of word 5 set picks the second label, clear picks the first.
void OpGotoByFlag5(uint32_t& pos) {
    uint32_t l1 = FetchScriptByte(pos);
    uint32_t l2 = FetchScriptByte(pos);
    if (!ScriptFaulted())
        GotoLabel(static_cast<int>((StoryFlag(5) & 0x1) ? l2 : l1));
}

void OpGoto(uint32_t& pos) {
    uint32_t label = FetchScriptByte(pos);
    if (!ScriptFaulted())
        GotoLabel(static_cast<int>(label));
}

void OpGotoOffset(uint32_t& pos) {
    uint32_t at = pos;
    // The error offset is the label operand's, shared with Op16GotoLabelOffset, which differs only
    // in its 16-bit delta.
    uint32_t label = FetchScriptByte(pos);
    uint32_t d = FetchScriptByte(pos);
    if (!ScriptFaulted())
        GotoLabelAndMove(label, d, at);
}

void OpReturnFromEvent(uint32_t& pos) {
    // A negative pointer means no picked event; one at or past the buffer's size would leave the
    // run outside the script.
    if (g_EventReturnPtr < 0 || static_cast<uint32_t>(g_EventReturnPtr) >= g_ScriptBufferSize) {
        ScriptError(pos, "no event to return from");
        return;
    }
    pos = static_cast<uint32_t>(g_EventReturnPtr);
    // The saved offset follows, so a wait met next resumes from the return point.
    g_ScriptPc = pos;
}

void OpJumpAppended(uint32_t& pos) {
    uint32_t at = pos;
    uint32_t off = FetchScriptWord(pos);
    if (!ScriptFaulted())
        JumpTo(static_cast<uint64_t>(g_ScriptFileSize) + off, at);
}

void OpJumpAppendedReset(uint32_t& pos) {
    // Op 0x60 behaves exactly as op 0x5D.
    OpJumpAppended(pos);
}

void OpJump(uint32_t& pos) {
    uint32_t at = pos;
    uint32_t off = FetchScriptWord(pos);
    // Unlike OpJumpAppended, the offset counts from the buffer's start.
    if (!ScriptFaulted())
        JumpTo(off, at);
}

// A one-shot jump: it is taken only while bit 0x2000 of word 0 is set, and the bit is cleared only
// after the jump succeeded, so later passes fall through.
void OpJumpOnceIfFlag2000(uint32_t& pos) {
    uint32_t at = pos;
    uint32_t off = FetchScriptWord(pos);
    if (ScriptFaulted() || !(StoryFlag(0) & 0x2000))
        return;
    JumpTo(off, at);
    if (!ScriptFaulted())
        StoryFlag(0) &= ~0x2000u;
}

void OpCountA(uint32_t&) {
    // Both counters are uint8_t and wrap from 255 to 0.
    ++g_CounterA;
}

void OpCountB(uint32_t&) {
    ++g_CounterB;
}

void OpSetArea(uint32_t& pos) {
    g_CurrentArea = static_cast<int32_t>(FetchScriptByte(pos));
}

void OpSetPlace(uint32_t& pos) {
    g_CurrentPlace = static_cast<int32_t>(FetchScriptByte(pos));
}

void OpSetUnlockFlags(uint32_t& pos) {
    uint32_t bits = FetchScriptByte(pos);
    if (ScriptFaulted())
        return;
    // When the OR adds no new bits, flags equals g_UnlockFlags.
    auto flags = static_cast<uint8_t>(g_UnlockFlags | bits);
    // Writing bits the file already holds (a flushed replace each time) would only stall a script
    // that passes here in a circle.
    if (flags == g_UnlockFlags && UnlockFileHolds(flags))
        return;
    // The bits are kept in memory before the write, whatever the write returns.
    g_UnlockFlags = flags;
    WriteUnlockFile();
}

// Jumps when none of the given bits is unlocked: bits 0x04 against flags 0x01 jumps.
void OpGotoUnlessUnlocked(uint32_t& pos) {
    uint32_t bits = FetchScriptByte(pos);
    uint32_t label = FetchScriptByte(pos);
    if (!ScriptFaulted() && !(g_UnlockFlags & bits))
        GotoLabel(static_cast<int>(label));
}

void OpSubOp(uint32_t& pos) {
    uint32_t at = pos;
    uint32_t sub = FetchScriptByte(pos);
    if (ScriptFaulted())
        return;
    // Besides the range check, the four empty slots (0x09, 0x0A, 0x14, 0x15) hold nullptr and end
    // the run here.
    if (sub >= static_cast<uint32_t>(script::kSubOpCount) || !SubOpTable[sub]) {
        ScriptError(at, "no such sub-operation of op 0x16");
        return;
    }
    SubOpTable[sub](pos);
}

void Op16GotoLabelOffset(uint32_t& pos) {
    uint32_t at = pos;
    uint32_t label = FetchScriptByte(pos);
    uint32_t d = FetchScriptWord(pos);
    if (!ScriptFaulted())
        GotoLabelAndMove(label, d, at);
}

// The instructions that take their operands and do nothing else, whatever the game's state.
#define SCRIPT_NOTHING(name, opcode)                        \
    void name(uint32_t& pos) {                              \
        SkipLayout(script::kOpcodes[opcode].operands, pos); \
    }
// Each expansion skips the operands listed for its opcode in script::kOpcodes, so the run lands on
// the next opcode.
SCRIPT_NOTHING(OpNop0C, 0x0C)
SCRIPT_NOTHING(OpSkip4, 0x3D)
SCRIPT_NOTHING(OpNop3E, 0x3E)
SCRIPT_NOTHING(OpNop4C, 0x4C)
SCRIPT_NOTHING(OpNop4D, 0x4D)
SCRIPT_NOTHING(OpNop6E, 0x6E)
SCRIPT_NOTHING(OpSkip1, 0x80)
SCRIPT_NOTHING(OpSkip1b, 0x83)
SCRIPT_NOTHING(OpNop84, 0x84)
SCRIPT_NOTHING(OpNop87, 0x87)
SCRIPT_NOTHING(OpNop8A, 0x8A)
SCRIPT_NOTHING(OpNop8B, 0x8B)
SCRIPT_NOTHING(OpNop8E, 0x8E)
SCRIPT_NOTHING(OpNop8F, 0x8F)
SCRIPT_NOTHING(OpNop95, 0x95)
#undef SCRIPT_NOTHING

void Op16Nop1A(uint32_t&) {}
// These sub-operations read no operand bytes, so the run goes on right after the sub-operation
// byte.
void Op16Nop1C(uint32_t&) {}
void Op16Nop1D(uint32_t&) {}
void Op16Nop23(uint32_t&) {}

// clang-format off
const OpcodeHandler OpcodeTable[script::kOpcodeCount] = {
    OpLoadLayer, OpLoadAnimSheet, OpLoadMessageFile, OpShowText,                       // 0x00
    OpPlayMusic, OpAnimPlay, OpAnimStop, OpAnimPause,                                  // 0x04
    OpLayerShow, OpLayerErase, OpLayerCaptureAndShow, OpLayerEraseBoth,                // 0x08
    OpNop0C, OpShowPicture, OpCopyPictureWindow, OpClearPictureWindow,                 // 0x0C
    OpRestorePalette10, OpRestorePalette11, OpRestorePalette12, OpRestorePalette13,    // 0x10
    OpRestorePalette14, OpRestorePalette15, OpSubOp, OpChoiceUnlessLate,               // 0x14
    OpShowCursor, OpHideCursor, PickEvent, OpEndOfDayCheck,                            // 0x18
    OpResetField, OpStepOutOfPlace, OpMenuRegrab, OpDrawOnHidden,                      // 0x1C
    OpDrawOnShown, OpLoadSpriteSetMa08, OpGrabToWork, OpPutFromWork,                   // 0x20
    OpShowPictureFileHidden, OpLoadSchedule, OpTextByFlag9, OpTextByFlag6,             // 0x24
    OpGotoByTimeOfDay, OpTextByFlag9Bit1, OpTextBySelector, OpGotoByFlag5,             // 0x28
    OpEnterPlace, OpJumpBack, OpResetRotation, OpTextRotate,                           // 0x2C
    OpTextPair, OpAppendEventFile, OpAdvanceClock, OpSetFlags,                       // 0x30
    OpSlotBranch, OpGotoIfFlag0Bit0, OpGoto, OpGotoOffset,                             // 0x34
    OpRestorePalette38, OpSetArea, OpLoadAnimFile, OpRestorePalette3B,                 // 0x38
    OpRestorePalette3C, OpSkip4, OpNop3E, OpWalkTo,                                    // 0x3C
    OpDayEnd, OpSetSaveMenu, OpLoadEventFiles, OpSetFieldButtonsOff,                   // 0x40
    OpReturnFromEvent, OpPlayMusic45, OpScheduleTest, OpSetWalkerPos,                  // 0x44
    OpGotoIfFlags, OpNewDay, OpSetCalendar, OpSetMessageMode,                          // 0x48
    OpNop4C, OpNop4D, OpShowPictureFile, OpWait200,                                    // 0x4C
    OpFadeOut50, OpFadeIn51, OpLoadSpriteSetMa32, OpShowOtherPage,                     // 0x50
    OpSetParty, OpClearWindow, OpLoadLayer56, OpFadeIn57,                              // 0x54
    OpCopyShownToHidden, OpLoadListFile, OpListReset, OpListSetup,                     // 0x58
    OpTextWithListBusy, OpJumpAppended, OpWalkToPosition, OpChoice,                    // 0x5C
    OpJumpAppendedReset, OpWaitListIdle, OpFlashWork, OpCaption,                       // 0x60
    OpCloseMessage, OpCaptionCard, OpSetPlace, OpDayTitle,                             // 0x64
    OpResetAnims, OpSetCostume, OpClearDrawPage, OpClearFlags,                         // 0x68
    OpTextWalkSequence, OpWideMapScroll, OpNop6E, OpJump,                              // 0x6C
    OpCountA, OpCountB, OpLoadAnimRecord, OpEndGame,                                   // 0x70
    OpWaitListIdleClear, OpTextWithListBusyWait, OpShowAndClickWait, OpReplayBackToList, // 0x74
    OpSetUnlockFlags, OpAnimHold, OpFlashB, OpFlashA,                                  // 0x78
    OpJumpOnceIfFlag2000, OpLayerMove, OpAnimMoveBy, OpTextAfterCopy,                  // 0x7C
    OpSkip1, OpSetWalkSpeed, OpRestoreWalkSpeed, OpSkip1b,                             // 0x80
    OpNop84, OpSetFieldMusic, OpSetListBusy, OpNop87,                                  // 0x84
    OpWait, OpSetTextNumber, OpNop8A, OpNop8B,                                         // 0x88
    OpNop8C, OpFadeOut8D, OpNop8E, OpNop8F,                                            // 0x8C
    OpFlashB90, OpWaitAsync, OpEndGame, OpLoadAnimRecordSameFile,                      // 0x90
    OpReplayBackToMenu, OpNop95, OpShowText96, OpClickWait,                            // 0x94
    OpGotoUnlessUnlocked,                                                              // 0x98
};

// Indexed by the byte after op 0x16; OpSubOp rejects out-of-range bytes and the nullptr slots
// before calling.
const OpcodeHandler SubOpTable[script::kSubOpCount] = {
    Op16ClearSlotsFromNow, Op16BumpCounts, Op16ResetCounts, Op16SetAnimScriptA,        // 0x00
    Op16WaitAnimEnd, Op16Nop05, Op16SetAnimScriptB, Op16TextAnimated,                  // 0x04
    Op16AnimDrawCel, nullptr, nullptr, Op16GotoLabelOffset,                            // 0x08
    Op16AnimDrawOffset, Op16Delay60, Op16ShowAndDelay60, Op16SwapLayers,               // 0x0C
    Op16GotoIfPlace, Op16EnterField, Op16TextBlink, Op16TextWait,                      // 0x10
    nullptr, nullptr, Op16TextStroll, Op16ShowPlacePicture,                            // 0x14
    Op16VisitSequence, Op16GotoIfEvening, Op16Nop1A, Op16MarkVisited,                  // 0x18
    Op16Nop1C, Op16Nop1D, Op16GotoIfPlace10, Op16AnimDrawCel1F,                        // 0x1C
    Op16IdleClickWait, Op16ResetAnimStep, Op16AnimClickWait, Op16Nop23,                // 0x20
};
// clang-format on
