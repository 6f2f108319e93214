// The opening's interpreter: its state machine, its run loop and its own instructions. The script
// lies in the event-script buffer with a main-file size of 0; every read and jump stays inside the
// bytes the file really has, a run executes at most the event scripts' per-frame budget, and a
// missing or broken script ends the opening as its end byte does, so the player never stands on a
// dark screen.
#include "scenes/opening.h"

#include <algorithm>

#include "display/debug.h"
#include "field/field.h"
#include "scenes/scenes.h"
#include "script/event_mode.h"
#include "script/script.h"
#include "frame/frame.h"

namespace {

constexpr int kCountdown = 2;
constexpr int32_t kEndMarker = 5;  // variable 0 at the end, as the later scenes look for it

void SetState(OpeningState s) {
    g_OpeningScriptState = s;
}

// The end of the opening, reached by its end byte, or at once when the script is missing or broken.
void OpeningEnd() {
    g_ScriptVars[0] = kEndMarker;
    g_OpeningCompleted = 1;
    WriteUnlockFile();
    g_SceneMode = kSceneListIntro;  // the list sequence follows the opening
}

// An index operand below `count` whose entry is there.
uint32_t FetchIndex(uint32_t& pos, uint32_t count, const char* what) {
    const uint32_t at = pos;
    const uint32_t v = FetchScriptByte(pos);
    if (!ScriptFaulted() && v >= count) {
        ScriptError(at, what);
        return 0;
    }
    return v;
}

bool Present(bool present, uint32_t at, const char* what) {
    if (!present && !ScriptFaulted())
        ScriptError(at, what);
    return present && !ScriptFaulted();
}

// A layer operand, 0-8.
uint32_t FetchLayer(uint32_t& pos) {
    return FetchIndex(pos, kLayerCount, "layer outside 0-8");
}

// A variable operand as a word (the animation loads' form), 0-7.
uint32_t FetchVarWord(uint32_t& pos) {
    const uint32_t at = pos;
    const uint32_t v = FetchScriptWord(pos);
    if (!ScriptFaulted() && v >= static_cast<uint32_t>(kScriptVarCount)) {
        ScriptError(at, "variable operand outside 0-7");
        return 0;
    }
    return v;
}

// Pages 0 and 1 by number; 2 and 3 both mean the page drawn on.
int FetchPage(uint32_t& pos) {
    const uint32_t p = FetchIndex(pos, 4, "page outside 0-3");
    return p < 2 ? static_cast<int>(p) : g_DrawPage;
}

void ShowText(uint32_t n) {
    g_TextNumber = n;
}

// The walks end at an entrance cell (mode 0) or where they were going (any other mode).
void WaitForWalk(uint32_t mode) {
    SetState(mode == 0 ? kOpeningWaitFieldEvent : kOpeningWaitWalkEnd);
}

}  // namespace

// ---- the state machine ------------------------------------------------------------------------------

void OpeningScriptLoad() {
    g_OpeningCompleted = 0;
    g_OpeningScriptSize = 0;
    g_LastReadSize = -1;
    LoadEventFile(kOpeningScriptName);
    g_ScriptFileSize = 0;
    g_ScriptPc = 0;
    if (g_LastReadSize < 0 || !ScriptBufferStorage()) {
        DebugPrint("opening: %s could not be loaded, the opening ends", kOpeningScriptName);
        OpeningEnd();
        return;
    }
    g_OpeningScriptSize = static_cast<uint32_t>(g_LastReadSize);
    SetState(kOpeningRun);
}

