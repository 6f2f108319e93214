// The opening script's operand tables: layers, message files, pictures, animation records, step
// scripts, walks, places, grabs and the flip delays. Each row's index is part of the script format.
#include "scenes/opening.h"
#include "script/script_tables.h"

namespace {

// Packs a pixel position into one offset, in rows of 80 eight-pixel columns. x is cut down to its
// column, so P(240, 80) = 80*80 + 30 = 6430, and P(145, 0) equals P(144, 0) = 18.
constexpr PackedPos P(int x, int y) {
    return y * 80 + x / 8;
}

// The step scripts the tables share with the event scripts.
const AnimScriptEntry* const D = kStepScriptD;

}  // namespace

const char* const kOpeningScriptName = "OPEN_SUB.DAT";

const LayerDesc OpeningLayerRecords[kOpeningLayerRecordCount] = {
    {0, "SUB_T.BMP", 0},   {63, "MC08.BMP", 0},   {63, "MC01.BMP", 0},  {63, "MC14.BMP", -5},
    {63, "MC16.BMP", -5},  {63, "MC08.BMP", 0},   {63, "MC02.BMP", 0},  {200, "MC06.BMP", 0},
    {200, "MC10.BMP", -9}, {200, "MC23.BMP", -3}, {63, "MC81.BMP", 0},  {63, "MC17.BMP", 0},
    {200, "MC24.BMP", 0},  {63, "MC11.BMP", 0},   {63, "MC22.BMP", 0},  {255, "OP20.BMP", 0},
    {63, "MC09.BMP", 0},   {63, "MC27.BMP", 0},   {194, "MC12.BMP", 0}, {1, "MC28.BMP", 0},
    {194, "MC39.BMP", 0},
};

// The null at index 4 holds its place so OP12.MSG stays at index 5. A lookup of index 4 gets no
// file name.
const char* const OpeningMessageFiles[kOpeningMessageFileCount] = {
    "OP02.MSG", "OP03.MSG", "OP04.MSG", "OP05.MSG", nullptr, "OP12.MSG", "OP13.MSG", "OP14.MSG", "OP15.MSG",
};

// Entry 47 is null so OP16.BMP keeps index 48. Some bitmaps here also sit in OpeningPlaces under
// other indices.
const char* const OpeningPictures[kOpeningPictureCount] = {
    "FRAME.BMP",    "H01.BMP",     "OP13_AN.BMP", "OP13.BMP",    "OP14.BMP",  "MA14.BMP",     "MA16.BMP",
    "MA01.BMP",     "MA06.BMP",    "MA10.BMP",    "H70.BMP",     "MA23.BMP",  "H14.BMP",      "H26.BMP",
    "MA17.BMP",     "OP15_AN.BMP", "OP15.BMP",    "MA24.BMP",    "H04.BMP",   "MA11.BMP",     "H19.BMP",
    "MA22.BMP",     "H18.BMP",     "OP20.BMP",    "OP20_AN.BMP", "MA09.BMP",  "MA27.BMP",     "MA12.BMP",
    "H23.BMP",      "MA28.BMP",    "H22.BMP",     "OP19_AN.BMP", "OP19A.BMP", "OP19C.BMP",    "OP19B.BMP",
    "OP104E.BMP",   "OP104.BMP",   "OP104G.BMP",  "OP104B.BMP",  "OP21.BMP",  "OP21_B.BMP",   "OP22_AN.BMP",
    "OP22.BMP",     "MA07.BMP",    "MC07.BMP",    "H20.BMP",     "MA39.BMP",  nullptr,        "OP16.BMP",
    "OP17_AN.BMP",  "OP17.BMP",    "OP18_AN.BMP", "OP18.BMP",    "OP101.BMP", "OP101_AN.BMP", "H03.BMP",
    "QOR06_AN.BMP", "QOR06.BMP",
};

// A one-row table whose only index is 0.
const char* const OpeningSelectPictures[kOpeningSelectPictureCount] = {"OP21_A.BMP"};

// The order of these steps is fixed because O2 points six entries in. A step added or removed
// before index 6 changes what O2 plays.
const AnimScriptEntry kOpeningStepO1[] = {{1, 5}, {4, 5}, {1, 5},   {0, 100}, {1, 5},
                                          {4, 5}, {1, 5}, {0, 100}, kAnimLoop};
// Shared by anim records 4 and 7.
const AnimScriptEntry kOpeningStepO3[] = {{0, 5}, {1, 5},   {2, 5}, {1, 5}, {0, 100}, {1, 5}, {2, 5},
                                          {1, 5}, {0, 100}, {1, 5}, {2, 5}, {1, 5},   {0, 0}, kAnimLoop};
