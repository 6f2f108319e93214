// The state of play that lower subsystems read: the script variables and the walker's frame counters.
#include "shell/play_state.h"

int32_t g_ScriptVars[kScriptVarCount] = {};
int32_t g_WalkFrame = 0;
int32_t g_IdleFrame = 0;
