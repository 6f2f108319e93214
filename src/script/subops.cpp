// The sub-operations of op 0x16: the schedule columns, the step scripts of the channel in variable 0,
// the texts that run beside an animation, a blink or a stroll, the place tests, the place tour and the
// short pauses. Every index a script hands in is checked against its table before it is used.
#include <iterator>

#include "graphics/anim.h"
#include "graphics/graphics.h"
#include "script/schedule.h"
#include "script/script.h"
#include "script/script_tables.h"
#include "script/subops.h"
#include "frame/frame.h"

namespace {

// Cel codes only tell a marker from a step; the channel draws its own cels in turn.
constexpr AnimScriptEntry kThreeSteps[] = {{0, 5}, {1, 5}, {2, 5}, kAnimEnd};
constexpr AnimScriptEntry kNineteenSteps[] = {{0, 5},  {1, 5},  {2, 5},  {3, 5},  {4, 5},  {5, 5},   {6, 5},
                                              {7, 5},  {8, 5},  {9, 5},  {10, 5}, {11, 5}, {12, 5},  {13, 5},
                                              {14, 5}, {15, 5}, {16, 5}, {17, 5}, {18, 5}, kAnimLoop};

constexpr int32_t kAnimatedTextTicks = 20;
constexpr int kDelayRounds = 60;
constexpr int32_t kEveningHour = 18;
constexpr int32_t kPlace10 = 10;
constexpr int32_t kTourArea = 6;
constexpr int32_t kLateHour = 17;
constexpr int32_t kLateMinute = 30;
constexpr int kSlotBits = 24;
constexpr uint32_t kVisitedBits = 32;

// A schedule column operand, 0-13; anything else stops the run.
bool FetchColumn(uint32_t& pos, int* column) {
    const uint32_t at = pos;
    const uint32_t c = FetchScriptByte(pos);
    if (ScriptFaulted())
        return false;
    if (c >= static_cast<uint32_t>(kScheduleColumns)) {
        ScriptError(at, "schedule column outside 0-13");
        return false;
    }
    *column = static_cast<int>(c);
    return true;
}

// An index operand below `count`; anything else stops the run.
bool FetchBounded(uint32_t& pos, uint32_t count, const char* what, uint32_t* out) {
    const uint32_t at = pos;
    const uint32_t v = FetchScriptByte(pos);
    if (ScriptFaulted())
        return false;
    if (v >= count) {
        ScriptError(at, what);
        return false;
    }
    *out = v;
    return true;
}

// The channel a variable operand names; false when the operand stopped the run.
bool FetchChannel(uint32_t& pos, int* channel) {
    const uint32_t v = FetchScriptVarIndex(pos);
    if (ScriptFaulted())
        return false;
    *channel = g_ScriptVars[v];
    return true;
}

// A label operand, taken whether or not the jump is.
void GotoLabelIf(uint32_t& pos, bool jump) {
    const uint32_t label = FetchScriptByte(pos);
    if (!ScriptFaulted() && jump)
        GotoLabel(static_cast<int>(label));
}

// A text for the typewriter: the entry number operand.
bool FetchText(uint32_t& pos) {
    const uint32_t n = FetchScriptWord(pos);
    if (ScriptFaulted())
        return false;
    g_TextNumber = n;
    return true;
}

void Delay60() {
    for (int i = 0; i < kDelayRounds; ++i) {
        WaitTicks();
        g_CountdownTimers[2] = 1;
    }
}

// Clears the run of set slot bits that begins at slot p. A run from slot p below 24 stops before
// the day's last slot; only a run that starts there reaches it.
uint32_t ClearRunFrom(uint32_t mask, int p) {
    if (p < 1 || p > kSlotBits)
        return mask;
    const int last = p < kSlotBits ? kSlotBits - 2 : kSlotBits - 1;
    for (int bit = p - 1; bit <= last && (mask & (1u << bit)); ++bit) mask &= ~(1u << bit);
    return mask;
}

}  // namespace

