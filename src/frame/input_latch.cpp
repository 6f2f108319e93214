#include "frame/input_latch.h"

void PressLatch::Down(int32_t value) {
    uint32_t v = value < 0                               ? 0u
                 : static_cast<uint32_t>(value) > kValue ? kValue
                                                         : static_cast<uint32_t>(value);
    // A poll racing with this store either sees the new press (and shows it) or finds it still unpolled.
    word_.store(kHeld | kUnpolled | v);
}

void PressLatch::Up() {
    // Keeps the unpolled mark: a press not yet shown is shown once before it reads up.
    word_.fetch_and(~kHeld);
}

int32_t PressLatch::Poll() {
    // Most latches have seen nothing since the last poll: a plain load shows them as the clearing
    // step would, without its locked write (256 keys are polled every frame).
    uint32_t w = word_.load();
    if (w & kUnpolled)
        w = word_.fetch_and(~kUnpolled);
    return (w & (kHeld | kUnpolled)) ? static_cast<int32_t>(w & kValue) : 0;
}
