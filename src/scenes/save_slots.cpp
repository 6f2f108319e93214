// The save slots: the slot scan and the plates' labels, the slot screen shared by the in-game Load/Save
// menu and the start-of-game load screen, saving a game into a slot and loading one from it.
#include <cstring>
#include <string>

#include "display/state_list.h"
#include "display/debug.h"
#include "field/field.h"
#include "graphics/anim.h"
#include "graphics/graphics.h"
#include "platform/win32/codepage.h"
#include "platform/win32/win32.h"
#include "scenes/scenes.h"
#include "script/event_mode.h"
#include "script/menu.h"
#include "script/script.h"
#include "frame/frame.h"

// The animation-record loader and the day-title card of the event scripts.
void OpLoadAnimRecord(uint32_t& pos);
void OpDayTitle(uint32_t& pos);

const char* const SaveSlotNames[kSaveSlots] = {"FLAG1", "FLAG2", "FLAG3", "FLAG4", "FLAG5"};

const char DayScriptNames[kDayScripts][10] = {
    "P_402.DAT", "P_403.DAT", "P_404.DAT", "P_405.DAT", "P_406.DAT", "P_407.DAT",
    "P_408.DAT", "P_409.DAT", "P_410.DAT", "P_411.DAT", "P_412.DAT", "P_413.DAT",
};
const uint8_t DayResumeLabels[kDayScripts] = {0x9A, 0x98, 0x98, 0x97, 0x97, 0x98,
                                              0xB9, 0xAA, 0x9F, 0x97, 0xAF, 0xAA};
const int32_t SlotMarkerPositions[6] = {0x641C, 0x6420, 0x6424, 0x6428, 0x642C, 0x6430};

namespace {

constexpr int kSlotBarVar = 5;
constexpr int kSlotMarkerVar = 6;
constexpr int kCancelSpot = 5;
constexpr int kLabelBytes = 12;
constexpr int32_t kNoticePos = 0x709E;  // (240, 360)
constexpr int kNoticeTicks = 60;
constexpr int kMusicGame = 6;
constexpr UINT kFileCreateFailedText = 57669;  // the error reporter's "file creation failed"
constexpr int32_t kIconX = 16, kIconY = 342;

// The two op-0x72 operand blocks of the slot screen's sprite channels: the file, then {cel count, cel
// width in 8-pixel units, cel height, sheet position, 0, screen position}, the script word and the
// variable.
const uint8_t kSlotBarRecord[] = {'M', 'O', 'J', 'I',  '.',  'B', 'M', 'P',  0,    1, 0, 24,
                                  0,   32,  0,   0x00, 0x19, 0,   0,   0x1C, 0x64, 0, 0, kSlotBarVar};
const uint8_t kSlotMarkerRecord[] = {'M', 'O', 'J', 'I',  '.',  'B', 'M', 'P', 0, 6, 0, 4,
                                     0,   32,  0,   0x18, 0x19, 0,   0,   0,   0, 0, 0, kSlotMarkerVar};

// The slot clicks act on a new press only: the click that opened the screen, or chose Load or Save,
// is still held when the slots are first asked.
#define VELUNOR_SLOT_LOCALS(X) X(bool, g_SlotPressHeld, , false)
VELUNOR_SLOT_LOCALS(VELUNOR_STATE_DEFINE)

bool NewSlotPress() {
    if (!g_LeftButton.load()) {
        g_SlotPressHeld = false;
        return false;
    }
    if (g_SlotPressHeld)
        return false;
    g_SlotPressHeld = true;
    return true;
}

const std::string& Cp950Text(const char* utf8, std::string* cache) {
    if (cache->empty())
        *cache = codepage::Utf8ToCp950(utf8);
    return *cache;
}

void LoadSlotChannel(const uint8_t* record, uint32_t size) {
    RunOnLentBlock(OpLoadAnimRecord, record, size);
}

void LoadSlotInputStep() {
    LoadSlotInput();
}

}  // namespace

const SaveLoadStep SaveLoadStateTable[kSaveLoadStateCount] = {
#define VELUNOR_SAVE_LOAD_STEP(state, step) step,
    VELUNOR_SAVE_LOAD_STATES(VELUNOR_SAVE_LOAD_STEP)
#undef VELUNOR_SAVE_LOAD_STEP
};

// ---- the slot scan and the labels ---------------------------------------------------------------

int ResumeDayIndex(const SaveBlock& b) {
    const int day = b.SavedHour < 6 ? b.SavedDay - 1 : b.SavedDay;
    const int d = day - 2;
    return d >= 0 && d < kDayScripts ? d : -1;
}

bool SaveRecordLoadable(const SaveBlock& b) {
    return SaveClockValid(b) && ResumeDayIndex(b) >= 0;
}

