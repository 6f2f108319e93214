// Not built yet: the field step, the walk sequence and their state, which the event script's walk
// waits run. Until the field lands every walk arrives at once, on an entrance, and the walk sequence
// ends in its first step, so no wait on them hangs a run.
#include "script/script.h"
#include "shell/play_state.h"

int32_t g_Walking = 0;
int32_t g_WalkSequenceState = 0;

void FieldTick() {
    g_Walking = 0;
    g_EventModeState = 0;
}

void WalkSequenceTick() {
    g_WalkSequenceState = 0;
}
