// The instructions 0x40-0x98 that do more than move the run: the day machinery, the file switches,
// the schedule test, the captions and title cards, the inline animation descriptors, the page, palette
// and list instructions, and the walks and waits they start. The jumps, flag tests and do-nothing
// instructions of this range live with the others in script_ops.cpp.
//
// Every index operand is checked before anything changes: an operand outside its table is a script
// error (one debug line, the run stops as at an end byte).
#include "script/opcodes_high.h"

#include <cstring>
#include <string>

#include "display/debug.h"
#include "graphics/graphics.h"
#include "script/event_mode.h"
#include "script/opcodes_low.h"
#include "script/schedule.h"
#include "script/script.h"
#include "frame/frame.h"

// ---- tables and state ---------------------------------------------------------------------------------

const DayEndRow DayEndTable[kDayEndRowCount] = {
    {0x9A, 0, 0},  // day 2
    {0x98, 9, 2},  // 3
    {0x98, 8, 2},  // 4
    {0x98, 4, 2},  // 5
    {0x97, 5, 4},  // 6
    {0x98, 2, 1},  // 7
    {0x98, 3, 0},  // 8
    {0x9B, 1, 0},  // 9
    {0x9F, 0, 0},  // 10
    {0x9B, 0, 0},  // 11
    {0x98, 5, 0},  // 12
    {0x97, 2, 0},  // 13
};

void DayHookDefault() {}

void DayHookLastDay() {
    g_VisitedPlaces = 0;
    g_VisitCount = 0;
    std::memset(g_ScheduleTable, 0, sizeof g_ScheduleTable);
}

const DayHook DayHooks[kDayHookCount] = {
    DayHookDefault, DayHookDefault, DayHookDefault, DayHookDefault, DayHookDefault,
    DayHookDefault, DayHookDefault, DayHookDefault, DayHookDefault, DayHookDefault,
    DayHookDefault, DayHookDefault, DayHookLastDay,  // day 14
};

namespace {
constexpr uint32_t GlyphCell(uint32_t x8, uint32_t y) {
    return (y << 8) | x8;
}
}  // namespace

const uint32_t DayTitleGlyphCells[kDayTitleGlyphCount] = {
    GlyphCell(0, 0),   GlyphCell(10, 0),  GlyphCell(20, 0),  GlyphCell(0, 30),  GlyphCell(10, 30),
    GlyphCell(20, 30), GlyphCell(0, 60),  GlyphCell(10, 60), GlyphCell(20, 60), GlyphCell(30, 0),
    GlyphCell(30, 30), GlyphCell(30, 60), GlyphCell(40, 0),
};
const char* const kDayTitleSheet = "FONT.BMP";

void DayTitleGlyphs(int32_t day, int out[5]) {
    // A day no calendar holds still picks digits, never a cell outside the table.
    const uint32_t d = static_cast<uint32_t>(day);
    const int tens = static_cast<int>((d / 10) % 10);
    out[0] = 4;
    out[1] = 10;
    out[2] = tens == 0 ? 12 : tens;
    out[3] = static_cast<int>(d % 10);
    out[4] = 11;
}

