// The instructions 0x40-0x98 and their tables: the day machinery, the file switches, the captions and
// title cards, the inline animation descriptors, and the rest of the upper half of the instruction set.
// The handlers are the ones OpcodeTable holds; some are also called as plain routines by the scenes.
#pragma once

#include <cstdint>

#include "graphics/anim.h"

// ---- the day machinery ------------------------------------------------------------------------------

// Op 0x40's rows for days 2-13: the label of a full day and the counts it needs.
struct DayEndRow {
    uint8_t label;
    uint8_t needA;  // g_CounterA
    uint8_t needB;  // g_CounterB
};
constexpr int kDayEndFirstDay = 2;
constexpr int kDayEndRowCount = 12;
extern const DayEndRow DayEndTable[kDayEndRowCount];

// Op 0x49's hooks for days 2-14.
using DayHook = void (*)();
constexpr int kDayHookCount = 13;
extern const DayHook DayHooks[kDayHookCount];
void DayHookDefault();
// The last day starts with no place visited and an empty schedule.
void DayHookLastDay();

extern int32_t g_SavedWalkSpeed;
// Op 0x42's first name, kept while the main file's load overwrites the instruction.
constexpr int kAppendNameBytes = 20;
extern char g_AppendName[kAppendNameBytes];

// ---- the day-title card -----------------------------------------------------------------------------

// Cell codes in the glyph sheet: high byte y (pixels), low byte x (8-pixel columns). Glyphs 0-9 are the
// digits, 10 and 11 the title's two glyphs, 12 a blank.
constexpr int kDayTitleGlyphCount = 13;
extern const uint32_t DayTitleGlyphCells[kDayTitleGlyphCount];
constexpr int kDayTitleGlyphWidth = 80;
constexpr int kDayTitleGlyphHeight = 30;
constexpr int32_t kDayTitleFirstCell = 0x2F8F;  // (120, 152)
extern const char* const kDayTitleSheet;        // "FONT.BMP"
// The five glyphs of a day's card: 4, glyph 10, tens digit (blank for none), units digit, glyph 11.
void DayTitleGlyphs(int32_t day, int out[5]);

// ---- the inline animation descriptor ----------------------------------------------------------------

// The one record ops 0x72 and 0x93 build; AnimLoad copies what it needs, so each load reuses it.
extern AnimDesc g_InlineAnimDesc;

// ---- the handlers -----------------------------------------------------------------------------------

void OpDayEnd(uint32_t& pos);
void OpSetSaveMenu(uint32_t& pos);
void OpLoadEventFiles(uint32_t& pos);
void OpSetFieldButtonsOff(uint32_t& pos);
void OpScheduleTest(uint32_t& pos);
void OpSetWalkerPos(uint32_t& pos);
void OpNewDay(uint32_t& pos);
void OpSetCalendar(uint32_t& pos);
void OpShowPictureFile(uint32_t& pos);
void OpWait200(uint32_t& pos);
void OpFadeOut50(uint32_t& pos);
void OpFadeIn51(uint32_t& pos);
void OpLoadSpriteSetMa32(uint32_t& pos);
void OpShowOtherPage(uint32_t& pos);
void OpSetParty(uint32_t& pos);
void OpClearWindow(uint32_t& pos);
void OpLoadLayer56(uint32_t& pos);
void OpFadeIn57(uint32_t& pos);
void OpCopyShownToHidden(uint32_t& pos);
void OpListReset(uint32_t& pos);
void OpListSetup(uint32_t& pos);
void OpTextWithListBusy(uint32_t& pos);
void OpWalkToPosition(uint32_t& pos);
void OpWaitListIdle(uint32_t& pos);
void OpFlashWork(uint32_t& pos);
void OpCaption(uint32_t& pos);
void OpCaptionCard(uint32_t& pos);
void OpDayTitle(uint32_t& pos);
void OpResetAnims(uint32_t& pos);
void OpSetCostume(uint32_t& pos);
void OpClearDrawPage(uint32_t& pos);
void OpTextWalkSequence(uint32_t& pos);
void OpWideMapScroll(uint32_t& pos);
void OpLoadAnimRecord(uint32_t& pos);
void OpEndGame(uint32_t& pos);
void OpWaitListIdleClear(uint32_t& pos);
void OpTextWithListBusyWait(uint32_t& pos);
void OpShowAndClickWait(uint32_t& pos);
void OpAnimHold(uint32_t& pos);
void OpFlashB(uint32_t& pos);
void OpFlashA(uint32_t& pos);
void OpLayerMove(uint32_t& pos);
void OpAnimMoveBy(uint32_t& pos);
void OpTextAfterCopy(uint32_t& pos);
void OpSetWalkSpeed(uint32_t& pos);
void OpRestoreWalkSpeed(uint32_t& pos);
void OpSetFieldMusic(uint32_t& pos);
void OpSetListBusy(uint32_t& pos);
void OpWait(uint32_t& pos);
void OpNop8C(uint32_t& pos);
void OpFadeOut8D(uint32_t& pos);
void OpFlashB90(uint32_t& pos);
void OpLoadAnimRecordSameFile(uint32_t& pos);
void OpReplayBackToMenu(uint32_t& pos);
void OpShowText96(uint32_t& pos);
void OpClickWait(uint32_t& pos);
