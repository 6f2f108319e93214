// The frame services' seams for their own tests; nothing in the game includes this but the file that
// defines them.
#pragma once

#include "frame/frame.h"

// Runs between the tick decrement's load and its exchange, so a test can store a value just there.
extern void (*g_DecrementTestHook)(TickCountdown& counter);
