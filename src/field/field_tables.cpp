// The field's constant data: the places' walk positions.
#include "field/field.h"

// Entries 0-20 (first map) and 0-8 (second) lie inside the areas of the places with those numbers;
// the rest are positions the scripts walk to.
const MapPos WalkPositions1[kWalkPositionCount1] = {
    {26, 21},  {60, 7},   {64, 21},  {18, 36}, {72, 36}, {90, 23}, {108, 36}, {120, 23}, {128, 35},
    {128, 23}, {144, 36}, {150, 7},  {24, 84}, {52, 74}, {72, 74}, {94, 62},  {104, 48}, {114, 62},
    {100, 90}, {142, 90}, {149, 57}, {90, 64}, {87, 64}, {50, 49}, {114, 64},
};
const MapPos WalkPositions2[kWalkPositionCount2] = {
    {19, 32},  {13, 62},  {37, 91}, {89, 24}, {93, 62}, {133, 22}, {142, 42},
    {140, 70}, {137, 88}, {92, 63}, {96, 63}, {95, 68}, {92, 68},
};
