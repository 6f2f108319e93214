// The frame services' globals, each with its initial value, and the reset that puts them back.
#include "display/state_list.h"
#include "frame/frame.h"

// Each row gives the type, name, array suffix and initial value. The one list both defines and
// resets the globals, so a global added here is reset too. g_WindowActive and g_CursorVisible
// start at 1; the rest start at 0 or kModeScenes.
#define VELUNOR_FRAME_GLOBALS(X)                        \
    X(std::atomic<int32_t>, g_GameRunning, , 0)         \
    X(std::atomic<int32_t>, g_WindowActive, , 1)        \
    X(std::atomic<GameMode>, g_GameMode, , kModeScenes) \
    X(TickCountdown, g_CountdownTimers, [8], {})        \
    X(std::atomic<int32_t>, g_KeyTable, [256], {})      \
    X(std::atomic<int32_t>, g_MouseX, , 0)              \
    X(std::atomic<int32_t>, g_MouseY, , 0)              \
    X(std::atomic<int32_t>, g_LeftButton, , 0)          \
    X(std::atomic<int32_t>, g_RightButton, , 0)         \
    X(std::atomic<int32_t>, g_PointerX, , 0)            \
    X(std::atomic<int32_t>, g_PointerY, , 0)            \
    X(std::atomic<int32_t>, g_IconPointerX, , 0)        \
    X(std::atomic<int32_t>, g_IconPointerY, , 0)        \
    X(std::atomic<int32_t>, g_PrevPointerX, , 0)        \
    X(std::atomic<int32_t>, g_PrevPointerY, , 0)        \
    X(std::atomic<int32_t>, g_PressX, , 0)              \
    X(std::atomic<int32_t>, g_PressY, , 0)              \
    X(std::atomic<int32_t>, g_CursorVisible, , 1)       \
    X(unsigned, g_TimerId, , 0)

VELUNOR_FRAME_GLOBALS(VELUNOR_STATE_DEFINE)

// The latches are made up, as a Reset leaves them.
PressLatch g_LeftLatch;
PressLatch g_RightLatch;
KeyLatches g_KeyLatches;

void ResetFrameState() {
    // This must run before the list resets g_TimerId, because StopTickTimer does nothing once the
    // id reads 0, which would leave the timer running and its period never ended.
    StopTickTimer();
    VELUNOR_FRAME_GLOBALS(VELUNOR_STATE_RESET)
    g_LeftLatch.Reset();
    g_RightLatch.Reset();
    g_KeyLatches.Reset();
    // This also clears the shown values, so the next poll looks at every key.
    ResetPolledInput();
}
