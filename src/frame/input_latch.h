// A button or key between the view, which sees every down and up on the UI thread, and the game thread,
// which looks once a frame. A press whose down and up both come between two looks (a touchpad's tap, a
// remote desktop, an input tool) is still shown down for the one frame after them, so it is never lost;
// a press that spans a look is shown exactly as it is held.
#pragma once

#include <atomic>
#include <cstdint>

class PressLatch {
  public:
    // UI thread: a down with its value (1 for a button, the repeat count for a key), and an up.
    void Down(int32_t value);
    void Up();
    // Game thread, once a frame: the value the game reads until the next poll; 0 when up. `downSince`,
    // when given, tells whether a down came since the last poll.
    int32_t Poll(bool* downSince = nullptr) {
        // Most latches have seen nothing since the last poll: a plain load shows them as the clearing
        // step would, without its locked write (256 keys are polled every frame).
        uint32_t w = word_.load();
        if (w & kUnpolled)
            w = word_.fetch_and(~kUnpolled);
        if (downSince)
            *downSince = (w & kUnpolled) != 0;
        return (w & (kHeld | kUnpolled)) ? static_cast<int32_t>(w & kValue) : 0;
    }
    void Reset() { word_ = 0; }

  private:
    static constexpr uint32_t kHeld = 1u << 31;
    static constexpr uint32_t kUnpolled = 1u << 30;  // a down has come since the last poll
    static constexpr uint32_t kValue = kUnpolled - 1;
    // One word, so each side's change is one atomic step and neither can undo the other's.
    std::atomic<uint32_t> word_{0};
};
