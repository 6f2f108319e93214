// What the demo picture generator and the demo map converter agree on: the layout of the two tile
// sheets, so a map source can name its tiles instead of numbering them.
#pragma once

#include <cstring>

namespace demoart {

constexpr int kTileSize = 16;
constexpr int kSheetColumns = 20;
constexpr int kSheetRows = 8;
constexpr int kSheetWidth = kSheetColumns * kTileSize;  // 320
constexpr int kSheetHeight = kSheetRows * kTileSize;    // 128
constexpr int kSheetTiles = kSheetColumns * kSheetRows;

// Rows 0-1: the ground and buildings.
enum Tile : int {
    kGrass = 0,
    kGrassTufts,
    kFlowers,
    kTree,
    kBush,
    kRoad,
    kPath,
    kSand,
    kWater,
    kRipple,
    kBridge,
    kWall,
    kWindow,
    kRoof,
    kRoofRidge,
    kDoor,
    kFence,
    kRock,
    kField,
    kPlaza,
    kLamp,
    kHedge,
    kShore,
    kCount
};

// Rows 2-6: sign plates with the printable ASCII characters, so maps can carry words.
constexpr int kFontTileBase = 40;
constexpr int kFontTileCount = 95;
inline constexpr int FontTile(char c) {
    return (c < 0x20 || c > 0x7E) ? kFontTileBase + ('?' - 0x20) : kFontTileBase + (c - 0x20);
}

// Row 7: the sheet's own name, written across its first tiles.
constexpr int kLabelTileBase = 140;
constexpr int kLabelTileCount = 6;

struct TileName {
    const char* name;
    int tile;
};

inline constexpr TileName kTileNames[] = {
    {"grass", kGrass},   {"tufts", kGrassTufts}, {"flowers", kFlowers}, {"tree", kTree},
    {"bush", kBush},     {"road", kRoad},        {"path", kPath},       {"sand", kSand},
    {"water", kWater},   {"ripple", kRipple},    {"bridge", kBridge},   {"wall", kWall},
    {"window", kWindow}, {"roof", kRoof},        {"ridge", kRoofRidge}, {"door", kDoor},
    {"fence", kFence},   {"rock", kRock},        {"field", kField},     {"plaza", kPlaza},
    {"lamp", kLamp},     {"hedge", kHedge},      {"shore", kShore},
};
static_assert(sizeof(kTileNames) / sizeof(kTileNames[0]) == kCount);

// The tile of a name, or -1.
inline int TileByName(const char* name) {
    for (const TileName& t : kTileNames)
        if (std::strcmp(t.name, name) == 0)
            return t.tile;
    return -1;
}

}  // namespace demoart
