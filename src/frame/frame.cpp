// The frame services: input state, countdowns, the 16 ms tick, the waits, presentation and the error
// reporter.
#include "frame/frame.h"

#include "display/debug.h"
#include "frame/frame_test.h"
#include "platform/win32/frame_hooks.h"
#include "platform/winmm/mmsystem.h"

FrameHooks g_FrameHooks = {};

void (*g_DecrementTestHook)(TickCountdown& counter) = nullptr;

void TickCountdown::WakeTick() {
    if (g_TimerId != 0)
        timeWakeEvent(g_TimerId);
}

void DecrementIfNonzero(TickCountdown& counter) {
    int32_t v = counter.load();
    while (v != 0) {
        if (g_DecrementTestHook)
            g_DecrementTestHook(counter);
        // A value stored since the load makes the exchange fail and reloads it.
        if (counter.compare_exchange_weak(v, v - 1))
            return;
    }
}

namespace {

UINT g_TimerPeriod = 0;
int g_HoldingPresses = 0;  // the game thread's own: nonzero inside WaitTicksHoldingPresses

void TickTimerProc(UINT id, UINT, DWORD_PTR, DWORD_PTR, DWORD_PTR) {
    bool counting = false;
    for (auto& counter : g_CountdownTimers) {
        DecrementIfNonzero(counter);
        counting = counting || counter.load() != 0;
    }
    if (g_FrameHooks.TickChannels())
        counting = true;
    // Until a countdown is started again every tick would find nothing to do (an idle title, a menu
    // that waits for a click): the timer rests, and the countdown's store wakes it.
    if (!counting)
        timeRestEvent(id);
}

}  // namespace

unsigned StartTickTimer() {
    TIMECAPS caps{};
    if (timeGetDevCaps(&caps, sizeof caps) != TIMERR_NOERROR)
        return 0;
    g_TimerPeriod = caps.wPeriodMin;
    timeBeginPeriod(g_TimerPeriod);
    g_TimerId = timeSetEvent(16, g_TimerPeriod, TickTimerProc, 0, TIME_PERIODIC);
    if (!g_TimerId)
        timeEndPeriod(g_TimerPeriod);
    return g_TimerId;
}

void StopTickTimer() {
    if (!g_TimerId)
        return;
    timeKillEvent(g_TimerId);
    g_TimerId = 0;
    timeEndPeriod(g_TimerPeriod);
}

void WaitTicks() {
    // Also ends when the exit operation has begun, so closing the window during a wait exits.
    while (g_CountdownTimers[2].load() != 0 && g_GameRunning.load()) {
        PresentFrame();
        Sleep(16);
    }
}

void WaitTicksHoldingPresses() {
    ++g_HoldingPresses;
    WaitTicks();
    --g_HoldingPresses;
}

void WaitTicksTyping() {
    for (;;) {
        RunMessageTick();
        PresentFrame();
        if (g_CountdownTimers[2].load() == 0 || !g_GameRunning.load() || g_TimerId == 0)
            return;
        // Nothing was presented, so no flip paced the frame.
        if (g_WindowActive.load() != 1)
            Sleep(16);
    }
}

namespace {

// What the last poll showed of each, so that only a change the view saw is written: a value stored
// into the state by other means (a test's fixture) stands until input changes it.
struct Shown {
    int32_t value = 0;
    bool fresh = false;  // the last poll showed a press that the one before it had not
};
Shown g_ShownLeft;
Shown g_ShownRight;
Shown g_ShownKeys[256];
// The keys the last poll showed down, a bit a key: polled again until they show up. A key neither
// marked by the view nor shown down would read as it did, so the poll passes it by.
uint64_t g_KeysShownDown[4] = {};
bool g_PollEveryKey = true;  // the shown values were reset: the next poll looks at each key

// The game thread's own: this frame's pointer is where the press that the poll first showed was made,
// (g_PinnedX, g_PinnedY) as g_PressX and g_PressY held at that poll.
bool g_PressPinned = false;
int32_t g_PinnedX = 0;
int32_t g_PinnedY = 0;

// Returns whether the press is one whose down the view saw since the last poll and that is shown now
// (or held back through a pause, as it was shown).
bool Show(PressLatch& latch, std::atomic<int32_t>& target, Shown& shown) {
    // Nothing has read a fresh press yet when a pause inside the frame presents; its poll would take
    // a tap back unread. The latch keeps whatever comes meanwhile for the poll after the pause.
    if (g_HoldingPresses > 0 && shown.fresh)
        return g_PressPinned;
    bool downSince = false;
    int32_t v = latch.Poll(&downSince);
    shown.fresh = v != 0 && shown.value == 0;
    if (v != shown.value) {
        target = v;
        shown.value = v;
    }
    return downSince && v != 0;
}

// The clamped pointer into both copies the hit tests read.
void PublishPointer(int x, int y, int* outX, int* outY) {
    x = x < 0 ? 0 : x > 620 ? 620 : x;
    y = y < 0 ? 0 : y > 460 ? 460 : y;
    g_PointerX = x;
    g_IconPointerX = x;
    g_PointerY = y;
    g_IconPointerY = y;
    if (outX)
        *outX = x;
    if (outY)
        *outY = y;
}

}  // namespace

