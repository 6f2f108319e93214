// labels: tsan
// The virtual clock: threads take turns, time moves only when all wait, timers fire at deadlines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/win32/sched.h"
#include "platform/win32/win32.h"
#include "platform/winmm/mmsystem.h"

namespace {

class VirtualClock : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { sched::UseVirtualClock(); }
};

std::vector<std::string> g_trace;
sched::Mutex g_traceLock;
void Trace(const std::string& s) {
    std::lock_guard<sched::Mutex> lock(g_traceLock);
    g_trace.push_back(s + "@" + std::to_string(sched::NowMicros() / 1000));
}

}  // namespace

TEST_F(VirtualClock, SleepsWakeInDeadlineOrderWithoutRealWaiting) {
    g_trace.clear();
    uint64_t start = sched::NowMicros();
    sched::Thread a([] {
        sched::SleepMicros(30000);
        Trace("a");
    });
    sched::Thread b([] {
        sched::SleepMicros(10000);
        Trace("b");
        sched::SleepMicros(30000);
        Trace("b2");
    });
    a.Join();
    b.Join();
    uint64_t base = start / 1000;
    std::vector<std::string> want = {"b@" + std::to_string(base + 10), "a@" + std::to_string(base + 30),
                                     "b2@" + std::to_string(base + 40)};
    EXPECT_EQ(g_trace, want);
}

// A sleep to a deadline wakes at the deadline itself however late the sleeper was to start it, so a
// paced loop keeps its schedule; a deadline already past does not move the clock.
TEST_F(VirtualClock, SleepUntilWakesAtTheDeadlineItselfAndAPastOneAtOnce) {
    const uint64_t start = sched::NowMicros();
    struct Step {
        uint64_t lateBy;    // work before the sleep, microseconds
        uint64_t deadline;  // from the start
        uint64_t wakesAt;   // from the start
    };
    const Step steps[] = {{0, 10000, 10000}, {3000, 20000, 20000}, {16000, 30000, 36000},
                          {0, 15000, 36000}, {0, 36000, 36000},    {1, 50000, 50000}};
    for (const Step& s : steps) {
        if (s.lateBy)
            sched::SleepMicros(s.lateBy);
        sched::SleepUntilMicros(start + s.deadline);
        EXPECT_EQ(sched::NowMicros() - start, s.wakesAt) << "deadline " << s.deadline;
    }
}

TEST_F(VirtualClock, EventWaitsTimeOutOrWakeWhenSet) {
    HANDLE ev = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    uint64_t t0 = sched::NowMicros();
    EXPECT_EQ(WaitForSingleObject(ev, 250), WAIT_TIMEOUT);
    EXPECT_EQ(sched::NowMicros() - t0, 250000u);
    sched::Thread setter([ev] {
        Sleep(100);
        SetEvent(ev);
    });
    t0 = sched::NowMicros();
    EXPECT_EQ(WaitForSingleObject(ev, 1000), WAIT_OBJECT_0);
    EXPECT_EQ(sched::NowMicros() - t0, 100000u);
    // Auto-reset: the wake consumed it.
    EXPECT_EQ(WaitForSingleObject(ev, 0), WAIT_TIMEOUT);
    setter.Join();
    CloseHandle(ev);
}

TEST_F(VirtualClock, PeriodicTimerFiresAtEachDeadlineAndNotAfterItIsKilled) {
    static std::vector<uint64_t> s_times;
    s_times.clear();
    UINT id = timeSetEvent(
        16, 1, [](UINT, UINT, DWORD_PTR, DWORD_PTR, DWORD_PTR) { s_times.push_back(sched::NowMicros()); }, 0,
        TIME_PERIODIC);
    ASSERT_NE(id, 0u);
    uint64_t t0 = sched::NowMicros();
    Sleep(100);
    EXPECT_EQ(timeKillEvent(id), TIMERR_NOERROR);
    size_t fired = s_times.size();
    Sleep(100);
    EXPECT_EQ(s_times.size(), fired) << "no callback after timeKillEvent";
    ASSERT_EQ(fired, 6u);  // 16, 32, 48, 64, 80, 96 ms
    for (size_t i = 0; i < fired; ++i) EXPECT_EQ(s_times[i] - t0, 16000u * (i + 1));
    EXPECT_EQ(timeKillEvent(id), MMSYSERR_INVALPARAM);
}

