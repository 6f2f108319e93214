// The sub-operations of op 0x16 that subops.cpp builds, and the constant tables they read. The table
// of all 36 entries, `SubOpTable`, stays beside the opcode table in script_ops.cpp.
#pragma once

#include <cstdint>

#include "graphics/anim.h"

// The step scripts that sub-ops 0x03 and 0x06 put on the channel in variable 0.
constexpr int kAnimScriptsACount = 2;
constexpr int kAnimScriptsBCount = 1;
extern const AnimScriptEntry* const AnimScriptsA[kAnimScriptsACount];
extern const AnimScriptEntry* const AnimScriptsB[kAnimScriptsBCount];
// Steps before each script's marker.
extern const int AnimScriptsALengths[kAnimScriptsACount];
extern const int AnimScriptsBLengths[kAnimScriptsBCount];

// The place tour's stops by g_CounterA.
constexpr int kVisitLabelCount = 10;
extern const uint8_t VisitLabels[kVisitLabelCount];
// The tour's other labels: the late afternoon's way out and area 6's end of the tour.
constexpr uint8_t kVisitLateLabel = 0x9B;
constexpr uint8_t kVisitArea6Label = 0x9D;
// The places of the tour (bits 0-20 of g_VisitedPlaces) and the visits of place 17 it needs.
constexpr uint32_t kVisitAllPlaces = 0x1FFFFF;
constexpr int32_t kVisitTourPlace = 17;
constexpr int32_t kVisitTourVisits = 4;

// The schedule rows that sub-ops 0x00-0x02 touch: every row but the fallback row 31.
constexpr int kSubOpScheduleRows = 31;

void Op16ClearSlotsFromNow(uint32_t& pos);
void Op16BumpCounts(uint32_t& pos);
void Op16ResetCounts(uint32_t& pos);
void Op16SetAnimScriptA(uint32_t& pos);
void Op16WaitAnimEnd(uint32_t& pos);
void Op16Nop05(uint32_t& pos);
void Op16SetAnimScriptB(uint32_t& pos);
void Op16TextAnimated(uint32_t& pos);
void Op16AnimDrawCel(uint32_t& pos);
void Op16AnimDrawOffset(uint32_t& pos);
void Op16Delay60(uint32_t& pos);
void Op16ShowAndDelay60(uint32_t& pos);
void Op16SwapLayers(uint32_t& pos);
void Op16GotoIfPlace(uint32_t& pos);
void Op16EnterField(uint32_t& pos);
void Op16TextBlink(uint32_t& pos);
void Op16TextWait(uint32_t& pos);
void Op16TextStroll(uint32_t& pos);
void Op16ShowPlacePicture(uint32_t& pos);
void Op16VisitSequence(uint32_t& pos);
void Op16GotoIfEvening(uint32_t& pos);
void Op16MarkVisited(uint32_t& pos);
void Op16GotoIfPlace10(uint32_t& pos);
void Op16AnimDrawCel1F(uint32_t& pos);
void Op16IdleClickWait(uint32_t& pos);
void Op16ResetAnimStep(uint32_t& pos);
void Op16AnimClickWait(uint32_t& pos);
