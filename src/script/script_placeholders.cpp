// Not built yet: the event-mode entry's state.
#include "script/script.h"

int32_t g_EventModeState = 1;