void ResetPolledInput() {
    g_ShownLeft = {};
    g_ShownRight = {};
    for (Shown& k : g_ShownKeys) k = {};
    for (uint64_t& w : g_KeysShownDown) w = 0;
    g_PollEveryKey = true;
    g_HoldingPresses = 0;
    g_PressPinned = false;
}

void PollInput() {
    // The press positions are read after the latches: a down the poll saw stored its position first.
    const bool left = Show(g_LeftLatch, g_LeftButton, g_ShownLeft);
    const bool right = Show(g_RightLatch, g_RightButton, g_ShownRight);
    const bool pinned = left || right;
    if (pinned && !(g_HoldingPresses > 0 && g_PressPinned)) {
        g_PinnedX = g_PressX.load();
        g_PinnedY = g_PressY.load();
    }
    g_PressPinned = pinned;
    // The keys' one reader is the frame loop's Esc test at the start of a pass. A pause inside the pass
    // leaves them to the frame's own poll: a tap it showed would be taken back there before the test.
    if (g_HoldingPresses > 0)
        return;
    uint64_t look[4];
    g_KeyLatches.TakeMarks(look);
    for (int w = 0; w < 4; ++w) {
        uint64_t bits = g_PollEveryKey ? ~uint64_t{0} : look[w] | g_KeysShownDown[w];
        while (bits != 0) {
            const int bit = __builtin_ctzll(bits);
            bits &= bits - 1;
            const int i = w * 64 + bit;
            Show(g_KeyLatches.Latch(i), g_KeyTable[i], g_ShownKeys[i]);
            if (g_ShownKeys[i].value != 0)
                g_KeysShownDown[w] |= uint64_t{1} << bit;
            else
                g_KeysShownDown[w] &= ~(uint64_t{1} << bit);
        }
    }
    g_PollEveryKey = false;
}

void RunMessageTick() {
    g_FrameHooks.MessageTick();
}

void PresentFrame() {
    HostFrameBegin();
    PollInput();
    int x, y;
    // A press shown first this frame pins the pointer where it was made; the view's newest position is
    // left in g_MouseX and g_MouseY for the next frame.
    if (g_PressPinned)
        PublishPointer(g_PinnedX, g_PinnedY, &x, &y);
    else
        ReadPointerPos(&x, &y);
    g_FrameHooks.PresentShownPage();
    if (g_CursorVisible.load() == 1)
        g_FrameHooks.DrawCursorSprite(x, y);
    FlipIfActive();
    HostFrameEnd();
}

void ReadPointerPos(int* outX, int* outY) {
    int x, y;
    PublishPointer(g_MouseX.load(), g_MouseY.load(), &x, &y);
    g_MouseX = x;
    g_MouseY = y;
    if (outX)
        *outX = x;
    if (outY)
        *outY = y;
}

void SetPointerPos(int x, int y) {
    g_MouseX = x;
    g_IconPointerX = x;
    g_PointerX = x;
    g_MouseY = y;
    g_IconPointerY = y;
    g_PointerY = y;
}

int IsKeyDown(int scan) {
    return g_KeyTable[scan & 0xFF].load() != 0 ? 1 : 0;
}

void HideCursorSprite() {
    g_CursorVisible = 0;
}
void ShowCursorSprite() {
    g_CursorVisible = 1;
}

void FlipIfActive() {
    if (g_WindowActive.load() == 1 && g_GameRunning.load() == 1)
        g_FrameHooks.Flip();
}

void ClearScreenIfActive() {
    if (g_WindowActive.load() == 1 && g_GameRunning.load() == 1)
        g_FrameHooks.Clear(0);
}

void ReportError(int code) {
    static const UINT kStrings[] = {kStrOutOfMemory, kStrFileOpenFailed, kStrSurfaceAllocFailed,
                                    kStrFileCreateFailed};
    if (code < 0 || code > 3)
        return;
    char text[256];
    LoadStringA(nullptr, kStrings[code], text, sizeof text);
    DebugPrint("%s", text);
}
