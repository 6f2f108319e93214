// The built-in step scripts of the sprite channels, numbered as the event scripts name them. Each
// ends in the loop marker; delay 100 is a varied delay and delay 0 an optional step.
#include <iterator>

#include "graphics/anim.h"

namespace {

// Twenty-three steps come before the loop marker, so its length entry is 23. Three steps take the
// varied delay of 100 and two are optional steps with delay 0, so one pass runs a different number
// of ticks from the next. As in every script here, the cel codes are compared only with the
// markers.
const AnimScriptEntry kScript0[] = {{0, 30}, {1, 5},   {2, 5},   {1, 5}, {0, 100}, {0, 5}, {1, 5}, {2, 5},
                                    {1, 5},  {0, 100}, {1, 5},   {2, 5}, {1, 5},   {0, 0}, {0, 5}, {1, 5},
                                    {2, 5},  {1, 5},   {0, 100}, {1, 5}, {2, 5},   {1, 5}, {0, 0}, kAnimLoop};
// Twenty-six steps, five of them varied and two optional; the fixed holds of 50 and 35 ticks each
// sit between two varied steps.
const AnimScriptEntry kScript1[] = {{0, 5},   {1, 5},   {2, 5},  {1, 5},   {0, 100}, {3, 50},  {0, 100},
                                    {1, 5},   {2, 5},   {1, 5},  {0, 0},   {0, 30},  {1, 5},   {2, 5},
                                    {1, 5},   {0, 100}, {3, 35}, {0, 100}, {1, 5},   {2, 5},   {1, 5},
                                    {0, 100}, {1, 5},   {2, 5},  {1, 5},   {0, 0},   kAnimLoop};
// Five steps: one varied and one optional, around three fixed steps of 5 ticks.
const AnimScriptEntry kScript2[] = {{0, 5}, {1, 5}, {0, 100}, {1, 5}, {0, 0}, kAnimLoop};
// Eight steps with only fixed delays, so every pass lasts the same 5 + 4 + 90 + 4 + 5 + 4 + 150 +
// 4 = 266 ticks.
const AnimScriptEntry kScript3[] = {{0, 5}, {1, 4},   {0, 90}, {1, 4},   {0, 5},
                                    {1, 4}, {0, 150}, {1, 4},  kAnimLoop};
const AnimScriptEntry kScript4[] = {{0, 5}, {1, 5}, {2, 5}, {1, 5}, {0, 100}, {1, 5}, {2, 5},
                                    {1, 5}, {0, 0}, {0, 5}, {1, 5}, {2, 5},   {1, 5}, {0, 100},
                                    {1, 5}, {2, 5}, {1, 5}, {0, 0}, kAnimLoop};
const AnimScriptEntry kScript5[] = {{0, 5}, {1, 5}, {2, 60}, {1, 5}, {0, 55}, kAnimLoop};
const AnimScriptEntry kScript6[] = {{0, 5}, {1, 5}, {2, 5}, {3, 5}, {0, 100}, kAnimLoop};
// Nine steps; the first and the last carry the same cel code, and only the last takes the varied
// delay.
const AnimScriptEntry kScript7[] = {{7, 5}, {0, 5}, {1, 5}, {2, 5},   {3, 5},
                                    {4, 5}, {5, 5}, {6, 5}, {7, 100}, kAnimLoop};
// Three steps of 8 ticks each make a fixed 24-tick pass.
const AnimScriptEntry kScript8[] = {{0, 8}, {1, 8}, {2, 8}, kAnimLoop};
const AnimScriptEntry kScript9[] = {{0, 5}, {1, 5}, {2, 5}, {0, 100}, kAnimLoop};
const AnimScriptEntry kScript10[] = {{3, 5}, {0, 5}, {1, 5}, {2, 5}, {3, 100}, kAnimLoop};
// Two steps of 10 ticks make a fixed 20-tick pass.
const AnimScriptEntry kScript11[] = {{0, 10}, {1, 10}, kAnimLoop};
const AnimScriptEntry kScript12[] = {{0, 5}, {1, 5},   {2, 5}, {1, 5}, {0, 100}, {3, 4}, {0, 5},
                                     {3, 4}, {0, 100}, {1, 5}, {2, 5}, {1, 5},   {0, 0}, kAnimLoop};
// Nine steps; none has delay 100 or 0, so the last entry's long delay is held exactly as given.
const AnimScriptEntry kScript13[] = {{0, 3}, {1, 3}, {2, 3}, {1, 3},     {0, 3},
                                     {1, 3}, {2, 3}, {1, 3}, {0, 61440}, kAnimLoop};
const AnimScriptEntry kScript14[] = {{0, 10}, {1, 5}, {0, 30}, {1, 5}, {0, 30}, {1, 5}, kAnimLoop};
const AnimScriptEntry kScript15[] = {{0, 50}, {1, 8}, {2, 30}, {1, 8}, kAnimLoop};

}  // namespace

// Indexed by the number an event script names, so this order must match the event scripts'
// numbering and the order of AnimScriptLengths below. Every entry ends in the loop marker and none
// in the end marker.
const AnimScriptEntry* const AnimScripts[kAnimScriptCount] = {
    kScript0, kScript1, kScript2,  kScript3,  kScript4,  kScript5,  kScript6,  kScript7,
    kScript8, kScript9, kScript10, kScript11, kScript12, kScript13, kScript14, kScript15,
};

// Counted from the arrays, so a reader can walk a script up to its marker and no further.
const int AnimScriptLengths[kAnimScriptCount] = {
    static_cast<int>(std::size(kScript0)) - 1,  static_cast<int>(std::size(kScript1)) - 1,
    static_cast<int>(std::size(kScript2)) - 1,  static_cast<int>(std::size(kScript3)) - 1,
    static_cast<int>(std::size(kScript4)) - 1,  static_cast<int>(std::size(kScript5)) - 1,
    static_cast<int>(std::size(kScript6)) - 1,  static_cast<int>(std::size(kScript7)) - 1,
    static_cast<int>(std::size(kScript8)) - 1,  static_cast<int>(std::size(kScript9)) - 1,
    static_cast<int>(std::size(kScript10)) - 1, static_cast<int>(std::size(kScript11)) - 1,
    static_cast<int>(std::size(kScript12)) - 1, static_cast<int>(std::size(kScript13)) - 1,
    static_cast<int>(std::size(kScript14)) - 1, static_cast<int>(std::size(kScript15)) - 1,
};
