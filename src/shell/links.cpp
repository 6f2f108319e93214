// The arrows that point up: each lower layer declares what it needs of a higher one, and here, at
// start-up, the shell points those interfaces at the higher layers' own routines and state.
#include "graphics/anim.h"
#include "shell/shell.h"
#include "shell/shell_calls.h"

void InstallLayerLinks() {
    // Presentation goes through the shell's call table, so a test's recorder there sees it too.
    g_FrameHooks.PresentShownPage = [] { g_ShellCalls.PresentShownPage(); };
    g_FrameHooks.DrawCursorSprite = [](int x, int y) { g_ShellCalls.DrawCursorSprite(x, y); };
    g_FrameHooks.Flip = [] { return g_ShellCalls.DDFlip(); };
    g_FrameHooks.Clear = [](COLORREF colour) { return g_ShellCalls.DDClear(colour); };
    g_FrameHooks.MessageTick = [] { g_ShellCalls.MessageTick(); };
    g_FrameHooks.TickChannels = [] {
        for (int ch = 0; ch < kAnimChannelCount; ++ch) AnimTickCountdown(ch);
    };
}
