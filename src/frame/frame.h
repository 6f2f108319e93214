// The frame services: the input state, the countdowns and the 16 ms tick, the waits that present
// frames, presentation with the cursor, and the error reporter. Every subsystem's loop and wait steps
// through them; the shell drives them and installs the hooks by which they reach the layers above
// (what a frame shows, the typewriter's step, the sprite channels' countdowns).
#pragma once

#include <atomic>
#include <cstdint>

#include "frame/input_latch.h"
#include "platform/win32/win32.h"

// ---- shared state -----------------------------------------------------------------------------------
// A countdown of the 16 ms tick: a 32-bit value stored and loaded whole, which the tick decrements.
// The tick rests while every countdown is at 0, so a store that starts one (any value but 0) wakes it;
// its next decrement then comes at the tick it would have come at had the tick never rested.
class TickCountdown {
  public:
    constexpr TickCountdown(int32_t v = 0) noexcept : value_(v) {}
    TickCountdown(const TickCountdown&) = delete;
    TickCountdown& operator=(const TickCountdown& other) noexcept {
        store(other.load());
        return *this;
    }
    TickCountdown& operator=(int32_t v) noexcept {
        store(v);
        return *this;
    }
    int32_t load() const noexcept { return value_.load(); }
    operator int32_t() const noexcept { return load(); }
    void store(int32_t v) noexcept {
        value_.store(v);
        if (v != 0)
            WakeTick();
    }
    // The tick's own step, which never wakes it: v - 1 in place of v, unless a store came between.
    bool compare_exchange_weak(int32_t& expected, int32_t desired) noexcept {
        return value_.compare_exchange_weak(expected, desired);
    }

  private:
    static void WakeTick();
    std::atomic<int32_t> value_;
};

// Each is a 32-bit value stored and loaded whole: the UI thread writes input, the game thread reads it.
extern std::atomic<int32_t> g_GameRunning;
extern std::atomic<int32_t> g_WindowActive;
// Which side of the game the frame loop steps, {mode, step of the shell's call table}: the scene
// modes and menus, the field map, the event mode. The enum and the frame loop's dispatch come from it.
#define VELUNOR_GAME_MODES(X)     \
    X(kModeScenes, SceneModeTick) \
    X(kModeField, FieldModeTick)  \
    X(kModeEvent, EventModeTick)

enum GameMode : int32_t {
#define VELUNOR_GAME_MODE_ENUM(mode, step) mode,
    VELUNOR_GAME_MODES(VELUNOR_GAME_MODE_ENUM)
#undef VELUNOR_GAME_MODE_ENUM
        kGameModeCount
};
extern std::atomic<GameMode> g_GameMode;
extern TickCountdown g_CountdownTimers[8];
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
extern KeyLatches g_KeyLatches;
// Where the view saw a mouse button last go down (stored before the latch's down). The frame whose poll
// first shows a press reads the pointer there: a click is where it was made, even when the pointer has
// moved on before the game looked (a tap and a quick move away, an input tool).
extern std::atomic<int32_t> g_PressX;
extern std::atomic<int32_t> g_PressY;
extern unsigned g_TimerId;

// The tick's decrement: one atomic step, so a value stored between its test and its write survives.
void DecrementIfNonzero(TickCountdown& counter);

// ---- what the frame services call above them ----------------------------------------------------------
// Filled in by the shell at start-up: presenting a frame draws the shown page and the cursor picture
// of the graphics layer, and flips or clears the display; the typewriter's step belongs to the scripts.
struct FrameHooks {
    void (*PresentShownPage)();
    void (*DrawCursorSprite)(int x, int y);
    int (*Flip)();
    HRESULT (*Clear)(COLORREF colour);
    // One step of the message typewriter, for the waits that keep it running while they present.
    void (*MessageTick)();
    // Each tick, after the eight countdowns: the sprite channels' own. Returns whether any is still
    // counting (not 0), which keeps the tick from resting.
    bool (*TickChannels)();
};
extern FrameHooks g_FrameHooks;

// ---- the tick, the waits and presentation -----------------------------------------------------------
unsigned StartTickTimer();
void StopTickTimer();
// Presents frames, one every 16 ms, until countdown 2 runs out or the game stops.
void WaitTicks();
// WaitTicks for a pause inside a frame, before the code that reads the frame's input: a press that the
// last poll showed for the first time stays shown through the pause, even if it has been let go, so
// that a tap is not taken back before anything has read it. The keys are not polled there at all.
void WaitTicksHoldingPresses();
// Frames back to back, the typewriter stepping before each, until countdown 2 runs out; a stopped
// game or tick ends it too, since then the counter would never run out.
void WaitTicksTyping();
// Once a frame, before the pointer is read: the latched buttons and keys become what the game reads.
void PollInput();
void PresentFrame();
void RunMessageTick();
void ReadPointerPos(int* x, int* y);
void SetPointerPos(int x, int y);
int IsKeyDown(int scan);
void HideCursorSprite();
void ShowCursorSprite();
void FlipIfActive();
void ClearScreenIfActive();

// ---- the error reporter -------------------------------------------------------------------------------
enum ErrorCode { kErrOutOfMemory = 0, kErrFileOpen = 1, kErrSurfaceAlloc = 2, kErrFileCreate = 3 };
// The string resources of its texts, in ErrorCode order (the shell registers them).
enum ErrorStringId : UINT {
    kStrOutOfMemory = 57666,
    kStrFileOpenFailed = 57667,
    kStrSurfaceAllocFailed = 57668,
    kStrFileCreateFailed = 57669,
};
void ReportError(int code);

// ---- the folder's state -----------------------------------------------------------------------------

// Every global of the frame services back to its initial value, as at program start (frame_state.cpp
// lists them): the tick stopped, the input and the countdowns at rest. The installed hooks stay.
void ResetFrameState();
// What the input poll last showed, as before the first poll (part of ResetFrameState).
void ResetPolledInput();