namespace {

constexpr uint32_t kFlagDayEndAlt = 0x0004;  // story word 0: the day ends on its second stretch
constexpr int32_t kMarkerBits = 0xF000;
constexpr int kJoinedMapPitch = 480;

// Both wait in place, presenting frames, until countdown 2 has run out.
void WaitFor(int32_t ticks) {
    g_CountdownTimers[2] = ticks;
    WaitTicks();
}

// A word operand that must lie in [0, count); signed words count negative values as out of range.
uint32_t FetchCheckedWord(uint32_t& pos, bool isSigned, uint32_t count, const char* what) {
    const uint32_t at = pos;
    const uint32_t raw = FetchScriptWord(pos);
    if (ScriptFaulted())
        return 0;
    const int32_t v = isSigned ? static_cast<int16_t>(raw) : static_cast<int32_t>(raw);
    if (v < 0 || static_cast<uint32_t>(v) >= count) {
        ScriptError(at, what);
        return 0;
    }
    return static_cast<uint32_t>(v);
}

void TextAndWait(uint32_t n, ScriptState state) {
    g_TextNumber = n;
    g_ScriptState = state;
}

// Ops 0x72 and 0x93 from the first word on: the descriptor, the step script and the variable, then
// the load from the last picture name (op 0x72 first names its string operand, at `nameAt`). Nothing
// changes unless every operand is sound.
void LoadInlineAnim(uint32_t& pos, int64_t nameAt) {
    uint32_t words[6];
    for (uint32_t& w : words) w = FetchScriptWord(pos);
    const uint32_t script = FetchCheckedWord(pos, false, kAnimScriptCount, "step script outside 0-15");
    const uint32_t v = FetchScriptVarIndex(pos);
    if (ScriptFaulted())
        return;
    DrawOnHiddenPage();
    if (nameAt >= 0)
        SetLastPictureOffset(static_cast<uint32_t>(nameAt));
    g_InlineAnimDesc = {static_cast<int32_t>(words[0]),
                        static_cast<int32_t>(words[1]),
                        static_cast<int32_t>(words[2]),
                        static_cast<int32_t>(words[3]),
                        static_cast<int32_t>(words[4]),
                        static_cast<int32_t>(words[5]),
                        AnimScripts[script]};
    const std::string file = LastPictureName();
    g_ScriptVars[v] = AnimLoad(file.c_str(), &g_InlineAnimDesc);
    DrawOnShownPage();
}

}  // namespace

// ---- the day machinery ---------------------------------------------------------------------------------

// op 0x40
void OpDayEnd(uint32_t& pos) {
    const int32_t day = g_Calendar.Day;
    if (day < kDayEndFirstDay || day >= kDayEndFirstDay + kDayEndRowCount) {
        ScriptError(pos, "day-end branch outside days 2-13");
        return;
    }
    uint32_t& word0 = g_SaveBlock.StoryFlags[0];
    if (!(word0 & kFlagDayEndAlt)) {
        FadeInFast1();
        ClearWindowOnDrawPage();
    }
    *g_ScriptLinks.shownParty = 0;
    *g_ScriptLinks.walkerFlags &= ~kMarkerBits;
    const DayEndRow& row = DayEndTable[day - kDayEndFirstDay];
    int label;
    if (g_CounterB < row.needB) {
        label = 0xFC;
    } else if (g_CounterA < row.needA) {
        label = row.needB != 0 ? 0xFA : 0xF8;
    } else {
        label = row.label;
        if (word0 & kFlagDayEndAlt) {
            word0 &= ~kFlagDayEndAlt;
            ++label;
        }
    }
    GotoLabel(label);
}

// op 0x49
void OpNewDay(uint32_t&) {
    const int32_t day = g_Calendar.Day;
    // Outside the calendar's days no hook runs; the counters start afresh all the same.
    if (day >= 2 && day < 2 + kDayHookCount)
        DayHooks[day - 2]();
    g_SlotHitCount = 0;
    g_SlotMissCount = 0;
    g_CounterA = 0;
    g_CounterB = 0;
    AnimResetAll();
    g_CharDelay = g_DefaultCharDelay;
}

// op 0x4A
void OpSetCalendar(uint32_t& pos) {
    uint32_t b[5];
    for (uint32_t& v : b) v = FetchScriptByte(pos);
    if (ScriptFaulted())
        return;
    g_Calendar.Month = static_cast<int32_t>(b[0]);
    g_Calendar.Day = static_cast<int32_t>(b[1]);
    g_Calendar.Hour = static_cast<int32_t>(b[2]);
    g_Calendar.Minute = static_cast<int32_t>(b[3]);
    g_Calendar.Weekday = static_cast<int32_t>(b[4]);
    g_Calendar.RedrawFlags = 0xFFFF;
    DrawStatusPanel();
}