// Used only by anim record 14.
const AnimScriptEntry kOpeningStepO4[] = {{0, 5}, {1, 5}, {0, 50}, {1, 5}, {0, 30}, {1, 5}, kAnimLoop};
// Used only by anim record 17.
const AnimScriptEntry kOpeningStepO5[] = {{0, 20}, {1, 3}, {0, 5}, {1, 2}, {0, 60},  {1, 3},
                                          {0, 40}, {1, 2}, {0, 5}, {1, 2}, kAnimLoop};
// Its own steps, then the whole of shared script 1.
const AnimScriptEntry kOpeningStepO7[] = {
    {0, 5},   {1, 5}, {2, 5},   {1, 5}, {0, 100}, {4, 4}, {0, 5}, {4, 4},   {0, 60},  {4, 4},
    {0, 5},   {4, 4}, {0, 100}, {0, 5}, {1, 5},   {2, 5}, {1, 5}, {0, 100}, {3, 50},  {0, 100},
    {1, 5},   {2, 5}, {1, 5},   {0, 0}, {0, 30},  {1, 5}, {2, 5}, {1, 5},   {0, 100}, {3, 35},
    {0, 100}, {1, 5}, {2, 5},   {1, 5}, {0, 100}, {1, 5}, {2, 5}, {1, 5},   {0, 0},   kAnimLoop};

namespace {

// O2 is the last two steps of O1; O6 shared script 1 from its twelfth step. Shared scripts are
// addresses of constant arrays, set before any table of this file is made.
const AnimScriptEntry* const O2 = kOpeningStepO1 + 6;
// A function rather than a constant pointer, so AnimScripts[1] is read at each call while the
// keyed table is built. Keyed rows 1, 2, 4 and 16 call it.
const AnimScriptEntry* O6() {
    return AnimScripts[1] + 11;
}

// These three scripts leave the file only through OpeningAnimScripts, each at the index its name
// carries.
const AnimScriptEntry kAnimScript0[] = {{0, 30}, {1, 8}, {2, 65280}, kAnimLoop};
const AnimScriptEntry kAnimScript1[] = {{3, 5}, {4, 5},   {3, 5}, {2, 100}, {3, 5},   {4, 5},
                                        {1, 5}, {0, 100}, {1, 5}, {4, 5},   {1, 5},   {0, 100},
                                        {1, 5}, {4, 5},   {1, 5}, {0, 100}, kAnimLoop};
// Repeats the first four steps of kAnimScript1 with its own loop mark. A pointer into kAnimScript1
// could share only a tail of that script, never its head.
const AnimScriptEntry kAnimScript2[] = {{3, 5}, {4, 5}, {3, 5}, {2, 100}, kAnimLoop};

}  // namespace

// Row 9 is all zero with a null script, which keeps the later rows at their indices. Sheet and
// screen positions go through P, so row 17's P(144, 169) is 169*80 + 18 = 13538 in both fields.
const AnimDesc OpeningAnimRecords[kOpeningAnimRecordCount] = {
    {3, 20, 112, P(0, 0), 0, P(240, 80), D},
    {3, 10, 96, P(0, 0), 0, P(128, 16), D},
    {5, 10, 48, P(0, 0), 0, P(272, 80), kOpeningStepO1},
    {2, 10, 32, P(400, 0), 0, P(112, 112), O2},
    {3, 8, 64, P(0, 48), 0, P(416, 80), kOpeningStepO3},
    {3, 32, 112, P(0, 0), 1, P(96, 48), D},
    {2, 32, 112, P(256, 0), 1, P(96, 48), D},
    {3, 6, 48, P(0, 336), 0, P(432, 96), kOpeningStepO3},
    {3, 6, 96, P(0, 0), 0, P(176, 48), D},
    {0, 0, 0, 0, 0, 0, nullptr},
    {1, 32, 112, P(0, 224), 1, P(96, 48), AnimScripts[3]},
    {3, 26, 128, P(0, 0), 0, P(192, 112), D},
    {2, 16, 48, P(0, 0), 0, P(160, 80), AnimScripts[3]},
    {3, 12, 48, P(256, 0), 0, P(384, 80), AnimScripts[0]},
    {2, 12, 80, P(240, 0), 0, P(368, 224), kOpeningStepO4},
    {3, 8, 64, P(0, 0), 0, P(160, 16), D},
    {2, 48, 192, P(0, 0), 1, P(128, 32), AnimScripts[3]},
    {1, 11, 80, P(144, 169), 0, P(144, 169), kOpeningStepO5},
    {3, 12, 48, P(0, 0), 0, P(176, 48), AnimScripts[0]},
    {3, 10, 48, P(288, 0), 0, P(352, 80), AnimScripts[4]},
    {2, 26, 96, P(0, 0), 0, P(192, 96), AnimScripts[3]},
};

