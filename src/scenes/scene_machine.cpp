// The scene-mode machine: a table of 68 steps indexed by g_SceneMode, one step a frame while the game
// mode is 0. Each step does one piece of work (it may wait in place) and stores the next mode itself.
#include "display/debug.h"
#include "graphics/graphics.h"
#include "scenes/scenes.h"

int32_t g_SceneMode = 0;

const int32_t TitleItemModes[kTitleItems] = {4, 50, 66, 67};

namespace {

// Modes 40-42: nothing happens and the mode stays.
void SceneModeIdle() {}

// Modes 51-55 only hand on to the next: 52, 53, 54, 55, then the title card.
void SceneForward51() {
    g_SceneMode = 52;
}
void SceneForward52() {
    g_SceneMode = 53;
}
void SceneForward53() {
    g_SceneMode = 54;
}
void SceneForward54() {
    g_SceneMode = 55;
}
void SceneForward55() {
    g_SceneMode = 61;
}

}  // namespace

// clang-format off
const SceneStep SceneModeTable[kSceneModeCount] = {
    SceneLogo, SceneTitleMenuBuild, SceneTitleMenuInput, SceneTitleMenuDispatch,  // 0
    SceneOpeningStart, ScenePrologue05, ScenePrologue06, ScenePrologue07,  // 4
    ScenePrologue08, ScenePrologue09, ScenePrologue10, ScenePrologue11,  // 8
    ScenePrologue12, ScenePrologue13, ScenePrologue14, ScenePrologue15,  // 12
    ScenePrologue16, ScenePrologue17, ScenePrologue18, ScenePrologue19,  // 16
    ScenePrologue20, ScenePrologue21, ScenePrologue22, ScenePrologue23,  // 20
    ScenePrologue24, ScenePrologue25, ScenePrologue26, ScenePrologue27,  // 24
    ScenePrologue28, ScenePrologue29, ScenePrologue30, ScenePrologue31,  // 28
    ScenePrologue32, ScenePrologue33, ScenePrologue34, ScenePrologue35,  // 32
    ScenePrologue36, ScenePrologue37, ScenePrologue38, ScenePrologue39,  // 36
    SceneModeIdle, SceneModeIdle, SceneModeIdle, ScenePrologue43,  // 40
    ScenePrologue44, ScenePrologue45, ScenePrologue46, ScenePrologue47,  // 44
    ScenePrologue48, OpeningScriptTick, SceneListIntro, SceneForward51,  // 48
    SceneForward52, SceneForward53, SceneForward54, SceneForward55,  // 52
    SceneListLoad, SceneListStep1, SceneListStep2, SceneListStep3,  // 56
    SceneListStep4, SceneTitleCard, SceneAfterTitleCard, SceneStartLoadScreen,  // 60
    SceneStartLoadInput, StartNewGame, GalleryTick, MusicRoomTick,  // 64
};

const char* const SceneModeNames[kSceneModeCount] = {
    "SceneLogo", "SceneTitleMenuBuild", "SceneTitleMenuInput", "SceneTitleMenuDispatch",  // 0
    "SceneOpeningStart", "ScenePrologue05", "ScenePrologue06", "ScenePrologue07",  // 4
    "ScenePrologue08", "ScenePrologue09", "ScenePrologue10", "ScenePrologue11",  // 8
    "ScenePrologue12", "ScenePrologue13", "ScenePrologue14", "ScenePrologue15",  // 12
    "ScenePrologue16", "ScenePrologue17", "ScenePrologue18", "ScenePrologue19",  // 16
    "ScenePrologue20", "ScenePrologue21", "ScenePrologue22", "ScenePrologue23",  // 20
    "ScenePrologue24", "ScenePrologue25", "ScenePrologue26", "ScenePrologue27",  // 24
    "ScenePrologue28", "ScenePrologue29", "ScenePrologue30", "ScenePrologue31",  // 28
    "ScenePrologue32", "ScenePrologue33", "ScenePrologue34", "ScenePrologue35",  // 32
    "ScenePrologue36", "ScenePrologue37", "ScenePrologue38", "ScenePrologue39",  // 36
    "none", "none", "none", "ScenePrologue43",  // 40
    "ScenePrologue44", "ScenePrologue45", "ScenePrologue46", "ScenePrologue47",  // 44
    "ScenePrologue48", "OpeningScriptTick", "SceneListIntro", "none",  // 48
    "none", "none", "none", "none",  // 52
    "SceneListLoad", "SceneListStep1", "SceneListStep2", "SceneListStep3",  // 56
    "SceneListStep4", "SceneTitleCard", "SceneAfterTitleCard", "SceneStartLoadScreen",  // 60
    "SceneStartLoadInput", "StartNewGame", "GalleryTick", "MusicRoomTick",  // 64
};
// clang-format on

void SceneModeTick() {
    const int32_t mode = g_SceneMode;
    if (mode >= 0 && mode < kSceneModeCount)
        SceneModeTable[mode]();
    else
        DebugPrint("scene mode %d does not exist", mode);
    DrawOnShownPage();
}
