#include "script/script_signatures.h"

#include <cstring>

namespace script {

namespace {
constexpr Flow N = Flow::kNext;
constexpr Flow T = Flow::kTransfer;
constexpr Flow F = Flow::kFinal;
}  // namespace

// clang-format off
const Signature kOpcodes[kOpcodeCount] = {
    /* 0x00 */ {"OpLoadLayer", "bb", 0, false, N},
    /* 0x01 */ {"OpLoadAnimSheet", "bbv", 0, false, N},
    /* 0x02 */ {"OpLoadMessageFile", "z", 0, false, N},
    /* 0x03 */ {"OpShowText", "w", 1, true, N},
    /* 0x04 */ {"OpPlayMusic", "b", 0, false, N},
    /* 0x05 */ {"OpAnimPlay", "v", 0, false, N},
    /* 0x06 */ {"OpAnimStop", "v", 0, false, N},
    /* 0x07 */ {"OpAnimPause", "v", 0, false, N},
    /* 0x08 */ {"OpLayerShow", "bb", 0, false, N},
    /* 0x09 */ {"OpLayerErase", "bb", 0, false, N},
    /* 0x0A */ {"OpLayerCaptureAndShow", "bb", 0, false, N},
    /* 0x0B */ {"OpLayerEraseBoth", "bb", 0, false, N},
    /* 0x0C */ {"OpNop0C", "", 0, false, N},
    /* 0x0D */ {"OpShowPicture", "b", 0, false, N},
    /* 0x0E */ {"OpCopyPictureWindow", "", 0, false, N},
    /* 0x0F */ {"OpClearPictureWindow", "", 0, false, N},
    /* 0x10 */ {"OpRestorePalette10", "", 0, false, N},
    /* 0x11 */ {"OpRestorePalette11", "", 0, false, N},
    /* 0x12 */ {"OpRestorePalette12", "", 0, false, N},
    /* 0x13 */ {"OpRestorePalette13", "", 0, false, N},
    /* 0x14 */ {"OpRestorePalette14", "", 0, false, N},
    /* 0x15 */ {"OpRestorePalette15", "", 0, false, N},
    /* 0x16 */ {"OpSubOp", "S", 0, false, N},
    /* 0x17 */ {"OpChoiceUnlessLate", "wbbC", 2, false, T},
    /* 0x18 */ {"OpShowCursor", "", 0, false, N},
    /* 0x19 */ {"OpHideCursor", "", 0, false, N},
    /* 0x1A */ {"PickEvent", "", 0, false, N},
    /* 0x1B */ {"OpEndOfDayCheck", "", 0, false, N},
    /* 0x1C */ {"OpResetField", "", 0, false, N},
    /* 0x1D */ {"OpStepOutOfPlace", "", 0, false, N},
    /* 0x1E */ {"OpMenuRegrab", "", 0, false, N},
    /* 0x1F */ {"OpDrawOnHidden", "", 0, false, N},
    /* 0x20 */ {"OpDrawOnShown", "", 0, false, N},
    /* 0x21 */ {"OpLoadSpriteSetMa08", "", 0, false, N},
    /* 0x22 */ {"OpGrabToWork", "b", 0, false, N},
    /* 0x23 */ {"OpPutFromWork", "b", 0, false, N},
    /* 0x24 */ {"OpShowPictureFileHidden", "z", 0, false, N},
    /* 0x25 */ {"OpLoadSchedule", "z", 0, false, N},
    /* 0x26 */ {"OpTextByFlag9", "ww", 1, true, N},
    /* 0x27 */ {"OpTextByFlag6", "ww", 1, true, N},
    /* 0x28 */ {"OpGotoByTimeOfDay", "lll", 0, false, T},
    /* 0x29 */ {"OpTextByFlag9Bit1", "ww", 1, true, N},
    /* 0x2A */ {"OpTextBySelector", "wwww", 1, true, N},
    /* 0x2B */ {"OpGotoByFlag5", "ll", 0, false, T},
    /* 0x2C */ {"OpEnterPlace", "", 0, false, N},
    /* 0x2D */ {"OpJumpBack", "B", 0, false, T},
    /* 0x2E */ {"OpResetRotation", "", 0, false, N},
    /* 0x2F */ {"OpTextRotate", "K", 1, true, N},
    /* 0x30 */ {"OpTextPair", "wwww", 1, true, N},
    /* 0x31 */ {"OpAppendEventFile", "z", 0, false, T},
    /* 0x32 */ {"OpAdvanceClock", "w", 0, false, N},
    /* 0x33 */ {"OpSetFlags", "fw", 0, false, N},
    /* 0x34 */ {"OpSlotBranch", "", 0, false, T},
    /* 0x35 */ {"OpGotoIfFlag0Bit0", "l", 0, false, N},
    /* 0x36 */ {"OpGoto", "l", 0, false, T},
    /* 0x37 */ {"OpGotoOffset", "ld", 0, false, T},
    /* 0x38 */ {"OpRestorePalette38", "", 0, false, N},
    /* 0x39 */ {"OpSetArea", "b", 0, false, N},
    /* 0x3A */ {"OpLoadAnimFile", "zbv", 0, false, N},
    /* 0x3B */ {"OpRestorePalette3B", "", 0, false, N},
    /* 0x3C */ {"OpRestorePalette3C", "", 0, false, N},
    /* 0x3D */ {"OpSkip4", "bbbb", 0, false, N},
    /* 0x3E */ {"OpNop3E", "", 0, false, N},
    /* 0x3F */ {"OpWalkTo", "wbbw", 3, false, N},
    /* 0x40 */ {"OpDayEnd", "", 0, false, T},
    /* 0x41 */ {"OpSetSaveMenu", "b", 0, false, N},
    /* 0x42 */ {"OpLoadEventFiles", "zz", 0, false, T},
    /* 0x43 */ {"OpSetFieldButtonsOff", "b", 0, false, N},
    /* 0x44 */ {"OpReturnFromEvent", "", 0, false, T},
    /* 0x45 */ {"OpPlayMusic45", "b", 0, false, N},
    /* 0x46 */ {"OpScheduleTest", "bl", 0, false, N},
    /* 0x47 */ {"OpSetWalkerPos", "bb", 0, false, N},
    /* 0x48 */ {"OpGotoIfFlags", "fwl", 0, false, N},
    /* 0x49 */ {"OpNewDay", "", 0, false, N},
    /* 0x4A */ {"OpSetCalendar", "bbbbb", 0, false, N},
    /* 0x4B */ {"OpSetMessageMode", "b", 0, false, N},
    /* 0x4C */ {"OpNop4C", "ww", 0, false, N},
    /* 0x4D */ {"OpNop4D", "ww", 0, false, N},
    /* 0x4E */ {"OpShowPictureFile", "z", 0, false, N},
    /* 0x4F */ {"OpWait200", "", 0, false, N},
    /* 0x50 */ {"OpFadeOut50", "", 0, false, N},
    /* 0x51 */ {"OpFadeIn51", "", 0, false, N},
    /* 0x52 */ {"OpLoadSpriteSetMa32", "", 0, false, N},
    /* 0x53 */ {"OpShowOtherPage", "", 0, false, N},
    /* 0x54 */ {"OpSetParty", "w", 0, false, N},
    /* 0x55 */ {"OpClearWindow", "", 0, false, N},
    /* 0x56 */ {"OpLoadLayer56", "bb", 0, false, N},
    /* 0x57 */ {"OpFadeIn57", "", 0, false, N},
    /* 0x58 */ {"OpCopyShownToHidden", "", 0, false, N},
    /* 0x59 */ {"OpLoadListFile", "z", 0, false, N},
    /* 0x5A */ {"OpListReset", "b", 0, false, N},
    /* 0x5B */ {"OpListSetup", "bb", 0, false, N},
    /* 0x5C */ {"OpTextWithListBusy", "ww", 1, true, N},
    /* 0x5D */ {"OpJumpAppended", "P", 0, false, T},
    /* 0x5E */ {"OpWalkToPosition", "bb", 3, true, N},
    /* 0x5F */ {"OpChoice", "wbbC", 2, true, T},
    /* 0x60 */ {"OpJumpAppendedReset", "P", 0, false, T},
    /* 0x61 */ {"OpWaitListIdle", "", 7, true, N},
    /* 0x62 */ {"OpFlashWork", "", 0, false, N},
    /* 0x63 */ {"OpCaption", "w", 0, false, N},
    /* 0x64 */ {"OpCloseMessage", "", 0, false, N},
    /* 0x65 */ {"OpCaptionCard", "bw", 0, false, N},
    /* 0x66 */ {"OpSetPlace", "b", 0, false, N},
    /* 0x67 */ {"OpDayTitle", "", 0, false, N},
    /* 0x68 */ {"OpResetAnims", "", 0, false, N},
    /* 0x69 */ {"OpSetCostume", "w", 0, false, N},
    /* 0x6A */ {"OpClearDrawPage", "", 0, false, N},
    /* 0x6B */ {"OpClearFlags", "fw", 0, false, N},
    /* 0x6C */ {"OpTextWalkSequence", "w", 9, true, N},
    /* 0x6D */ {"OpWideMapScroll", "", 9, true, N},
    /* 0x6E */ {"OpNop6E", "", 0, false, N},
    /* 0x6F */ {"OpJump", "A", 0, false, T},
    /* 0x70 */ {"OpCountA", "", 0, false, N},
    /* 0x71 */ {"OpCountB", "", 0, false, N},
    /* 0x72 */ {"OpLoadAnimRecord", "zwwwwwwwv", 0, false, N},
    /* 0x73 */ {"OpEndGame", "", 10, true, F},
    /* 0x74 */ {"OpWaitListIdleClear", "", 7, true, N},
    /* 0x75 */ {"OpTextWithListBusyWait", "ww", 7, true, N},
    /* 0x76 */ {"OpShowAndClickWait", "", 11, true, N},
    /* 0x77 */ {"OpReplayBackToList", "", 11, true, N},
    /* 0x78 */ {"OpSetUnlockFlags", "b", 0, false, N},
    /* 0x79 */ {"OpAnimHold", "v", 0, false, N},
    /* 0x7A */ {"OpFlashB", "", 0, false, N},
    /* 0x7B */ {"OpFlashA", "", 0, false, N},
    /* 0x7C */ {"OpJumpOnceIfFlag2000", "A", 0, false, N},
    /* 0x7D */ {"OpLayerMove", "ss", 0, false, N},
    /* 0x7E */ {"OpAnimMoveBy", "ss", 0, false, N},
    /* 0x7F */ {"OpTextAfterCopy", "bbw", 12, true, N},
    /* 0x80 */ {"OpSkip1", "b", 0, false, N},
    /* 0x81 */ {"OpSetWalkSpeed", "b", 0, false, N},
    /* 0x82 */ {"OpRestoreWalkSpeed", "", 0, false, N},
    /* 0x83 */ {"OpSkip1b", "b", 0, false, N},
    /* 0x84 */ {"OpNop84", "", 0, false, N},
    /* 0x85 */ {"OpSetFieldMusic", "b", 0, false, N},
    /* 0x86 */ {"OpSetListBusy", "w", 0, false, N},
    /* 0x87 */ {"OpNop87", "b", 0, false, N},
    /* 0x88 */ {"OpWait", "w", 0, false, N},
    /* 0x89 */ {"OpSetTextNumber", "w", 0, false, N},
    /* 0x8A */ {"OpNop8A", "b", 0, false, N},
    /* 0x8B */ {"OpNop8B", "", 0, false, N},
    /* 0x8C */ {"OpNop8C", "b", 0, false, N},
    /* 0x8D */ {"OpFadeOut8D", "", 0, false, N},
    /* 0x8E */ {"OpNop8E", "bbb", 0, false, N},
    /* 0x8F */ {"OpNop8F", "bbb", 0, false, N},
    /* 0x90 */ {"OpFlashB90", "b", 0, false, N},
    /* 0x91 */ {"OpWaitAsync", "w", 14, true, N},
    /* 0x92 */ {"OpEndGame", "", 10, true, F},
    /* 0x93 */ {"OpLoadAnimRecordSameFile", "wwwwwwwv", 0, false, N},
    /* 0x94 */ {"OpReplayBackToMenu", "", 11, true, N},
    /* 0x95 */ {"OpNop95", "", 0, false, N},
    /* 0x96 */ {"OpShowText96", "w", 12, true, N},
    /* 0x97 */ {"OpClickWait", "", 11, true, N},
    /* 0x98 */ {"OpGotoUnlessUnlocked", "bl", 0, false, N},
};

const Signature kSubOps[kSubOpCount] = {
    /* 0x00 */ {"Op16ClearSlotsFromNow", "b", 0, false, N},
    /* 0x01 */ {"Op16BumpCounts", "b", 0, false, N},
    /* 0x02 */ {"Op16ResetCounts", "b", 0, false, N},
    /* 0x03 */ {"Op16SetAnimScriptA", "b", 0, false, N},
    /* 0x04 */ {"Op16WaitAnimEnd", "", 5, true, N},
    /* 0x05 */ {"Op16Nop05", "", 0, false, N},
    /* 0x06 */ {"Op16SetAnimScriptB", "b", 0, false, N},
    /* 0x07 */ {"Op16TextAnimated", "w", 6, true, N},
    /* 0x08 */ {"Op16AnimDrawCel", "bv", 0, false, N},
    /* 0x09 */ {nullptr, "", 0, false, N},
    /* 0x0A */ {nullptr, "", 0, false, N},
    /* 0x0B */ {"Op16GotoLabelOffset", "lD", 0, false, T},
    /* 0x0C */ {"Op16AnimDrawOffset", "bvb", 0, false, N},
    /* 0x0D */ {"Op16Delay60", "", 0, false, N},
    /* 0x0E */ {"Op16ShowAndDelay60", "", 0, false, N},
    /* 0x0F */ {"Op16SwapLayers", "bb", 0, false, N},
    /* 0x10 */ {"Op16GotoIfPlace", "wL", 0, false, N},
    /* 0x11 */ {"Op16EnterField", "", 0, false, N},
    /* 0x12 */ {"Op16TextBlink", "zzw", 8, true, N},
    /* 0x13 */ {"Op16TextWait", "", 1, true, N},
    /* 0x14 */ {nullptr, "", 0, false, N},
    /* 0x15 */ {nullptr, "", 0, false, N},
    /* 0x16 */ {"Op16TextStroll", "", 13, true, N},
    /* 0x17 */ {"Op16ShowPlacePicture", "", 0, false, N},
    /* 0x18 */ {"Op16VisitSequence", "", 0, false, T},
    /* 0x19 */ {"Op16GotoIfEvening", "l", 0, false, N},
    /* 0x1A */ {"Op16Nop1A", "", 0, false, N},
    /* 0x1B */ {"Op16MarkVisited", "l", 0, false, N},
    /* 0x1C */ {"Op16Nop1C", "", 0, false, N},
    /* 0x1D */ {"Op16Nop1D", "", 0, false, N},
    /* 0x1E */ {"Op16GotoIfPlace10", "l", 0, false, N},
    /* 0x1F */ {"Op16AnimDrawCel1F", "v", 0, false, N},
    /* 0x20 */ {"Op16IdleClickWait", "b", 15, true, N},
    /* 0x21 */ {"Op16ResetAnimStep", "", 0, false, N},
    /* 0x22 */ {"Op16AnimClickWait", "", 16, true, N},
    /* 0x23 */ {"Op16Nop23", "", 0, false, N},
};

const char* const kWaitStateNames[17] = {
    "RunScript",        "WaitText",        "WaitChoice",     "WaitWalkToEntrance", "WaitWalkDone",
    "WaitAnimEnd",      "WaitTextAnimated", "WaitListIdle",  "WaitTextBlink",      "WaitWalkSequence",
    "WaitEnding",       "WaitClick",       "WaitText12",     "WaitTextStroll",     "WaitTimer",
    "WaitIdleClick",    "WaitClickAnimated",
};
// clang-format on

const Signature* OpcodeSignature(int opcode) {
    return opcode >= 0 && opcode < kOpcodeCount ? &kOpcodes[opcode] : nullptr;
}

const Signature* SubOpSignature(int subop) {
    if (subop < 0 || subop >= kSubOpCount || !kSubOps[subop].name)
        return nullptr;
    return &kSubOps[subop];
}

bool FindInstruction(std::string_view name, NamedInstruction* out) {
    for (int op = 0; op < kOpcodeCount; ++op) {
        if (name == kOpcodes[op].name) {
            *out = {op, -1, &kOpcodes[op]};
            return true;
        }
    }
    for (int sub = 0; sub < kSubOpCount; ++sub) {
        if (kSubOps[sub].name && name == kSubOps[sub].name) {
            *out = {kSubOpOpcode, sub, &kSubOps[sub]};
            return true;
        }
    }
    return false;
}

bool OpcodeNameShared(int opcode) {
    const Signature* s = OpcodeSignature(opcode);
    if (!s)
        return false;
    for (int op = 0; op < kOpcodeCount; ++op)
        if (op != opcode && std::strcmp(kOpcodes[op].name, s->name) == 0)
            return true;
    return false;
}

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
        default:
            return 0;
    }
}

}  // namespace script