void OpeningScriptRun() {
    const uint8_t* storage = ScriptBufferStorage();
    if (!storage || g_ScriptBuffer != storage) {
        DebugPrint("opening: the script buffer no longer holds %s, the opening ends", kOpeningScriptName);
        OpeningEnd();
        return;
    }
    // The buffer's size stands at the file's for the run, so operand reads and jumps stop at its end.
    const uint32_t bufferSize = g_ScriptBufferSize;
    g_ScriptBufferSize = std::min(bufferSize, g_OpeningScriptSize);
    g_ScriptFileSize = 0;
    BeginScriptRun();
    uint32_t& pos = g_ScriptRunPos;
    pos = g_ScriptPc;
    bool ended = false;
    for (int executed = 0; g_OpeningScriptState == kOpeningRun; ++executed) {
        if (executed >= g_InstructionBudget) {
            DebugPrint("opening: %d instructions without a wait, run stopped at offset %u for this frame",
                       executed, pos);
            break;
        }
        if (pos >= g_ScriptBufferSize) {
            ScriptError(pos, "run past the end of the opening script");
            break;
        }
        const uint8_t op = g_ScriptBuffer[pos];
        if (op == opening::kEndByte) {
            ended = true;  // g_ScriptPc stays on the end byte
            break;
        }
        if (!opening::OpcodeSignature(op)) {
            ScriptError(pos, "byte is no opcode of the opening");
            break;
        }
        ++pos;
        OpeningOpTable[op](pos);
        if (ScriptFaulted())
            break;
        g_ScriptPc = pos;
    }
    const bool faulted = ScriptFaulted();
    EndScriptRun();
    g_ScriptBufferSize = bufferSize;
    if (ended || faulted)
        OpeningEnd();
}

void OpeningWaitText() {
    if (IsMessageIdle())
        SetState(kOpeningRun);
}

void OpeningFlipStep() {
    if (g_CountdownTimers[kCountdown] != 0)
        return;
    // Variable 1 is the position in the delay list; anything a script stored there starts it again.
    int32_t i = g_ScriptVars[1];
    if (i < 0 || i >= kOpeningFlipDelayCount || OpeningFlipDelays[i] == kOpeningFlipRestart)
        i = 0;
    g_CountdownTimers[kCountdown] = OpeningFlipDelays[i];
    g_ScriptVars[1] = i + 1;
    SetShownPage(g_ShownPage ^ 1);
}

void OpeningWaitTextFlipping() {
    if (!IsMessageIdle()) {
        OpeningFlipStep();
        return;
    }
    SetShownPage(g_ScriptVars[6] & 1);  // the page without the flash layer
    SetState(kOpeningRun);
}

void OpeningWaitFieldEvent() {
    FieldTick();
    if (g_GameMode == kModeEvent) {
        g_GameMode = kModeScenes;  // the walker reached an entrance: the event mode never runs here
        SetState(kOpeningRun);
    }
}

void OpeningWaitWalkEnd() {
    FieldTick();
    // An entrance on the way does not hand the game to the event mode either: the opening owns the
    // script buffer and the walk goes on to its end.
    if (g_GameMode == kModeEvent)
        g_GameMode = kModeScenes;
    if (g_Walking == 0)
        SetState(kOpeningRun);
}

void OpeningWaitCountdown() {
    if (g_CountdownTimers[kCountdown] == 0)
        SetState(kOpeningRun);
}

void OpeningWaitListIdle() {
    if (g_ListBusy == 0)
        SetState(kOpeningRun);
}

void OpeningCreepStep(int bit) {
    if (g_CountdownTimers[kCountdown] != 0)
        return;
    g_CountdownTimers[kCountdown] = 5;
    if (IsMessageIdle()) {
        g_WalkFrame &= 0x0F;
        SetState(kOpeningRun);
        return;
    }
    if (g_CreepCount >= 4)
        return;
    ++g_CreepCount;
    int32_t f = g_CreepCount;
    if (bit == 0x80) {
        ++g_PlayerCell.x;
        ++g_WalkerPos.x;
    } else {
        ++g_CellHistory[5].x;
        if (g_CreepCount == 4)
            f = 0;
    }
    g_WalkFrame = f | bit;
    g_WalkerFlags |= kMarkerRedraw;
    for (int i = 4; i >= 1; --i) g_CellHistory[i] = g_CellHistory[i - 1];
}

void OpeningWaitWalkerCreep() {
    OpeningCreepStep(0x80);
}

