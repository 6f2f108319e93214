// What the event scripts need of the layers above them: the field's routines that their waits, walks
// and map instructions call, the field's state they read and set, and the two scene steps that a
// replay's end and the Load/Save icon restart. The shell points it at the field's and the scenes' own
// at start-up (InstallLayerLinks).
#pragma once

#include <cstdint>

// The walker's position on a town map in half-tiles (x 0-157, y 0-96).
struct WalkerPos {
    uint8_t x, y;
};

// The states of the field's and the scenes' machines that the scripts set and test by name; the
// lists live here, below their owners, and each owner expands its own step table from its list.
// The field's states in table order, {state, step}; the steps live with the field. A script's return
// to the field starts at the set-up.
#define VELUNOR_FIELD_STATES(X)             \
    X(kFieldSetUp, SetUpField)              \
    X(kFieldWalk, FieldTick)                \
    X(kFieldEnterMapPicker, EnterMapPicker) \
    X(kFieldMapPicker, MapPickerInput)      \
    X(kFieldWalkSpeedMenu, WalkSpeedMenuInput)

enum FieldState : int32_t {
#define VELUNOR_FIELD_ENUM(state, step) state,
    VELUNOR_FIELD_STATES(VELUNOR_FIELD_ENUM)
#undef VELUNOR_FIELD_ENUM
        kFieldStateCount
};
// The walk sequence's states in table order, {state, step}; the step functions live with the field.
// The first state is also the idle one: the sequence has ended when it is back there.
#define VELUNOR_WALK_SEQUENCE_STATES(X)                \
    X(kWalkSequenceInit, WalkSequenceInit)             \
    X(kWalkSequenceShowMap, WalkSequenceShowMap)       \
    X(kWalkSequenceSpriteWalk, WalkSequenceSpriteWalk) \
    X(kWalkSequenceScroll, WalkSequenceScroll)         \
    X(kWalkSequenceSpriteExit, WalkSequenceSpriteExit) \
    X(kWalkSequenceEnd, WalkSequenceEnd)

enum WalkSequenceState : int32_t {
#define VELUNOR_WALK_SEQUENCE_ENUM(state, step) state,
    VELUNOR_WALK_SEQUENCE_STATES(VELUNOR_WALK_SEQUENCE_ENUM)
#undef VELUNOR_WALK_SEQUENCE_ENUM
        kWalkSequenceStateCount
};
// The gallery's states in table order, {state, step}; the steps live with the scenes. A replay's end
// sends it back to the portraits or to its menu; the menu's item values are the states they lead to.
#define VELUNOR_GALLERY_STATES(X)                    \
    X(kGalleryOpen, GalleryOpen)                     \
    X(kGalleryMenu, GalleryMenuInput)                \
    X(kGalleryPortraitsEnter, GalleryPortraitsEnter) \
    X(kGalleryPortraits, GalleryPortraitInput)       \
    X(kGalleryRunScript, GalleryRunScript)           \
    X(kGalleryEndingStart, GalleryEndingStart)

enum GalleryState : int32_t {
#define VELUNOR_GALLERY_ENUM(state, step) state,
    VELUNOR_GALLERY_STATES(VELUNOR_GALLERY_ENUM)
#undef VELUNOR_GALLERY_ENUM
        kGalleryStateCount
};
// The Load/Save menu's states in table order, {state, step}; the steps live with the scenes. The
// choice menu's item values are the states it leads to (load 2, save 3).
#define VELUNOR_SAVE_LOAD_STATES(X)         \
    X(kSaveLoadOpen, SaveLoadMenuOpen)      \
    X(kSaveLoadChoose, SaveLoadMenuInput)   \
    X(kSaveLoadPickLoad, LoadSlotInputStep) \
    X(kSaveLoadPickSave, SaveSlotInput)

enum SaveLoadState : int32_t {
#define VELUNOR_SAVE_LOAD_ENUM(state, step) state,
    VELUNOR_SAVE_LOAD_STATES(VELUNOR_SAVE_LOAD_ENUM)
#undef VELUNOR_SAVE_LOAD_ENUM
        kSaveLoadStateCount
};

struct ScriptLinks {
    // One step of the field (walking, dragging, entrance cells) and of the walk sequence: the event
    // mode's walk waits run them.
    void (*FieldTick)();
    void (*WalkSequenceTick)();
    void (*SelectMapSet)(int i);
    void (*ResetField)();
    // The walk sequence over the joined maps: its set-up (op 0x6D).
    void (*WalkSequenceInit)();
    void (*SetWalkTargetFromValue)(uint32_t target);
    void (*SetWalkTargetFromRecord)(const uint8_t record[2]);
    // Entry i of the current map's walk-position table as x | y << 8 (half-tiles) or as {x, y}; false
    // when the table has no such entry.
    bool (*WalkPositionValue)(int i, uint32_t* out);
    bool (*WalkPositionRecord)(int i, uint8_t record[2]);
    // Both pages' drawn origins invalid, so the next render of each is a full one.
    void (*InvalidateDrawnOrigins)();
    // The tile-map window of the map buffer read with the given row pitch (160 one map, 480 joined).
    void (*DrawMapView)(int pitch);
    // The view origin one cell to the right: the joined map's first render then differs from any drawn.
    void (*NudgeViewOriginRight)();

    // The field's state: g_WalkerPos, g_WalkerFlags, g_ShownParty, g_Walking, g_WalkSpeed,
    // g_FieldState, g_FieldButtonsOff, g_FieldMusic, g_FacingHistory, g_WalkSequenceState.
    WalkerPos* walkerPos;
    int32_t* walkerFlags;
    int32_t* shownParty;
    int32_t* walking;
    int32_t* walkSpeed;
    FieldState* fieldState;
    uint8_t* fieldButtonsOff;
    uint8_t* fieldMusic;
    uint8_t* facingHistory;
    WalkSequenceState* walkSequenceState;

    // The scenes' steps: the gallery's (g_GalleryState) and the Load/Save menu's (g_SaveLoadState).
    GalleryState* galleryState;
    SaveLoadState* saveLoadState;
};
extern ScriptLinks g_ScriptLinks;