// op 0x41
void OpSetSaveMenu(uint32_t& pos) {
    const uint32_t v = FetchScriptByte(pos);
    if (ScriptFaulted())
        return;
    // Bit 7 is the open menu's own mark; a script setting it would freeze the interpreter for good.
    g_SaveMenuFlags = static_cast<int32_t>(v & 0x7F);
    if (v != 0) {
        g_SaveBlock.SavedDay = g_Calendar.Day;
        g_SaveBlock.SavedHour = g_Calendar.Hour;
        g_SaveBlock.SavedMinute = g_Calendar.Minute;
        g_SaveBlock.SavedWeekday = g_Calendar.Weekday;
        g_PointerX = 312;
        g_PointerY = 192;
        ShowCursorSprite();
    } else {
        HideCursorSprite();
    }
}

// ---- files -----------------------------------------------------------------------------------------

// op 0x42: both names are copied out first, because the main file's load overwrites this instruction.
void OpLoadEventFiles(uint32_t& pos) {
    const uint32_t at = pos;
    const std::string append = FetchScriptString(pos);
    const std::string main = FetchScriptString(pos);
    if (ScriptFaulted())
        return;
    if (append.size() >= sizeof g_AppendName) {
        ScriptError(at, "appended file name over 19 characters");
        return;
    }
    std::memcpy(g_AppendName, append.c_str(), append.size() + 1);
    LoadEventFile(main.c_str());
    OpAppendEventFile(g_AppendName);
    GotoLabel(0x96);
}

// op 0x4E
void OpShowPictureFile(uint32_t& pos) {
    const uint32_t at = pos;
    const std::string name = FetchScriptString(pos);
    if (ScriptFaulted())
        return;
    SetLastPictureOffset(at);
    ShowPicture(name.c_str());
    DrawOnShownPage();
}

// ---- the schedule test ---------------------------------------------------------------------------------

// op 0x46. The first entry of the row that is open now, has visits left and is not locked decides.
// A shared entry (high nibble set) takes the jump only on the coin; on the other side of the coin the
// test ends as if no entry had qualified, so the entry is never looked at twice in one test and the
// run goes on behind L.
void OpScheduleTest(uint32_t& pos) {
    const uint32_t at = pos;
    const uint32_t row = FetchScriptByte(pos);
    const uint32_t label = FetchScriptByte(pos);
    if (ScriptFaulted())
        return;
    if (row >= static_cast<uint32_t>(kScheduleRows)) {
        ScriptError(at, "schedule row outside 0-31");
        return;
    }
    const uint8_t p = CurrentHalfHour();
    for (int column = 0; column < kScheduleColumns; ++column) {
        const ScheduleEntry e = ScheduleAt(static_cast<int>(row), column);
        // Slots past 24 (and slot 0) name no bit of the 24-bit mask.
        const bool open = p >= 1 && p <= 24 && (e.SlotMask() >> (p - 1)) & 1;
        if (!open || (e.State() & kScheduleCountMask) == 0 || e.Lock() != 0)
            continue;
        if ((e.State() >> 4) == 0) {
            GotoLabel(static_cast<int>(label));
        } else if (g_ScriptVars[7] & 1) {
            g_SharedLatch = 0xFF;
            GotoLabel(static_cast<int>(label));
        }
        return;
    }
}

// ---- the field ------------------------------------------------------------------------------------------

// op 0x43
void OpSetFieldButtonsOff(uint32_t& pos) {
    const uint32_t v = FetchScriptByte(pos);
    if (!ScriptFaulted())
        *g_ScriptLinks.fieldButtonsOff = static_cast<uint8_t>(v);
}

// op 0x47
void OpSetWalkerPos(uint32_t& pos) {
    const uint32_t x = FetchScriptByte(pos);
    const uint32_t y = FetchScriptByte(pos);
    if (!ScriptFaulted())
        *g_ScriptLinks.walkerPos = {static_cast<uint8_t>(x), static_cast<uint8_t>(y)};
}

// op 0x54
void OpSetParty(uint32_t& pos) {
    const uint32_t party = FetchScriptWord(pos);
    if (!ScriptFaulted())
        *g_ScriptLinks.walkerFlags = static_cast<int32_t>(party);
}

