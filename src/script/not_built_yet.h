// What the field needs of pieces that are not built yet: the message typewriter's character delays
// and its Load/Save icon test, and the costume bits. Declared here under their own names;
// not_built_yet.cpp holds the least bodies, to be replaced by the real ones.
#pragma once

#include <cstdint>

extern int32_t g_CharDelay;
extern int32_t g_DefaultCharDelay;
// A left click on the Load/Save icon (icon pointer x < 32, y 336-351).
bool SaveLoadIconClicked();

// The costume bits that choose the companion's picture.
extern uint8_t g_CostumeFlags;
