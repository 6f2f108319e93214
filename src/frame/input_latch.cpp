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
