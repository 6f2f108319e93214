// The prologue's constant data: its animation descriptors, the OP300 step script, the frame layers,
// the flip delays and the strip positions.
#include "graphics/anim.h"
#include "graphics/graphics.h"
#include "scenes/scenes.h"
#include "script/script_tables.h"

// clang-format off
const AnimScriptEntry Op300Script[kOp300ScriptLength + 1] = {
    {0, 5}, {1, 5}, {2, 5},
    {3, 5}, {4, 5}, {5, 5}, {3, 5}, {4, 5}, {5, 5}, {3, 5}, {4, 5}, {5, 5},
    {3, 5}, {4, 5}, {5, 5}, {3, 5}, {4, 5}, {5, 5}, {3, 5}, {4, 5}, {5, 5},
    {6, 65280},
    kAnimLoop,
};

// {cels, cel width in 8-pixel columns, cel height, cel 0 in the sheet, unused, screen position, script}
const AnimDesc PrologueAnims[kPrologueAnimCount] = {
    {2, 10, 64, 0, 0, 112 * 80 + 336 / 8, AnimScripts[3]},          // A1  OP01D_AN
    {2, 22, 112, 0, 0, 64 * 80 + 192 / 8, AnimScripts[3]},          // A2  OP01C_AN
    {3, 10, 128, 0, 0, 16 * 80 + 144 / 8, AnimScripts[0]},          // A3  OP02_AN
    {3, 24, 96, 0, 0, 64 * 80 + 192 / 8, AnimScripts[0]},           // A4  OP02A_AN
    {3, 4, 48, 0, 0, 192 * 80 + 272 / 8, AnimScripts[15]},          // A5  OP03_AN
    {2, 8, 48, 0, 0, 32 * 80 + 176 / 8, kStepScriptA},              // A6  OP03A_AN
    {2, 8, 32, 128 / 8, 0, 96 * 80 + 320 / 8, AnimScripts[3]},      // A7  OP03A_AN
    {3, 20, 64, 0, 0, 80 * 80 + 384 / 8, AnimScripts[0]},           // A8  OP07_AN
    {3, 14, 64, 0, 0, 80 * 80 + 240 / 8, AnimScripts[0]},           // A9  OP07A_AN
    {3, 14, 96, 0, 0, 144 * 80 + 192 / 8, AnimScripts[0]},          // A10 OP09_AN
    {3, 16, 112, 0, 0, 48 * 80 + 160 / 8, AnimScripts[0]},          // A11 OP10_AN
    {3, 20, 144, 0, 0, 32 * 80 + 176 / 8, AnimScripts[0]},          // A12 OP10A_AN
    {3, 20, 144, 0, 0, 128 * 80 + 192 / 8, Op300Script},            // A13 OP300_AN
    {3, 20, 144, 144 * 80, 0, 128 * 80 + 192 / 8, Op300Script},     // A14 OP300_AN
    {1, 20, 144, 128 * 80 + 192 / 8, 0, 128 * 80 + 192 / 8, Op300Script},  // A15 OP300_A2
};
// clang-format on

const LayerDesc PrologueLayers[3] = {
    {106, "OP01A.BMP", 0},
    {106, "OP01B.BMP", 0},
    {0, "FLASH_.BMP", 0},
};

const uint8_t FlipDelays[kFlipDelayCount] = {5, 5, 5, 60, 5, 5, 5, 5, 5, 80, 5, 30, 0xFF};

// x 0 with y 0, 4, 8, 8, 4.
const int32_t OpeningStripPositions[kOpeningStripCount] = {0, 0x140, 0x280, 0x280, 0x140};