// op 0x5E: the walk starts from where the walker stands, without setting the field up.
void OpWalkToPosition(uint32_t& pos) {
    const uint32_t at = pos;
    const uint32_t position = FetchScriptByte(pos);
    const uint32_t mode = FetchScriptByte(pos);
    if (ScriptFaulted())
        return;
    uint8_t record[2];
    if (!g_ScriptLinks.WalkPositionRecord(static_cast<int>(position), record)) {
        ScriptError(at, "walk position outside the map's table");
        return;
    }
    g_ScriptLinks.SetWalkTargetFromRecord(record);
    g_ScriptState = mode == 0 ? kScriptWaitWalkToEntrance : kScriptWaitWalkDone;
}

// op 0x69
void OpSetCostume(uint32_t& pos) {
    const uint32_t costume = FetchScriptWord(pos);
    if (!ScriptFaulted())
        g_CostumeFlags = static_cast<uint8_t>(costume);
}

// op 0x6D: the walk sequence starts on the three maps joined, drawn fresh on both pages.
void OpWideMapScroll(uint32_t&) {
    g_ScriptLinks.WalkSequenceInit();
    g_ScriptLinks.InvalidateDrawnOrigins();
    g_ScriptLinks.NudgeViewOriginRight();
    g_ScriptLinks.DrawMapView(kJoinedMapPitch);
    FlipPages();
    g_ScriptLinks.DrawMapView(kJoinedMapPitch);
    RestorePalette();
    FlipPages();
    CopyShownToHidden();
    FadeOutFast1();
    g_ScriptState = kScriptWaitWalkSequence;
    *g_ScriptLinks.walkSequenceState = kWalkSequenceScroll;
}

// op 0x81
void OpSetWalkSpeed(uint32_t& pos) {
    const uint32_t speed = FetchScriptByte(pos);
    if (ScriptFaulted())
        return;
    g_SavedWalkSpeed = *g_ScriptLinks.walkSpeed;
    *g_ScriptLinks.walkSpeed = static_cast<int32_t>(speed);
}

// op 0x82
void OpRestoreWalkSpeed(uint32_t&) {
    *g_ScriptLinks.walkSpeed = g_SavedWalkSpeed;
}

// op 0x85
void OpSetFieldMusic(uint32_t& pos) {
    const uint32_t music = FetchScriptByte(pos);
    if (!ScriptFaulted())
        *g_ScriptLinks.fieldMusic = static_cast<uint8_t>(music);
}

// ---- waits ----------------------------------------------------------------------------------------------

// op 0x4F
void OpWait200(uint32_t&) {
    WaitFor(200);
}

// op 0x88
void OpWait(uint32_t& pos) {
    const uint32_t ticks = FetchScriptWord(pos);
    if (!ScriptFaulted())
        WaitFor(static_cast<int32_t>(ticks));
}

// ops 0x73 and 0x92: state 10 is never left.
void OpEndGame(uint32_t&) {
    g_ScriptState = kScriptWaitEnding;
}

// op 0x97
void OpClickWait(uint32_t&) {
    g_ScriptState = kScriptWaitClick;
}

// op 0x94: a running gallery replay goes back to the gallery's menu.
void OpReplayBackToMenu(uint32_t&) {
    *g_ScriptLinks.galleryState = kGalleryOpen;
    g_ScriptState = kScriptWaitClick;
}

// op 0x76
void OpShowAndClickWait(uint32_t&) {
    CopyWindowHiddenToShown();
    RestorePalette();
    FadeOutFast2();
    g_ScriptState = kScriptWaitClick;
}

// ---- texts and lists ------------------------------------------------------------------------------------

// op 0x5C
void OpTextWithListBusy(uint32_t& pos) {
    const uint32_t bits = FetchScriptWord(pos);
    const uint32_t n = FetchScriptWord(pos);
    if (ScriptFaulted())
        return;
    g_ListBusy |= static_cast<int32_t>(bits);
    TextAndWait(n, kScriptWaitText);
}

// op 0x75: the typewriter starts the text afresh, and the run waits for the list, not the text.
void OpTextWithListBusyWait(uint32_t& pos) {
    const uint32_t bits = FetchScriptWord(pos);
    const uint32_t n = FetchScriptWord(pos);
    if (ScriptFaulted())
        return;
    g_ListBusy |= static_cast<int32_t>(bits);
    g_TextNumber = n;
    g_MessageState = kMessageStart;
    g_ScriptState = kScriptWaitListIdle;
}

