// Handing flipped frames to the host. A flip takes a copy of the front buffer while it holds the display
// lock; the copies go to the host when the thread lets go of the lock (display_lock.cpp).
#pragma once

#include <cstdint>

#include "platform/host/host.h"
#include "platform/win32/win32.h"

namespace ddraw {

// Display lock held. Keeps a copy of the frame for this thread's next release of the lock. `content`
// names the pixels (equal ids, equal pixels; 0 for none): pixels already kept are not copied again,
// and over pixels kept that a delta names only its box is copied.
void QueueFrame(const uint8_t* pixels, int pitch, int width, int height, const PALETTEENTRY* palette,
                uint64_t content, const host::FrameDelta* deltas, int deltaCount);
// Display lock not held. Presents this thread's queued frames, oldest first.
void PresentPendingFrames();

}  // namespace ddraw
