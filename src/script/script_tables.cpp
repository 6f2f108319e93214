// The tables the event scripts index by operand: full-screen pictures, place pictures, layer records,
// animation sheets with their keyed descriptors, animation records and their step scripts. Stored
// scripts depend on the order of every row.
#include "script/script_tables.h"

#include <iterator>

// ---- step scripts of the descriptors and records ---------------------------------------------------

const AnimScriptEntry kStepScriptF[] = {
    {0, 5},   {1, 5}, {2, 5},   {1, 5}, {0, 100}, {4, 4}, {0, 5}, {4, 4},   {0, 60},  {4, 4},
    {0, 5},   {4, 4}, {0, 100}, {0, 5}, {1, 5},   {2, 5}, {1, 5}, {0, 100}, {3, 50},  {0, 100},
    {1, 5},   {2, 5}, {1, 5},   {0, 0}, {0, 30},  {1, 5}, {2, 5}, {1, 5},   {0, 100}, {3, 35},
    {0, 100}, {1, 5}, {2, 5},   {1, 5}, {0, 100}, {1, 5}, {2, 5}, {1, 5},   {0, 0},   kAnimLoop};
// Holds the same entries as the tail of kStepScriptF from its {0, 30} entry onward, kAnimLoop
// included. AnimDescs rows 3, 4, 15 and 16 use it, while kStepScriptF itself serves rows 18, 28
// and 34. Each script here ends in kAnimLoop or kAnimEnd, and kStepScriptLengths leaves that
// terminator out of its count.
const AnimScriptEntry kStepScriptG[] = {{0, 30},  {1, 5}, {2, 5}, {1, 5},   {0, 100}, {3, 35},
                                        {0, 100}, {1, 5}, {2, 5}, {1, 5},   {0, 100}, {1, 5},
                                        {2, 5},   {1, 5}, {0, 0}, kAnimLoop};
// Thirteen entries before kAnimLoop; AnimDescs row 13 is its only user in these tables.
const AnimScriptEntry kStepScriptH[] = {{4, 10}, {3, 5},  {2, 5},   {3, 5}, {4, 150}, {3, 5}, {2, 5},
                                        {1, 5},  {0, 50}, {4, 100}, {3, 5}, {2, 5},   {3, 5}, kAnimLoop};
// Eight entries before kAnimLoop; AnimDescs row 29 is its only user.
const AnimScriptEntry kStepScriptI[] = {{0, 5},  {1, 5},  {0, 90}, {1, 5},   {0, 60},
                                        {2, 35}, {0, 90}, {1, 5},  kAnimLoop};
// Six entries alternating 0 and 1 before kAnimLoop; AnimRecords row 9 is its only user.
const AnimScriptEntry kStepScriptA[] = {{0, 5}, {1, 4}, {0, 90}, {1, 4}, {0, 150}, {1, 4}, kAnimLoop};
// The four-entry cycle 0, 1, 2, 3 repeated five times, twenty entries in all, then kAnimLoop;
// AnimRecords row 15 uses it.
const AnimScriptEntry kStepScriptB[] = {{0, 5}, {1, 5}, {2, 5}, {3, 5}, {0, 5}, {1, 5}, {2, 5},
                                        {3, 5}, {0, 5}, {1, 5}, {2, 5}, {3, 5}, {0, 5}, {1, 5},
                                        {2, 5}, {3, 5}, {0, 5}, {1, 5}, {2, 5}, {3, 5}, kAnimLoop};
// The shortest script: two entries then kAnimLoop, so its recorded length is 3 - 1 = 2.
// AnimRecords row 19 uses it.
const AnimScriptEntry kStepScriptC[] = {{0, 30}, {1, 30}, kAnimLoop};
// Eighteen entries whose first five match kStepScriptF's first five; AnimRecords row 24 uses it.
const AnimScriptEntry kStepScriptD[] = {{0, 5}, {1, 5}, {2, 5},   {1, 5}, {0, 100}, {0, 5}, {1, 5},
                                        {2, 5}, {1, 5}, {0, 100}, {1, 5}, {2, 5},   {1, 5}, {0, 100},
                                        {1, 5}, {2, 5}, {1, 5},   {0, 0}, kAnimLoop};
