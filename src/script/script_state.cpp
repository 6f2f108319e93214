#include "script/script.h"

std::atomic<int32_t> g_ScriptState{0};

uint8_t g_MessageFlags = 0;
// Month 4, day 1, 6:00, weekday 0 until a game sets the clock.
Calendar g_Calendar = {4, 1, 6, 0, 0, 0};
SaveBlock g_SaveBlock = {};
