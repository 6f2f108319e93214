// Not built yet: the walk sequence across the joined maps. Until it lands the sequence ends in its
// first step, so the script's wait on it never hangs a run.
#include "script/script.h"
#include "shell/play_state.h"

int32_t g_WalkSequenceState = 0;

void WalkSequenceInit() {}

void WalkSequenceTick() {
    g_WalkSequenceState = 0;
}
