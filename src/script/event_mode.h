// The event mode: the entry into a place's event, the game clock, a place's picture, and the page
// flashes of the caption and transition instructions.
#pragma once

#include <cstdint>

// A place's area on a town map, in half-tiles, bounds inclusive.
struct AreaRect {
    uint8_t x0, x1, y0, y1;
};
// The event mode's states in table order, {state, step}: enter the area the walker stands on, then
// run the script; the enum and EventModeTick's dispatch come from it.
#define VELUNOR_EVENT_MODE_STATES(X) \
    X(kEventEnterArea, EnterArea)    \
    X(kEventRunScript, ScriptTick)

enum EventModeState : int32_t {
#define VELUNOR_EVENT_MODE_ENUM(state, step) state,
    VELUNOR_EVENT_MODE_STATES(VELUNOR_EVENT_MODE_ENUM)
#undef VELUNOR_EVENT_MODE_ENUM
        kEventModeStateCount
};
extern EventModeState g_EventModeState;

constexpr int kAreaCountMap1 = 21;
constexpr int kAreaCountMap2 = 9;
extern const AreaRect AreaRects1[kAreaCountMap1];
extern const AreaRect AreaRects2[kAreaCountMap2];

void EventModeTick();
void EnterArea();
// The first area of the current map that holds (x, y); 0 when none does.
int FindArea(int x, int y);
void AdvanceClock(uint32_t minutes);
void EnterPlace(const char* pictureName);
void ShowCaptionFlash(const char* text);
void FlashPagesSix();
void FlashTransitionA();
void FlashTransitionB();
void FlashTransitionStep();