void ScanSaveSlots() {
    for (int i = 0; i < kSaveSlots; ++i) {
        g_SaveSlotDays[i] = 0;
        const int handle = OpenDataFile(SaveSlotNames[i]);
        if (handle == -1)
            continue;
        uint8_t bytes[kSaveBlockBytes] = {};
        const int got = ReadDataFile(handle, bytes, static_cast<int>(sizeof bytes));
        CloseDataFile(handle);
        // Only a whole record of a game a day script covers can be loaded, so only that shows.
        const SaveBlock scratch = DecodeSaveBlock(bytes);
        if (got == static_cast<int>(kSaveBlockBytes) && SaveRecordLoadable(scratch))
            g_SaveSlotDays[i] = scratch.SavedDay;
    }
}

void BuildSlotLabels() {
    static std::string empty, april;
    const std::string& emptyText = Cp950Text("　沒有資料　　", &empty);
    const std::string& aprilText = Cp950Text("　４月　　日　", &april);
    for (int i = 0; i < kSaveSlots; ++i) {
        char* label = SlotPlateText(i);
        if (!label)
            continue;
        const int32_t day = g_SaveSlotDays[i];
        std::memcpy(label, (day == 0 ? emptyText : aprilText).data(), kLabelBytes);
        if (day == 0)
            continue;
        // The Big5 full-width digits are 0xA2 0xAF to 0xA2 0xB8; a tens digit of 0 stays blank.
        const int d = day & 0x1F, tens = d / 10, units = d % 10;
        if (tens != 0) {
            label[6] = static_cast<char>(0xA2);
            label[7] = static_cast<char>(0xAF + tens);
        }
        label[8] = static_cast<char>(0xA2);
        label[9] = static_cast<char>(0xAF + units);
    }
}

// ---- the slot screen ------------------------------------------------------------------------------

void PrepareSlotScreen() {
    PushTextContext();
    ScanSaveSlots();
    BuildSlotLabels();
    LoadSlotChannel(kSlotBarRecord, sizeof kSlotBarRecord);
    LoadSlotChannel(kSlotMarkerRecord, sizeof kSlotMarkerRecord);
    g_LitPlate = kNoPlate;
    uint32_t none = 0;
    OpResetRotation(none);
    CopyShownToHidden();
    g_SlotPressHeld = true;
}

void SaveLoadMenuTick() {
    if (!(g_SaveMenuFlags & kSaveMenuOpen))
        return;
    const int32_t state = g_SaveLoadState;
    if (state >= 0 && state < kSaveLoadStateCount) {
        SaveLoadStateTable[state]();
        return;
    }
    DebugPrint("Load/Save menu state %d does not exist", state);
    SaveLoadMenuClose();
}

void SaveLoadMenuOpen() {
    PrepareSlotScreen();
    if (!ChoiceShowBuiltin(LoadSaveMenu)) {
        SaveLoadMenuClose();
        return;
    }
    g_SaveLoadState = kSaveLoadChoose;
}

void SaveLoadMenuInput() {
    int value = 0;
    if (ChoiceHitTest(&value)) {
        if (value != kSaveLoadPickLoad && value != kSaveLoadPickSave) {
            MenuRestoreUnder();
            SaveLoadMenuClose();
            return;
        }
        g_SaveLoadState = static_cast<SaveLoadState>(value);
        AnimDrawCel(g_ScriptVars[kSlotBarVar]);
        g_SlotPressHeld = true;
        return;
    }
    if (g_RightButton.load() || SaveLoadIconClicked()) {
        MenuRestoreUnder();
        SaveLoadMenuClose();
    }
}

bool LoadSlotInput(bool* loaded) {
    if (loaded)
        *loaded = false;
    if (g_RightButton.load()) {
        MenuRestoreUnder();
        SaveLoadMenuClose();
        return true;
    }
    const int spot = HotspotHover();
    const bool press = NewSlotPress();
    if (spot < 0 || spot > kCancelSpot || !press)
        return false;
    if (spot == kCancelSpot) {
        MenuRestoreUnder();
        SaveLoadMenuClose();
        return true;
    }
    if (g_SaveSlotDays[spot] == 0)
        return false;
    MarkSlot(spot);
    if (!LoadGameFromSlot(spot)) {
        // The file changed since the scan: it shows as it is now.
        ScanSaveSlots();
        BuildSlotLabels();
        return false;
    }
    AnimResetAll();
    if (loaded)
        *loaded = true;
    return true;
}

void SaveSlotInput() {
    const int spot = HotspotHover();
    const bool press = NewSlotPress();
    if (g_RightButton.load() || (press && spot == kCancelSpot)) {
        SaveLoadMenuClose();
        return;
    }
    if (!press || spot < 0 || spot >= kSaveSlots)
        return;
    // A used slot is overwritten without a question.
    MarkSlot(spot);
    SaveGameToSlot(spot);
    SaveLoadMenuClose();
}

