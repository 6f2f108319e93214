/*
 * Defines the state shared by the UI thread's handlers and the game thread, most of it atomic.
 * DecrementIfNonzero lowers a counter by one without going below zero while other threads may
 * store to it.
 */
#include "shell/shell.h"
#include "shell/shell_test.h"

std::atomic<int32_t> g_GameRunning{0};
std::atomic<int32_t> g_WindowActive{1};
std::atomic<int32_t> g_GameMode{0};
std::atomic<int32_t> g_CountdownTimers[8];
std::atomic<int32_t> g_KeyTable[256];
std::atomic<int32_t> g_MouseX{0};
std::atomic<int32_t> g_MouseY{0};
std::atomic<int32_t> g_LeftButton{0};
std::atomic<int32_t> g_RightButton{0};
std::atomic<int32_t> g_PointerX{0};
std::atomic<int32_t> g_PointerY{0};
std::atomic<int32_t> g_IconPointerX{0};
std::atomic<int32_t> g_IconPointerY{0};
std::atomic<int32_t> g_PrevPointerX{0};
std::atomic<int32_t> g_PrevPointerY{0};
std::atomic<int32_t> g_CursorVisible{1};
PressLatch g_LeftLatch;
PressLatch g_RightLatch;
PressLatch g_KeyLatches[256];
HWND g_MainWnd = nullptr;
Archive* g_DataArchive = nullptr;
unsigned g_TimerId = 0;

// When set, runs before each exchange attempt, so a test can store into the counter between the
// load and the exchange.
void (*g_DecrementTestHook)(std::atomic<int32_t>& counter) = nullptr;

// Example: 3 becomes 2; 0 is left as it is. If 5 is stored after 3 was loaded, the exchange fails,
// v reloads as 5 and the counter ends at 4. A spurious failure of the weak exchange simply loops
// again.
void DecrementIfNonzero(std::atomic<int32_t>& counter) {
    int32_t v = counter.load();
    while (v != 0) {
        if (g_DecrementTestHook)
            g_DecrementTestHook(counter);
        // A value stored since the load makes the exchange fail and reloads it.
        if (counter.compare_exchange_weak(v, v - 1))
            return;
    }
}
