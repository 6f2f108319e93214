// The layers and work surfaces. Only their life-cycle entry points exist so far, so the game thread's
// creation and release order stays whole; they make and hold nothing yet.
#include "graphics/graphics.h"

int CreateLayers() {
    return 1;
}

void FreeLayers() {}

void FreeLayerPictures() {}
