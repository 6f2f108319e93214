// The town map and walking: the map files and the tile-map view, the field mode with its walk-speed
// menu and town-map picker, walking by hand and automatic walking, the walker's marker, and the hot
// spots with their name plates.
#pragma once

#include <cstddef>
#include <cstdint>

#include "graphics/graphics.h"
#include "script/script.h"

constexpr MapCell kMapTileMask = 0x03FF;
constexpr MapCell kMapEntrance = 0x4000;
constexpr MapCell kMapPassable = 0x8000;

constexpr int kMapColumns = 80;
constexpr int kMapRows = 50;
constexpr size_t kMapFileBytes = kMapColumns * kMapRows * sizeof(MapCell);  // 8,000
constexpr size_t kMapBufferCells = kMapBufferBytes / sizeof(MapCell);
constexpr int kMapReadLimit = 8192;  // what one map load reads at most
constexpr int kMapFileCount = 3;
constexpr int kMapPitch = 160;        // bytes a row of one map
constexpr int kMergedMapPitch = 480;  // bytes a row of the three maps joined

// The walker's range on one map, in half-tiles.
constexpr int kWalkerMaxX = 157;
constexpr int kWalkerMaxY = 96;

// The tile-map window: 32 x 19 cells of 16 pixels from (64, 0).
constexpr int kViewColumns = 32;
constexpr int kViewRows = 19;
constexpr uint32_t kOriginInvalidX = 0xFFFF;
constexpr uint8_t kOriginInvalidY = 0xFF;

// ---- map files and the tile-map view ----------------------------------------------------------------

// The map files: the first town, the second town, the stretch of country joining them.
extern const char* const MapFileTable[kMapFileCount];

extern CPicture* g_TileSheet;

struct ViewOrigin {
    uint32_t x;  // low 16 bits 0xFFFF: nothing valid drawn
    uint8_t y;
};
struct ScreenCell {
    uint8_t x, y;
};
extern ViewOrigin g_ViewOrigin;
extern ScreenCell g_PlayerCell;
extern ViewOrigin g_DrawnOrigin[2];
extern uint32_t g_ViewRendered;
// Tiles the window renderer has drawn since the program started; the renders are told apart by it.
extern uint64_t g_MapTilesDrawn;

void SelectMapSet(int i);
// The three maps side by side, 240 cells a row; a missing member leaves the buffer as it was.
void LoadMergedMap();

// The foot cell of a position in half-tiles, with the parities the probes use. Cells off the map read
// as 0: neither passable nor an entrance.
struct FootCell {
    MapCell cell;
    MapCell right;  // the cell to the right of it
    int column, row;
    bool xOdd, yOdd;  // x odd, y + 3 odd
};
FootCell MapCellAt(int x, int y);
// Cell (column, row) of the current map (pitch 160); 0 off the map.
MapCell MapCellValue(int column, int row);

void DrawMapView(int pitch);
void DrawMapTile(MapCell cell, PackedPos pos);
void DrawMapSheetTile(int n, PackedPos pos);
void ComputeScroll();
void RefreshMapView();
void DrawMapOverview(int i);
// Both pages' drawn origins invalid, so the next render of each is a full one.
void InvalidateDrawnOrigins();

// ---- the field mode -----------------------------------------------------------------------------------

// Set when a field button, the speed menu or the picker acted on a press; nothing else acts on the
// buttons until both are up again, so one press opens or closes once.
extern int32_t g_FieldInputLatch;

void FieldModeTick();
void SetUpField();
void FieldTick();
void EraseWalkerIfShown();
void OpenWalkSpeedMenu();
void WalkSpeedMenuInput();
void EnterMapPicker();
void MapPickerInput();
void LeaveMapPicker();

// ---- walking ------------------------------------------------------------------------------------------

struct MapPos {
    uint8_t x, y;
};
constexpr int kWalkPositionCount1 = 25;
constexpr int kWalkPositionCount2 = 13;
extern const MapPos WalkPositions1[kWalkPositionCount1];
extern const MapPos WalkPositions2[kWalkPositionCount2];
// Entry i of the current map's table; false when the table has no such entry.
bool WalkPositionFor(int i, MapPos* out);

enum WalkDir : int32_t { kDirUp = 0, kDirLeft = 1, kDirRight = 2, kDirDown = 3 };
enum Pose : int { kPoseDown = 0, kPoseUp = 1, kPoseLeft = 2, kPoseRight = 3, kPoseIdle = 4 };

extern int32_t g_WalkDirection;
extern uint8_t g_SameDirSteps;
extern MapPos g_WalkTarget;
extern MapPos g_RealWalkTarget;
extern uint8_t g_DetourActive;
// Steps an automatic walk may still take; a target that no way reaches ends there.
extern int32_t g_WalkStepsLeft;
constexpr int32_t kWalkStepBudget = 2048;

int StepLeft();
int StepRight();
int StepUp();
int StepDown();
bool ProbeLeft();
bool ProbeRight();
bool ProbeUp();
bool ProbeDown();
int TryStepLeft();
int TryStepRight();
int TryStepUp();
int TryStepDown();
void DragWalk();
void SetClickTarget();
void StartWalk();
void ContinueWalk();
void CommitStep(int pose);
int CompareTargetDistance();

// ---- the walker's marker ------------------------------------------------------------------------------

constexpr int32_t kPartyMask = 0x0FFF;
constexpr int32_t kMarkerDrawn = 0x1000;
constexpr int32_t kMarkerRedraw = 0x2000;
constexpr int32_t kMarkerKeep = 0x4000;
constexpr int32_t kMarkerErase = 0x8000;

extern ScreenCell g_CellHistory[7];
extern uint8_t g_FacingHistory[6];
extern const int32_t IdleDelays[11];

