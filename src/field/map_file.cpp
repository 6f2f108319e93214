// The map files and the map buffer.
#include "display/debug.h"
#include "field/field.h"
#include "script/script.h"

const char* const MapFileTable[kMapFileCount] = {"qor1_1.map", "qor1_2.map", "qor1_3.map"};

MapCell* g_MapBuffer = nullptr;
MapCell* g_MapCells = nullptr;

void LoadMapFile(int n) {
    if (n < 0 || n >= kMapFileCount) {
        DebugPrint("LoadMapFile: no map file %d", n);
        return;
    }
    if (g_MapBuffer)
        LoadFileToBuffer(MapFileTable[n], g_MapBuffer, kMapReadLimit);
    g_MapCells = g_MapBuffer;
}
