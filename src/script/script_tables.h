// The constant tables that turn the event scripts' index operands into file names and descriptors.
// Each row's index is part of the script format.
#pragma once

#include "graphics/anim.h"
#include "graphics/graphics.h"

// Full-screen pictures by index.
constexpr int kPictureNameCount = 21;
extern const char* const PictureNames[kPictureNameCount];

// The picture of each place, one table per town map.
constexpr int kPlaceCountMap1 = 21;
constexpr int kPlaceCountMap2 = 9;
extern const char* const PlacePicturesMap1[kPlaceCountMap1];
extern const char* const PlacePicturesMap2[kPlaceCountMap2];
// The place picture of an area on map 0 (first town) or 1 (second town); null past either table.
const char* PlacePicture(int map, int area);

constexpr int kLayerRecordCount = 51;
extern const LayerDesc LayerRecords[kLayerRecordCount];

// Sprite sheets by index; some rows are empty (null).
constexpr int kAnimSheetCount = 47;
extern const char* const AnimSheetNames[kAnimSheetCount];

constexpr int kAnimDescCount = 53;
extern const AnimDescKeyed AnimDescs[kAnimDescCount];

// Unkeyed animation records (the loader keys them 162); an empty row has no step script.
constexpr int kAnimRecordCount = 25;
extern const AnimDesc AnimRecords[kAnimRecordCount];

// The step scripts of the descriptors (F to I) and of the records (A to E). E ends in the end marker,
// the others in the loop marker.
extern const AnimScriptEntry kStepScriptF[];
extern const AnimScriptEntry kStepScriptG[];
extern const AnimScriptEntry kStepScriptH[];
extern const AnimScriptEntry kStepScriptI[];
extern const AnimScriptEntry kStepScriptA[];
extern const AnimScriptEntry kStepScriptB[];
extern const AnimScriptEntry kStepScriptC[];
extern const AnimScriptEntry kStepScriptD[];
extern const AnimScriptEntry kStepScriptE[];
// Steps before the marker, in the order F, G, H, I, A, B, C, D, E.
constexpr int kStepScriptCount = 9;
extern const int kStepScriptLengths[kStepScriptCount];
