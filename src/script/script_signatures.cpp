/*
 * Holds the instruction set as rows indexed by byte value, so a row's position is its encoding:
 * kOpcodes by opcode byte, kSubOps by the byte after opcode 0x16, and kWaitStateNames by
 * ScriptState. The lookups built on them work three ways. By number, they check the range, and for
 * sub-operations also reject an empty slot. By name, they scan opcodes before sub-operations. By
 * operand kind, they give the width of each fixed-size operand. Conditional gotos such as 0x35 and
 * 0x48 are marked kNext because they can fall through, and 0x17's and 0x3F's waits are marked as
 * not always entered.
 */
#include "script/script_signatures.h"

#include <cstring>

namespace script {

namespace {
// Short aliases for the three Flow values keep each table row on one line; the anonymous namespace
// keeps these one-letter names out of every other file.
constexpr Flow N = Flow::kNext;
constexpr Flow T = Flow::kTransfer;
constexpr Flow F = Flow::kFinal;
}  // namespace

// clang-format off
const Signature kOpcodes[kOpcodeCount] = {
    /* 0x00 */ {"OpLoadLayer", "bb", kScriptRunning, false, N},
    /* 0x01 */ {"OpLoadAnimSheet", "bbv", kScriptRunning, false, N},
    /* 0x02 */ {"OpLoadMessageFile", "z", kScriptRunning, false, N},
    /* 0x03 */ {"OpShowText", "w", kScriptWaitText, true, N},
    /* 0x04 */ {"OpPlayMusic", "b", kScriptRunning, false, N},
    /* 0x05 */ {"OpAnimPlay", "v", kScriptRunning, false, N},
    /* 0x06 */ {"OpAnimStop", "v", kScriptRunning, false, N},
    /* 0x07 */ {"OpAnimPause", "v", kScriptRunning, false, N},
    /* 0x08 */ {"OpLayerShow", "bb", kScriptRunning, false, N},
    /* 0x09 */ {"OpLayerErase", "bb", kScriptRunning, false, N},
    /* 0x0A */ {"OpLayerCaptureAndShow", "bb", kScriptRunning, false, N},
    /* 0x0B */ {"OpLayerEraseBoth", "bb", kScriptRunning, false, N},
    /* 0x0C */ {"OpNop0C", "", kScriptRunning, false, N},
    /* 0x0D */ {"OpShowPicture", "b", kScriptRunning, false, N},
    /* 0x0E */ {"OpCopyPictureWindow", "", kScriptRunning, false, N},
    /* 0x0F */ {"OpClearPictureWindow", "", kScriptRunning, false, N},
    /* 0x10 */ {"OpRestorePalette10", "", kScriptRunning, false, N},
    /* 0x11 */ {"OpRestorePalette11", "", kScriptRunning, false, N},
    /* 0x12 */ {"OpRestorePalette12", "", kScriptRunning, false, N},
    /* 0x13 */ {"OpRestorePalette13", "", kScriptRunning, false, N},
    /* 0x14 */ {"OpRestorePalette14", "", kScriptRunning, false, N},
    /* 0x15 */ {"OpRestorePalette15", "", kScriptRunning, false, N},
    /* 0x16 */ {"OpSubOp", "S", kScriptRunning, false, N},
    /* 0x17 */ {"OpChoiceUnlessLate", "wbbC", kScriptWaitChoice, false, T},
    /* 0x18 */ {"OpShowCursor", "", kScriptRunning, false, N},
    /* 0x19 */ {"OpHideCursor", "", kScriptRunning, false, N},
    /* 0x1A */ {"PickEvent", "", kScriptRunning, false, N},
    /* 0x1B */ {"OpEndOfDayCheck", "", kScriptRunning, false, N},
    /* 0x1C */ {"OpResetField", "", kScriptRunning, false, N},
    /* 0x1D */ {"OpStepOutOfPlace", "", kScriptRunning, false, N},
    /* 0x1E */ {"OpMenuRegrab", "", kScriptRunning, false, N},
    /* 0x1F */ {"OpDrawOnHidden", "", kScriptRunning, false, N},
    /* 0x20 */ {"OpDrawOnShown", "", kScriptRunning, false, N},
    /* 0x21 */ {"OpLoadSpriteSetMa08", "", kScriptRunning, false, N},
    /* 0x22 */ {"OpGrabToWork", "b", kScriptRunning, false, N},
    /* 0x23 */ {"OpPutFromWork", "b", kScriptRunning, false, N},
    /* 0x24 */ {"OpShowPictureFileHidden", "z", kScriptRunning, false, N},
    /* 0x25 */ {"OpLoadSchedule", "z", kScriptRunning, false, N},
    /* 0x26 */ {"OpTextByFlag9", "ww", kScriptWaitText, true, N},
    /* 0x27 */ {"OpTextByFlag6", "ww", kScriptWaitText, true, N},
    /* 0x28 */ {"OpGotoByTimeOfDay", "lll", kScriptRunning, false, T},
    /* 0x29 */ {"OpTextByFlag9Bit1", "ww", kScriptWaitText, true, N},
    /* 0x2A */ {"OpTextBySelector", "wwww", kScriptWaitText, true, N},
    /* 0x2B */ {"OpGotoByFlag5", "ll", kScriptRunning, false, T},
    /* 0x2C */ {"OpEnterPlace", "", kScriptRunning, false, N},
    /* 0x2D */ {"OpJumpBack", "B", kScriptRunning, false, T},
    /* 0x2E */ {"OpResetRotation", "", kScriptRunning, false, N},
    /* 0x2F */ {"OpTextRotate", "K", kScriptWaitText, true, N},
    /* 0x30 */ {"OpTextPair", "wwww", kScriptWaitText, true, N},
    /* 0x31 */ {"OpAppendEventFile", "z", kScriptRunning, false, T},
    /* 0x32 */ {"OpAdvanceClock", "w", kScriptRunning, false, N},
    /* 0x33 */ {"OpSetFlags", "fw", kScriptRunning, false, N},
    /* 0x34 */ {"OpSlotBranch", "", kScriptRunning, false, T},
    /* 0x35 */ {"OpGotoIfFlag0Bit0", "l", kScriptRunning, false, N},
    /* 0x36 */ {"OpGoto", "l", kScriptRunning, false, T},
    /* 0x37 */ {"OpGotoOffset", "ld", kScriptRunning, false, T},
    /* 0x38 */ {"OpRestorePalette38", "", kScriptRunning, false, N},
    /* 0x39 */ {"OpSetArea", "b", kScriptRunning, false, N},
    /* 0x3A */ {"OpLoadAnimFile", "zbv", kScriptRunning, false, N},
    /* 0x3B */ {"OpRestorePalette3B", "", kScriptRunning, false, N},
    /* 0x3C */ {"OpRestorePalette3C", "", kScriptRunning, false, N},
    /* 0x3D */ {"OpSkip4", "bbbb", kScriptRunning, false, N},
    /* 0x3E */ {"OpNop3E", "", kScriptRunning, false, N},
    /* 0x3F */ {"OpWalkTo", "wbbw", kScriptWaitWalkToEntrance, false, N},
    /* 0x40 */ {"OpDayEnd", "", kScriptRunning, false, T},
    /* 0x41 */ {"OpSetSaveMenu", "b", kScriptRunning, false, N},
    /* 0x42 */ {"OpLoadEventFiles", "zz", kScriptRunning, false, T},
    /* 0x43 */ {"OpSetFieldButtonsOff", "b", kScriptRunning, false, N},
    /* 0x44 */ {"OpReturnFromEvent", "", kScriptRunning, false, T},
    /* 0x45 */ {"OpPlayMusic45", "b", kScriptRunning, false, N},
    /* 0x46 */ {"OpScheduleTest", "bl", kScriptRunning, false, N},
    /* 0x47 */ {"OpSetWalkerPos", "bb", kScriptRunning, false, N},
    /* 0x48 */ {"OpGotoIfFlags", "fwl", kScriptRunning, false, N},
    /* 0x49 */ {"OpNewDay", "", kScriptRunning, false, N},
    /* 0x4A */ {"OpSetCalendar", "bbbbb", kScriptRunning, false, N},
    /* 0x4B */ {"OpSetMessageMode", "b", kScriptRunning, false, N},
    /* 0x4C */ {"OpNop4C", "ww", kScriptRunning, false, N},
    /* 0x4D */ {"OpNop4D", "ww", kScriptRunning, false, N},
    /* 0x4E */ {"OpShowPictureFile", "z", kScriptRunning, false, N},
    /* 0x4F */ {"OpWait200", "", kScriptRunning, false, N},
    /* 0x50 */ {"OpFadeOut50", "", kScriptRunning, false, N},
    /* 0x51 */ {"OpFadeIn51", "", kScriptRunning, false, N},
    /* 0x52 */ {"OpLoadSpriteSetMa32", "", kScriptRunning, false, N},
    /* 0x53 */ {"OpShowOtherPage", "", kScriptRunning, false, N},
    /* 0x54 */ {"OpSetParty", "w", kScriptRunning, false, N},
    /* 0x55 */ {"OpClearWindow", "", kScriptRunning, false, N},
    /* 0x56 */ {"OpLoadLayer56", "bb", kScriptRunning, false, N},
    /* 0x57 */ {"OpFadeIn57", "", kScriptRunning, false, N},
    /* 0x58 */ {"OpCopyShownToHidden", "", kScriptRunning, false, N},
    /* 0x59 */ {"OpLoadListFile", "z", kScriptRunning, false, N},
    /* 0x5A */ {"OpListReset", "b", kScriptRunning, false, N},
    /* 0x5B */ {"OpListSetup", "bb", kScriptRunning, false, N},
    /* 0x5C */ {"OpTextWithListBusy", "ww", kScriptWaitText, true, N},
    /* 0x5D */ {"OpJumpAppended", "P", kScriptRunning, false, T},
    /* 0x5E */ {"OpWalkToPosition", "bb", kScriptWaitWalkToEntrance, true, N},
    /* 0x5F */ {"OpChoice", "wbbC", kScriptWaitChoice, true, T},
    /* 0x60 */ {"OpJumpAppendedReset", "P", kScriptRunning, false, T},
    /* 0x61 */ {"OpWaitListIdle", "", kScriptWaitListIdle, true, N},
    /* 0x62 */ {"OpFlashWork", "", kScriptRunning, false, N},
    /* 0x63 */ {"OpCaption", "w", kScriptRunning, false, N},
    /* 0x64 */ {"OpCloseMessage", "", kScriptRunning, false, N},
    /* 0x65 */ {"OpCaptionCard", "bw", kScriptRunning, false, N},
    /* 0x66 */ {"OpSetPlace", "b", kScriptRunning, false, N},
    /* 0x67 */ {"OpDayTitle", "", kScriptRunning, false, N},
    /* 0x68 */ {"OpResetAnims", "", kScriptRunning, false, N},
    /* 0x69 */ {"OpSetCostume", "w", kScriptRunning, false, N},
    /* 0x6A */ {"OpClearDrawPage", "", kScriptRunning, false, N},
    /* 0x6B */ {"OpClearFlags", "fw", kScriptRunning, false, N},
    /* 0x6C */ {"OpTextWalkSequence", "w", kScriptWaitWalkSequence, true, N},
    /* 0x6D */ {"OpWideMapScroll", "", kScriptWaitWalkSequence, true, N},
    /* 0x6E */ {"OpNop6E", "", kScriptRunning, false, N},
    /* 0x6F */ {"OpJump", "A", kScriptRunning, false, T},
    /* 0x70 */ {"OpCountA", "", kScriptRunning, false, N},
    /* 0x71 */ {"OpCountB", "", kScriptRunning, false, N},
    /* 0x72 */ {"OpLoadAnimRecord", "zwwwwwwwv", kScriptRunning, false, N},
    /* 0x73 */ {"OpEndGame", "", kScriptWaitEnding, true, F},
    /* 0x74 */ {"OpWaitListIdleClear", "", kScriptWaitListIdle, true, N},
    /* 0x75 */ {"OpTextWithListBusyWait", "ww", kScriptWaitListIdle, true, N},
    /* 0x76 */ {"OpShowAndClickWait", "", kScriptWaitClick, true, N},
    /* 0x77 */ {"OpReplayBackToList", "", kScriptWaitClick, true, N},
    /* 0x78 */ {"OpSetUnlockFlags", "b", kScriptRunning, false, N},
    /* 0x79 */ {"OpAnimHold", "v", kScriptRunning, false, N},
    /* 0x7A */ {"OpFlashB", "", kScriptRunning, false, N},
    /* 0x7B */ {"OpFlashA", "", kScriptRunning, false, N},
    /* 0x7C */ {"OpJumpOnceIfFlag2000", "A", kScriptRunning, false, N},
    /* 0x7D */ {"OpLayerMove", "ss", kScriptRunning, false, N},
    /* 0x7E */ {"OpAnimMoveBy", "ss", kScriptRunning, false, N},
    /* 0x7F */ {"OpTextAfterCopy", "bbw", kScriptWaitText12, true, N},
    /* 0x80 */ {"OpSkip1", "b", kScriptRunning, false, N},
    /* 0x81 */ {"OpSetWalkSpeed", "b", kScriptRunning, false, N},
    /* 0x82 */ {"OpRestoreWalkSpeed", "", kScriptRunning, false, N},
    /* 0x83 */ {"OpSkip1b", "b", kScriptRunning, false, N},
    /* 0x84 */ {"OpNop84", "", kScriptRunning, false, N},
    /* 0x85 */ {"OpSetFieldMusic", "b", kScriptRunning, false, N},
    /* 0x86 */ {"OpSetListBusy", "w", kScriptRunning, false, N},
    /* 0x87 */ {"OpNop87", "b", kScriptRunning, false, N},
    /* 0x88 */ {"OpWait", "w", kScriptRunning, false, N},
    /* 0x89 */ {"OpSetTextNumber", "w", kScriptRunning, false, N},
    /* 0x8A */ {"OpNop8A", "b", kScriptRunning, false, N},
    /* 0x8B */ {"OpNop8B", "", kScriptRunning, false, N},
    /* 0x8C */ {"OpNop8C", "b", kScriptRunning, false, N},
    /* 0x8D */ {"OpFadeOut8D", "", kScriptRunning, false, N},
    /* 0x8E */ {"OpNop8E", "bbb", kScriptRunning, false, N},
    /* 0x8F */ {"OpNop8F", "bbb", kScriptRunning, false, N},
    /* 0x90 */ {"OpFlashB90", "b", kScriptRunning, false, N},
    /* 0x91 */ {"OpWaitAsync", "w", kScriptWaitTimer, true, N},
    /* 0x92 */ {"OpEndGame", "", kScriptWaitEnding, true, F},
    /* 0x93 */ {"OpLoadAnimRecordSameFile", "wwwwwwwv", kScriptRunning, false, N},
    /* 0x94 */ {"OpReplayBackToMenu", "", kScriptWaitClick, true, N},
    /* 0x95 */ {"OpNop95", "", kScriptRunning, false, N},
    /* 0x96 */ {"OpShowText96", "w", kScriptWaitText12, true, N},
    /* 0x97 */ {"OpClickWait", "", kScriptWaitClick, true, N},
    /* 0x98 */ {"OpGotoUnlessUnlocked", "bl", kScriptRunning, false, N},
};

// Rows are indexed by the sub-operation byte that OpSubOp's 'S' operand reads after opcode 0x16.
// Slots 0x09, 0x0A, 0x14 and 0x15 have no name, so SubOpSignature returns nullptr for them and
// FindInstruction skips them; their other fields are never reached through those lookups.
// Sub-operation 0x0B's layout "lD" is a label followed by a word offset behind that label.
const Signature kSubOps[kSubOpCount] = {
    /* 0x00 */ {"Op16ClearSlotsFromNow", "b", kScriptRunning, false, N},
    /* 0x01 */ {"Op16BumpCounts", "b", kScriptRunning, false, N},
    /* 0x02 */ {"Op16ResetCounts", "b", kScriptRunning, false, N},
    /* 0x03 */ {"Op16SetAnimScriptA", "b", kScriptRunning, false, N},
    /* 0x04 */ {"Op16WaitAnimEnd", "", kScriptWaitAnimEnd, true, N},
    /* 0x05 */ {"Op16Nop05", "", kScriptRunning, false, N},
    /* 0x06 */ {"Op16SetAnimScriptB", "b", kScriptRunning, false, N},
    /* 0x07 */ {"Op16TextAnimated", "w", kScriptWaitTextAnimated, true, N},
    /* 0x08 */ {"Op16AnimDrawCel", "bv", kScriptRunning, false, N},
    /* 0x09 */ {nullptr, "", kScriptRunning, false, N},
    /* 0x0A */ {nullptr, "", kScriptRunning, false, N},
    /* 0x0B */ {"Op16GotoLabelOffset", "lD", kScriptRunning, false, T},
    /* 0x0C */ {"Op16AnimDrawOffset", "bvb", kScriptRunning, false, N},
    /* 0x0D */ {"Op16Delay60", "", kScriptRunning, false, N},
    /* 0x0E */ {"Op16ShowAndDelay60", "", kScriptRunning, false, N},
    /* 0x0F */ {"Op16SwapLayers", "bb", kScriptRunning, false, N},
    /* 0x10 */ {"Op16GotoIfPlace", "wL", kScriptRunning, false, N},
    /* 0x11 */ {"Op16EnterField", "", kScriptRunning, false, N},
    /* 0x12 */ {"Op16TextBlink", "zzw", kScriptWaitTextBlink, true, N},
    /* 0x13 */ {"Op16TextWait", "", kScriptWaitText, true, N},
    /* 0x14 */ {nullptr, "", kScriptRunning, false, N},
    /* 0x15 */ {nullptr, "", kScriptRunning, false, N},
    /* 0x16 */ {"Op16TextStroll", "", kScriptWaitTextStroll, true, N},
    /* 0x17 */ {"Op16ShowPlacePicture", "", kScriptRunning, false, N},
    /* 0x18 */ {"Op16VisitSequence", "", kScriptRunning, false, T},
    /* 0x19 */ {"Op16GotoIfEvening", "l", kScriptRunning, false, N},
    /* 0x1A */ {"Op16Nop1A", "", kScriptRunning, false, N},
    /* 0x1B */ {"Op16MarkVisited", "l", kScriptRunning, false, N},
    /* 0x1C */ {"Op16Nop1C", "", kScriptRunning, false, N},
    /* 0x1D */ {"Op16Nop1D", "", kScriptRunning, false, N},
    /* 0x1E */ {"Op16GotoIfPlace10", "l", kScriptRunning, false, N},
    /* 0x1F */ {"Op16AnimDrawCel1F", "v", kScriptRunning, false, N},
    /* 0x20 */ {"Op16IdleClickWait", "b", kScriptWaitIdleClick, true, N},
    /* 0x21 */ {"Op16ResetAnimStep", "", kScriptRunning, false, N},
    /* 0x22 */ {"Op16AnimClickWait", "", kScriptWaitClickAnimated, true, N},
    /* 0x23 */ {"Op16Nop23", "", kScriptRunning, false, N},
};

// Expanding VELUNOR_SCRIPT_STATES with a macro that stringizes only the step column gives one name
// per state in enum order. So kWaitStateNames[kScriptWaitText] is "WaitText" and
// kWaitStateNames[kScriptRunning] is "RunScriptStep". The enum comes from the same list, so this
// array's length kScriptStateCount and its order follow any state added there.
const char* const kWaitStateNames[kScriptStateCount] = {
#define VELUNOR_SCRIPT_STATE_NAME(state, step) #step,
    VELUNOR_SCRIPT_STATES(VELUNOR_SCRIPT_STATE_NAME)
#undef VELUNOR_SCRIPT_STATE_NAME
};
// clang-format on

const Signature* OpcodeSignature(int opcode) {
    // Any value outside 0x00-0x98 yields nullptr. That includes the framing bytes kLabelMarker
    // (0xFE) and kEndByte (0xFF), so a caller gets no signature for them.
    return opcode >= 0 && opcode < kOpcodeCount ? &kOpcodes[opcode] : nullptr;
}

const Signature* SubOpSignature(int subop) {
    // Out-of-range values and nameless slots both give nullptr, so SubOpSignature(0x09) is nullptr
    // while SubOpSignature(0x0B) is the Op16GotoLabelOffset row. The range test runs first, so
    // kSubOps is only indexed with a value from 0 to 0x23.
    if (subop < 0 || subop >= kSubOpCount || !kSubOps[subop].name)
        return nullptr;
    return &kSubOps[subop];
}

// Linear search over every opcode row, then every sub-operation row, returning the first exact
// match. Opcodes are scanned first and in byte order, so "OpEndGame" resolves to 0x73 and never to
// 0x92.
bool FindInstruction(std::string_view name, NamedInstruction* out) {
    for (int op = 0; op < kOpcodeCount; ++op) {
        // No null check is needed here because every kOpcodes row carries a name. The
        // sub-operation loop below tests for nullptr first, since building a string_view from a
        // null pointer is undefined.
        if (name == kOpcodes[op].name) {
            *out = {op, -1, &kOpcodes[op]};
            return true;
        }
    }
    // A sub-operation is reported under opcode kSubOpOpcode with its own index, so
    // "Op16WaitAnimEnd" gives {0x16, 4, &kSubOps[4]}.
    for (int sub = 0; sub < kSubOpCount; ++sub) {
        if (kSubOps[sub].name && name == kSubOps[sub].name) {
            *out = {kSubOpOpcode, sub, &kSubOps[sub]};
            return true;
        }
    }
    // *out is left untouched when no name matches, so it holds a result only after a true return.
    return false;
}

// Compares this opcode's name with every other opcode's, so the cost grows with the table size.
// 0x73 and 0x92 are both named "OpEndGame", so each returns true. FindInstruction maps that name
// to 0x73, so writing 0x92 by name would assemble back as 0x73.
bool OpcodeNameShared(int opcode) {
    const Signature* s = OpcodeSignature(opcode);
    // Bytes outside the opcode range have no row, and so no name to share.
    if (!s)
        return false;
    for (int op = 0; op < kOpcodeCount; ++op)
        if (op != opcode && std::strcmp(kOpcodes[op].name, s->name) == 0)
            return true;
    return false;
}

// Summing these widths gives an instruction's operand bytes when its layout has only fixed kinds:
// 0x48's "fwl" is 1 + 2 + 1 = 4 bytes, and 0x28's "lll" is 3. 'L' takes a whole word even though
// only its low byte is a label.
int FixedOperandBytes(char kind) {
    switch (kind) {
        case kOpByte:
        case kOpVar:
        case kOpFlag:
        case kOpLabel:
        case kOpLabelDeltaByte:
            return 1;
        case kOpWord:
        case kOpSignedWord:
        case kOpLabelWord:
        case kOpOffsetAbsolute:
        case kOpOffsetAppended:
        case kOpOffsetBack:
        case kOpLabelDeltaWord:
            return 2;
        // 'z', 'K', 'C' and 'S' return 0 because their length depends on the bytes that follow.
        // Any character that is no operand kind also returns 0, so 0 alone does not tell a
        // variable-length kind from an unknown one.
        default:
            return 0;
    }
}

}  // namespace script