void OpeningWaitCompanionCreep() {
    OpeningCreepStep(0x40);
}

const OpeningStep OpeningStateTable[kOpeningStateCount] = {
#define VELUNOR_OPENING_STEP(state, step) step,
    VELUNOR_OPENING_STATES(VELUNOR_OPENING_STEP)
#undef VELUNOR_OPENING_STEP
};

const char* const OpeningStateNames[kOpeningStateCount] = {
#define VELUNOR_OPENING_NAME(state, step) #step,
    VELUNOR_OPENING_STATES(VELUNOR_OPENING_NAME)
#undef VELUNOR_OPENING_NAME
};

void OpeningScriptTick() {
    const int32_t s = g_OpeningScriptState;
    if (s < 0 || s >= kOpeningStateCount) {
        DebugPrint("opening: state %d does not exist, the opening ends", s);
        OpeningEnd();
        return;
    }
    OpeningStateTable[s]();
}

// ---- the opening's own instructions -------------------------------------------------------------------

void OpeningOpClearPage(uint32_t& pos) {
    const int p = FetchPage(pos);
    if (!ScriptFaulted())
        ClearPage(p);
}

void OpeningOpShowPage(uint32_t& pos) {
    const int p = FetchPage(pos);
    if (!ScriptFaulted())
        SetShownPage(p);
}

void OpeningOpGrabWork0(uint32_t&) {
    WorkGrabPlayArea(0);
}
void OpeningOpGrabWork1(uint32_t&) {
    WorkGrabPlayArea(1);
}
void OpeningOpGrabWork2(uint32_t&) {
    WorkGrabPlayArea(2);
}
void OpeningOpBlitWork1(uint32_t&) {
    BlitFullScreen(1);
}
void OpeningOpBlitWork2(uint32_t&) {
    BlitFullScreen(2);
}

void OpeningOpLoadLayer(uint32_t& pos) {
    const uint32_t r = FetchIndex(pos, kOpeningLayerRecordCount, "layer record outside the opening's table");
    const uint32_t layer = FetchLayer(pos);
    if (!ScriptFaulted())
        LayerLoad(static_cast<int>(layer), &OpeningLayerRecords[r]);
}

void OpeningOpLayerCaptureAndShow(uint32_t& pos) {
    const uint32_t layer = FetchLayer(pos);
    if (!ScriptFaulted())
        LayerCaptureAndShow(static_cast<int>(layer));
}

void OpeningOpSetCountdown(uint32_t& pos) {
    const uint32_t n = FetchScriptWord(pos);
    if (!ScriptFaulted())
        g_CountdownTimers[kCountdown] = static_cast<int32_t>(n);
}

void OpeningOpLoadMessageFile(uint32_t& pos) {
    const uint32_t at = pos;
    const uint32_t i = FetchIndex(pos, kOpeningMessageFileCount, "message file outside the opening's table");
    if (Present(OpeningMessageFiles[i] != nullptr, at, "empty message-file entry"))
        LoadMessageFile(OpeningMessageFiles[i]);
}

void OpeningOpLoadMcLayers(uint32_t&) {
    LoadMcLayers();
}

void OpeningOpShowPictureByIndex(uint32_t& pos) {
    const uint32_t at = pos;
    const uint32_t i = FetchIndex(pos, kOpeningPictureCount, "picture outside the opening's table");
    if (!Present(OpeningPictures[i] != nullptr, at, "empty picture entry"))
        return;
    SetLastPictureName(OpeningPictures[i]);
    ShowPicture(OpeningPictures[i]);
}

void OpeningOpWaitCountdown(uint32_t&) {
    WaitTicks();
}

void OpeningOpShowCurrentPicture(uint32_t& pos) {
    const std::string name = LastPictureName();
    if (Present(!name.empty(), pos - 1, "no current picture"))
        ShowPicture(name.c_str());
}

void OpeningOpSetClock1500(uint32_t&) {
    g_Calendar.Hour = 15;
    g_Calendar.Minute = 0;
    g_Calendar.RedrawFlags = 0x1F;
    DrawStatusPanel();
}

