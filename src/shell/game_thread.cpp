// The game thread: creation, the frame loop, teardown; the 16 ms tick; presentation and input polling.
#include <atomic>
#include <string>

#include "display/debug.h"
#include "graphics/anim.h"
#include "platform/mfc/afxwin.h"
#include "platform/win32/frame_hooks.h"
#include "platform/winmm/mmsystem.h"
#include "script/script.h"
#include "shell/app.h"
#include "shell/shell.h"
#include "shell/shell_calls.h"

namespace {

// The game thread's record: its object and handle, kept for the exit operation's wait whichever way the
// game ends; only StartGameThread and StopGameThread (both on the UI thread) touch it.
CWinThread* g_GameThread = nullptr;
// Whether the thread is still registered, taken by exchange so that exactly one of the thread's own end
// (which then posts the close request) and the exit operation (which then posts nothing) acts on it.
std::atomic<bool> g_GameThreadRegistered{false};
UINT g_TimerPeriod = 0;

UINT GameThreadProc(LPVOID) {
    GameMain();
    if (g_GameThreadRegistered.exchange(false))
        PostMessage(g_MainWnd, WM_CLOSE, 0, 0);
    return 0;
}

void TickTimerProc(UINT, UINT, DWORD_PTR, DWORD_PTR, DWORD_PTR) {
    for (auto& counter : g_CountdownTimers) DecrementIfNonzero(counter);
    for (int ch = 0; ch < kAnimChannelCount; ++ch) AnimTickCountdown(ch);
}

}  // namespace

int StartGameThread(HWND mainWnd) {
    g_MainWnd = mainWnd;
    CWinThread* t = AfxBeginThread(GameThreadProc, nullptr, THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
    if (!t)
        return 0;
    // The record outlives the thread so the exit operation can wait on its handle.
    t->m_bAutoDelete = FALSE;
    g_GameThread = t;
    g_GameThreadRegistered = true;
    if (t->ResumeThread() == 0xFFFFFFFFu) {
        g_GameThreadRegistered = false;
        g_GameThread = nullptr;
        delete t;
        return 0;
    }
    g_MouseX = 0;
    g_MouseY = 0;
    for (auto& key : g_KeyTable) key = 0;
    for (auto& key : g_KeyLatches) key.Reset();
    ShowCursor(FALSE);
    return 1;
}

void StopGameThread() {
    g_GameThreadRegistered.exchange(false);  // from here the thread posts no close request
    CWinThread* t = g_GameThread;
    g_GameThread = nullptr;
    if (t) {
        if (t->m_hThread)
            WaitForSingleObject(t->m_hThread, INFINITE);
        delete t;  // closes the handle, once
    }
    ShowCursor(TRUE);
}

namespace {

// One step of each game mode, by GameMode; taken from the call table each frame, so a test's recorder
// in its place is what runs.
constexpr int32_t kGameModeCount = 3;
void (*ShellCalls::*const kModeSteps[kGameModeCount])() = {
    &ShellCalls::SceneModeTick,  // kModeScenes
    &ShellCalls::FieldModeTick,  // kModeField
    &ShellCalls::EventModeTick,  // kModeEvent
};

}  // namespace

void GameMain() {
    ShellCalls& c = g_ShellCalls;
    if (!c.CreatePages() || !c.CreateLayers() || !c.CreateTextPlane() || !c.LoadSharedImages())
        return;
    // Without a tick no countdown would ever run out, so every wait would last for ever: treat it
    // like a failed creation step.
    if (!StartTickTimer())
        return;

    for (;;) {
        if (IsKeyDown(1) || !g_GameRunning.load())
            break;
        c.AnimStep();
        c.ClearStepFlag();
        c.MessageTick();
        c.SyncWalkerPages();
        c.SaveLoadMenuTick();
        const int32_t mode = g_GameMode.load();
        if (mode >= 0 && mode < kGameModeCount)
            (c.*kModeSteps[mode])();
        if (g_ScriptState.load() == kScriptStateEnd)
            break;
        PresentFrame();
    }

    c.ClearPage(0);
    c.ClearPage(1);
    c.PlayMusic(6);
    g_CountdownTimers[2] = 60;
    WaitTicks();
    c.FreeSharedImages();
    c.FreeLayers();
    c.FreeTextPlane();
    c.FreePages();
}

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

void PresentFrame() {
    HostFrameBegin();
    PollInput();
    int x, y;
    ReadPointerPos(&x, &y);
    g_ShellCalls.PresentShownPage();
    if (g_CursorVisible.load() == 1)
        g_ShellCalls.DrawCursorSprite(x, y);
    FlipIfActive();
    HostFrameEnd();
}

void RunMessageTick() {
    g_ShellCalls.MessageTick();
}

namespace {

// What the last poll showed of each, so that only a change the view saw is written: a value stored
// into the state by other means (a test's fixture) stands until input changes it.
int32_t g_ShownLeft = 0;
int32_t g_ShownRight = 0;
int32_t g_ShownKeys[256] = {};

void Show(PressLatch& latch, std::atomic<int32_t>& target, int32_t& shown) {
    int32_t v = latch.Poll();
    if (v != shown) {
        target = v;
        shown = v;
    }
}

}  // namespace

void PollInput() {
    Show(g_LeftLatch, g_LeftButton, g_ShownLeft);
    Show(g_RightLatch, g_RightButton, g_ShownRight);
    for (int i = 0; i < 256; ++i) Show(g_KeyLatches[i], g_KeyTable[i], g_ShownKeys[i]);
}

void ReadPointerPos(int* outX, int* outY) {
    int x = g_MouseX.load();
    int y = g_MouseY.load();
    x = x < 0 ? 0 : x > 620 ? 620 : x;
    y = y < 0 ? 0 : y > 460 ? 460 : y;
    g_MouseX = x;
    g_MouseY = y;
    g_PointerX = x;
    g_IconPointerX = x;
    g_PointerY = y;
    g_IconPointerY = y;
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
        g_ShellCalls.DDFlip();
}

void ClearScreenIfActive() {
    if (g_WindowActive.load() == 1 && g_GameRunning.load() == 1)
        g_ShellCalls.DDClear(0);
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
