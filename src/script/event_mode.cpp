// The event mode's step, the entry into a place's event, the calendar clock and the page flashes.
#include "script/event_mode.h"

#include "graphics/graphics.h"
#include "script/script.h"
#include "frame/frame.h"

// The first map's areas, in area order. FindArea returns the first rectangle that holds the point,
// so earlier entries win where rectangles overlap. Index 0, {22, 31, 20, 24}, is also the answer
// when no rectangle holds the point.
const AreaRect AreaRects1[kAreaCountMap1] = {
    {22, 31, 20, 24},   {58, 61, 5, 8},     {64, 67, 20, 24},   {18, 19, 35, 37},   {72, 73, 35, 37},
    {90, 91, 22, 24},   {108, 109, 35, 37}, {120, 121, 20, 24}, {128, 131, 32, 36}, {128, 129, 20, 24},
    {144, 147, 35, 37}, {148, 157, 6, 8},   {24, 25, 83, 85},   {52, 53, 73, 75},   {72, 73, 73, 75},
    {94, 95, 61, 63},   {104, 105, 47, 49}, {114, 115, 59, 63}, {100, 101, 89, 91}, {142, 143, 89, 91},
    {146, 150, 55, 58},
};
// Searched instead of AreaRects1 while story word 0 has kFlagSecondMap set.
const AreaRect AreaRects2[kAreaCountMap2] = {
    {18, 19, 31, 32},   {12, 13, 61, 62},   {36, 37, 89, 92},   {88, 89, 23, 24},   {92, 93, 61, 62},
    {132, 135, 21, 22}, {140, 143, 41, 42}, {140, 141, 69, 70}, {136, 137, 87, 88},
};

namespace {

constexpr uint32_t kFlagNoClockAtEntry = 0x0008;
constexpr uint32_t kFlagEntryLabel98 = 0x0400;
// This mask has two bits, and either bit picks label 0xA0. It is tested before kFlagEntryLabel98,
// so it wins over that flag. Its 0x1000 bit is also kFlagNoPlaceMusic.
constexpr uint32_t kFlagEntryLabelA0 = 0x0800 | 0x1000;
constexpr uint32_t kFlagNoPlaceMusic = 0x1000;

// Reads the word at each call, so every test sees flags as the script last left them.
uint32_t Word0() {
    return g_SaveBlock.StoryFlags[0];
}

void WaitTicksFor(int ticks) {
    g_CountdownTimers[2] = ticks;
    WaitTicks();
}

}  // namespace

// Each call runs the step for the current state once.
void EventModeTick() {
    using Step = void (*)();
    // Built from the same X-macro as the enum, so the entry at index kEventEnterArea is EnterArea
    // and the one at kEventRunScript is ScriptTick.
    static constexpr Step kSteps[kEventModeStateCount] = {
#define VELUNOR_EVENT_MODE_STEP(state, step) step,
        VELUNOR_EVENT_MODE_STATES(VELUNOR_EVENT_MODE_STEP)
#undef VELUNOR_EVENT_MODE_STEP
    };
    // Any other value runs the script, as a nonzero state always has.
    const int32_t s = g_EventModeState;
    kSteps[s >= 0 && s < kEventModeStateCount ? s : kEventRunScript]();
}

int FindArea(int x, int y) {
    const bool second = Word0() & kFlagSecondMap;
    const AreaRect* rects = second ? AreaRects2 : AreaRects1;
    const int count = second ? kAreaCountMap2 : kAreaCountMap1;
    for (int i = 0; i < count; ++i) {
        const AreaRect& r = rects[i];
        if (r.x0 <= x && x <= r.x1 && r.y0 <= y && y <= r.y1)
            return i;
    }
    return 0;
}

void EnterArea() {
    // The walker's position picks the area, with the same first-match rule and fallback to area 0
    // as FindArea.
    const int area = FindArea(g_ScriptLinks.walkerPos->x, g_ScriptLinks.walkerPos->y);
    g_CurrentArea = g_CurrentPlace = area;
    // The event file is loaded before GotoLabel, so the jump lands in the chosen map's script.
    LoadEventFile((Word0() & kFlagSecondMap) ? "P_MAIN2.DAT" : "P_MAIN.DAT");
    // By default the entry label equals the area index, for example area 3 jumps to label 3.
    int label = area;
    if (Word0() & kFlagEntryLabelA0)
        label = 0xA0;
    else if (Word0() & kFlagEntryLabel98)
        label = 0x98;
    GotoLabel(label);
    g_EventModeState = kEventRunScript;
    // Runs after the state change, so the clock advances 10 minutes unless flag 0x0008 is set.
    if (!(Word0() & kFlagNoClockAtEntry))
        AdvanceClock(10);
}

