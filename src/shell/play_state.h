// The state of play that lower subsystems read while a higher one owns it: the event scripts own the
// message mode byte, the calendar and the save record; text output, the status panel and the field read
// them. The field owns the map buffer and its loader; the shared pictures' loader makes the buffer,
// loads the first map into it and releases it. Kept here, below all of them, so no lower folder has to
// include a higher one.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

// ---- the message typewriter's mode byte -------------------------------------------------------------

// Bit 0 auto-advance, bit 2 the prompt mark's blink phase, bit 7 text goes to both pages.
extern uint8_t g_MessageFlags;
constexpr uint8_t kMessageAutoAdvance = 0x01;
constexpr uint8_t kMessageBlinkPhase = 0x04;
constexpr uint8_t kMessageBothPages = 0x80;

// ---- the game clock ---------------------------------------------------------------------------------

// Six signed 32-bit fields in this order; RedrawFlags marks what changed (the panel draws all anyway).
struct Calendar {
    int32_t Month;
    int32_t Day;
    int32_t Hour;
    int32_t Minute;
    int32_t Weekday;
    int32_t RedrawFlags;
};
extern Calendar g_Calendar;

// ---- the save record --------------------------------------------------------------------------------

// The whole content of a save file: 76 bytes, little-endian, no header.
struct SaveBlock {
    uint32_t StoryFlags[15];
    int32_t SavedDay;
    int32_t SavedHour;
    int32_t SavedMinute;
    int32_t SavedWeekday;
};
static_assert(sizeof(SaveBlock) == 76, "a save file is exactly one 76-byte record");
extern SaveBlock g_SaveBlock;

// Word 0, bit 0x2: the second town map is current.
constexpr uint32_t kFlagSecondMap = 0x0002;

// ---- the map buffer ---------------------------------------------------------------------------------

// A map cell: bits 0-9 the tile, 0x4000 an entrance, 0x8000 passable. Stored little-endian in the map
// files and read into the buffer as they are, so the host must be little-endian too.
using MapCell = uint16_t;
static_assert(std::endian::native == std::endian::little, "map cells are read as stored");

constexpr size_t kMapBufferBytes = 32000;  // room for the three maps joined side by side

// The map buffer (kMapBufferBytes), allocated by the shared pictures' loader and released with them.
extern MapCell* g_MapBuffer;
// The first cell of the current map; always g_MapBuffer once a map has been loaded.
extern MapCell* g_MapCells;
// Reads map file n (0-2) into the map buffer (the field's). A missing file is reported by the buffer
// loader and leaves the buffer as it was; a number outside 0-2 or a missing buffer loads nothing.
void LoadMapFile(int n);

// ---- script variables -------------------------------------------------------------------------------

// The event scripts' eight 32-bit variables; the sprite-channel loads store channel numbers in them.
constexpr int kScriptVarCount = 8;
extern int32_t g_ScriptVars[kScriptVarCount];

// ---- the walker's frame counters ----------------------------------------------------------------------

// The walk frame (bit 0x40: hold the first frame) and the idle frame, kept by the walker markers and
// read when a walker frame is drawn from a character sheet.
extern int32_t g_WalkFrame;
extern int32_t g_IdleFrame;

// ---- the walk sequence, the gallery and the Load/Save menu ------------------------------------------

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
extern WalkSequenceState g_WalkSequenceState;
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
extern GalleryState g_GalleryState;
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
// A click on the menu's icon restarts it at kSaveLoadOpen.
extern SaveLoadState g_SaveLoadState;

// ---- the field's state that the event scripts read and set ------------------------------------------

// The walker's position on a town map in half-tiles (x 0-157, y 0-96).
struct WalkerPos {
    uint8_t x, y;
};
extern WalkerPos g_WalkerPos;
// Party bits 0-11 (bit 0 the player) and the marker's drawing bits 0x1000-0x8000.
extern int32_t g_WalkerFlags;
// The party bits at the marker's last drawing; 0 when nothing is drawn.
extern int32_t g_ShownParty;
// Nonzero while an automatic walk is under way.
extern int32_t g_Walking;
// Ticks between two walking steps: 2 fast, 5 normal.
extern int32_t g_WalkSpeed;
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
extern FieldState g_FieldState;
// The costume bits that choose the companion's walking sheets: op 0x69 sets them, the field reads them.
extern uint8_t g_CostumeFlags;
// Nonzero: the two field buttons are off and the field set-up leaves the cursor hidden.
extern uint8_t g_FieldButtonsOff;
// The next field set-up's music: 0 music 15, bit 7 no change, else that music.
extern uint8_t g_FieldMusic;

// The field's routines that event scripts call (the field is above the scripts, so they are declared
// here rather than included from it).
void FieldTick();
void SelectMapSet(int i);
void ResetField();
// The walk sequence over the joined maps: its set-up (op 0x6D) and its step.
void WalkSequenceInit();
void PlaceWalkerAndWalk(const uint8_t record[4]);
void SetWalkTargetFromValue(uint32_t target);
void SetWalkTargetFromRecord(const uint8_t record[2]);
// The player's pose and the companions' facings, kept by the walker's marker; byte 0 is the player's.
extern uint8_t g_FacingHistory[6];
// Entry i of the current map's walk-position table as x | y << 8 (half-tiles); false when the table has
// no such entry.
bool WalkPositionValue(int i, uint32_t* out);

// ---- the field's routines that the upper instructions call --------------------------------------------

// Entry i of the current map's walk-position table as {x, y}; false when the table has no such entry.
bool WalkPositionRecord(int i, uint8_t record[2]);
// Both pages' drawn origins invalid, so the next render of each is a full one.
void InvalidateDrawnOrigins();
// The tile-map window of the map buffer read with the given row pitch (160 one map, 480 joined).
void DrawMapView(int pitch);
// The view origin one cell to the right: the joined map's first render then differs from any drawn.
void NudgeViewOriginRight();