void OpeningOpShowText(uint32_t& pos) {
    const uint32_t n = FetchScriptWord(pos);
    if (ScriptFaulted())
        return;
    ShowText(n);
    SetState(kOpeningWaitText);
}

void OpeningOpLayerShow(uint32_t& pos) {
    const uint32_t layer = FetchLayer(pos);
    FetchScriptByte(pos);
    if (!ScriptFaulted())
        LayerShow(static_cast<int>(layer));
}

void OpeningOpPlayMcLayerSwap(uint32_t&) {
    PlayMcLayerSwap();
}

void OpeningOpAnimLoad(uint32_t& pos) {
    const uint32_t at = pos;
    const uint32_t i =
        FetchIndex(pos, kOpeningAnimRecordCount, "animation record outside the opening's table");
    const uint32_t var = FetchVarWord(pos);
    if (!Present(OpeningAnimRecords[i].script != nullptr, at, "empty animation record"))
        return;
    const std::string sheet = LastPictureName();
    g_ScriptVars[var] = AnimLoad(sheet.c_str(), &OpeningAnimRecords[i]);
}

void OpeningOpAnimLoadKeyed(uint32_t& pos) {
    const uint32_t at = pos;
    const uint32_t i =
        FetchIndex(pos, kOpeningKeyedAnimRecordCount, "keyed animation record outside the opening's table");
    const uint32_t var = FetchVarWord(pos);
    if (!Present(OpeningKeyedAnimRecords[i].anim.script != nullptr, at, "empty keyed animation record"))
        return;
    const std::string sheet = LastPictureName();
    g_ScriptVars[var] = AnimLoadKeyed(sheet.c_str(), &OpeningKeyedAnimRecords[i]);
}

void OpeningOpLayerErase(uint32_t& pos) {
    const uint32_t layer = FetchLayer(pos);
    FetchScriptByte(pos);
    if (!ScriptFaulted())
        LayerErase(static_cast<int>(layer));
}

namespace {

// What 0x2A, 0x2B and 0x64 share: the party, the walk record and the mode; true when they were good.
bool PlaceAndWalk(uint32_t& pos) {
    const uint32_t party = FetchScriptWord(pos);
    const uint32_t i = FetchIndex(pos, kOpeningPlaceWalkCount, "walk record outside the opening's table");
    const uint32_t mode = FetchScriptByte(pos);
    if (ScriptFaulted())
        return false;
    g_WalkerFlags = static_cast<int32_t>(party);
    PlaceWalkerAndWalk(OpeningPlaceWalks[i]);
    WaitForWalk(mode);
    return true;
}

bool WalkTo(uint32_t& pos) {
    const uint32_t i = FetchIndex(pos, kOpeningWalkTargetCount, "walk target outside the opening's table");
    const uint32_t mode = FetchScriptByte(pos);
    if (ScriptFaulted())
        return false;
    SetWalkTargetFromRecord(OpeningWalkTargets[i]);
    WaitForWalk(mode);
    return true;
}

void TextAfterWalk(uint32_t& pos) {
    const uint32_t n = FetchScriptWord(pos);
    if (!ScriptFaulted())
        ShowText(n);
}

}  // namespace

void OpeningOpPlaceAndWalk(uint32_t& pos) {
    PlaceAndWalk(pos);
}

void OpeningOpPlaceAndWalkText(uint32_t& pos) {
    if (PlaceAndWalk(pos))
        TextAfterWalk(pos);
}

void OpeningOpPlaceAndWalkFacing(uint32_t& pos) {
    static const uint8_t kFacing[6] = {0x82, 3, 3, 3, 3, 3};
    std::copy(std::begin(kFacing), std::end(kFacing), g_FacingHistory);
    OpeningOpPlaceAndWalkText(pos);
}

void OpeningOpEnterPlace(uint32_t& pos) {
    const uint32_t i = FetchIndex(pos, kOpeningPlaceCount, "place outside the opening's table");
    if (!ScriptFaulted())
        EnterPlace(OpeningPlaces[i]);
}

