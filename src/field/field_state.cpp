// The field's globals, each with its initial value, and the reset that puts them back.
#include "display/state_list.h"
#include "field/field.h"

// Each entry gives a global's type, name, array suffix (empty for a single value) and initial
// value. The same list both defines the globals and resets them, so an entry added here is reset
// with the rest. Both entries of g_DrawnOrigin start invalid, so the first DrawMapView on either
// page draws every tile.
#define VELUNOR_FIELD_GLOBALS(X)                      \
    /* the map and the view */                        \
    X(CPicture*, g_TileSheet, , nullptr)              \
    X(ViewOrigin, g_ViewOrigin, , {})                 \
    X(ScreenCell, g_PlayerCell, , {})                 \
    X(ViewOrigin, g_DrawnOrigin, [2], {               \
        {kOriginInvalidX, kOriginInvalidY}, {         \
            kOriginInvalidX, kOriginInvalidY          \
        }                                             \
    })                                                \
    X(uint32_t, g_ViewRendered, , 0)                  \
    X(uint64_t, g_MapTilesDrawn, , 0)                 \
    X(WalkerPos, g_WalkerPos, , {})                   \
    /* the walker */                                  \
    X(ScreenCell, g_CellHistory, [7], {})             \
    X(uint8_t, g_FacingHistory, [6], {})              \
    X(int32_t, g_WalkerFlags, , 0)                    \
    X(int32_t, g_ShownParty, , 0)                     \
    /* the walk */                                    \
    X(int32_t, g_WalkDirection, , kDirUp)             \
    X(uint8_t, g_SameDirSteps, , 0)                   \
    X(MapPos, g_WalkTarget, , {})                     \
    X(MapPos, g_RealWalkTarget, , {})                 \
    X(uint8_t, g_DetourActive, , 0)                   \
    X(int32_t, g_WalkStepsLeft, , 0)                  \
    X(int32_t, g_Walking, , 0)                        \
    /* the field mode */                              \
    X(int32_t, g_FieldInputLatch, , 0)                \
    X(int32_t, g_WalkSpeed, , 5)                      \
    X(FieldState, g_FieldState, , kFieldSetUp)        \
    X(uint8_t, g_FieldMusic, , 0)                     \
    /* the buttons */                                 \
    X(uint8_t, g_FieldButtonsOff, , 0)                \
    /* the hotspots */                                \
    X(int32_t, g_LitPlate, , kNoPlate)                \
    /* the walk sequence */                           \
    X(WalkSequenceSprite, g_WalkSequenceSprite, , {}) \
    X(CPicture*, g_WalkSequencePicture, , nullptr)    \
    X(WalkSequencePage, g_WalkSequencePages, [2], {}) \
    X(WalkSequenceState, g_WalkSequenceState, , kWalkSequenceInit)

VELUNOR_FIELD_GLOBALS(VELUNOR_STATE_DEFINE)

void ResetFieldState() {
    // The frees run before the list reset. The wide plate save-under lies outside the list, and
    // once g_LitPlate is back at kNoPlate no hover would erase or free it.
    FreeWalkSequenceImages();
    FreePlateSaveUnder();
    // After this g_FieldState is kFieldSetUp, g_WalkSpeed is 5, g_WalkDirection is kDirUp,
    // g_LitPlate is kNoPlate and both drawn origins are invalid, so the next map draw is a full
    // one.
    VELUNOR_FIELD_GLOBALS(VELUNOR_STATE_RESET)
}
