#include "script/opening_signatures.h"

namespace opening {

namespace {
constexpr int16_t kOwn = -1;
}  // namespace

// clang-format off
const Signature kOpcodes[kOpcodeCount] = {
    /* 0x00 */ {nullptr, "", kOwn, kOwn},
    /* 0x01 */ {"OpFadeIn51", "", 0x51, kOwn},
    /* 0x02 */ {"OpPlayMusic45", "b", 0x45, kOwn},
    /* 0x03 */ {"OpDrawOnHidden", "", 0x1F, kOwn},
    /* 0x04 */ {"OpeningOpClearPage", "b", kOwn, kOwn},
    /* 0x05 */ {"OpeningOpShowPage", "b", kOwn, kOwn},
    /* 0x06 */ {"OpeningOpGrabWork1", "", kOwn, kOwn},
    /* 0x07 */ {"OpeningOpLoadLayer", "bb", kOwn, kOwn},
    /* 0x08 */ {"OpRestorePalette10", "", 0x10, kOwn},
    /* 0x09 */ {"OpRestorePalette13", "", 0x13, kOwn},
    /* 0x0A */ {"OpeningOpLayerCaptureAndShow", "b", kOwn, kOwn},
    /* 0x0B */ {"OpeningOpSetCountdown", "w", kOwn, kOwn},
    /* 0x0C */ {"OpSetMessageMode", "b", 0x4B, kOwn},
    /* 0x0D */ {"OpeningOpLoadMessageFile", "b", kOwn, kOwn},
    /* 0x0E */ {"OpLoadSpriteSetMa08", "", 0x21, kOwn},
    /* 0x0F */ {"OpAnimStop", "v", 0x06, kOwn},
    /* 0x10 */ {"OpAnimPlay", "v", 0x05, kOwn},
    /* 0x11 */ {"OpAnimPause", "v", 0x07, kOwn},
    /* 0x12 */ {"OpeningOpLoadMcLayers", "", kOwn, kOwn},
    /* 0x13 */ {"OpRestorePalette15", "", 0x15, kOwn},
    /* 0x14 */ {"OpeningOpShowPictureByIndex", "b", kOwn, kOwn},
    /* 0x15 */ {"OpeningOpWaitCountdown", "", kOwn, kOwn},
    /* 0x16 */ {"OpDrawOnShown", "", 0x20, kOwn},
    /* 0x17 */ {"OpeningOpShowCurrentPicture", "", kOwn, kOwn},
    /* 0x18 */ {"OpeningOpSetClock1500", "", kOwn, kOwn},
    /* 0x19 */ {"OpeningOpShowText", "w", kOwn, kOwn},
    /* 0x1A */ {"OpCopyPictureWindow", "", 0x0E, kOwn},
    /* 0x1B */ {"OpRestorePalette12", "", 0x12, kOwn},
    /* 0x1C */ {"OpeningOpLayerShow", "bb", kOwn, kOwn},
    /* 0x1D */ {"OpeningOpPlayMcLayerSwap", "", kOwn, kOwn},
    /* 0x1E */ {"OpeningOpAnimLoad", "bw", kOwn, kOwn},
    /* 0x1F */ {"OpClearPictureWindow", "", 0x0F, kOwn},
    /* 0x20 */ {"OpeningOpBlitWork1", "", kOwn, kOwn},
    /* 0x21 */ {"OpRestorePalette14", "", 0x14, kOwn},
    /* 0x22 */ {"OpeningOpAnimLoadKeyed", "bw", kOwn, kOwn},
    /* 0x23 */ {"OpeningOpNop23", "", kOwn, kOwn},
    /* 0x24 */ {"OpeningOpLayerErase", "bb", kOwn, kOwn},
    /* 0x25 */ {"OpeningOpNop25", "", kOwn, kOwn},
    /* 0x26 */ {"OpeningOpNop26", "", kOwn, kOwn},
    /* 0x27 */ {"OpeningOpNop27", "", kOwn, kOwn},
    /* 0x28 */ {"OpeningOpNop28", "", kOwn, kOwn},
    /* 0x29 */ {"OpeningOpNop29", "", kOwn, kOwn},
    /* 0x2A */ {"OpeningOpPlaceAndWalk", "wbb", kOwn, kOwn},
    /* 0x2B */ {"OpeningOpPlaceAndWalkText", "wbbw", kOwn, kOwn},
    /* 0x2C */ {"OpAdvanceClock", "w", 0x32, kOwn},
    /* 0x2D */ {"OpeningOpEnterPlace", "b", kOwn, kOwn},
    /* 0x2E */ {"OpRestorePalette11", "", 0x11, kOwn},
    /* 0x2F */ {"OpeningOpLoadSpriteSetMa01", "", kOwn, kOwn},
    /* 0x30 */ {"OpFadeIn57", "", 0x57, kOwn},
    /* 0x31 */ {"OpeningOpHideParty", "", kOwn, kOwn},
    /* 0x32 */ {"OpRestorePalette38", "", 0x38, kOwn},
    /* 0x33 */ {"OpeningOpAnimSetScript", "bw", kOwn, kOwn},
    /* 0x34 */ {"OpeningOpWalkTo", "bb", kOwn, kOwn},
    /* 0x35 */ {"OpeningOpLayerCopy", "w", kOwn, kOwn},
    /* 0x36 */ {"OpeningOpLayerGrab", "b", kOwn, kOwn},
    /* 0x37 */ {"OpCopyShownToHidden", "", 0x58, kOwn},
    /* 0x38 */ {"OpeningOpSelectPicture", "b", kOwn, kOwn},
    /* 0x39 */ {"OpeningOpSceneOp200", "", kOwn, kOwn},
    /* 0x3A */ {"OpeningOpShowTextFlipping", "w", kOwn, kOwn},
    /* 0x3B */ {"OpJumpAppendedReset", "P", 0x60, kOwn},
    /* 0x3C */ {"OpListReset", "b", 0x5A, kOwn},
    /* 0x3D */ {"OpListSetup", "bb", 0x5B, kOwn},
    /* 0x3E */ {"OpeningOpSkipByte", "b", kOwn, kOwn},
    /* 0x3F */ {"OpeningOpNop3F", "", kOwn, kOwn},
    /* 0x40 */ {"OpeningOpLayerDraw", "b", kOwn, kOwn},
    /* 0x41 */ {"OpeningOpLayerEraseBoth", "b", kOwn, kOwn},
    /* 0x42 */ {"OpeningOpNop42", "", kOwn, kOwn},
    /* 0x43 */ {"OpeningOpAnimResetAll", "", kOwn, kOwn},
    /* 0x44 */ {"OpeningOpNop44", "", kOwn, kOwn},
    /* 0x45 */ {"OpeningOpNop45", "", kOwn, kOwn},
    /* 0x46 */ {"OpeningOpListStop", "", kOwn, kOwn},
    /* 0x47 */ {"OpeningOpNop47", "", kOwn, kOwn},
    /* 0x48 */ {"OpeningOpWaitTicks", "w", kOwn, kOwn},
    /* 0x49 */ {"OpeningOpWaitListIdle", "", kOwn, kOwn},
    /* 0x4A */ {"OpeningOpClearListBusy", "", kOwn, kOwn},
    /* 0x4B */ {"OpeningOpWalkToText", "bbw", kOwn, kOwn},
    /* 0x4C */ {"OpFadeOut50", "", 0x50, kOwn},
    /* 0x4D */ {"OpeningOpNop4D", "", kOwn, kOwn},
    /* 0x4E */ {"OpeningOpAnimScriptAndDraw", "bbb", kOwn, kOwn},
    /* 0x4F */ {"OpeningOpGrabWork0", "", kOwn, kOwn},
    /* 0x50 */ {"OpeningOpListStart", "", kOwn, kOwn},
    /* 0x51 */ {"OpJumpAppended", "P", 0x5D, kOwn},
    /* 0x52 */ {"OpeningOpShowTextListBusy", "w", kOwn, kOwn},
    /* 0x53 */ {"OpeningOpWaitListBusy", "", kOwn, kOwn},
    /* 0x54 */ {"OpLoadListFile", "z", 0x59, kOwn},
    /* 0x55 */ {"OpeningOpListPlaySpeed", "b", kOwn, kOwn},
    /* 0x56 */ {"OpNop3E", "", 0x3E, kOwn},
    /* 0x57 */ {"OpeningOpClearListBusyB", "", kOwn, kOwn},
    /* 0x58 */ {"OpeningOpGrabWork2", "", kOwn, kOwn},
    /* 0x59 */ {"OpeningOpBlitWork2", "", kOwn, kOwn},
    /* 0x5A */ {"OpeningOpSetWalkSpeed", "b", kOwn, kOwn},
    /* 0x5B */ {"OpLayerMove", "ss", 0x7D, kOwn},
    /* 0x5C */ {"Op16SwapLayers", "bb", 0x16, 0x0F},
    /* 0x5D */ {"OpAnimMoveBy", "ss", 0x7E, kOwn},
    /* 0x5E */ {"OpShowPictureFileHidden", "z", 0x24, kOwn},
    /* 0x5F */ {"Op16AnimDrawOffset", "bvb", 0x16, 0x0C},
    /* 0x60 */ {"OpLoadLayer56", "bb", 0x56, kOwn},
    /* 0x61 */ {"Op16AnimDrawCel", "bv", 0x16, 0x08},
    /* 0x62 */ {"OpSkip1b", "b", 0x83, kOwn},
    /* 0x63 */ {"OpNop84", "", 0x84, kOwn},
    /* 0x64 */ {"OpeningOpPlaceAndWalkFacing", "wbbw", kOwn, kOwn},
    /* 0x65 */ {"OpeningOpWalkerCreepText", "w", kOwn, kOwn},
    /* 0x66 */ {"OpeningOpCompanionCreepText", "w", kOwn, kOwn},
};
// clang-format on

const Signature* OpcodeSignature(int opcode) {
    if (opcode <= 0 || opcode >= kOpcodeCount)
        return nullptr;
    return &kOpcodes[opcode];
}

int FindOpcode(std::string_view name) {
    for (int op = 1; op < kOpcodeCount; ++op)
        if (name == kOpcodes[op].name)
            return op;
    return -1;
}

}  // namespace opening
