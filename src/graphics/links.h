// What graphics needs of the layers above it: the event scripts' calendar, message mode byte and
// variables, and the field's map loader. The shell points it at their own at start-up
// (InstallLayerLinks).
#pragma once

#include <cstdint>

// The game clock: six signed 32-bit fields in this order; RedrawFlags marks what changed (the panel
// draws all anyway).
struct Calendar {
    int32_t Month;
    int32_t Day;
    int32_t Hour;
    int32_t Minute;
    int32_t Weekday;
    int32_t RedrawFlags;
};

// The message typewriter's mode byte: bit 0 auto-advance, bit 2 the prompt mark's blink phase, bit 7
// text goes to both pages.
constexpr uint8_t kMessageAutoAdvance = 0x01;
constexpr uint8_t kMessageBlinkPhase = 0x04;
constexpr uint8_t kMessageBothPages = 0x80;

// The event scripts' eight 32-bit variables; the sprite-channel loads store channel numbers in them.
constexpr int kScriptVarCount = 8;

struct GraphicsLinks {
    Calendar* calendar;     // g_Calendar, which the status panel draws
    uint8_t* messageFlags;  // g_MessageFlags, which text output follows and the flash sets
    int32_t* scriptVars;    // g_ScriptVars
    // Reads map file n (0-2) into the map buffer (the field's): the shared pictures' loader loads the
    // first one when it has made the buffer.
    void (*LoadMapFile)(int n);
};
extern GraphicsLinks g_GraphicsLinks;