// Tracing Minute 55, Hour 23, plus 10: total is 65, so Minute becomes 5 and hours is 1; h is 24,
// so Hour becomes 0 and days is 1. Day then rises by one, Weekday goes to (Weekday + 1) % 7, and
// RedrawFlags gains 0x1E. The flags gained are 0x08 when only minutes change and 0x0C when the
// hour changes but the day does not.
void AdvanceClock(uint32_t minutes) {
    Calendar& c = g_Calendar;
    // Every carry is taken whole, so an advance of any length lands on a real time of day.
    const int64_t total = static_cast<int64_t>(c.Minute) + minutes;
    const int64_t hours = total / 60;
    c.Minute = static_cast<int32_t>(total % 60);
    if (hours == 0) {
        c.RedrawFlags |= 0x08;
    } else {
        const int64_t h = c.Hour + hours;
        const int64_t days = h / 24;
        c.Hour = static_cast<int32_t>(h % 24);
        if (days == 0) {
            c.RedrawFlags |= 0x0C;
        } else {
            c.Day = static_cast<int32_t>(c.Day + days);
            c.Weekday = static_cast<int32_t>((c.Weekday + days) % 7);
            c.RedrawFlags |= 0x1E;
        }
    }
    DrawStatusPanel();
}

void EnterPlace(const char* pictureName) {
    // The picture is drawn on the hidden page and then faded in on the shown page.
    DrawOnHiddenPage();
    g_PictureFlags = 0;
    ShowPicture(pictureName);
    DrawOnShownPage();
    FadeInFast1();
    *g_ScriptLinks.shownParty = 0;
    *g_ScriptLinks.walkerFlags &= 0x0FFF;
    ClearWindowOnDrawPage();
    if (!(Word0() & kFlagNoPlaceMusic))
        PlayMusic(20);
    CopyWindowHiddenToShown();
}

void ShowCaptionFlash(const char* text) {
    DrawTextAt(text, 0x654D, 255, 0);
    WorkGrabPlayArea(0);
    DrawOnHiddenPage();
    // g_ShownPage ^ 1 is the page not on screen, which is cleared before the play area is restored
    // onto it.
    ClearPage(g_ShownPage ^ 1);
    WorkRestore(0, 0, 640, 480);
    FlashPagesSix();
}

void FlashPagesSix() {
    // Six swaps is an even count, so the page shown at the start is shown again at the end.
    for (int i = 0; i < 6; ++i) {
        SetShownPage(g_ShownPage ^ 1);
        WaitTicksFor(2);
    }
    // Timer 2 is armed but not waited on here, so the next WaitTicks call spends the 100 ticks.
    g_CountdownTimers[2] = 100;
    BlitFullScreen(0);
}

void FlashTransitionA() {
    DrawOnHiddenPage();
    WorkGrabPlayArea(1);
    g_CountdownTimers[2] = 6;
    // Each flip waits out the 6 ticks armed before it and re-arms 6 for the next. Four flips leave
    // the starting page on screen.
    for (int i = 0; i < 4; ++i) {
        WaitTicks();
        g_CountdownTimers[2] = 6;
        FlipPages();
    }
    DrawOnHiddenPage();
    WorkRestore(1, 8, 640, 480);
    // Waits out the 6 ticks armed by the loop's last pass before the final flip.
    WaitTicks();
    FlipPages();
}

void FlashTransitionStep() {
    DrawOnHiddenPage();
    // Restores saved area 2 from row 8, so the first 8 rows are left as they are.
    WorkRestore(2, 8, 640, 480);
    WaitTicks();
    // Re-armed after the wait, so the next step or caller waits 6 ticks more.
    g_CountdownTimers[2] = 6;
    FlipPages();
}

void FlashTransitionB() {
    // The hidden page is grabbed into area 1 and the shown page into area 2. The four steps then
    // restore area 2, and area 1 is put back on the hidden page at the end.
    DrawOnHiddenPage();
    WorkGrabPlayArea(1);
    DrawOnShownPage();
    WorkGrabPlayArea(2);
    g_CountdownTimers[2] = 6;
    for (int i = 0; i < 4; ++i) FlashTransitionStep();
    DrawOnHiddenPage();
    ClearWindowOnDrawPage();
    WaitTicks();
    FlipPages();
    DrawOnHiddenPage();
    WorkRestore(1, 8, 640, 480);
    DrawOnShownPage();
}
