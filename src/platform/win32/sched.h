// Time and threads for the whole stand-in. Two modes: real (wall clock, real threads) and virtual
// (headless): registered threads take turns one at a time, and the clock moves only when every one
// of them waits, to the earliest deadline, so a run is the same on every machine and takes no real
// time. Every wait in the stand-in goes through here.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

namespace sched {

constexpr uint64_t kForever = UINT64_MAX;

bool IsVirtual();
// Switches to the virtual clock; the calling thread becomes the first registered thread. Call once,
// before any other thread of the stand-in starts.
void UseVirtualClock();

// Virtual mode: a run in which the clock moves this far past the last NoteVirtualProgress (only timers
// and timeouts firing, nothing else) is ended with a message instead of running for ever. 0: no limit.
void SetVirtualStallLimit(uint64_t micros);
void NoteVirtualProgress();

uint64_t NowMicros();
void SleepMicros(uint64_t us);
// Sleeps until the clock reads `deadline` (at once when it already has). On the real clock the wait is
// for the moment itself, not for a length, so a late wake-up does not move later deadlines.
void SleepUntilMicros(uint64_t deadline);
// Lets other runnable threads go first without moving the clock (a no-op on the real clock but a
// plain yield).
void Yield();

// A lock that a waiting thread can hold across nothing but its own critical section; in virtual mode
// a thread that finds it taken waits its turn instead of blocking the scheduler.
class Mutex {
  public:
    Mutex();
    ~Mutex();
    Mutex(const Mutex&) = delete;
    Mutex& operator=(const Mutex&) = delete;
    void lock();
    bool try_lock();
    void unlock();

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Waits for a condition with an optional deadline in clock microseconds. The predicate is tested with
// the mutex held; notify after changing what it reads.
class CondVar {
  public:
    CondVar();
    ~CondVar();
    CondVar(const CondVar&) = delete;
    CondVar& operator=(const CondVar&) = delete;
    // Returns the predicate's last value (false: the deadline passed first).
    bool WaitUntil(Mutex& m, uint64_t deadlineMicros, const std::function<bool()>& pred);
    void NotifyAll();

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

class Thread {
  public:
    Thread() = default;
    explicit Thread(std::function<void()> body);
    ~Thread();  // joins if still joinable
    Thread(Thread&& other) noexcept;
    Thread& operator=(Thread&& other) noexcept;
    bool Joinable() const;
    void Join();
    bool Finished() const;

  private:
    struct Impl;
    std::shared_ptr<Impl> impl_;
};

// Periodic callbacks at absolute deadlines, never in catch-up bursts. After RemoveTimer returns, the
// callback does not run again (unless RemoveTimer is called from the callback itself).
using TimerCallback = std::function<void()>;
unsigned AddPeriodicTimer(uint64_t periodMicros, TimerCallback callback);
void RemoveTimer(unsigned id);
// A callback that finds nothing to do until something wakes its timer calls RestTimer(id) (its own
// timer's id; other calls are ignored): the ticks after this one are skipped until WakeTimer(id), and a
// wake that came since this tick began counts, so one that raced the callback's look is never lost.
// The first tick after the wake is the next one the schedule has, as if none had been skipped. On the
// virtual clock every tick fires and both are no-ops.
void RestTimer(unsigned id);
void WakeTimer(unsigned id);

}  // namespace sched
