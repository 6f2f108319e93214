// Any bytes as event scripts, run by every real handler from a valid game state: the display and the
// pages up, the demo archive open, the message file, the schedule and the town map loaded, the field
// set up, the virtual clock in place of the real one. The scripts come as a main file, an appended file
// behind it and a stale tail at the end of the buffer, or as a lent block of exactly its own size;
// labels, the clock, the place, the buttons and the frames from the input. The interpreter must stay
// inside its buffers and tables and end every frame.
//
// Bounds, so that one input costs about a millisecond and not a second: at most 48 instructions a
// frame and 4 frames an input; 12 memory-manager blocks an input, after which every load fails as on
// an exhausted heap; 120 ticks of waiting (two seconds of play; each tick is a present and an input poll),
// after which every countdown runs out at once; the script and message buffers stay allocated between inputs
// (zero-filled, the message file's bytes copied back) in place of being freed, allocated and read again.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "field/field.h"
#include "fuzz_game.h"
#include "graphics/anim.h"
#include "graphics/graphics.h"
#include "script/event_mode.h"
#include "script/schedule.h"
#include "script/script.h"
#include "shell/shell.h"

namespace {

// Blocks one input may take from the memory manager before its heap runs out (fuzz::InputBounds).
constexpr int kAllocationsPerInput = 12;
// Ticks of waiting one input may spend before time jumps past every countdown (fuzz::InputBounds).
constexpr int kTicksPerInput = 120;

uint8_t g_ScheduleAsLoaded[kScheduleBytes];
uint8_t g_MessagesAsLoaded[kTextBufferBytes];
bool g_Ready = false;

uint32_t Take16(const uint8_t*& data, size_t& size) {
    if (size < 2)
        return 0;
    uint32_t v = data[0] | (data[1] << 8);
    data += 2;
    size -= 2;
    return v;
}

void Fail(const char* what) {
    fuzz::Fail("fuzz_script", what);
}

// The state a game is in when a place's event starts, every execution alike.
void ResetPlay(uint8_t hour, uint8_t minute, uint8_t place) {
    std::memcpy(g_ScheduleTable, g_ScheduleAsLoaded, sizeof g_ScheduleTable);
    g_Calendar = {4, 2 + hour % 13, 7 + hour % 14, minute % 60, hour % 7, 0xFFFF};
    g_CurrentPlace = place % 24;
    g_CurrentArea = place / 24 % 10;
    g_WalkerFlags = 1;
    g_WalkerPos = {114, 64};
    g_Walking = 0;
    g_WalkSequenceState = kWalkSequenceInit;
    g_FieldState = kFieldWalk;
    g_GameMode = kModeEvent;
    g_EventModeState = kEventRunScript;
    g_LeftButton = g_RightButton = 0;
    for (auto& c : g_CountdownTimers) c = 0;
    SetDrawPage(0);
    SetShownPage(0);
}

}  // namespace

// The font library keeps what it matches in caches of its own on first use, which the leak checker
// cannot see through.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig\n";
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::SetUpGame("fuzz_script");
    LoadScheduleFile("P_SCHED.DAT");
    std::memcpy(g_ScheduleAsLoaded, g_ScheduleTable, sizeof g_ScheduleTable);
    // The message file is read once; each input gets its bytes back, as a fresh load would leave them.
    if (!EnsureScriptBuffer())
        Fail("no script buffer");
    LoadMessageFile("P_MAIN.MSG");
    if (!MessageBufferStorage())
        Fail("no message buffer");
    std::memcpy(g_MessagesAsLoaded, MessageBufferStorage(), kTextBufferBytes);
    ResetPlay(10, 0, 0);
    SetUpField();
    g_Ready = true;
    return 0;
}

// Input: mode, two labels, hour, minute, place, the main and appended sizes and the return offset
// (words), then the script bytes. Mode bit 0 lends the bytes as a menu's block, bit 1 holds the
// interpreter as the open Load/Save menu does for the first frame, bits 2-3 add frames, bit 4 holds
// the left button down from the second frame on, bit 5 the right one.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 11 || !g_Ready)
        return 0;
    const uint8_t mode = data[0];
    const uint8_t firstLabel = data[1];
    const uint8_t secondLabel = data[2];
    // The buffers stay allocated from one input to the next: zero-filled, then the message file's
    // bytes put back, in place of freeing, allocating and reading the file again.
    RewindScriptStateForTest();
    // Circles end sooner: a circle of layer captures or page copies would otherwise take most of a
    // second a frame here, and no input this short needs more instructions between two waits.
    g_InstructionBudget = 48;
    if (!EnsureScriptBuffer())
        return 0;
    std::memcpy(MessageBufferStorage(), g_MessagesAsLoaded, kTextBufferBytes);
    g_MessageBuffer = MessageBufferStorage();
    g_MessageBufferSize = kTextBufferBytes;
    ResetPlay(data[3], data[4], data[5]);
    data += 6;
    size -= 6;
    uint32_t mainBytes = Take16(data, size);
    uint32_t appendedBytes = Take16(data, size);
    g_EventReturnPtr = static_cast<int32_t>(Take16(data, size)) - 1;

    std::vector<uint8_t> lent;
    if (mode & 1) {
        // A menu's block: the interpreter sees exactly these bytes and nothing behind them.
        lent.assign(data, data + size);
        g_ScriptBuffer = lent.data();
        g_ScriptBufferSize = static_cast<uint32_t>(lent.size());
        g_ScriptFileSize = mainBytes % (lent.size() + 1);
    } else {
        uint8_t* buf = ScriptBufferStorage();
        size_t main = std::min<size_t>(mainBytes, size);
        size_t appended = std::min<size_t>(appendedBytes, size - main);
        size_t tail = size - main - appended;
        std::memcpy(buf, data, main);
        size_t room = kTextBufferBytes - main;
        std::memcpy(buf + main, data + main, std::min(appended, room));
        // Stale bytes of an earlier, longer load lie at the very end of the buffer.
        size_t tailAt = kTextBufferBytes - std::min<size_t>(tail, kTextBufferBytes);
        if (tailAt < main + appended)
            tailAt = main + appended;
        std::memcpy(buf + tailAt, data + main + appended, std::min(tail, kTextBufferBytes - tailAt));
        g_ScriptFileSize = static_cast<uint32_t>(main);
    }
    g_SaveMenuFlags = (mode & 2) ? 0x80 : 0;
    fuzz::InputBounds bounds(kAllocationsPerInput, kTicksPerInput);
    GotoLabel(firstLabel);
    const int frames = 1 + ((mode >> 2) & 3);
    for (int f = 0; f < frames; ++f) {
        // One frame of the loop: the channels, the typewriter, the interpreter's step.
        AnimStep();
        ClearStepFlag();
        MessageTick();
        ScriptTick();
        if (f == 0) {
            g_LeftButton = (mode >> 4) & 1;
            g_RightButton = (mode >> 5) & 1;
        }
        if (f == 1) {
            g_SaveMenuFlags = 0;
            GotoLabel(secondLabel);
        }
        if (g_ScriptState == kScriptWaitEnding)
            break;
    }
    (void)LastPictureName();
    g_LeftButton = g_RightButton = 0;
    AnimReleaseAll();
    fuzz::ReleaseLayerPictures();
    g_ScriptBuffer = nullptr;  // a lent block goes with this call
    return 0;
}
