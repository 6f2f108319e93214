// The instructions 0x00-0x3F that load and draw pictures, layers and sprite channels, choose texts by
// the story flags and the rotation, branch by the clock, and start a scripted walk; and the small
// tables they read.
#pragma once

#include <cstdint>

// Work-surface number by the operand 0-2 of ops 0x22 and 0x23.
constexpr int kWorkIndexCount = 3;
extern const int WorkIndex[kWorkIndexCount];

// Op 0x34's half-hour masks by min(day, 7) - 2, three bytes low first, bit k - 1 = slot k. The day-6
// row is cleared by its first hit and stays cleared while the program runs.
constexpr int kSlotBranchDays = 6;
constexpr int kSlotBranchDay6 = 4;
extern uint8_t SlotBranchMasks[kSlotBranchDays][3];
// Op 0x34's labels: the first hit of a day (days 2-6), later hits by selector 1-3, misses by count 0-2.
constexpr int kSlotFirstHitDays = 5;
extern const uint8_t SlotFirstHitLabels[kSlotFirstHitDays];
extern const uint8_t SlotRepeatLabels[3];
extern const uint8_t SlotMissLabels[3];

void OpLoadLayer(uint32_t& pos);              // 0x00
void OpLoadAnimSheet(uint32_t& pos);          // 0x01
void OpAnimPlay(uint32_t& pos);               // 0x05
void OpAnimStop(uint32_t& pos);               // 0x06
void OpAnimPause(uint32_t& pos);              // 0x07
void OpLayerShow(uint32_t& pos);              // 0x08
void OpLayerErase(uint32_t& pos);             // 0x09
void OpLayerCaptureAndShow(uint32_t& pos);    // 0x0A
void OpLayerEraseBoth(uint32_t& pos);         // 0x0B
void OpShowPicture(uint32_t& pos);            // 0x0D
void OpCopyPictureWindow(uint32_t& pos);      // 0x0E
void OpClearPictureWindow(uint32_t& pos);     // 0x0F
void OpRestorePalette10(uint32_t& pos);       // 0x10
void OpRestorePalette11(uint32_t& pos);       // 0x11
void OpRestorePalette12(uint32_t& pos);       // 0x12
void OpRestorePalette13(uint32_t& pos);       // 0x13
void OpRestorePalette14(uint32_t& pos);       // 0x14
void OpRestorePalette15(uint32_t& pos);       // 0x15
void OpShowCursor(uint32_t& pos);             // 0x18
void OpHideCursor(uint32_t& pos);             // 0x19
void OpEndOfDayCheck(uint32_t& pos);          // 0x1B
void OpDrawOnHidden(uint32_t& pos);           // 0x1F
void OpDrawOnShown(uint32_t& pos);            // 0x20
void OpLoadSpriteSetMa08(uint32_t& pos);      // 0x21
void OpGrabToWork(uint32_t& pos);             // 0x22
void OpPutFromWork(uint32_t& pos);            // 0x23
void OpShowPictureFileHidden(uint32_t& pos);  // 0x24
void OpTextByFlag9(uint32_t& pos);            // 0x26
void OpTextByFlag6(uint32_t& pos);            // 0x27
void OpGotoByTimeOfDay(uint32_t& pos);        // 0x28
void OpTextByFlag9Bit1(uint32_t& pos);        // 0x29
void OpTextBySelector(uint32_t& pos);         // 0x2A
void OpEnterPlace(uint32_t& pos);             // 0x2C
void OpTextRotate(uint32_t& pos);             // 0x2F
void OpTextPair(uint32_t& pos);               // 0x30
void OpAdvanceClock(uint32_t& pos);           // 0x32
void OpSlotBranch(uint32_t& pos);             // 0x34
void OpRestorePalette38(uint32_t& pos);       // 0x38
void OpLoadAnimFile(uint32_t& pos);           // 0x3A
void OpRestorePalette3B(uint32_t& pos);       // 0x3B
void OpRestorePalette3C(uint32_t& pos);       // 0x3C
void OpWalkTo(uint32_t& pos);                 // 0x3F