// Each row pairs a key value with an anim descriptor, and row 11 is empty. Rows 17 and 18 differ
// only in sheet position, P(0, 64) = 5120 against 0, and rows 1 and 2 differ the same way.
const AnimDescKeyed OpeningKeyedAnimRecords[kOpeningKeyedAnimRecordCount] = {
    {194, {4, 10, 64, P(0, 0), 0, P(264, 48), AnimScripts[1]}},
    {194, {4, 10, 64, P(0, 0), 0, P(120, 64), O6()}},
    {194, {4, 10, 64, P(0, 64), 0, P(120, 64), O6()}},
    {63, {3, 12, 80, P(0, 80), 0, P(432, 48), AnimScripts[0]}},
    {200, {4, 10, 64, P(0, 0), 0, P(272, 48), O6()}},
    {200, {4, 14, 48, P(0, 0), 0, P(88, 80), AnimScripts[1]}},
    {63, {4, 10, 64, P(0, 0), 0, P(248, 48), AnimScripts[1]}},
    {63, {4, 10, 48, P(0, 0), 0, P(272, 64), AnimScripts[1]}},
    {200, {3, 8, 48, P(0, 0), 0, P(128, 48), AnimScripts[4]}},
    {63, {2, 10, 48, P(0, 0), 0, P(128, 48), AnimScripts[3]}},
    {194, {4, 10, 64, P(0, 0), 0, P(192, 32), AnimScripts[1]}},
    {0, {0, 0, 0, 0, 0, 0, nullptr}},
    {125, {4, 10, 48, P(0, 0), 0, P(128, 64), AnimScripts[1]}},
    {63, {2, 10, 48, P(0, 0), 0, P(432, 48), AnimScripts[2]}},
    {194, {3, 12, 64, P(0, 0), 0, P(160, 64), AnimScripts[0]}},
    {1, {3, 20, 60, P(0, 0), 0, P(368, 112), AnimScripts[0]}},
    {10, {4, 14, 48, P(0, 0), 0, P(320, 80), O6()}},
    {194, {5, 8, 64, P(0, 64), 0, P(224, 64), kOpeningStepO7}},
    {194, {5, 8, 64, P(0, 0), 0, P(224, 64), kOpeningStepO7}},
    {63, {3, 12, 48, P(0, 0), 0, P(432, 48), AnimScripts[0]}},
    {63, {3, 12, 80, P(0, 160), 0, P(432, 48), AnimScripts[0]}},
};

// Indices 0 to 2 reach kAnimScript0 to kAnimScript2 in that order.
const AnimScriptEntry* const OpeningAnimScripts[kOpeningAnimScriptCount] = {kAnimScript0, kAnimScript1,
                                                                            kAnimScript2};
// Tails of kStepScriptD in reverse order: index 0 starts two steps in and index 2 at its head.
// kStepScriptD therefore needs at least two steps before its end mark.
const AnimScriptEntry* const OpeningDrawScripts[kOpeningDrawScriptCount] = {kStepScriptD + 2,
                                                                            kStepScriptD + 1, kStepScriptD};

// Four bytes per row. The last row repeats the same pair in both halves.
const uint8_t OpeningPlaceWalks[kOpeningPlaceWalkCount][4] = {
    {114, 64, 120, 23}, {120, 25, 52, 74},  {52, 76, 125, 50},  {90, 25, 152, 7}, {152, 9, 100, 49},
    {104, 50, 131, 92}, {108, 38, 131, 37}, {131, 37, 114, 62}, {52, 76, 52, 76},
};

// Two bytes per row, seven rows.
const uint8_t OpeningWalkTargets[kOpeningWalkTargetCount][2] = {
    {10, 25}, {90, 23}, {104, 48}, {20, 85}, {65, 27}, {108, 36}, {125, 50},
};

const char* const OpeningPlaces[kOpeningPlaceCount] = {"H12.BMP", "H04.BMP", "H18.BMP",
                                                       "H03.BMP", "H22.BMP", "H02.BMP"};

// Two rows of three values each.
const OpeningGrabRecord OpeningGrabRecords[kOpeningGrabRecordCount] = {{48, 304, 24}, {968, 292, 24}};

// The last entry is the restart mark, not a delay, so six delays come before it.
const int32_t OpeningFlipDelays[kOpeningFlipDelayCount] = {3, 20, 3, 5, 3, 40, kOpeningFlipRestart};

// Holds the same values as the prologue's third layer row: FLASH_.BMP with both numbers zero.
const LayerDesc OpeningFlashLayer = {0, "FLASH_.BMP", 0};
