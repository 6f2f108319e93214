// The scene modes: the machine that carries the game from the logo through the title menu to the
// prologue, the list sequence, a new game, the gallery or the music room, one step a frame.
#pragma once

#include <cstdint>

#include "field/field.h"
#include "script/script.h"

// The scene modes in table order, {mode, step}: the enum, SceneModeTable and SceneModeNames all come
// from this one list, so a mode's number, its step and its name cannot drift apart. Modes 40-42 do
// nothing and 51-55 only hand on to the next.
// clang-format off
#define VELUNOR_SCENE_MODES(X) \
    X(kSceneLogo, SceneLogo) /* 0 */ \
    X(kSceneTitleMenuBuild, SceneTitleMenuBuild) /* 1 */ \
    X(kSceneTitleMenuInput, SceneTitleMenuInput) /* 2 */ \
    X(kSceneTitleMenuDispatch, SceneTitleMenuDispatch) /* 3 */ \
    X(kSceneOpeningStart, SceneOpeningStart) /* 4 */ \
    X(kScenePrologue05, ScenePrologue05) /* 5 */ \
    X(kScenePrologue06, ScenePrologue06) /* 6 */ \
    X(kScenePrologue07, ScenePrologue07) /* 7 */ \
    X(kScenePrologue08, ScenePrologue08) /* 8 */ \
    X(kScenePrologue09, ScenePrologue09) /* 9 */ \
    X(kScenePrologue10, ScenePrologue10) /* 10 */ \
    X(kScenePrologue11, ScenePrologue11) /* 11 */ \
    X(kScenePrologue12, ScenePrologue12) /* 12 */ \
    X(kScenePrologue13, ScenePrologue13) /* 13 */ \
    X(kScenePrologue14, ScenePrologue14) /* 14 */ \
    X(kScenePrologue15, ScenePrologue15) /* 15 */ \
    X(kScenePrologue16, ScenePrologue16) /* 16 */ \
    X(kScenePrologue17, ScenePrologue17) /* 17 */ \
    X(kScenePrologue18, ScenePrologue18) /* 18 */ \
    X(kScenePrologue19, ScenePrologue19) /* 19 */ \
    X(kScenePrologue20, ScenePrologue20) /* 20 */ \
    X(kScenePrologue21, ScenePrologue21) /* 21 */ \
    X(kScenePrologue22, ScenePrologue22) /* 22 */ \
    X(kScenePrologue23, ScenePrologue23) /* 23 */ \
    X(kScenePrologue24, ScenePrologue24) /* 24 */ \
    X(kScenePrologue25, ScenePrologue25) /* 25 */ \
    X(kScenePrologue26, ScenePrologue26) /* 26 */ \
    X(kScenePrologue27, ScenePrologue27) /* 27 */ \
    X(kScenePrologue28, ScenePrologue28) /* 28 */ \
    X(kScenePrologue29, ScenePrologue29) /* 29 */ \
    X(kScenePrologue30, ScenePrologue30) /* 30 */ \
    X(kScenePrologue31, ScenePrologue31) /* 31 */ \
    X(kScenePrologue32, ScenePrologue32) /* 32 */ \
    X(kScenePrologue33, ScenePrologue33) /* 33 */ \
    X(kScenePrologue34, ScenePrologue34) /* 34 */ \
    X(kScenePrologue35, ScenePrologue35) /* 35 */ \
    X(kScenePrologue36, ScenePrologue36) /* 36 */ \
    X(kScenePrologue37, ScenePrologue37) /* 37 */ \
    X(kScenePrologue38, ScenePrologue38) /* 38 */ \
    X(kScenePrologue39, ScenePrologue39) /* 39 */ \
    X(kSceneIdle40, SceneModeIdle) /* 40 */ \
    X(kSceneIdle41, SceneModeIdle) /* 41 */ \
    X(kSceneIdle42, SceneModeIdle) /* 42 */ \
    X(kScenePrologue43, ScenePrologue43) /* 43 */ \
    X(kScenePrologue44, ScenePrologue44) /* 44 */ \
    X(kScenePrologue45, ScenePrologue45) /* 45 */ \
    X(kScenePrologue46, ScenePrologue46) /* 46 */ \
    X(kScenePrologue47, ScenePrologue47) /* 47 */ \
    X(kScenePrologue48, ScenePrologue48) /* 48 */ \
    X(kSceneOpeningScript, OpeningScriptTick) /* 49 */ \
    X(kSceneListIntro, SceneListIntro) /* 50 */ \
    X(kSceneForward51, SceneForward51) /* 51 */ \
    X(kSceneForward52, SceneForward52) /* 52 */ \
    X(kSceneForward53, SceneForward53) /* 53 */ \
    X(kSceneForward54, SceneForward54) /* 54 */ \
    X(kSceneForward55, SceneForward55) /* 55 */ \
    X(kSceneListLoad, SceneListLoad) /* 56 */ \
    X(kSceneListStep1, SceneListStep1) /* 57 */ \
    X(kSceneListStep2, SceneListStep2) /* 58 */ \
    X(kSceneListStep3, SceneListStep3) /* 59 */ \
    X(kSceneListStep4, SceneListStep4) /* 60 */ \
    X(kSceneTitleCard, SceneTitleCard) /* 61 */ \
    X(kSceneAfterTitleCard, SceneAfterTitleCard) /* 62 */ \
    X(kSceneStartLoadScreen, SceneStartLoadScreen) /* 63 */ \
    X(kSceneStartLoadInput, SceneStartLoadInput) /* 64 */ \
    X(kSceneStartNewGame, StartNewGame) /* 65 */ \
    X(kSceneGallery, GalleryTick) /* 66 */ \
    X(kSceneMusicRoom, MusicRoomTick) /* 67 */
