// The application shell: the game thread, its frame loop and the state every subsystem shares with it
// (input, countdowns, presentation, the error reporter).
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/win32/win32.h"
#include "shell/input_latch.h"

// ---- shared state -----------------------------------------------------------------------------------
// Each is a 32-bit value stored and loaded whole: the UI thread writes input, the game thread reads it.
extern std::atomic<int32_t> g_GameRunning;
extern std::atomic<int32_t> g_WindowActive;
extern std::atomic<int32_t> g_GameMode;
extern std::atomic<int32_t> g_CountdownTimers[8];
extern std::atomic<int32_t> g_KeyTable[256];
extern std::atomic<int32_t> g_MouseX;
extern std::atomic<int32_t> g_MouseY;
extern std::atomic<int32_t> g_LeftButton;
extern std::atomic<int32_t> g_RightButton;
extern std::atomic<int32_t> g_PointerX;
extern std::atomic<int32_t> g_PointerY;
extern std::atomic<int32_t> g_IconPointerX;
extern std::atomic<int32_t> g_IconPointerY;
extern std::atomic<int32_t> g_PrevPointerX;
extern std::atomic<int32_t> g_PrevPointerY;
extern std::atomic<int32_t> g_CursorVisible;
// The view's buttons and keys as it saw them, until the game thread's next poll (PollInput) shows them
// in g_LeftButton, g_RightButton and g_KeyTable.
extern PressLatch g_LeftLatch;
extern PressLatch g_RightLatch;
extern PressLatch g_KeyLatches[256];
extern HWND g_MainWnd;
// The data archive's record as start-up receives it (nothing reads it afterwards: it is closed by name).
struct Archive;
extern Archive* g_DataArchive;
extern unsigned g_TimerId;

// The tick's decrement: one atomic step, so a value stored between its test and its write survives.
void DecrementIfNonzero(std::atomic<int32_t>& counter);

// g_GameMode: which side of the game the frame loop steps.
enum GameMode : int32_t { kModeScenes = 0, kModeField = 1, kModeEvent = 2 };

enum ErrorCode { kErrOutOfMemory = 0, kErrFileOpen = 1, kErrSurfaceAlloc = 2, kErrFileCreate = 3 };

// ---- the game thread ----------------------------------------------------------------------------
int StartGameThread(HWND mainWnd);
void StopGameThread();
void GameMain();
unsigned StartTickTimer();
void StopTickTimer();
void WaitTicks();
void PresentFrame();
// One step of the message typewriter, for the waits that keep it running while they present frames.
void RunMessageTick();
// Once a frame, before the pointer is read: the latched buttons and keys become what the game reads.
void PollInput();
void ReadPointerPos(int* x, int* y);
void SetPointerPos(int x, int y);
int IsKeyDown(int scan);
void HideCursorSprite();
void ShowCursorSprite();
void FlipIfActive();
void ClearScreenIfActive();
void ReportError(int code);
