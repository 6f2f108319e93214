// What the field needs of the event scripts' costume instruction: the costume bits that op 0x69 sets
// (opcodes_high.cpp).
#pragma once

#include <cstdint>

#include "script/script.h"

// The costume bits that choose the companion's picture.
extern uint8_t g_CostumeFlags;