// The same 0-3 cycle as kStepScriptB, but six times over (24 entries) and closed by kAnimEnd
// instead of kAnimLoop. AnimRecords rows 15 and 16 match in every other field and differ only in
// which of these two scripts they run.
const AnimScriptEntry kStepScriptE[] = {
    {0, 5}, {1, 5}, {2, 5}, {3, 5}, {0, 5}, {1, 5}, {2, 5}, {3, 5}, {0, 5}, {1, 5}, {2, 5}, {3, 5},  {0, 5},
    {1, 5}, {2, 5}, {3, 5}, {0, 5}, {1, 5}, {2, 5}, {3, 5}, {0, 5}, {1, 5}, {2, 5}, {3, 5}, kAnimEnd};
// Each length is the array's element count minus one for its terminator, so kStepScriptF's 40
// entries give 39 and kStepScriptG's 16 give 15. The rows run F, G, H, I, A, B, C, D, E, so a
// length's index is its position in this list, not its letter.
const int kStepScriptLengths[kStepScriptCount] = {
    static_cast<int>(std::size(kStepScriptF)) - 1, static_cast<int>(std::size(kStepScriptG)) - 1,
    static_cast<int>(std::size(kStepScriptH)) - 1, static_cast<int>(std::size(kStepScriptI)) - 1,
    static_cast<int>(std::size(kStepScriptA)) - 1, static_cast<int>(std::size(kStepScriptB)) - 1,
    static_cast<int>(std::size(kStepScriptC)) - 1, static_cast<int>(std::size(kStepScriptD)) - 1,
    static_cast<int>(std::size(kStepScriptE)) - 1,
};

// ---- pictures ------------------------------------------------------------------------------------

const char* const PictureNames[kPictureNameCount] = {
    "H01.BMP",  // 0
    "H05.BMP",  // 1
    "H06.BMP",  // 2
    "H13.BMP",  // 3
    "H14.BMP",  // 4
    "H15.BMP",  // 5
    "H16.BMP",  // 6
    "H17.BMP",  // 7
    "H19.BMP",  // 8
    "H21.BMP",  // 9
    "H23.BMP",  // 10
    "H29.BMP",  // 11
    "H30.BMP",  // 12
    "H32.BMP",  // 13
    "H33.BMP",  // 14
    "H34.BMP",  // 15
    "H35.BMP",  // 16
    "H36.BMP",  // 17
    "H37.BMP",  // 18
    "H70.BMP",  // 19
    "H18.BMP",  // 20
};

// Indexed by area when PlacePicture is asked for map 0, so areas 0-20 are the only ones that yield
// a name. H16.BMP and H18.BMP at rows 10 and 11 also appear in PictureNames at 6 and 20.
const char* const PlacePicturesMap1[kPlaceCountMap1] = {
    "H08.BMP",  // 0
    "H09.BMP",  // 1
    "H07.BMP",  // 2
    "H24.BMP",  // 3
    "H39.BMP",  // 4
    "H04.BMP",  // 5
    "H22.BMP",  // 6
    "H12.BMP",  // 7
    "H20.BMP",  // 8
    "H38.BMP",  // 9
    "H16.BMP",  // 10
    "H18.BMP",  // 11
    "H27.BMP",  // 12
    "H26.BMP",  // 13
    "H31.BMP",  // 14
    "H10.BMP",  // 15
    "H03.BMP",  // 16
    "H02.BMP",  // 17
    "H28.BMP",  // 18
    "H11.BMP",  // 19
    "H25.BMP",  // 20
};

// Indexed by area for map 1. It has nine names, so areas 0-8 are the only ones for which
// PlacePicture returns a name on this map.
const char* const PlacePicturesMap2[kPlaceCountMap2] = {
    "H58.BMP",  // 0
    "H62.BMP",  // 1
    "H65.BMP",  // 2
    "H56.BMP",  // 3
    "H51.BMP",  // 4
    "H55.BMP",  // 5
    "H54.BMP",  // 6
    "H52.BMP",  // 7
    "H43.BMP",  // 8
};