// clang-format on

enum SceneMode : int32_t {
#define VELUNOR_SCENE_ENUM(mode, step) mode,
    VELUNOR_SCENE_MODES(VELUNOR_SCENE_ENUM)
#undef VELUNOR_SCENE_ENUM
        kSceneModeCount
};
static_assert(kSceneModeCount == 68 && kSceneOpeningScript == 49 && kSceneStartNewGame == 65);
constexpr int kTitleItems = 4;

// The current scene mode; written only by the steps themselves.
extern SceneMode g_SceneMode;
using SceneStep = void (*)();
extern const SceneStep SceneModeTable[kSceneModeCount];
// The step functions' names, by mode (for tests and debug lines).
extern const char* const SceneModeNames[kSceneModeCount];
extern const SceneMode TitleItemModes[kTitleItems];

// One step of the current mode, then drawing goes to the shown page.
void SceneModeTick();

void SceneLogo();
void SceneTitleMenuBuild();
void SceneTitleMenuInput();
void SceneTitleMenuDispatch();

// ---- the save slots ---------------------------------------------------------------------------------

constexpr int kSaveSlots = 5;
extern const char* const SaveSlotNames[kSaveSlots];
// The saved day of each slot, 0 when its file is missing.
extern int32_t g_SaveSlotDays[kSaveSlots];
// Reads each slot's record into a scratch copy (never the running game's) for its day; a slot whose
// file is missing, short or holds no loadable game counts as empty (day 0).
void ScanSaveSlots();

// The day scripts and their resume labels, by day - 2 for days 2-13.
constexpr int kDayScripts = 12;
extern const char DayScriptNames[kDayScripts][10];
extern const uint8_t DayResumeLabels[kDayScripts];
// Where slot i's marker is drawn; entry 5 is the cancel spot's.
extern const int32_t SlotMarkerPositions[6];
// The index into DayScriptNames a record resumes with (a game saved before 6:00 resumes with the
// previous day's script), or -1 when no day script covers it.
int ResumeDayIndex(const SaveBlock& block);
// A whole record's clock is a game's and a day script covers it.
bool SaveRecordLoadable(const SaveBlock& block);

// The first 12 bytes of slot i's plate: the empty-slot text, or the April text with the day.
void BuildSlotLabels();
// The slot screen's set-up, shared by the Load/Save menu and the start-of-game load screen.
void PrepareSlotScreen();
// One frame of slot picking for a load: true when it closed the screen or loaded a slot; *loaded (when
// given) tells which.
bool LoadSlotInput(bool* loaded = nullptr);
void SaveLoadMenuTick();
void SaveLoadMenuOpen();
void SaveLoadMenuInput();
void SaveSlotInput();
using SaveLoadStep = void (*)();
extern const SaveLoadStep SaveLoadStateTable[kSaveLoadStateCount];
void MarkSlot(int i);
void ResetSlotCursor();
void SaveLoadMenuClose();
// True when the record was written whole; the notice says which.
bool SaveGameToSlot(int i);
// True when the slot held a loadable game and the game now runs it; otherwise nothing changes.
bool LoadGameFromSlot(int i);
// The notice at (240, 360), then 60 ticks with it on screen.
void ShowNoticeAndWait(const char* cp950);

