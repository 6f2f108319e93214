// Any bytes as the opening script, in the event-script buffer behind stale bytes of an earlier load,
// run by every real handler of the opening from the game's screen and the demo archive, as the scene
// mode runs it; each frame ends whatever wait it stopped in, so every instruction gets its turn. The
// interpreter must stay inside the file, end every frame and end the opening on a fault.
//
// Bounds, so that one input costs about a millisecond: at most 64 instructions a frame and 8 frames
// an input; 12 memory-manager blocks an input, after which every load fails as on an exhausted heap;
// 600 ticks of waiting, after which every countdown runs out at once; the script buffer stays allocated
// between inputs.
#include <cstring>

#include "fuzz_game.h"
#include "scenes/opening.h"
#include "scenes/scenes.h"
#include "script/script.h"
#include "shell/shell.h"

namespace {

constexpr int kAllocationsPerInput = 12;
// Ticks of waiting one input may spend before time jumps past every countdown (fuzz::InputBounds).
constexpr int kTicksPerInput = 600;

}  // namespace

// The font library keeps what it matches in caches of its own on first use, which the leak checker
// cannot see through.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig\n";
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::SetUpGame("fuzz_opening");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > kTextBufferBytes)
        return 0;
    // The buffer stays from one input to the next; only its state is forgotten.
    RewindScriptStateForTest();
    g_InstructionBudget = 64;
    if (!EnsureScriptBuffer())
        return 0;
    uint8_t* buf = ScriptBufferStorage();
    std::memset(buf, 0x51, kTextBufferBytes);  // stale jumps behind the file
    std::memcpy(buf, data, size);
    g_OpeningScriptSize = static_cast<uint32_t>(size);
    g_SceneMode = kSceneOpeningScript;
    g_OpeningScriptState = kOpeningRun;
    g_GameMode = kModeScenes;
    SetDrawPage(0);
    SetShownPage(0);
    fuzz::InputBounds bounds(kAllocationsPerInput, kTicksPerInput);
    for (int frame = 0; frame < 8 && g_SceneMode == kSceneOpeningScript; ++frame) {
        AnimStep();
        ClearStepFlag();
        MessageTick();
        OpeningScriptTick();
        g_TextNumber = 0;
        g_CountdownTimers[2] = 0;
        g_ListBusy = 0;
        g_Walking = 0;
        g_GameMode = kModeScenes;
    }
    AnimReleaseAll();
    fuzz::ReleaseLayerPictures();
    return 0;
}
