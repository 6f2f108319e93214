// Not built yet: the costume bits that op 0x69 will set; until then no costume is chosen.
#include "script/not_built_yet.h"

uint8_t g_CostumeFlags = 0;
