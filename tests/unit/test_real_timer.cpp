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

// A timer whose callback asks to rest skips its ticks until woken; a wake that came while the callback
// was still running counts (the callback found work only just too late to see it); a removal ends a
// rest at once; a rest asked for another timer's id is ignored.
TEST(RealTimer, ARestingTimerSkipsItsTicksUntilWokenAndAWakeDuringTheTickCounts) {
    std::atomic<unsigned> id{0};
    std::atomic<int> fired{0};
    const unsigned other = sched::AddPeriodicTimer(3600ull * 1000000, [] {});
    id = sched::AddPeriodicTimer(2000, [&] {
        while (id.load() == 0) std::this_thread::yield();
        const int n = ++fired;
        if (n == 1) {
            sched::RestTimer(id.load());
            sched::WakeTimer(id.load());  // as if a countdown were started while this tick looked
        } else if (n == 2) {
            sched::RestTimer(other);  // not this timer's: it ticks on
        } else if (n == 3) {
            sched::RestTimer(id.load());
        }
    });
    ASSERT_TRUE(Eventually([&fired] { return fired.load() >= 3; }));
    // Fifty of its periods: a resting timer stays at its third tick.
    std::this_thread::sleep_for(milliseconds(100));
    EXPECT_EQ(fired.load(), 3);
    sched::WakeTimer(id.load());
    ASSERT_TRUE(Eventually([&fired] { return fired.load() >= 6; })) << "woken, it ticks on";

    // A removal ends a rest without a wake.
    std::atomic<int> rested{0};
    std::atomic<unsigned> sleeper{0};
    sleeper = sched::AddPeriodicTimer(1000, [&] {
        while (sleeper.load() == 0) std::this_thread::yield();
        ++rested;
        sched::RestTimer(sleeper.load());
    });
    ASSERT_TRUE(Eventually([&rested] { return rested.load() == 1; }));
    const auto t0 = steady_clock::now();
    sched::RemoveTimer(sleeper.load());
    EXPECT_LT(steady_clock::now() - t0, std::chrono::seconds(60));
    EXPECT_EQ(rested.load(), 1);
    sched::RemoveTimer(id.load());
    sched::RemoveTimer(other);
}
