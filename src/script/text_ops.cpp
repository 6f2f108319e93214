// The instructions that hand a text to the typewriter, set its mode or close its window, and the two
// waits that go with them: the timer and the gallery replay's way back to the list.
#include <string>

#include "display/debug.h"
#include "platform/win32/codepage.h"
#include "script/script.h"
#include "frame/frame.h"

// op 0x03: text n, and the wait for it.
void OpShowText(uint32_t& pos) {
    uint32_t n = FetchScriptWord(pos);
    if (ScriptFaulted())
        return;
    if (n == 84) {
        static const std::string line = codepage::Utf8ToCp950("文字編號 %d");
        DebugPrint(line.c_str(), static_cast<int>(n));
    }
    g_TextNumber = n;
    g_ScriptState = kScriptWaitText;
}

// op 0x4B
void OpSetMessageMode(uint32_t& pos) {
    uint32_t flags = FetchScriptByte(pos);
    if (!ScriptFaulted())
        SetMessageMode(static_cast<uint8_t>(flags));
}

// op 0x64
void OpCloseMessage(uint32_t&) {
    ClearMessageWindow();
}

// op 0x89: text n, typed while the script runs on.
void OpSetTextNumber(uint32_t& pos) {
    uint32_t n = FetchScriptWord(pos);
    if (!ScriptFaulted())
        g_TextNumber = n;
}

// op 0x91: frames go on while counter 2 runs out.
void OpWaitAsync(uint32_t& pos) {
    uint32_t ticks = FetchScriptWord(pos);
    if (ScriptFaulted())
        return;
    g_CountdownTimers[2] = static_cast<int32_t>(ticks);
    g_ScriptState = kScriptWaitTimer;
}

// op 0x77: a running gallery replay ends on it; then the click wait.
void OpReplayBackToList(uint32_t&) {
    *g_ScriptLinks.galleryState = kGalleryPortraitsEnter;
    g_ScriptState = kScriptWaitClick;
}
