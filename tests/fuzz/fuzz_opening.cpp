// Any bytes as the opening script, in the event-script buffer behind stale bytes of an earlier load;
// each frame ends whatever wait it stopped in, so every instruction gets its turn. The interpreter must
// stay inside the file, end every frame and end the opening on a fault.
#include <cstring>

#include "fuzz_common.h"
#include "scenes/opening.h"
#include "scenes/scenes.h"
#include "script/script.h"
#include "shell/shell.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::SetUp();
    g_InstructionBudget = 2000;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > kTextBufferBytes)
        return 0;
    // The buffer stays from one input to the next; only its state is forgotten.
    RewindScriptBuffersForTest();
    if (!EnsureScriptBuffer())
        return 0;
    uint8_t* buf = ScriptBufferStorage();
    std::memset(buf, 0x51, kTextBufferBytes);  // stale jumps behind the file
    std::memcpy(buf, data, size);
    g_OpeningScriptSize = static_cast<uint32_t>(size);
    g_ScriptPc = 0;
    g_ScriptFileSize = 0;
    g_SceneMode = 49;
    g_OpeningScriptState = 1;
    for (int frame = 0; frame < 8 && g_SceneMode == 49; ++frame) {
        OpeningScriptTick();
        g_TextNumber = 0;
        g_CountdownTimers[2] = 0;
        g_ListBusy = 0;
        g_Walking = 0;
        g_GameMode = 0;
    }
    return 0;
}
