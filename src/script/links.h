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
    int32_t* fieldState;
    uint8_t* fieldButtonsOff;
    uint8_t* fieldMusic;
    uint8_t* facingHistory;
    int32_t* walkSequenceState;

    // The scenes' steps: the gallery's (g_GalleryState) and the Load/Save menu's (g_SaveLoadState).
    int32_t* galleryState;
    int32_t* saveLoadState;
};
extern ScriptLinks g_ScriptLinks;
