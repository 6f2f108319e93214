// The event mode: the entry into a place's event, the game clock, a place's picture, and the page
// flashes of the caption and transition instructions.
#pragma once

#include <cstdint>

// A place's area on a town map, in half-tiles, bounds inclusive.
struct AreaRect {
    uint8_t x0, x1, y0, y1;
};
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
