// Constant tables of the shared pictures: the character sheets and the glyph sheet's cels.
#include "graphics/graphics.h"

const char* const CharacterFileTable[kCharacterSheetCount] = {
    "c_sin.BMP",    // 0
    "c_sin.BMP",    // 1
    "c_yuma.BMP",   // 2
    "c_rumi.BMP",   // 3
    "c_saori.BMP",  // 4
    "c_hito.BMP",   // 5
    "c_saki.BMP",   // 6
    "c_maki.BMP",   // 7
    "dog.BMP",      // 8
    "c_sae.BMP",    // 9
    "c_mk2.BMP",    // 10
    "c_yum2.BMP",   // 11
    "c_sin.BMP",    // 12
    "c_qor.BMP",    // 13
    "c_kaori.BMP",  // 14
    "c_rina.BMP",   // 15
    "c_oyaj.BMP",   // 16
    "c_maki.BMP",   // 17
};

const char* const MapOverviewFiles[2] = {"map_b.BMP", "map2_s.bmp"};
const char* const TileSheetFiles[2] = {"map_data.BMP", "map_dat2.bmp"};

// As handed to AddCel (left, top, right, bottom; bottoms exclusive). The last six are stored reversed
// in height and come out one pixel high after AddCel's swap.
const CelRect GlyphCels[kGlyphCelCount] = {
    // 0-6: weekday plates
    {0, 0, 80, 15},
    {80, 0, 160, 15},
    {160, 0, 240, 15},
    {240, 0, 320, 15},
    {320, 0, 400, 15},
    {400, 0, 480, 15},
    {480, 0, 560, 15},
    // 7-20: large digits "1"-"9", "0", the before-noon glyph and the two after it, the separator
    {0, 16, 16, 31},
    {16, 16, 32, 31},
    {32, 16, 48, 31},
    {48, 16, 64, 31},
    {64, 16, 80, 31},
    {80, 16, 96, 31},
    {96, 16, 112, 31},
    {112, 16, 128, 31},
    {128, 16, 144, 31},
    {144, 16, 160, 31},
    {160, 16, 176, 31},
    {176, 16, 192, 31},
    {192, 16, 208, 31},
    {208, 16, 224, 31},
    // 21: the after-noon glyph
    {336, 16, 352, 31},
    // 22-35: small digits "1"-"9", "0", the month and day marks, two unused
    {224, 16, 232, 31},
    {232, 16, 240, 31},
    {240, 16, 248, 31},
    {248, 16, 256, 31},
    {256, 16, 264, 31},
    {264, 16, 272, 31},
    {272, 16, 280, 31},
    {280, 16, 288, 31},
    {288, 16, 296, 31},
    {296, 16, 304, 31},
    {304, 16, 312, 31},
    {312, 16, 320, 31},
    {320, 16, 328, 31},
    {328, 16, 336, 31},
    // 36-40: not drawn
    {352, 16, 496, 47},
    {0, 32, 48, 47},
    {80, 32, 128, 47},
    {32, 48, 80, 63},
    {112, 48, 160, 63},
    // 41-49: the menu window's frame pieces, three rows of three
    {176, 32, 192, 52},
    {192, 32, 208, 52},
    {208, 32, 224, 52},
    {176, 48, 192, 68},
    {192, 48, 208, 68},
    {208, 48, 224, 68},
    {176, 60, 192, 80},
    {192, 60, 208, 80},
    {208, 60, 224, 80},
    // 50-56: not drawn
    {0, 80, 192, 111},
    {192, 80, 224, 79},
    {224, 80, 256, 79},
    {256, 80, 288, 79},
    {288, 80, 320, 79},
    {320, 80, 352, 79},
    {352, 80, 384, 79},
};