void SyncWalkerPages();
void SaveUnderWalker();
void DrawWalker();
void EraseWalker();
int CountParty();
void SaveUnder(int i, ScreenCell cell);
void RestoreUnder(int i, ScreenCell cell);
void WalkerIdleTick();

// ---- hot spots and name plates ------------------------------------------------------------------------

struct HotspotRect {
    uint32_t left, right, top, bottom;
};
struct HotspotList {
    const HotspotRect* rects;
    int count;
};
struct PlateRecord {
    PackedPos corner;
    const char* text;  // CP950 bytes, or Shift-JIS bytes where marked, NUL-terminated
    bool shiftJis;
};

extern int32_t g_LitPlate;
constexpr int32_t kNoPlate = 0xFF;

HotspotList HotspotListByFlags();
// The current town map's places, whatever screen is open.
HotspotList HotspotTownList();
// The first rectangle of the list that holds the pointer; -1 when none does.
int HotspotHitTestList(const HotspotList& list);
// HotspotHitTestList on the list the game's flags choose.
int HotspotHitTest();
int HotspotHover();
// HotspotHover on a list of the caller's choice.
int HotspotHoverList(const HotspotList& list);
const PlateRecord* HotspotPlateLookup(int i);
// The current town map's plate of place i, whatever screen the flags say is open: the Load/Save icon
// is on for most of a day, and a place is not named by a save slot's label.
const PlateRecord* HotspotTownPlateLookup(int i);
using HotspotPlateLookupFn = const PlateRecord* (*)(int);
// HotspotHoverList with the plates of a table of the caller's choice.
int HotspotHoverList(const HotspotList& list, HotspotPlateLookupFn lookup);
const PlateRecord* HotspotSwitchPlate(int i, HotspotPlateLookupFn lookup);
void HotspotPlateDraw(const PlateRecord* record);
void HotspotPlateErase(const PlateRecord* record);
const PlateRecord* HotspotSwitchPlate(int i);
// Saves the block under a plate: the shared 144 x 32 save-under, or one of the plate's own width when
// its text runs past it.
void HotspotPlateSaveUnder(const PlateRecord* record);
// Pixels from a plate's corner to the end of its text.
int HotspotPlateWidth(const PlateRecord* record);
void FreePlateSaveUnder();
// The slot screen's plate record i (0-5) as its own CP950 bytes, which the slot screens rewrite in
// place (the length never changes); nullptr outside 0-5.
char* SlotPlateText(int i);

// ---- the walk sequence over the joined maps -----------------------------------------------------------

// The walker of the sequence: its pose (tile 0-3 of the picture) and its screen position in pixels.
struct WalkSequenceSprite {
    uint8_t pose, x, y;
};
// What one page holds of the walker: its own save-under, and where and how the walker was drawn on
// it; grabbed is false until the save-under holds that page's block.
struct WalkSequencePage {
    CWorkSurface* saveUnder;
    uint8_t x, y, pose;
    bool grabbed;
};
extern WalkSequenceSprite g_WalkSequenceSprite;
// "SK1.BMP", 64 x 80 tiles, transparent index 63: made on the first run, kept until exit.
extern CPicture* g_WalkSequencePicture;
extern WalkSequencePage g_WalkSequencePages[2];

// WalkSequenceInit leaves state 1 when it set the sequence up, and state 0 when a
// picture is still missing (reported); op 0x6D tells the two apart by that, or by this.
bool WalkSequenceImagesReady();
void DrawWalkSequenceSprite();
void EraseWalkSequenceSprite();
// At exit; safe to call twice.
void FreeWalkSequenceImages();

// ---- the field's state and routines that the event scripts reach (script/links.h) ---------------------

// Reads map file n (0-2) into the map buffer. A missing file is reported by the buffer loader and leaves
// the buffer as it was; a number outside 0-2 or a missing buffer loads nothing.
void LoadMapFile(int n);
extern WalkerPos g_WalkerPos;
// Party bits 0-11 (bit 0 the player) and the marker's drawing bits 0x1000-0x8000.
extern int32_t g_WalkerFlags;
// The party bits at the marker's last drawing; 0 when nothing is drawn.
extern int32_t g_ShownParty;
// Nonzero while an automatic walk is under way.
extern int32_t g_Walking;
// Ticks between two walking steps: 2 fast, 5 normal.
extern int32_t g_WalkSpeed;
extern FieldState g_FieldState;
// Nonzero: the two field buttons are off and the field set-up leaves the cursor hidden.
extern uint8_t g_FieldButtonsOff;
// The next field set-up's music: 0 music 15, bit 7 no change, else that music.
extern uint8_t g_FieldMusic;
// The walk sequence's step; back at kWalkSequenceInit when it has ended.
extern WalkSequenceState g_WalkSequenceState;

void ResetField();
// The walk sequence over the joined maps: its set-up (op 0x6D) and its step.
void WalkSequenceInit();
void WalkSequenceTick();
void PlaceWalkerAndWalk(const uint8_t record[4]);
void SetWalkTargetFromValue(uint32_t target);
void SetWalkTargetFromRecord(const uint8_t record[2]);
// Entry i of the current map's walk-position table as x | y << 8 (half-tiles); false when the table has
// no such entry.
bool WalkPositionValue(int i, uint32_t* out);
// Entry i of the current map's walk-position table as {x, y}; false when the table has no such entry.
bool WalkPositionRecord(int i, uint8_t record[2]);
// The view origin one cell to the right: the joined map's first render then differs from any drawn.
void NudgeViewOriginRight();

// ---- the folder's state -----------------------------------------------------------------------------

// Every global of the field back to its initial value, as at program start (field_state.cpp lists
// them): the walk sequence's pictures and the wide plate's save-under freed.
void ResetFieldState();
