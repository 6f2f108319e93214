// The town map and walking: the map files and their cells (more of the field comes with its own code).
#pragma once

#include <cstddef>
#include <cstdint>

#include "shell/play_state.h"  // MapCell and the map buffer

constexpr MapCell kMapTileMask = 0x03FF;
constexpr MapCell kMapEntrance = 0x4000;
constexpr MapCell kMapPassable = 0x8000;

constexpr int kMapColumns = 80;
constexpr int kMapRows = 50;
constexpr size_t kMapFileBytes = kMapColumns * kMapRows * sizeof(MapCell);  // 8,000
constexpr int kMapReadLimit = 8192;                                         // what one map load reads at most
constexpr int kMapFileCount = 3;

// The map files: the first town, the second town, the stretch of country joining them.
extern const char* const MapFileTable[kMapFileCount];

// Nonzero: the field's two on-screen buttons are off and its set-up leaves the cursor hidden.
extern uint8_t g_FieldButtonsOff;
