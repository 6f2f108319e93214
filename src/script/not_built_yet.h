// What the field needs of an instruction that is not built yet: the costume bits. Declared here under
// its own name; not_built_yet.cpp holds its least body, to be replaced by the real one.
#pragma once

#include <cstdint>

#include "script/script.h"

// The costume bits that choose the companion's picture.
extern uint8_t g_CostumeFlags;