// op 0x6C
void OpTextWalkSequence(uint32_t& pos) {
    const uint32_t n = FetchScriptWord(pos);
    if (!ScriptFaulted())
        TextAndWait(n, kScriptWaitWalkSequence);
}

// op 0x7F
void OpTextAfterCopy(uint32_t& pos) {
    FetchScriptByte(pos);
    FetchScriptByte(pos);
    const uint32_t n = FetchScriptWord(pos);
    if (ScriptFaulted())
        return;
    g_TextNumber = n;
    DrawOnShownPage();
    CopyShownToHidden();
    g_ScriptState = kScriptWaitText12;
}

// op 0x96
void OpShowText96(uint32_t& pos) {
    const uint32_t n = FetchScriptWord(pos);
    if (!ScriptFaulted())
        TextAndWait(n, kScriptWaitText12);
}

// ops 0x61 and 0x74
void OpWaitListIdle(uint32_t&) {
    g_ScriptState = kScriptWaitListIdle;
}

void OpWaitListIdleClear(uint32_t&) {
    g_ScriptState = kScriptWaitListIdle;
}

// op 0x86
void OpSetListBusy(uint32_t& pos) {
    const uint32_t v = FetchScriptWord(pos);
    if (!ScriptFaulted())
        g_ListBusy = static_cast<int32_t>(v);
}

// op 0x5A: the mode is not read.
void OpListReset(uint32_t& pos) {
    FetchScriptByte(pos);
    if (!ScriptFaulted())
        CopyShownToHidden();
}

// op 0x5B: mask and mode are not read.
void OpListSetup(uint32_t& pos) {
    FetchScriptByte(pos);
    FetchScriptByte(pos);
    if (!ScriptFaulted())
        CopyShownToHidden();
}

// ---- captions and cards ---------------------------------------------------------------------------------

// op 0x63
void OpCaption(uint32_t& pos) {
    const uint32_t n = FetchScriptWord(pos);
    if (ScriptFaulted())
        return;
    ShowCaptionFlash(FetchMessageLine(n));
    WaitFor(30);
    DrawOnShownPage();
    ClearMessageWindow();
}

// op 0x65: the line is drawn, grabbed with the play area, and flashed over a cleared page; v = 0
// restores it 16 pixels to the right.
void OpCaptionCard(uint32_t& pos) {
    const uint32_t v = FetchScriptByte(pos);
    const uint32_t n = FetchScriptWord(pos);
    if (ScriptFaulted())
        return;
    DrawTextAt(FetchMessageLine(n), kMessageFirstLine, 255, 0);
    WorkGrabPlayArea(1);
    DrawOnHiddenPage();
    ClearPage(g_DrawPage);
    WorkRestore(1, v != 0 ? 0 : 2, 640, 480);
    FlashPagesSix();
    WaitFor(30);
    DrawOnShownPage();
    ClearMessageWindow();
}

// op 0x67: the glyph sheet goes through work surface 1; the card is drawn on the hidden page and shown
// for 120 ticks. The sheet is drawn whole even while pictures go into the picture window (as they do
// all through a game): its first glyph column lies left of the window, and the digits 0, 3 and 6 with
// it.
void OpDayTitle(uint32_t&) {
    DrawOnHiddenPage();
    ClearPage(g_DrawPage);
    SetLastPictureName(kDayTitleSheet);
    const int32_t atWindow = g_PictureAtWindow;
    g_PictureAtWindow = 0;
    ShowPicture(kDayTitleSheet);
    g_PictureAtWindow = atWindow;
    WorkGrabPlayArea(1);
    ClearPage(g_DrawPage);
    int glyphs[5];
    DayTitleGlyphs(g_Calendar.Day, glyphs);
    if (CWorkSurface* work = g_WorkSurfaces[1]) {
        for (int i = 0; i < 5; ++i) {
            const uint32_t cell = DayTitleGlyphCells[glyphs[i]];
            const PackedPos at = kDayTitleFirstCell + 10 * i;
            work->BltRect(static_cast<DWORD>(at % 80 * 8), static_cast<DWORD>(at / 80), (cell & 0xFF) * 8,
                          cell >> 8 & 0xFF, kDayTitleGlyphWidth, kDayTitleGlyphHeight);
        }
    }
    SetShownPage(g_DrawPage);
    FadeOutFast2();
    WaitFor(120);
    FadeInFast2();
    SetShownPage(g_DrawPage ^ 1);
    DrawOnShownPage();
    RestorePalette();
}

