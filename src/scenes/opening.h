// The opening: scene mode 49 runs the byte-code file "OPEN_SUB.DAT" through an interpreter of its
// own (its own state machine and opcode table; many opcodes run the event scripts' handlers) over the
// event-script buffer, then writes the unlock file and hands on to the list sequence.
#pragma once

#include <cstdint>

#include "graphics/anim.h"
#include "graphics/graphics.h"
#include "script/opening_signatures.h"

extern const char* const kOpeningScriptName;  // "OPEN_SUB.DAT"

// The opening interpreter's states in table order, {state, step}: load, run, then the waits. The
// enum, OpeningStateTable and OpeningStateNames all come from this list.
#define VELUNOR_OPENING_STATES(X)                        \
    X(kOpeningLoad, OpeningScriptLoad)                   \
    X(kOpeningRun, OpeningScriptRun)                     \
    X(kOpeningWaitText, OpeningWaitText)                 \
    X(kOpeningWaitTextFlipping, OpeningWaitTextFlipping) \
    X(kOpeningWaitFieldEvent, OpeningWaitFieldEvent)     \
    X(kOpeningWaitWalkEnd, OpeningWaitWalkEnd)           \
    X(kOpeningWaitCountdown, OpeningWaitCountdown)       \
    X(kOpeningWaitListIdle, OpeningWaitListIdle)         \
    X(kOpeningWaitWalkerCreep, OpeningWaitWalkerCreep)   \
    X(kOpeningWaitCompanionCreep, OpeningWaitCompanionCreep)

enum OpeningState : int32_t {
#define VELUNOR_OPENING_ENUM(state, step) state,
    VELUNOR_OPENING_STATES(VELUNOR_OPENING_ENUM)
#undef VELUNOR_OPENING_ENUM
        kOpeningStateCount
};

// The prologue's last mode sets kOpeningLoad.
extern OpeningState g_OpeningScriptState;
// Steps the walker or the companion crept during a text (states 8 and 9).
extern uint8_t g_CreepCount;
// Set when the opening has run to its end (or ended early on a missing or broken script); cleared
// when it starts. This, not the end marker 5 in variable 0, says the opening is done.
extern int32_t g_OpeningCompleted;
// Bytes of the opening script in the buffer: its reads and jumps stay inside them.
extern uint32_t g_OpeningScriptSize;

using OpeningStep = void (*)();
extern const OpeningStep OpeningStateTable[kOpeningStateCount];
extern const char* const OpeningStateNames[kOpeningStateCount];
using OpeningHandler = void (*)(uint32_t& pos);
extern const OpeningHandler OpeningOpTable[opening::kOpcodeCount];

void OpeningScriptLoad();
void OpeningScriptRun();
void OpeningWaitText();
void OpeningWaitTextFlipping();
void OpeningWaitFieldEvent();
void OpeningWaitWalkEnd();
void OpeningWaitCountdown();
void OpeningWaitListIdle();
void OpeningWaitWalkerCreep();
void OpeningWaitCompanionCreep();
void OpeningFlipStep();
void OpeningCreepStep(int bit);

// ---- the built-in operand tables -------------------------------------------------------------------

constexpr int kOpeningLayerRecordCount = 21;
constexpr int kOpeningMessageFileCount = 9;
constexpr int kOpeningPictureCount = 58;
constexpr int kOpeningSelectPictureCount = 1;
constexpr int kOpeningAnimRecordCount = 21;
constexpr int kOpeningKeyedAnimRecordCount = 21;
constexpr int kOpeningAnimScriptCount = 3;
constexpr int kOpeningDrawScriptCount = 3;
constexpr int kOpeningPlaceWalkCount = 9;
constexpr int kOpeningWalkTargetCount = 7;
constexpr int kOpeningPlaceCount = 6;
constexpr int kOpeningGrabRecordCount = 2;
constexpr int kOpeningFlipDelayCount = 7;  // six delays and the restart marker
constexpr int32_t kOpeningFlipRestart = 0xFFFF;

struct OpeningGrabRecord {
    PackedPos pos;
    int32_t width, height;
};

// Empty entries are null names and rows without a step script; the interpreter refuses them.
extern const LayerDesc OpeningLayerRecords[kOpeningLayerRecordCount];
extern const char* const OpeningMessageFiles[kOpeningMessageFileCount];
extern const char* const OpeningPictures[kOpeningPictureCount];
extern const char* const OpeningSelectPictures[kOpeningSelectPictureCount];
extern const AnimDesc OpeningAnimRecords[kOpeningAnimRecordCount];
extern const AnimDescKeyed OpeningKeyedAnimRecords[kOpeningKeyedAnimRecordCount];
extern const AnimScriptEntry* const OpeningAnimScripts[kOpeningAnimScriptCount];
extern const AnimScriptEntry* const OpeningDrawScripts[kOpeningDrawScriptCount];
extern const uint8_t OpeningPlaceWalks[kOpeningPlaceWalkCount][4];
extern const uint8_t OpeningWalkTargets[kOpeningWalkTargetCount][2];
extern const char* const OpeningPlaces[kOpeningPlaceCount];
extern const OpeningGrabRecord OpeningGrabRecords[kOpeningGrabRecordCount];
extern const int32_t OpeningFlipDelays[kOpeningFlipDelayCount];
extern const LayerDesc OpeningFlashLayer;
// The opening's own step scripts O1-O7 (the rest are the shared ones).
extern const AnimScriptEntry kOpeningStepO1[];
extern const AnimScriptEntry kOpeningStepO3[];
extern const AnimScriptEntry kOpeningStepO4[];
extern const AnimScriptEntry kOpeningStepO5[];
extern const AnimScriptEntry kOpeningStepO7[];
