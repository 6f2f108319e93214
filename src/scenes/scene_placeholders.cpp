// Not built yet: the gallery's and the Load/Save menu's step variables, which the event script's click
// waits and the typewriter's Load/Save icon set.
#include "shell/play_state.h"

int32_t g_GalleryState = 0;
int32_t g_SaveLoadState = 0;