// ---- the new game -----------------------------------------------------------------------------------

// A new game and a load from the title put their files into the loaders' own buffer, whatever an
// earlier screen lent the interpreter.
void UseOwnScriptBuffer();
// The game frame on both pages, the walker at the start and the field's buttons on.
void PrepareGameScreen();

// ---- the modes of the later scenes ----------------------------------------------------------------

void SceneOpeningStart();
void ScenePrologue05();
void ScenePrologue06();
void ScenePrologue07();
void ScenePrologue08();
void ScenePrologue09();
void ScenePrologue10();
void ScenePrologue11();
void ScenePrologue12();
void ScenePrologue13();
void ScenePrologue14();
void ScenePrologue15();
void ScenePrologue16();
void ScenePrologue17();
void ScenePrologue18();
void ScenePrologue19();
void ScenePrologue20();
void ScenePrologue21();
void ScenePrologue22();
void ScenePrologue23();
void ScenePrologue24();
void ScenePrologue25();
void ScenePrologue26();
void ScenePrologue27();
void ScenePrologue28();
void ScenePrologue29();
void ScenePrologue30();
void ScenePrologue31();
void ScenePrologue32();
void ScenePrologue33();
void ScenePrologue34();
void ScenePrologue35();
void ScenePrologue36();
void ScenePrologue37();
void ScenePrologue38();
void ScenePrologue39();
void ScenePrologue43();
void ScenePrologue44();
void ScenePrologue45();
void ScenePrologue46();
void ScenePrologue47();
void ScenePrologue48();
void OpeningScriptTick();
void SceneListIntro();
void SceneListLoad();
void SceneListStep1();
void SceneListStep2();
void SceneListStep3();
void SceneListStep4();
void SceneTitleCard();
void SceneAfterTitleCard();
void SceneStartLoadScreen();
void SceneStartLoadInput();
void StartNewGame();
void GalleryTick();
void MusicRoomTick();

// ---- the prologue -----------------------------------------------------------------------------------

struct AnimDesc;
struct AnimScriptEntry;
struct LayerDesc;

// The prologue's animations A1-A15 (index 0 is A1).
constexpr int kPrologueAnimCount = 15;
extern const AnimDesc PrologueAnims[kPrologueAnimCount];
// The step script of A13-A15: three cels, then three more six times, then a long hold, and the loop.
constexpr int kOp300ScriptLength = 22;
extern const AnimScriptEntry Op300Script[kOp300ScriptLength + 1];
extern const LayerDesc PrologueLayers[3];  // OP01A (mode 6), OP01B (mode 14), FLASH_ (mode 37)
// The page-flip delays of mode 38; 0xFF restarts the list. Mode 38 keeps its place as an index in
// variable 0.
constexpr int kFlipDelayCount = 13;
extern const uint8_t FlipDelays[kFlipDelayCount];
// The strip positions LayoutOpeningFrame gives (PackedPos).
constexpr int kOpeningStripCount = 5;
extern const int32_t OpeningStripPositions[kOpeningStripCount];
// The captions of modes 23, 43 and 44, CP950: "孔！鏘！", "啊！我的頭…………誰可以………", "哇哇！！".
const char* PrologueCaption(int mode);

// Types entry `entry` of the loaded message file as one line centred on x 320 (2 w half-width
// columns), a character every 8 ticks, holds it 60 ticks and clears the shown page. An entry that is
// not there types nothing; a page break, a timed end or the end of the data ends the line.
void TypeCenteredLine(uint32_t entry, int w);
void LayoutOpeningFrame(const LayerDesc* record);
void ShowOp03Scene();
void DrawCaptionBothPages(const char* text);
void LoadOp05Animation();
void PlayOp05Animation();
// The gallery's step (states in script/links.h); a replay's end sends it back to the portraits or its menu.
extern GalleryState g_GalleryState;
// The Load/Save menu's step (states in script/links.h); a click on its icon restarts it at kSaveLoadOpen.
extern SaveLoadState g_SaveLoadState;

// ---- the folder's state -----------------------------------------------------------------------------

// Every global of the scene modes back to its initial value, as at program start (scenes_state.cpp
// lists them), the prologue's pictures freed.
void ResetScenesState();
// What single files keep to themselves, put back by it.
void ResetGalleryLocals();
void ResetSaveSlotLocals();
void ResetPrologueLocals();