void OpeningOpLoadSpriteSetMa01(uint32_t&) {
    LoadSpriteSetMa01();
}

void OpeningOpHideParty(uint32_t&) {
    g_ShownParty = 0;
    g_WalkerFlags &= kPartyMask;
    ClearWindowOnDrawPage();
}

void OpeningOpAnimSetScript(uint32_t& pos) {
    const uint32_t var = FetchScriptVarIndex(pos);
    const uint32_t at = pos;
    const uint32_t i = FetchScriptWord(pos);
    if (ScriptFaulted())
        return;
    if (i >= static_cast<uint32_t>(kOpeningAnimScriptCount)) {
        ScriptError(at, "step script outside the opening's table");
        return;
    }
    AnimSetScript(g_ScriptVars[var], OpeningAnimScripts[i]);
}

void OpeningOpWalkTo(uint32_t& pos) {
    WalkTo(pos);
}

void OpeningOpWalkToText(uint32_t& pos) {
    if (WalkTo(pos))
        TextAfterWalk(pos);
}

void OpeningOpLayerCopy(uint32_t& pos) {
    FetchScriptWord(pos);
    if (!ScriptFaulted())
        LayerCopy(2, 4);
}

void OpeningOpLayerGrab(uint32_t& pos) {
    const uint32_t i = FetchIndex(pos, kOpeningGrabRecordCount, "grab record outside the opening's table");
    if (ScriptFaulted())
        return;
    const OpeningGrabRecord& r = OpeningGrabRecords[i];
    // Record 0 runs 48 pixels past the right edge of the screen: only what lies on it is grabbed.
    const int x = (r.pos % 80) * 8;
    const int w = std::min(r.width, 640 - x);
    LayerGrab(0, r.pos, w, r.height);
}

void OpeningOpSelectPicture(uint32_t& pos) {
    const uint32_t i = FetchIndex(pos, kOpeningSelectPictureCount, "picture outside the opening's table");
    if (!ScriptFaulted())
        SetLastPictureName(OpeningSelectPictures[i]);
}

void OpeningOpSceneOp200(uint32_t&) {
    CopyShownToHidden();
    DrawOnHiddenPage();
    ShowPicture("OP200.BMP");
    RestorePalette();
    WorkGrabPlayArea(0);
    LayerLoad(0, &OpeningFlashLayer);
    BlitFullScreen(0);
    ClearWindowOnShownPage();
    CopyWindowHiddenToShown();
    g_ScriptVars[6] = g_ShownPage;
    DrawOnHiddenPage();
    LayerDraw(0, 0);  // the flash layer on the hidden page only
    g_ScriptVars[1] = 0;
}

void OpeningOpShowTextFlipping(uint32_t& pos) {
    const uint32_t n = FetchScriptWord(pos);
    if (ScriptFaulted())
        return;
    ShowText(n);
    SetState(kOpeningWaitTextFlipping);
}

void OpeningOpSkipByte(uint32_t& pos) {
    FetchScriptByte(pos);
}

void OpeningOpLayerDraw(uint32_t& pos) {
    const uint32_t layer = FetchLayer(pos);
    if (!ScriptFaulted())
        LayerDraw(static_cast<int>(layer), 0);
}

void OpeningOpLayerEraseBoth(uint32_t& pos) {
    const uint32_t layer = FetchLayer(pos);
    if (!ScriptFaulted())
        LayerEraseBoth(static_cast<int>(layer));
}

void OpeningOpAnimResetAll(uint32_t&) {
    AnimResetAll();
}

// The list player does nothing: its start and stop have nothing to tell it.
void OpeningOpListStop(uint32_t&) {}
void OpeningOpListStart(uint32_t&) {}

void OpeningOpWaitTicks(uint32_t& pos) {
    const uint32_t n = FetchScriptWord(pos);
    if (ScriptFaulted())
        return;
    g_CountdownTimers[kCountdown] = static_cast<int32_t>(n);
    SetState(kOpeningWaitCountdown);
}

