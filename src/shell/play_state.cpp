// The state of play that lower subsystems read: the walker's frame counters (the script variables are
// defined with the interpreter's other context).
#include "shell/play_state.h"

int32_t g_WalkFrame = 0;
int32_t g_IdleFrame = 0;