const AnimScriptEntry* const AnimScriptsA[kAnimScriptsACount] = {kThreeSteps, kStepScriptE};
const AnimScriptEntry* const AnimScriptsB[kAnimScriptsBCount] = {kNineteenSteps};
const int AnimScriptsALengths[kAnimScriptsACount] = {static_cast<int>(std::size(kThreeSteps)) - 1,
                                                     kStepScriptLengths[kStepScriptCount - 1]};
const int AnimScriptsBLengths[kAnimScriptsBCount] = {static_cast<int>(std::size(kNineteenSteps)) - 1};

const uint8_t VisitLabels[kVisitLabelCount] = {0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7, 0xA8, 0xA9};

// ---- the schedule columns ---------------------------------------------------------------------------

void Op16ClearSlotsFromNow(uint32_t& pos) {
    int c = 0;
    if (!FetchColumn(pos, &c))
        return;
    const int p = CurrentHalfHour();
    for (int r = 0; r < kSubOpScheduleRows; ++r) {
        ScheduleEntry e = ScheduleAt(r, c);
        e.SetSlotMask(ClearRunFrom(e.SlotMask(), p));
    }
}

void Op16BumpCounts(uint32_t& pos) {
    int c = 0;
    if (!FetchColumn(pos, &c))
        return;
    for (int r = 0; r < kSubOpScheduleRows; ++r) {
        uint8_t& state = ScheduleAt(r, c).State();
        // A count of 15 carries into the next bit, as the byte adds.
        if (state & kScheduleShared)
            state = static_cast<uint8_t>(state + 1);
    }
}

void Op16ResetCounts(uint32_t& pos) {
    int c = 0;
    if (!FetchColumn(pos, &c))
        return;
    for (int r = 0; r < kSubOpScheduleRows; ++r) {
        uint8_t& state = ScheduleAt(r, c).State();
        state = static_cast<uint8_t>(state & ~kScheduleCountMask);
    }
}

// ---- the channel in variable 0 ----------------------------------------------------------------------

void Op16SetAnimScriptA(uint32_t& pos) {
    uint32_t i = 0;
    if (FetchBounded(pos, kAnimScriptsACount, "step script outside 0-1", &i))
        AnimReplaceScript(g_ScriptVars[0], AnimScriptsA[i]);
}

void Op16SetAnimScriptB(uint32_t& pos) {
    uint32_t i = 0;
    if (FetchBounded(pos, kAnimScriptsBCount, "step script other than 0", &i))
        AnimReplaceScript(g_ScriptVars[0], AnimScriptsB[i]);
}

void Op16WaitAnimEnd(uint32_t&) {
    g_ScriptState = kScriptWaitAnimEnd;
}

void Op16Nop05(uint32_t&) {
    DrawOnHiddenPage();
    DrawOnShownPage();
}

void Op16AnimDrawCel(uint32_t& pos) {
    FetchScriptByte(pos);  // never read
    int ch = 0;
    if (!FetchChannel(pos, &ch))
        return;
    DrawOnHiddenPage();
    AnimDrawCel(ch);
    DrawOnShownPage();
}

void Op16AnimDrawOffset(uint32_t& pos) {
    FetchScriptByte(pos);  // never read
    int ch = 0;
    if (!FetchChannel(pos, &ch))
        return;
    const auto n = static_cast<int32_t>(FetchScriptByte(pos));
    if (ScriptFaulted())
        return;
    DrawOnHiddenPage();
    AnimMoveBy(ch, n);
    AnimShowCel(ch);
    AnimMoveBack(ch, n);
    DrawOnShownPage();
}

void Op16AnimDrawCel1F(uint32_t& pos) {
    int ch = 0;
    if (FetchChannel(pos, &ch))
        AnimDrawCel(ch);
}

// ---- texts with something beside them -----------------------------------------------------------------

void Op16TextAnimated(uint32_t& pos) {
    if (!FetchText(pos))
        return;
    g_CountdownTimers[2] = kAnimatedTextTicks;
    g_AnimStep = 0;
    g_ScriptState = kScriptWaitTextAnimated;
}

void Op16TextBlink(uint32_t& pos) {
    SkipScriptString(pos);
    SkipScriptString(pos);
    if (ScriptFaulted() || !FetchText(pos))
        return;
    g_ScriptVars[6] = g_ShownPage;
    g_AnimStep = 0;
    g_ScriptState = kScriptWaitTextBlink;
}

