// The interpreter's wait states: one step per frame for the state an instruction left in
// g_ScriptState. Each step tests what ends its wait (before the work it does meanwhile, unless the row
// says otherwise) and sets the state back to 0, or jumps, when the wait is over.
#include "graphics/anim.h"
#include "graphics/graphics.h"
#include "script/event_mode.h"
#include "script/menu.h"
#include "script/opcodes_high.h"
#include "script/script.h"
#include "frame/frame.h"

const int32_t BlinkDelays[16] = {3, 3, 30, 3, 120, 3, 60, 3, 3, 3, 3, 3, 100, 3, 30, 3};
const StrollEntry StrollList[4] = {{11, 1}, {12, 1}, {9, 1}, {10, 1}};
static_assert(sizeof(StrollEntry) == 2, "a stroll entry is the two operand bytes of op 0x5E");

const int32_t IdleStripPositions[8] = {0, 1, 2, 3, 4, 3, 2, 1};
const int32_t StripIdleDelays[4] = {8, 8, 4, 4};

namespace {

constexpr int32_t kAnimCycleTicks = 6;

// A counter a script may have set to anything: it wraps instead of overflowing.
int32_t Plus1(int32_t v) {
    return static_cast<int32_t>(static_cast<uint32_t>(v) + 1);
}

void EndWait() {
    g_ScriptState = kScriptRunning;
}

bool TextDone() {
    return g_TextNumber == 0;
}

void ClearHiddenPage() {
    DrawOnHiddenPage();
    ClearPage(g_ShownPage ^ 1);
}

// The click that ends states 11, 15 and 16; true when it came. A right button sends a gallery replay
// back to its list and keeps the click wait; a left button ends it. Either clears the hidden page.
bool ClickCame() {
    if (g_RightButton.load()) {
        uint32_t noOperands = 0;
        OpReplayBackToList(noOperands);
        ClearHiddenPage();
        return true;
    }
    if (g_LeftButton.load()) {
        EndWait();
        ClearHiddenPage();
        return true;
    }
    return false;
}

// Op 0x5E's handler reads its two operand bytes at the run position: the stroll entry is lent to it as
// the script for the moment.
void WalkToStrollEntry(const StrollEntry& entry) {
    RunOnLentBlock(OpWalkToPosition, reinterpret_cast<const uint8_t*>(&entry), sizeof entry);
}

void RunScriptStep() {
    RunScript();
}

}  // namespace

void AnimCycleChannel0() {
    if (g_CountdownTimers[2].load() != 0)
        return;
    g_CountdownTimers[2] = kAnimCycleTicks;
    AnimDrawCel(0);
    g_AnimStep = (g_AnimStep + 1) & 7;
}

void WaitText() {
    if (TextDone())
        EndWait();
}

void WaitChoice() {
    int label = 0;
    if (!ChoiceHitTest(&label))
        return;
    MenuRestoreUnder();
    GotoLabel(label);
}

void WaitWalkToEntrance() {
    g_ScriptLinks.FieldTick();
    if (g_EventModeState != kEventEnterArea)
        return;
    // The walker stands on an entrance: the script goes on here instead of entering that area.
    g_EventModeState = kEventRunScript;
    EndWait();
}

void WaitWalkDone() {
    g_ScriptLinks.FieldTick();
    if (*g_ScriptLinks.walking == 0)
        EndWait();
}

void WaitAnimEnd() {
    if (AnimGetFlags(g_ScriptVars[0]) == 0)
        EndWait();
}

void WaitTextAnimated() {
    if (TextDone()) {
        EndWait();
        return;
    }
    AnimCycleChannel0();
}

void WaitListIdle() {
    if (g_ListBusy.load() == 0)
        EndWait();
}

void WaitTextBlink() {
    if (TextDone()) {
        // The page that was hidden when the wait began.
        SetShownPage((g_ScriptVars[6] ^ 1) & 1);
        EndWait();
        return;
    }
    if (g_CountdownTimers[2].load() != 0)
        return;
    g_AnimStep = Plus1(g_AnimStep);
    g_CountdownTimers[2] = BlinkDelays[static_cast<uint32_t>(g_AnimStep) % 16];
    FlipPages();
}

void WaitWalkSequence() {
    g_ScriptLinks.WalkSequenceTick();
    if (*g_ScriptLinks.walkSequenceState == kWalkSequenceInit)
        EndWait();
}

void WaitEnding() {
    // Final: the frame loop ends on this state; the step only closes the picture and the music.
    ClearPage(0);
    ClearPage(1);
    PlayMusic(6);
    g_CountdownTimers[2] = 60;
    WaitTicks();
}

void WaitClick() {
    ClickCame();
}

void WaitText12() {
    WaitText();
}

void WaitTextStroll() {
    if (TextDone()) {
        EndWait();
        return;
    }
    g_ScriptLinks.FieldTick();
    if (*g_ScriptLinks.walking != 0)
        return;
    const uint32_t k = static_cast<uint32_t>(g_ScriptVars[6]) % 4;
    WalkToStrollEntry(StrollList[k]);
    g_ScriptVars[6] = static_cast<int32_t>((k + 1) % 4);
    g_ScriptState = kScriptWaitTextStroll;
}

void WaitTimer() {
    if (g_CountdownTimers[2].load() == 0)
        EndWait();
}

void WaitIdleClick() {
    if (!ClickCame())
        OpeningIdleWait();
}

void WaitClickAnimated() {
    if (!ClickCame())
        AnimCycleChannel0();
}

void OpeningIdleAnimate() {
    g_CountdownTimers[2] = StripIdleDelays[static_cast<uint32_t>(g_ScriptVars[6]) & 3];
    g_ScriptVars[6] = Plus1(g_ScriptVars[6]);
    ScrollStripDraw(IdleStripPositions[static_cast<uint32_t>(g_ScriptVars[5]) & 7]);
    g_ScriptVars[5] = Plus1(g_ScriptVars[5]);
}

void OpeningIdleWait() {
    if (g_CountdownTimers[2].load() == 0)
        OpeningIdleAnimate();
}

const WaitStep WaitStateTable[kScriptStateCount] = {
#define VELUNOR_SCRIPT_STATE_STEP(state, step) step,
    VELUNOR_SCRIPT_STATES(VELUNOR_SCRIPT_STATE_STEP)
#undef VELUNOR_SCRIPT_STATE_STEP
};
