// The game thread: creation, the frame loop, teardown.
#include <atomic>
#include <string>

#include "display/debug.h"
#include "platform/mfc/afxwin.h"
#include "script/script.h"
#include "shell/shell.h"
#include "shell/shell_calls.h"

namespace {

// The game thread's record: its object and handle, kept for the exit operation's wait whichever way the
// game ends; only StartGameThread and StopGameThread (both on the UI thread) touch it. Not part of the
// shell's reset: clearing it cannot end a running thread, and StopGameThread leaves it as it began.
CWinThread* g_GameThread = nullptr;
// Whether the thread is still registered, taken by exchange so that exactly one of the thread's own end
// (which then posts the close request) and the exit operation (which then posts nothing) acts on it.
std::atomic<bool> g_GameThreadRegistered{false};

UINT GameThreadProc(LPVOID) {
    GameMain();
    if (g_GameThreadRegistered.exchange(false))
        PostMessage(g_MainWnd, WM_CLOSE, 0, 0);
    return 0;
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
    g_KeyLatches.Reset();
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
void (*ShellCalls::*const kModeSteps[kGameModeCount])() = {
#define VELUNOR_GAME_MODE_STEP(mode, step) &ShellCalls::step,
    VELUNOR_GAME_MODES(VELUNOR_GAME_MODE_STEP)
#undef VELUNOR_GAME_MODE_STEP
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
        if (g_ScriptState.load() == kScriptWaitEnding)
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
