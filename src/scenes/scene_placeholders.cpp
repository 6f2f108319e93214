// Not built yet: the gallery's step variable, which the event script's click waits set.
#include "shell/play_state.h"

int32_t g_GalleryState = 0;
// The scene modes of the opening script, the gallery and the music room: not built yet. Each says so
// on the debug output once and goes back to the title menu, so every road from the title ends there for
// now instead of on a dark screen.
#include "display/debug.h"
#include "scenes/scenes.h"

namespace {

void NotBuiltYet(int mode) {
    DebugPrint("scene mode %d (%s): not built yet, back to the title menu", mode, SceneModeNames[mode]);
    g_SceneMode = 1;
}

}  // namespace

// Set by the prologue's last step for the opening script, which is not built yet.
int32_t g_OpeningScriptState = 0;
void OpeningScriptTick() {
    NotBuiltYet(49);
}
void GalleryTick() {
    NotBuiltYet(66);
}
void MusicRoomTick() {
    NotBuiltYet(67);
}
