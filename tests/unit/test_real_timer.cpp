// labels: tsan
// The periodic timer on the real clock (the game's 16 ms tick runs on one): it fires until it is
// removed and never after, a removal ends the timer thread's wait at once whatever is left of its
// period, and a callback may remove its own timer.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/win32/sched.h"

namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

// Waits (on the real clock) until `pred` holds; false when it still does not after ten seconds.
template <typename Pred>
bool Eventually(Pred pred) {
    const auto end = steady_clock::now() + std::chrono::seconds(10);
    while (!pred()) {
        if (steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(milliseconds(1));
    }
    return true;
}

}  // namespace

TEST(RealTimer, FiresUntilRemovedAndNeverAfter) {
    ASSERT_FALSE(sched::IsVirtual());
    std::atomic<int> fired{0};
    const unsigned id = sched::AddPeriodicTimer(1000, [&fired] { ++fired; });
    ASSERT_TRUE(Eventually([&fired] { return fired.load() >= 5; }));
    sched::RemoveTimer(id);
    const int atRemoval = fired.load();
    // Twenty of its periods later it has still not fired again.
    std::this_thread::sleep_for(milliseconds(20));
    EXPECT_EQ(fired.load(), atRemoval);
}

TEST(RealTimer, ARemovalEndsTheWaitForALongPeriodAtOnce) {
    std::atomic<int> fired{0};
    // An hour's period: a removal that waited for the deadline would hold the caller that long.
    const unsigned id = sched::AddPeriodicTimer(3600ull * 1000000, [&fired] { ++fired; });
    std::this_thread::sleep_for(milliseconds(5));  // the thread is in its wait by now
    const auto t0 = steady_clock::now();
    sched::RemoveTimer(id);
    EXPECT_LT(steady_clock::now() - t0, std::chrono::seconds(60));
    EXPECT_EQ(fired.load(), 0);
}

TEST(RealTimer, ACallbackMayRemoveItsOwnTimer) {
    std::atomic<unsigned> id{0};
    std::atomic<int> fired{0};
    std::atomic<bool> removed{false};
    id = sched::AddPeriodicTimer(1000, [&] {
        if (++fired == 3) {
            while (id.load() == 0) std::this_thread::yield();
            sched::RemoveTimer(id.load());
            removed = true;
        }
    });
    ASSERT_TRUE(Eventually([&removed] { return removed.load(); }));
    std::this_thread::sleep_for(milliseconds(20));
    EXPECT_EQ(fired.load(), 3);
}
