// The hot-spot and name-plate tables, as the hit test and the plates choose among them.
#pragma once

#include <vector>

#include "field/field.h"

struct PlateSource {
    int x, y;  // the plate's corner in pixels
    const char* utf8;
    bool shiftJis;  // stored as Shift-JIS bytes rather than CP950
};
struct PlateSources {
    const PlateSource* entries;
    int count;
};
struct HotspotTables {
    HotspotList town1, town2, gallery, slots;
    PlateSources town1Plates, town2Plates, galleryPlates, slotPlates, musicPlates;
};
const HotspotTables& Hotspots();
// The records of a plate table, converted on first use.
const PlateRecord* PlateRecords(const PlateSources& table, int* count);