// ---- pages, palette and pictures ------------------------------------------------------------------------

// op 0x50
void OpFadeOut50(uint32_t&) {
    FadeOutFast2();
}

// op 0x51
void OpFadeIn51(uint32_t&) {
    FadeInFast2();
}

// op 0x57
void OpFadeIn57(uint32_t&) {
    FadeInFast1();
}

// op 0x8D
void OpFadeOut8D(uint32_t&) {
    FadeOutFast1();
}

// op 0x52
void OpLoadSpriteSetMa32(uint32_t&) {
    LoadSpriteSetMa32();
}

// op 0x53: the draw page stays.
void OpShowOtherPage(uint32_t&) {
    SetShownPage(g_ShownPage ^ 1);
}

// op 0x55
void OpClearWindow(uint32_t&) {
    ClearWindowOnDrawPage();
}

// op 0x56
void OpLoadLayer56(uint32_t& pos) {
    OpLoadLayer(pos);
}

// op 0x58
void OpCopyShownToHidden(uint32_t&) {
    CopyShownToHidden();
}

// op 0x62
void OpFlashWork(uint32_t&) {
    DrawOnHiddenPage();
    WorkGrabPlayArea(1);
    DrawOnShownPage();
    FlashWorkSurface(1);
}

// op 0x6A
void OpClearDrawPage(uint32_t&) {
    ClearPage(g_DrawPage);
}

// op 0x7A
void OpFlashB(uint32_t&) {
    FlashTransitionB();
}

// op 0x7B
void OpFlashA(uint32_t&) {
    FlashTransitionA();
}

// op 0x90: the byte is not read.
void OpFlashB90(uint32_t& pos) {
    FetchScriptByte(pos);
    if (!ScriptFaulted())
        FlashTransitionB();
}

// op 0x8C: the byte is not read.
void OpNop8C(uint32_t& pos) {
    FetchScriptByte(pos);
    if (!ScriptFaulted())
        DrawOnShownPage();
}

// op 0x7D: the position may lie left of or above the screen.
void OpLayerMove(uint32_t& pos) {
    const uint32_t layer = FetchCheckedWord(pos, true, kLayerCount, "layer outside 0-8");
    const uint32_t to = FetchScriptWord(pos);
    if (!ScriptFaulted())
        LayerMove(static_cast<int>(layer), static_cast<int16_t>(to));
}

// ---- animations -----------------------------------------------------------------------------------------

// op 0x68
void OpResetAnims(uint32_t&) {
    AnimResetAll();
}

// op 0x72
void OpLoadAnimRecord(uint32_t& pos) {
    const uint32_t at = pos;
    SkipScriptString(pos);
    if (!ScriptFaulted())
        LoadInlineAnim(pos, at);
}

// op 0x93
void OpLoadAnimRecordSameFile(uint32_t& pos) {
    LoadInlineAnim(pos, -1);
}

// op 0x79
void OpAnimHold(uint32_t& pos) {
    const uint32_t v = FetchScriptVarIndex(pos);
    if (!ScriptFaulted())
        AnimHold(g_ScriptVars[v]);
}

// op 0x7E: the offset is a PackedPos difference and may be negative.
void OpAnimMoveBy(uint32_t& pos) {
    const uint32_t v = FetchCheckedWord(pos, true, kScriptVarCount, "variable operand outside 0-7");
    const uint32_t offset = FetchScriptWord(pos);
    if (!ScriptFaulted())
        AnimMoveBy(g_ScriptVars[v], static_cast<int16_t>(offset));
}