void Op16TextWait(uint32_t&) {
    g_ScriptState = kScriptWaitText;
}

void Op16TextStroll(uint32_t&) {
    g_ScriptVars[6] = 0;  // the first entry of the stroll
    g_ScriptState = kScriptWaitTextStroll;
}

void Op16IdleClickWait(uint32_t& pos) {
    FetchScriptByte(pos);  // never read
    if (!ScriptFaulted())
        g_ScriptState = kScriptWaitIdleClick;
}

void Op16ResetAnimStep(uint32_t&) {
    g_CountdownTimers[2] = kAnimatedTextTicks;
    g_AnimStep = 0;
}

void Op16AnimClickWait(uint32_t&) {
    g_ScriptState = kScriptWaitClickAnimated;
}

// ---- pauses, layers, pictures, the field --------------------------------------------------------------

void Op16Delay60(uint32_t&) {
    Delay60();
}

void Op16ShowAndDelay60(uint32_t&) {
    DrawOnShownPage();
    Delay60();
}

void Op16SwapLayers(uint32_t& pos) {
    uint32_t a = 0, b = 0;
    if (FetchBounded(pos, kLayerCount, "layer outside 0-8", &a) &&
        FetchBounded(pos, kLayerCount, "layer outside 0-8", &b))
        LayerSwap(static_cast<int>(a), static_cast<int>(b));
}

void Op16ShowPlacePicture(uint32_t& pos) {
    if (g_CurrentPlace < 0 || g_CurrentPlace >= kPlaceCountMap1) {
        ScriptError(pos, "place outside the place pictures");
        return;
    }
    const char* name = PlacePicturesMap1[g_CurrentPlace];
    DrawOnHiddenPage();
    SetLastPictureName(name);
    ShowPicture(name);
    DrawOnShownPage();
}

void Op16EnterField(uint32_t&) {
    g_GameMode = kModeField;
    *g_ScriptLinks.fieldState = kFieldWalk;
}

// ---- place and time tests, the place tour -------------------------------------------------------------

void Op16GotoIfPlace(uint32_t& pos) {
    const uint32_t v = FetchScriptWord(pos);
    const uint32_t label = FetchScriptWord(pos);
    if (!ScriptFaulted() && static_cast<int64_t>(g_CurrentPlace) == v)
        GotoLabel(static_cast<int>(label & 0xFF));
}

void Op16GotoIfEvening(uint32_t& pos) {
    GotoLabelIf(pos, g_Calendar.Hour >= kEveningHour);
}

void Op16GotoIfPlace10(uint32_t& pos) {
    GotoLabelIf(pos, g_CurrentPlace == kPlace10);
}

void Op16VisitSequence(uint32_t&) {
    if (g_Calendar.Hour >= kLateHour && g_Calendar.Minute >= kLateMinute) {
        GotoLabel(kVisitLateLabel);
        return;
    }
    if (g_CounterA < kVisitLabelCount - 1) {
        const uint8_t k = g_CounterA;
        ++g_CounterA;
        GotoLabel(VisitLabels[k]);
        return;
    }
    if (g_CurrentArea == kTourArea) {
        GotoLabel(kVisitArea6Label);
        return;
    }
    // A counter past the table stays on its last stop.
    GotoLabel(VisitLabels[kVisitLabelCount - 1]);
}

void Op16MarkVisited(uint32_t& pos) {
    if (g_CurrentPlace < 0 || static_cast<uint32_t>(g_CurrentPlace) >= kVisitedBits) {
        ScriptError(pos, "place outside the visited places");
        return;
    }
    g_VisitedPlaces |= 1u << g_CurrentPlace;
    bool complete = false;
    if (g_CurrentPlace == kVisitTourPlace) {
        ++g_VisitCount;
        complete = (g_VisitedPlaces & kVisitAllPlaces) == kVisitAllPlaces && g_VisitCount >= kVisitTourVisits;
    }
    GotoLabelIf(pos, complete);
}