void OpeningOpWaitListIdle(uint32_t&) {
    SetState(kOpeningWaitListIdle);
}

void OpeningOpClearListBusy(uint32_t&) {
    g_ListBusy = 0;
}

void OpeningOpClearListBusyB(uint32_t&) {
    g_ListBusy = 0;
}

void OpeningOpAnimScriptAndDraw(uint32_t& pos) {
    FetchScriptByte(pos);
    const uint32_t var = FetchScriptVarIndex(pos);
    const uint32_t i = FetchIndex(pos, kOpeningDrawScriptCount, "step script outside the opening's table");
    if (ScriptFaulted())
        return;
    AnimSetScript(g_ScriptVars[var], OpeningDrawScripts[i]);
    AnimDrawCel(g_ScriptVars[var]);
}

void OpeningOpShowTextListBusy(uint32_t& pos) {
    const uint32_t n = FetchScriptWord(pos);
    if (ScriptFaulted())
        return;
    ShowText(n);
    g_ListBusy |= 1;
    SetState(kOpeningWaitText);
}

void OpeningOpWaitListBusy(uint32_t&) {
    g_ListBusy |= 1;
    SetState(kOpeningWaitListIdle);
}

// The speed would go to the list player, which does nothing; the list wait stays.
void OpeningOpListPlaySpeed(uint32_t& pos) {
    FetchScriptByte(pos);
    if (!ScriptFaulted())
        SetState(kOpeningWaitListIdle);
}

void OpeningOpSetWalkSpeed(uint32_t& pos) {
    const uint32_t ticks = FetchScriptByte(pos);
    if (!ScriptFaulted())
        g_WalkSpeed = static_cast<int32_t>(ticks);
}

namespace {

void CreepText(uint32_t& pos, OpeningState state) {
    const uint32_t n = FetchScriptWord(pos);
    if (ScriptFaulted())
        return;
    SetState(state);
    ShowText(n);
    g_CreepCount = 0;
}

// Opcodes of the format that do nothing.
void OpeningOpNothing(uint32_t&) {}

// Before a shared handler runs, its operands are checked against its layout (the same in both
// formats): variables 0-7, strings that end inside the file, jumps that land inside it. The handler
// then meets only operands it can act on, whichever form it has now.
bool SharedOperandsGood(uint32_t pos, const char* layout) {
    for (const char* k = layout; *k; ++k) {
        const uint32_t at = pos;
        switch (*k) {
            case script::kOpVar:
                FetchScriptVarIndex(pos);
                break;
            case script::kOpString:
                SkipScriptString(pos);
                break;
            case script::kOpOffsetAppended:
                if (FetchScriptWord(pos) >= g_ScriptBufferSize && !ScriptFaulted())
                    ScriptError(at, "jump past the end of the opening script");
                break;
            default:
                for (int n = script::FixedOperandBytes(*k); n > 0; --n) FetchScriptByte(pos);
                break;
        }
        if (ScriptFaulted())
            return false;
    }
    return true;
}

// The rows that run an event-script handler go through the event scripts' own tables, so each runs
// whatever that handler is now.
template <int kEventOp>
void EventOp(uint32_t& pos) {
    if (SharedOperandsGood(pos, script::kOpcodes[kEventOp].operands))
        OpcodeTable[kEventOp](pos);
}
template <int kSubOp>
void EventSubOp(uint32_t& pos) {
    if (SharedOperandsGood(pos, script::kSubOps[kSubOp].operands))
        SubOpTable[kSubOp](pos);
}
// 0x5E: the picture it shows is the current picture from then on.
void ShowPictureFileHidden(uint32_t& pos) {
    const uint32_t at = pos;
    EventOp<0x24>(pos);
    if (!ScriptFaulted())
        SetLastPictureOffset(at);
}

}  // namespace

void OpeningOpWalkerCreepText(uint32_t& pos) {
    CreepText(pos, kOpeningWaitWalkerCreep);
}