// {colour key, file, PackedPos}; a negative position puts the layer partly left of the screen.
const LayerDesc LayerRecords[kLayerRecordCount] = {
    {80, "QOR02A.BMP", 0},   // 0
    {63, "MC01.BMP", 0},     // 1
    {63, "MC02.BMP", 0},     // 2
    {194, "MA30_A.BMP", 0},  // 3
    {194, "MA30_B.BMP", 0},  // 4
    {63, "MC02.BMP", -25},   // 5
    {200, "MC06.BMP", 0},    // 6
    {63, "MC07.BMP", 0},     // 7
    {63, "MC08.BMP", 0},     // 8
    {63, "MC09.BMP", 0},     // 9
    {200, "MC10.BMP", -9},   // 10
    {63, "MC11.BMP", 0},     // 11
    {194, "MC12.BMP", 0},    // 12
    {63, "MC30.BMP", -6},    // 13
    {63, "MC14.BMP", -5},    // 14
    {0, "SK04.BMP", 0},      // 15
    {63, "MC16.BMP", -5},    // 16
    {63, "MC17.BMP", 0},     // 17
    {63, "MC17.BMP", 0},     // 18
    {194, "MC39.BMP", 0},    // 19
    {63, "MC20.BMP", 0},     // 20
    {63, "MC21.BMP", 0},     // 21
    {63, "MC22.BMP", 0},     // 22
    {200, "MC23.BMP", -3},   // 23
    {200, "MC24.BMP", 0},    // 24
    {10, "WAKU.BMP", 0},     // 25
    {63, "K05_B.BMP", 0},    // 26
    {63, "MC27.BMP", 0},     // 27
    {1, "MC28.BMP", 0},      // 28
    {63, "MC13.BMP", 0},     // 29
    {63, "MC30.BMP", 0},     // 30
    {63, "MC31.BMP", 0},     // 31
    {63, "MC32.BMP", 0},     // 32
    {238, "MC33.BMP", 0},    // 33
    {63, "MC80.BMP", 0},     // 34
    {63, "MC33A.BMP", 0},    // 35
    {63, "MC36.BMP", 0},     // 36
    {63, "MC37.BMP", 0},     // 37
    {63, "MC38.BMP", 0},     // 38
    {194, "MC39.BMP", 0},    // 39
    {200, "MC40.BMP", 0},    // 40
    {63, "MC41.BMP", 0},     // 41
    {238, "MC42.BMP", 0},    // 42
    {63, "MC43.BMP", 0},     // 43
    {0, "SK04A.BMP", 0},     // 44
    {63, "MC45.BMP", 0},     // 45
    {63, "MC82.BMP", 0},     // 46
    {63, "RN16.BMP", 0},     // 47
    {63, "SIN30A.BMP", 0},   // 48
    {188, "EN02B.BMP", 0},   // 49
    {162, "EN02.BMP", 0},    // 50
};

// Rows without a name are never loaded.
const char* const AnimSheetNames[kAnimSheetCount] = {
    nullptr,        // 0
    "MA01.BMP",     // 1
    "MA02.BMP",     // 2
    "MA30A_A.BMP",  // 3
    "MA30B_B.BMP",  // 4
    "MA30C.BMP",    // 5
    "MA06.BMP",     // 6
    "MA07.BMP",     // 7
    "MA08.BMP",     // 8
    "MA09.BMP",     // 9
    "MA10.BMP",     // 10
    "MA11.BMP",     // 11
    "MA12.BMP",     // 12
    nullptr,        // 13
    "MA14.BMP",     // 14
    nullptr,        // 15
    "MA16.BMP",     // 16
    "MA17.BMP",     // 17
    "MA17.BMP",     // 18
    "MA39.BMP",     // 19
    "MA20.BMP",     // 20
    "MA21.BMP",     // 21
    "MA22.BMP",     // 22
    "MA23.BMP",     // 23
    "MA24.BMP",     // 24
    nullptr,        // 25
    nullptr,        // 26
    "MA27.BMP",     // 27
    "MA28.BMP",     // 28
    "MA13.BMP",     // 29
    "MA30.BMP",     // 30
    "MA31.BMP",     // 31
    "MA32.BMP",     // 32
    "MA33.BMP",     // 33
    "MA33A.BMP",    // 34
    nullptr,        // 35
    "MA36.BMP",     // 36
    "MA37.BMP",     // 37
    "MA38.BMP",     // 38
    "MA39.BMP",     // 39
    nullptr,        // 40
    "MA41.BMP",     // 41
    "MA42.BMP",     // 42
    "MA43.BMP",     // 43
    nullptr,        // 44
    "MA45.BMP",     // 45
    "MA82.BMP",     // 46
};

