// The town map and walking: the map files and their cells (more of the field comes with its own code).
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

// A map cell: bits 0-9 the tile, 0x4000 an entrance, 0x8000 passable. Stored little-endian in the map
// files and read into the buffer as they are, so the host must be little-endian too.
using MapCell = uint16_t;
static_assert(std::endian::native == std::endian::little, "map cells are read as stored");

constexpr MapCell kMapTileMask = 0x03FF;
constexpr MapCell kMapEntrance = 0x4000;
constexpr MapCell kMapPassable = 0x8000;

constexpr int kMapColumns = 80;
constexpr int kMapRows = 50;
constexpr size_t kMapFileBytes = kMapColumns * kMapRows * sizeof(MapCell);  // 8,000
constexpr size_t kMapBufferBytes = 32000;  // room for the three maps joined side by side
constexpr int kMapReadLimit = 8192;        // what one map load reads at most
constexpr int kMapFileCount = 3;

// The map files: the first town, the second town, the stretch of country joining them.
extern const char* const MapFileTable[kMapFileCount];

// The map buffer (kMapBufferBytes), allocated by the shared pictures' loader and released with them.
extern MapCell* g_MapBuffer;
// The first cell of the current map; always g_MapBuffer once a map has been loaded.
extern MapCell* g_MapCells;

// Reads map file n (0-2) into the map buffer. A missing file is reported by the buffer loader and
// leaves the buffer as it was; a number outside 0-2 or a missing buffer loads nothing.
void LoadMapFile(int n);

// Nonzero: the field's two on-screen buttons are off and its set-up leaves the cursor hidden.
extern uint8_t g_FieldButtonsOff;