void OpeningOpCompanionCreepText(uint32_t& pos) {
    CreepText(pos, kOpeningWaitCompanionCreep);
}

// clang-format off
const OpeningHandler OpeningOpTable[opening::kOpcodeCount] = {
    nullptr, EventOp<0x51>, EventOp<0x45>, EventOp<0x1F>,                                          // 0x00
    OpeningOpClearPage, OpeningOpShowPage, OpeningOpGrabWork1, OpeningOpLoadLayer,                 // 0x04
    EventOp<0x10>, EventOp<0x13>, OpeningOpLayerCaptureAndShow, OpeningOpSetCountdown,             // 0x08
    EventOp<0x4B>, OpeningOpLoadMessageFile, EventOp<0x21>, EventOp<0x06>,                         // 0x0C
    EventOp<0x05>, EventOp<0x07>, OpeningOpLoadMcLayers, EventOp<0x15>,                            // 0x10
    OpeningOpShowPictureByIndex, OpeningOpWaitCountdown, EventOp<0x20>, OpeningOpShowCurrentPicture, // 0x14
    OpeningOpSetClock1500, OpeningOpShowText, EventOp<0x0E>, EventOp<0x12>,                        // 0x18
    OpeningOpLayerShow, OpeningOpPlayMcLayerSwap, OpeningOpAnimLoad, EventOp<0x0F>,                // 0x1C
    OpeningOpBlitWork1, EventOp<0x14>, OpeningOpAnimLoadKeyed, OpeningOpNothing,                   // 0x20
    OpeningOpLayerErase, OpeningOpNothing, OpeningOpNothing, OpeningOpNothing,                     // 0x24
    OpeningOpNothing, OpeningOpNothing, OpeningOpPlaceAndWalk, OpeningOpPlaceAndWalkText,          // 0x28
    EventOp<0x32>, OpeningOpEnterPlace, EventOp<0x11>, OpeningOpLoadSpriteSetMa01,                 // 0x2C
    EventOp<0x57>, OpeningOpHideParty, EventOp<0x38>, OpeningOpAnimSetScript,                      // 0x30
    OpeningOpWalkTo, OpeningOpLayerCopy, OpeningOpLayerGrab, EventOp<0x58>,                        // 0x34
    OpeningOpSelectPicture, OpeningOpSceneOp200, OpeningOpShowTextFlipping, EventOp<0x60>,         // 0x38
    EventOp<0x5A>, EventOp<0x5B>, OpeningOpSkipByte, OpeningOpNothing,                             // 0x3C
    OpeningOpLayerDraw, OpeningOpLayerEraseBoth, OpeningOpNothing, OpeningOpAnimResetAll,          // 0x40
    OpeningOpNothing, OpeningOpNothing, OpeningOpListStop, OpeningOpNothing,                       // 0x44
    OpeningOpWaitTicks, OpeningOpWaitListIdle, OpeningOpClearListBusy, OpeningOpWalkToText,        // 0x48
    EventOp<0x50>, OpeningOpNothing, OpeningOpAnimScriptAndDraw, OpeningOpGrabWork0,               // 0x4C
    OpeningOpListStart, EventOp<0x5D>, OpeningOpShowTextListBusy, OpeningOpWaitListBusy,           // 0x50
    EventOp<0x59>, OpeningOpListPlaySpeed, EventOp<0x3E>, OpeningOpClearListBusyB,                 // 0x54
    OpeningOpGrabWork2, OpeningOpBlitWork2, OpeningOpSetWalkSpeed, EventOp<0x7D>,                  // 0x58
    EventSubOp<0x0F>, EventOp<0x7E>, ShowPictureFileHidden, EventSubOp<0x0C>,                              // 0x5C
    EventOp<0x56>, EventSubOp<0x08>, EventOp<0x83>, EventOp<0x84>,                                 // 0x60
    OpeningOpPlaceAndWalkFacing, OpeningOpWalkerCreepText, OpeningOpCompanionCreepText,            // 0x64
};
// clang-format on
