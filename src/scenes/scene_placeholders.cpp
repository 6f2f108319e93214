// Not built yet: the Load/Save menu's step variable, which the typewriter's Load/Save icon sets.
#include "shell/play_state.h"

int32_t g_SaveLoadState = 0;
// The scene modes of the prologue, the opening script, the list sequence, the new game, the slot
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

void SceneOpeningStart() {
    NotBuiltYet(4);
}
void ScenePrologue05() {
    NotBuiltYet(5);
}
void ScenePrologue06() {
    NotBuiltYet(6);
}
void ScenePrologue07() {
    NotBuiltYet(7);
}
void ScenePrologue08() {
    NotBuiltYet(8);
}
void ScenePrologue09() {
    NotBuiltYet(9);
}
void ScenePrologue10() {
    NotBuiltYet(10);
}
void ScenePrologue11() {
    NotBuiltYet(11);
}
void ScenePrologue12() {
    NotBuiltYet(12);
}
void ScenePrologue13() {
    NotBuiltYet(13);
}
void ScenePrologue14() {
    NotBuiltYet(14);
}
void ScenePrologue15() {
    NotBuiltYet(15);
}
void ScenePrologue16() {
    NotBuiltYet(16);
}
void ScenePrologue17() {
    NotBuiltYet(17);
}
void ScenePrologue18() {
    NotBuiltYet(18);
}
void ScenePrologue19() {
    NotBuiltYet(19);
}
void ScenePrologue20() {
    NotBuiltYet(20);
}
void ScenePrologue21() {
    NotBuiltYet(21);
}
void ScenePrologue22() {
    NotBuiltYet(22);
}
void ScenePrologue23() {
    NotBuiltYet(23);
}
void ScenePrologue24() {
    NotBuiltYet(24);
}
void ScenePrologue25() {
    NotBuiltYet(25);
}
void ScenePrologue26() {
    NotBuiltYet(26);
}
void ScenePrologue27() {
    NotBuiltYet(27);
}
void ScenePrologue28() {
    NotBuiltYet(28);
}
void ScenePrologue29() {
    NotBuiltYet(29);
}
void ScenePrologue30() {
    NotBuiltYet(30);
}
void ScenePrologue31() {
    NotBuiltYet(31);
}
void ScenePrologue32() {
    NotBuiltYet(32);
}
void ScenePrologue33() {
    NotBuiltYet(33);
}
void ScenePrologue34() {
    NotBuiltYet(34);
}
void ScenePrologue35() {
    NotBuiltYet(35);
}
void ScenePrologue36() {
    NotBuiltYet(36);
}
void ScenePrologue37() {
    NotBuiltYet(37);
}
void ScenePrologue38() {
    NotBuiltYet(38);
}
void ScenePrologue39() {
    NotBuiltYet(39);
}
void ScenePrologue43() {
    NotBuiltYet(43);
}
void ScenePrologue44() {
    NotBuiltYet(44);
}
void ScenePrologue45() {
    NotBuiltYet(45);
}
void ScenePrologue46() {
    NotBuiltYet(46);
}
void ScenePrologue47() {
    NotBuiltYet(47);
}
void ScenePrologue48() {
    NotBuiltYet(48);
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
