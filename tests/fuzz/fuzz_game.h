// What the two script fuzzers share: the game's screen and data set up as the frame loop has them
// when a script runs, and a heap that runs out after a few blocks per input.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "filemgr/filemgr.h"
#include "fuzz_common.h"
#include "graphics/anim.h"
#include "graphics/graphics.h"
#include "platform/win32/sched.h"
#include "shell/app.h"
#include "shell/shell.h"
#include "shell/shell_calls.h"

namespace fuzz {

[[noreturn]] inline void Fail(const char* target, const char* what) {
    std::fprintf(stderr, "%s: %s\n", target, what);
    std::abort();
}

// Ticks of the timer one input may still let pass one by one (InputBounds sets it).
inline int g_TicksLeft = 0;

// The display and the pages up, the demo archive open, the virtual clock in place of the real one.
// Frames are not shown: presenting copies nothing and stands for one tick of the timer, so the waits
// inside instructions end without a timer thread to hand the clock to. Once an input has used up its
// ticks, every present lets all the countdowns run out at once: a script's wait of 65,535 ticks
// (legal, some seventeen minutes of play) would otherwise cost the fuzzer ten seconds.
inline void SetUpGame(const char* target) {
    sched::UseVirtualClock();
    SetUp();
    RegisterShellResources();
    if (OpenArchive(VELUNOR_BIN_DIR "/demo/qor1.quv") != kFileOk)
        Fail(target, "the demo archive does not open (build demo_data first)");
    g_ShellCalls = DefaultShellCalls();
    g_ShellCalls.PresentShownPage = [] {
        const bool oneTick = g_TicksLeft > 0;
        if (oneTick)
            --g_TicksLeft;
        for (auto& c : g_CountdownTimers) {
            if (oneTick)
                DecrementIfNonzero(c);
            else
                c = 0;
        }
        for (int ch = 0; ch < kAnimChannelCount; ++ch) AnimTickCountdown(ch);
    };
    g_ShellCalls.DrawCursorSprite = [](int, int) {};
    g_ShellCalls.DDFlip = [] { return 0; };
    if (SetUpDisplay(reinterpret_cast<HWND>(static_cast<uintptr_t>(0x1234)), 1, 1, 1, 0, 0) != 1 ||
        CreatePages() != 1 || CreateLayers() != 1 || CreateTextPlane() != 1 || LoadSharedImages() != 1)
        Fail(target, "the game's screen cannot be set up");
    RestorePalette();
    g_GameRunning = 1;
    g_WindowActive = 1;
}

// What one input may ask for. Every picture, sheet and file an instruction loads takes memory-manager
// blocks: after `blocks` of them the heap is as good as exhausted for the rest of the input, so a
// circle of loads ends in the loaders' out-of-memory paths instead of decoding the same picture
// hundreds of times. After `ticks` ticks of waiting, time jumps past every countdown (SetUpGame).
class InputBounds {
  public:
    InputBounds(int blocks, int ticks) {
        QuvFailAllocations(1 << 30, blocks);
        g_TicksLeft = ticks;
    }
    ~InputBounds() { QuvFailAllocations(0); }
    InputBounds(const InputBounds&) = delete;
    InputBounds& operator=(const InputBounds&) = delete;
};

}  // namespace fuzz
