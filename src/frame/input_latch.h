// A button or key between the view, which sees every down and up on the UI thread, and the game thread,
// which looks once a frame. A press whose down and up both come between two looks (a touchpad's tap, a
// remote desktop, an input tool) is still shown down for the one frame after them, so it is never lost;
// a press that spans a look is shown exactly as it is held.
#pragma once

#include <atomic>
#include <cstddef>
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

// The keyboard's 256 latches. A down, an up or a reset also marks its key, so that the game thread's
// poll looks only at the keys marked since its last look, not at all 256 every frame.
class KeyLatches {
  public:
    class Key {
      public:
        void Down(int32_t value) {
            keys_.latches_[i_].Down(value);
            keys_.Mark(i_);
        }
        void Up() {
            keys_.latches_[i_].Up();
            keys_.Mark(i_);
        }
        void Reset() {
            keys_.latches_[i_].Reset();
            keys_.Mark(i_);
        }

      private:
        friend class KeyLatches;
        Key(KeyLatches& keys, size_t i) : keys_(keys), i_(i) {}
        KeyLatches& keys_;
        size_t i_;
    };

    Key operator[](size_t i) { return Key(*this, i & 0xFF); }
    void Reset() {
        for (size_t i = 0; i < 256; ++i) (*this)[i].Reset();
    }

    // Game thread: takes the marks made since the last take, a bit a key. A latch's change is seen by
    // the poll that follows the take of its mark, or by an earlier one.
    void TakeMarks(uint64_t out[4]) {
        for (int w = 0; w < 4; ++w) out[w] = marks_[w].exchange(0);
    }
    // Game thread: the key's latch, to poll.
    PressLatch& Latch(size_t i) { return latches_[i & 0xFF]; }

  private:
    // After the latch's own store, so a mark taken shows the change it stands for.
    void Mark(size_t i) { marks_[i >> 6].fetch_or(uint64_t{1} << (i & 63)); }
    PressLatch latches_[256];
    std::atomic<uint64_t> marks_[4] = {};
};