void MarkSlot(int i) {
    const int ch = g_ScriptVars[kSlotMarkerVar];
    AnimSetPos(ch, SlotMarkerPositions[i]);
    AnimDrawCel(ch);
    ResetSlotCursor();
}

void ResetSlotCursor() {
    g_IconPointerX = kIconX;
    g_IconPointerY = kIconY;
    AnimSetFlags(g_ScriptVars[kSlotBarVar], 0);
    AnimSetFlags(g_ScriptVars[kSlotMarkerVar], 0);
    for (int ch = 0; ch < 7; ++ch) AnimSetCountdown(ch, 0);
}

void SaveLoadMenuClose() {
    g_SaveMenuFlags &= ~kSaveMenuOpen;
    HoldClosingPress();
    // The channels are let go before the text context gives the variables back.
    ResetSlotCursor();
    PopTextContext();
    FlipPages();
    CopyShownToHidden();
}

// ---- saving and loading ---------------------------------------------------------------------------

void UseOwnScriptBuffer() {
    if (!EnsureScriptBuffer())
        return;
    g_ScriptBuffer = ScriptBufferStorage();
    g_ScriptBufferSize = kTextBufferBytes;
}

void ShowNoticeAndWait(const char* cp950) {
    DrawTextAt(cp950, kNoticePos, 255, 0);
    // The wait presents its frames, so the notice is seen for its 60 ticks.
    g_CountdownTimers[2] = kNoticeTicks;
    WaitTicks();
}

bool SaveGameToSlot(int i) {
    if (i < 0 || i >= kSaveSlots)
        return false;
    const bool saved = WriteSaveBlock(SaveSlotNames[i]);
    static std::string done;
    if (saved) {
        ShowNoticeAndWait(Cp950Text("資料已經儲存了", &done).c_str());
    } else {
        char failed[64];
        LoadStringA(nullptr, kFileCreateFailedText, failed, sizeof failed);
        ShowNoticeAndWait(failed);
    }
    return saved;
}

bool LoadGameFromSlot(int i) {
    if (i < 0 || i >= kSaveSlots)
        return false;
    const bool fromTitle = (g_SaveMenuFlags & kSaveMenuOpen) == 0;
    const SaveBlock running = g_SaveBlock;
    if (!ReadSaveBlock(SaveSlotNames[i]))
        return false;
    const int d = ResumeDayIndex(g_SaveBlock);
    if (d < 0) {
        DebugPrint("save file %s: no day script resumes day %d", SaveSlotNames[i], g_SaveBlock.SavedDay);
        g_SaveBlock = running;
        return false;
    }
    // Without its day script the game would resume into a label that is not there and stand still:
    // a data set that lacks it (a partial archive, a demo of fewer days) keeps the running game.
    const int script = OpenDataFile(DayScriptNames[d]);
    if (script == -1) {
        DebugPrint("save file %s: the day script %s is missing", SaveSlotNames[i], DayScriptNames[d]);
        g_SaveBlock = running;
        return false;
    }
    CloseDataFile(script);
    g_Calendar.Day = g_SaveBlock.SavedDay;
    g_Calendar.Hour = g_SaveBlock.SavedHour;
    g_Calendar.Minute = g_SaveBlock.SavedMinute;
    g_Calendar.Weekday = g_SaveBlock.SavedWeekday;
    PopTextContext();
    g_MessageState = kMessageStart;
    g_TextNumber = 0;
    // A game saved after midnight resumes with the previous day's script and title card.
    const bool lowered = g_Calendar.Hour < 6;
    if (lowered)
        g_Calendar.Day -= 1;
    if (fromTitle) {
        UseOwnScriptBuffer();
        LoadEventFile("P_MAIN.DAT");
    }
    OpAppendEventFile(DayScriptNames[d]);
    static std::string done;
    ShowNoticeAndWait(Cp950Text("資料已經讀取了", &done).c_str());
    DrawOnHiddenPage();
    FlipPages();
    ClearWindowOnShownPage();
    RestorePalette();
    FadeInFast2();
    PlayMusic(kMusicGame);
    uint32_t none = 0;
    OpDayTitle(none);
    ShowPicture("FRAME.BMP");
    g_PictureAtWindow = 1;
    RestorePalette();
    if (lowered)
        g_Calendar.Day += 1;
    g_Calendar.RedrawFlags = 0xFFFF;
    DrawStatusPanel();
    FadeOutFast2();
    GotoLabel(DayResumeLabels[d]);
    g_GameMode = kModeEvent;
    g_EventModeState = kEventRunScript;
    g_ScriptState = kScriptRunning;
    g_SaveMenuFlags = 0;
    return true;
}

void ResetSaveSlotLocals() {
    VELUNOR_SLOT_LOCALS(VELUNOR_STATE_RESET)
}
