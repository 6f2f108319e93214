// Not built yet: the gallery's and the Load/Save menu's step variables, which the event script's click
// waits and the typewriter's Load/Save icon set.
#include "shell/play_state.h"

int32_t g_GalleryState = 0;
int32_t g_SaveLoadState = 0;
// The scene modes of the opening script, the list sequence, the new game, the slot
// screens, the gallery and the music room: not built yet. Each says so on the debug output once and
// goes back to the title menu, so every road from the title ends there for now instead of on a dark
// screen.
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
void SceneListIntro() {
    NotBuiltYet(50);
}
void SceneListLoad() {
    NotBuiltYet(56);
}
void SceneListStep1() {
    NotBuiltYet(57);
}
void SceneListStep2() {
    NotBuiltYet(58);
}
void SceneListStep3() {
    NotBuiltYet(59);
}
void SceneListStep4() {
    NotBuiltYet(60);
}
void SceneTitleCard() {
    NotBuiltYet(61);
}
void SceneAfterTitleCard() {
    NotBuiltYet(62);
}
void SceneStartLoadScreen() {
    NotBuiltYet(63);
}
void SceneStartLoadInput() {
    NotBuiltYet(64);
}
void StartNewGame() {
    NotBuiltYet(65);
}
void GalleryTick() {
    NotBuiltYet(66);
}
void MusicRoomTick() {
    NotBuiltYet(67);
}
