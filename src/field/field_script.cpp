// The field's routines that event scripts call: back to the field at an event's end, and placing the
// party and starting its walk.
#include "field/field.h"
#include "frame/frame.h"

namespace {

int CurrentMapSet() {
    return (g_SaveBlock.StoryFlags[0] & kFlagSecondMap) ? 1 : 0;
}

}  // namespace

// Returns to the field: the marker keeps only its party bits, and the next field tick runs the
// set-up with both pages' renders full.
void ResetField() {
    SelectMapSet(CurrentMapSet());
    g_FacingHistory[0] = 0;
    g_WalkFrame = 0;
    InvalidateDrawnOrigins();
    g_WalkerFlags &= kPartyMask;
    g_GameMode = kModeField;
    g_FieldState = kFieldSetUp;
}

// record holds the walker's x and y, then the target's x and y, all in half-tiles. The facing
// history survives only when its bit 7 is set.
void PlaceWalkerAndWalk(const uint8_t record[4]) {
    if (!(g_FacingHistory[0] & 0x80))
        g_FacingHistory[0] = 0;
    DrawOnHiddenPage();
    SelectMapSet(CurrentMapSet());
    g_WalkerPos = {record[0], record[1]};
    SetWalkTargetFromValue(record[2] + 256u * record[3]);
}

void SetWalkTargetFromValue(uint32_t target) {
    InvalidateDrawnOrigins();
    SetUpField();
    // Low byte x, next byte y: 0x1234 gives x 0x34, y 0x12.
    g_WalkTarget = {static_cast<uint8_t>(target & 0xFF), static_cast<uint8_t>((target >> 8) & 0xFF)};
    StartWalk();
}

void SetWalkTargetFromRecord(const uint8_t record[2]) {
    g_WalkTarget = {record[0], record[1]};
    StartWalk();
}

bool WalkPositionValue(int i, uint32_t* out) {
    uint8_t record[2];
    if (!WalkPositionRecord(i, record))
        return false;
    *out = record[0] | static_cast<uint32_t>(record[1]) << 8;
    return true;
}

bool WalkPositionRecord(int i, uint8_t record[2]) {
    MapPos p;
    if (!WalkPositionFor(i, &p))
        return false;
    record[0] = p.x;
    record[1] = p.y;
    return true;
}

void NudgeViewOriginRight() {
    g_ViewOrigin.x += 1;
}