TEST_F(VirtualClock, ThreadExitCodeAndJoinThroughItsHandle) {
    HANDLE t = CreateThread(
        nullptr, 0,
        [](LPVOID) -> DWORD {
            Sleep(5);
            return 42;
        },
        nullptr, 0, nullptr);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(WaitForSingleObject(t, INFINITE), WAIT_OBJECT_0);
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeThread(t, &code));
    EXPECT_EQ(code, 42u);
    EXPECT_TRUE(CloseHandle(t));
    EXPECT_FALSE(CloseHandle(t));
}

TEST_F(VirtualClock, CriticalSectionsAreRecursiveAndExclude) {
    static CRITICAL_SECTION cs;
    static int s_shared = 0;
    InitializeCriticalSection(&cs);
    EnterCriticalSection(&cs);
    EnterCriticalSection(&cs);
    sched::Thread other([] {
        EnterCriticalSection(&cs);
        s_shared = 2;
        LeaveCriticalSection(&cs);
    });
    s_shared = 1;
    Sleep(10);  // the other thread runs and waits for the section
    EXPECT_EQ(s_shared, 1);
    LeaveCriticalSection(&cs);
    Sleep(10);
    EXPECT_EQ(s_shared, 1) << "still held once";
    LeaveCriticalSection(&cs);
    other.Join();
    EXPECT_EQ(s_shared, 2);
    DeleteCriticalSection(&cs);
}

// A lock taken and let go without the scheduler's own lock (the common case) still makes a second
// thread wait its turn, and hands over when let go.
TEST_F(VirtualClock, ATakenLockMakesAnotherThreadWaitUntilItIsLetGo) {
    static sched::Mutex m;
    static std::vector<std::string> seen;
    seen.clear();
    m.lock();
    sched::Thread other([] {
        seen.push_back(m.try_lock() ? "taken" : "refused");
        m.lock();
        seen.push_back("locked");
        m.unlock();
    });
    Sleep(10);  // the other thread runs, is refused, and waits
    EXPECT_EQ(seen, (std::vector<std::string>{"refused"}));
    m.unlock();
    Sleep(10);
    other.Join();
    EXPECT_EQ(seen, (std::vector<std::string>{"refused", "locked"}));
    ASSERT_TRUE(m.try_lock());
    m.unlock();
}

TEST_F(VirtualClock, ALoopThatYieldsWhilePollingACounterSeesTheTick) {
    static std::atomic<int> s_counter;
    s_counter = 5;
    UINT id = timeSetEvent(
        16, 1,
        [](UINT, UINT, DWORD_PTR, DWORD_PTR, DWORD_PTR) {
            int v = s_counter.load();
            if (v > 0)
                s_counter = v - 1;
        },
        0, TIME_PERIODIC);
    uint64_t t0 = sched::NowMicros();
    while (s_counter.load() != 0) Sleep(0);
    EXPECT_EQ(sched::NowMicros() - t0, 5u * 16000u);
    timeKillEvent(id);
}

TEST_F(VirtualClock, ARunThatOnlyTicksWithoutProgressIsEndedNotLeftSpinning) {
    EXPECT_EXIT(
        {
            sched::SetVirtualStallLimit(5ull * 1000000);
            timeSetEvent(
                16, 1, [](UINT, UINT, DWORD_PTR, DWORD_PTR, DWORD_PTR) {}, 0, TIME_PERIODIC);
            HANDLE never = CreateEventA(nullptr, TRUE, FALSE, nullptr);
            sched::Thread watcher([] {
                for (;;) Sleep(1000);  // a watch thread's timed loop keeps the clock moving
            });
            WaitForSingleObject(never, INFINITE);
        },
        ::testing::ExitedWithCode(3), "no progress");
}
