// The scene modes' globals, each with its initial value, and the reset that puts them back.
#include "display/state_list.h"
#include "scenes/gallery.h"
#include "scenes/opening.h"
#include "scenes/scenes.h"

// Each entry is {type, name, array suffix, initial value}, and this one list feeds both the
// definitions and the reset, so they cannot disagree; the empty braces start every slot's day at
// 0.
#define VELUNOR_SCENES_GLOBALS(X)                         \
    X(MusicRoomState, g_MusicRoomState, , kMusicRoomOpen) \
    X(int32_t, g_MusicRoomTrack, , 1)                     \
    X(OpeningState, g_OpeningScriptState, , kOpeningLoad) \
    X(uint8_t, g_CreepCount, , 0)                         \
    X(int32_t, g_OpeningCompleted, , 0)                   \
    X(uint32_t, g_OpeningScriptSize, , 0)                 \
    X(SceneMode, g_SceneMode, , kSceneLogo)               \
    X(int32_t, g_SaveSlotDays, [kSaveSlots], {})          \
    X(GalleryState, g_GalleryState, , kGalleryOpen)       \
    X(SaveLoadState, g_SaveLoadState, , kSaveLoadOpen)

VELUNOR_SCENES_GLOBALS(VELUNOR_STATE_DEFINE)

void ResetScenesState() {
    // Globals first, then the file-local state of the gallery, the save slots and the prologue.
    VELUNOR_SCENES_GLOBALS(VELUNOR_STATE_RESET)
    ResetGalleryLocals();
    ResetSaveSlotLocals();
    ResetPrologueLocals();
}