// {key, {cels, cel width in 8-pixel columns, cel height, sheet PackedPos, unused, screen PackedPos,
// step script}}
const AnimDescKeyed AnimDescs[kAnimDescCount] = {
    {63, {3, 12, 48, 0, 0, 3894, AnimScripts[0]}},      // 0
    {63, {3, 12, 80, 12800, 0, 3894, AnimScripts[0]}},  // 1
    {63, {3, 12, 80, 6400, 0, 3894, AnimScripts[0]}},   // 2
    {200, {4, 10, 64, 0, 0, 3874, kStepScriptG}},       // 3
    {10, {4, 14, 48, 0, 0, 6440, kStepScriptG}},        // 4
    {63, {4, 10, 64, 0, 0, 6432, AnimScripts[1]}},      // 5
    {63, {4, 10, 64, 5120, 0, 6432, AnimScripts[1]}},   // 6
    {63, {4, 10, 64, 10240, 0, 6432, AnimScripts[1]}},  // 7
    {63, {4, 10, 64, 15360, 0, 6432, AnimScripts[1]}},  // 8
    {125, {4, 10, 48, 0, 0, 5136, AnimScripts[1]}},     // 9
    {200, {4, 14, 48, 0, 0, 6411, AnimScripts[1]}},     // 10
    {63, {2, 10, 48, 0, 0, 3856, AnimScripts[3]}},      // 11
    {194, {3, 12, 64, 0, 0, 5140, AnimScripts[0]}},     // 12
    {194, {5, 12, 64, 0, 0, 5140, kStepScriptH}},       // 13
    {194, {4, 10, 64, 0, 0, 3873, AnimScripts[1]}},     // 14
    {194, {4, 10, 64, 0, 0, 5135, kStepScriptG}},       // 15
    {194, {4, 10, 64, 5120, 0, 5135, kStepScriptG}},    // 16
    {63, {4, 10, 48, 0, 0, 5154, AnimScripts[1]}},      // 17
    {194, {5, 8, 64, 0, 0, 5148, kStepScriptF}},        // 18
    {194, {4, 10, 64, 0, 0, 2584, AnimScripts[1]}},     // 19
    {63, {4, 10, 64, 0, 0, 3871, AnimScripts[1]}},      // 20
    {200, {3, 8, 48, 0, 0, 3856, AnimScripts[4]}},      // 21
    {63, {2, 10, 48, 0, 0, 3894, AnimScripts[2]}},      // 22
    {1, {3, 20, 60, 0, 0, 9006, AnimScripts[0]}},       // 23
    {200, {3, 10, 80, 0, 0, 2594, AnimScripts[0]}},     // 24
    {63, {2, 18, 192, 0, 0, 1308, AnimScripts[3]}},     // 25
    {63, {4, 10, 80, 0, 0, 6432, AnimScripts[1]}},      // 26
    {63, {4, 10, 80, 6400, 0, 6432, AnimScripts[1]}},   // 27
    {63, {4, 10, 80, 12800, 0, 6432, kStepScriptF}},    // 28
    {63, {3, 10, 80, 19200, 0, 6432, kStepScriptI}},    // 29
    {63, {4, 10, 48, 0, 0, 5154, AnimScripts[1]}},      // 30
    {63, {3, 6, 48, 0, 0, 6432, AnimScripts[0]}},       // 31
    {63, {3, 6, 48, 18, 0, 6432, AnimScripts[0]}},      // 32
    {63, {2, 8, 32, 0, 0, 5134, AnimScripts[3]}},       // 33
    {194, {5, 8, 64, 5120, 0, 5148, kStepScriptF}},     // 34
    {238, {3, 10, 48, 0, 0, 9014, AnimScripts[0]}},     // 35
    {194, {4, 8, 48, 0, 0, 5152, AnimScripts[6]}},      // 36
    {194, {4, 8, 48, 0, 0, 5152, AnimScripts[6]}},      // 37
    {194, {4, 8, 48, 0, 0, 5152, AnimScripts[6]}},      // 38
    {30, {4, 10, 64, 0, 0, 3872, AnimScripts[1]}},      // 39
    {53, {3, 12, 48, 0, 0, 11572, AnimScripts[0]}},     // 40
    {10, {3, 8, 32, 0, 0, 3896, AnimScripts[0]}},       // 41
    {45, {3, 8, 48, 0, 0, 5152, AnimScripts[0]}},       // 42
    {181, {2, 8, 32, 0, 0, 2588, AnimScripts[3]}},      // 43
    {194, {4, 8, 48, 0, 0, 5146, AnimScripts[6]}},      // 44
    {234, {4, 10, 64, 0, 0, 5154, AnimScripts[1]}},     // 45
    {238, {3, 14, 64, 0, 0, 10294, AnimScripts[4]}},    // 46
    {238, {3, 10, 64, 0, 0, 9016, AnimScripts[4]}},     // 47
    {63, {3, 4, 48, 0, 0, 2582, AnimScripts[0]}},       // 48
    {63, {2, 10, 80, 19200, 0, 6432, AnimScripts[3]}},  // 49
    {63, {2, 10, 80, 19220, 0, 6432, AnimScripts[3]}},  // 50
    {63, {1, 10, 80, 25600, 0, 6432, AnimScripts[3]}},  // 51
    {200, {4, 14, 48, 3840, 0, 6411, AnimScripts[1]}},  // 52
};

