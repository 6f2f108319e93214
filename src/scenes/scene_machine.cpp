// The scene-mode machine: a table of 68 steps indexed by g_SceneMode, one step a frame while the game
// mode is 0. Each step does one piece of work (it may wait in place) and stores the next mode itself.
#include "display/debug.h"
#include "graphics/graphics.h"
#include "scenes/scenes.h"

const SceneMode TitleItemModes[kTitleItems] = {kSceneOpeningStart, kSceneListIntro, kSceneGallery,
                                               kSceneMusicRoom};

namespace {

// Modes 40-42: nothing happens and the mode stays.
void SceneModeIdle() {}

// Modes 51-55 only hand on to the next: 52, 53, 54, 55, then the title card.
void SceneForward51() {
    g_SceneMode = kSceneForward52;
}
void SceneForward52() {
    g_SceneMode = kSceneForward53;
}
void SceneForward53() {
    g_SceneMode = kSceneForward54;
}
void SceneForward54() {
    g_SceneMode = kSceneForward55;
}
void SceneForward55() {
    g_SceneMode = kSceneTitleCard;
}

}  // namespace

const SceneStep SceneModeTable[kSceneModeCount] = {
#define VELUNOR_SCENE_STEP(mode, step) step,
    VELUNOR_SCENE_MODES(VELUNOR_SCENE_STEP)
#undef VELUNOR_SCENE_STEP
};

const char* const SceneModeNames[kSceneModeCount] = {
#define VELUNOR_SCENE_NAME(mode, step) #step,
    VELUNOR_SCENE_MODES(VELUNOR_SCENE_NAME)
#undef VELUNOR_SCENE_NAME
};

void SceneModeTick() {
    const int32_t mode = g_SceneMode;
    if (mode >= 0 && mode < kSceneModeCount)
        SceneModeTable[mode]();
    else
        DebugPrint("scene mode %d does not exist", static_cast<int>(mode));
    DrawOnShownPage();
}