// {cels, cel width in 8-pixel columns, cel height, sheet PackedPos, unused, screen PackedPos, step
// script}; the rows without a script are empty.
const AnimDesc AnimRecords[kAnimRecordCount] = {
    {2, 48, 192, 0, 1, 2576, AnimScripts[3]},   // 0
    {0, 0, 0, 0, 0, 0, nullptr},                // 1
    {0, 0, 0, 0, 0, 0, nullptr},                // 2
    {0, 0, 0, 0, 0, 0, nullptr},                // 3
    {0, 0, 0, 0, 0, 0, nullptr},                // 4
    {0, 0, 0, 0, 0, 0, nullptr},                // 5
    {0, 0, 0, 0, 0, 0, nullptr},                // 6
    {0, 0, 0, 0, 0, 0, nullptr},                // 7
    {3, 10, 48, 0, 0, 6418, AnimScripts[0]},    // 8
    {2, 4, 32, 0, 0, 2582, kStepScriptA},       // 9
    {2, 4, 48, 8, 0, 1330, AnimScripts[3]},     // 10
    {0, 0, 0, 0, 0, 0, nullptr},                // 11
    {0, 0, 0, 0, 0, 0, nullptr},                // 12
    {0, 0, 0, 0, 0, 0, nullptr},                // 13
    {0, 0, 0, 0, 0, 0, nullptr},                // 14
    {4, 18, 64, 0, 0, 12820, kStepScriptB},     // 15
    {4, 18, 64, 0, 0, 12820, kStepScriptE},     // 16
    {0, 0, 0, 0, 0, 0, nullptr},                // 17
    {0, 0, 0, 0, 0, 0, nullptr},                // 18
    {2, 6, 64, 0, 0, 3876, kStepScriptC},       // 19
    {3, 28, 112, 0, 1, 10266, AnimScripts[0]},  // 20
    {0, 0, 0, 0, 0, 0, nullptr},                // 21
    {0, 0, 0, 0, 0, 0, nullptr},                // 22
    {0, 0, 0, 0, 0, 0, nullptr},                // 23
    {3, 20, 112, 0, 0, 6430, kStepScriptD},     // 24
};

// Picks the table and its count from map before validating it: map 0 selects PlacePicturesMap1,
// and any other value selects PlacePicturesMap2. The check below then rejects every map except 0
// and 1. For example, PlacePicture(1, 8) returns "H43.BMP", while PlacePicture(1, 9),
// PlacePicture(2, 0) and PlacePicture(0, -1) all return nullptr.
const char* PlacePicture(int map, int area) {
    const char* const* table = map == 0 ? PlacePicturesMap1 : PlacePicturesMap2;
    const int count = map == 0 ? kPlaceCountMap1 : kPlaceCountMap2;
    // A negative area, or one at or past the chosen table's count, gives nullptr instead of
    // indexing the array, so callers receive nullptr for any place with no picture.
    if ((map != 0 && map != 1) || area < 0 || area >= count)
        return nullptr;
    // The area is the row index itself, so map 0, area 3 gives "H24.BMP".
    return table[area];
}
