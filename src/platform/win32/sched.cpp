#include "platform/win32/sched.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include <semaphore.h>
#include <time.h>

namespace sched {
namespace {

// ---- virtual mode: one registered thread runs at a time ------------------------------------------

struct VThread {
    int id = 0;
    std::condition_variable cv;
    bool waiting = false;
    bool finished = false;
    uint64_t deadline = kForever;
    std::function<bool()> ready;  // tested with the scheduler lock held; empty: only the deadline wakes
};

struct VTimer {
    uint64_t next = 0;
    uint64_t period = 0;
    TimerCallback callback;
};

struct VState {
    std::mutex m;
    uint64_t now = 0;
    std::vector<VThread*> threads;  // registration order; never shrinks (finished threads stay)
    VThread* current = nullptr;
    std::map<unsigned, VTimer> timers;
    unsigned nextTimer = 1;
    int nextId = 0;
};

std::atomic<bool> g_virtual{false};
VState* g_v = nullptr;
uint64_t g_stallLimit = 0;  // virtual microseconds without progress before a run is ended; 0: none
uint64_t g_lastProgress = 0;
thread_local VThread* t_self = nullptr;

bool Ready(VThread* t) {
    return t->waiting && !t->finished && t->ready && t->ready();
}

// Hands the turn to the next thread: a ready one (round robin after the caller), else the clock moves
// to the earliest deadline, firing timers on the way. Called with the lock held by the thread whose
// turn it is.
void PickNext(std::unique_lock<std::mutex>& lock) {
    VState& v = *g_v;
    for (;;) {
        size_t n = v.threads.size();
        size_t start = 0;
        if (v.current) {
            for (size_t i = 0; i < n; ++i)
                if (v.threads[i] == v.current)
                    start = i + 1;
        }
        for (size_t k = 0; k < n; ++k) {
            VThread* t = v.threads[(start + k) % n];
            if (Ready(t)) {
                v.current = t;
                t->cv.notify_one();
                return;
            }
        }
        uint64_t best = kForever;
        VThread* bestThread = nullptr;
        bool anyWaiting = false;
        for (VThread* t : v.threads) {
            if (!t->waiting || t->finished)
                continue;
            anyWaiting = true;
            if (t->deadline < best) {
                best = t->deadline;
                bestThread = t;
            }
        }
        if (!anyWaiting) {
            v.current = nullptr;
            return;
        }
        auto timer = v.timers.end();
        for (auto it = v.timers.begin(); it != v.timers.end(); ++it)
            if (timer == v.timers.end() || it->second.next < timer->second.next)
                timer = it;
        uint64_t next = std::min(best, timer != v.timers.end() ? timer->second.next : kForever);
        if (g_stallLimit && next != kForever && next > g_lastProgress + g_stallLimit) {
            // Time only moves on timers and timeouts, and nothing the run waits for ever comes.
            std::fprintf(stderr, "headless: no progress for %llu s of virtual time; ending the run\n",
                         static_cast<unsigned long long>(g_stallLimit / 1000000));
            std::fflush(stderr);
            std::_Exit(3);
        }
        if (timer != v.timers.end() && timer->second.next <= best) {
            // Timers fire before a thread wakes at the same instant.
            v.now = std::max(v.now, timer->second.next);
            timer->second.next += timer->second.period;
            TimerCallback cb = timer->second.callback;
            lock.unlock();
            cb();
            lock.lock();
            continue;
        }
        if (bestThread) {
            v.now = std::max(v.now, best);
            v.current = bestThread;
            bestThread->cv.notify_one();
            return;
        }
        std::fputs("headless: every thread waits and nothing can wake one\n", stderr);
        std::abort();
    }
}

void BlockLocked(std::unique_lock<std::mutex>& lock, std::function<bool()> ready, uint64_t deadline) {
    VThread* self = t_self;
    if (self->waiting) {
        // Only a timer callback, run while this thread waits, can get here: callbacks must not wait.
        std::fputs("headless: a timer callback waited\n", stderr);
        std::abort();
    }
    self->waiting = true;
    self->ready = std::move(ready);
    self->deadline = deadline;
    PickNext(lock);
    self->cv.wait(lock, [&] { return g_v->current == self; });
    self->waiting = false;
    self->ready = nullptr;
    self->deadline = kForever;
}

bool VirtualHere() {
    return g_virtual.load(std::memory_order_acquire) && t_self != nullptr;
}

// ---- real mode --------------------------------------------------------------------------------

using Clock = std::chrono::steady_clock;
const Clock::time_point g_epoch = Clock::now();

Clock::time_point RealPoint(uint64_t micros) {
    if (micros == kForever)
        return Clock::time_point::max();
    return g_epoch + std::chrono::microseconds(micros);
}

// The tick thread's one wait a period is a semaphore's, with the next deadline: it costs the thread a
// single system call, where a condition's wait also takes its mutex back (and marks it contended, so
// that its release is a second call). RemoveTimer posts the semaphore to end the wait at once.
//
// A resting timer waits on a second semaphore, without a deadline, until WakeTimer has been called since
// the tick in which it was asked to rest began (`wakes` counts the calls). WakeTimer posts it only while
// the timer rests, and a post left over from a wake that came as the rest ended only makes the next
// rest look at the count once more; the deadline's semaphore never gets one, so no tick comes early.
struct RealTimer {
    RealTimer() {
        sem_init(&wake, 0, 0);
        sem_init(&rested, 0, 0);
    }
    ~RealTimer() {
        sem_destroy(&wake);
        sem_destroy(&rested);
    }
    RealTimer(const RealTimer&) = delete;
    RealTimer& operator=(const RealTimer&) = delete;
    sem_t wake;
    sem_t rested;
    std::atomic<bool> stop{false};
    std::atomic<uint64_t> wakes{0};
    std::atomic<Clock::rep> wokenAt{0};  // the first WakeTimer since the rest began, on Clock; 0: none
    std::atomic<bool> resting{false};
    bool restAsked = false;  // the timer's own thread only: its callback asked to rest after this tick
    std::thread thread;
};
// The timer whose callback this thread is running, for RestTimer.
thread_local RealTimer* t_tickingTimer = nullptr;

timespec MonotonicPoint(Clock::time_point at) {
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(at.time_since_epoch()).count();
    timespec ts{};
    ts.tv_sec = static_cast<time_t>(ns / 1000000000);
    ts.tv_nsec = static_cast<long>(ns % 1000000000);
    return ts;
}
std::mutex g_realTimersLock;
// Never destroyed, like the thread table: a timer still running at exit() is left alone.
auto& g_realTimers = *new std::map<unsigned, std::shared_ptr<RealTimer>>();
unsigned g_nextRealTimer = 1;

}  // namespace

bool IsVirtual() {
    return g_virtual.load(std::memory_order_acquire);
}

void SetVirtualStallLimit(uint64_t micros) {
    if (!IsVirtual())
        return;
    std::lock_guard<std::mutex> lock(g_v->m);
    g_stallLimit = micros;
    g_lastProgress = g_v->now;
}

void NoteVirtualProgress() {
    if (!IsVirtual())
        return;
    std::lock_guard<std::mutex> lock(g_v->m);
    g_lastProgress = g_v->now;
}

void UseVirtualClock() {
    if (g_virtual.load())
        return;
    g_v = new VState();  // lives for the process: threads may still wait in it at exit
    auto* self = new VThread();
    self->id = g_v->nextId++;
    g_v->threads.push_back(self);
    g_v->current = self;
    t_self = self;
    g_virtual.store(true, std::memory_order_release);
}

uint64_t NowMicros() {
    if (IsVirtual()) {
        std::lock_guard<std::mutex> lock(g_v->m);
        return g_v->now;
    }
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - g_epoch).count());
}

void SleepMicros(uint64_t us) {
    if (VirtualHere()) {
        std::unique_lock<std::mutex> lock(g_v->m);
        if (us == 0) {
            // A yield: other ready threads go first; when none is ready the clock moves on to the next
            // timer or deadline, so a loop that yields while it polls a counter sees the tick.
            uint64_t next = kForever;
            for (const auto& entry : g_v->timers) next = std::min(next, entry.second.next);
            for (VThread* t : g_v->threads)
                if (t != t_self && t->waiting && !t->finished)
                    next = std::min(next, t->deadline);
            if (next == kForever)
                next = g_v->now;
            BlockLocked(lock, nullptr, next);
        } else {
            uint64_t deadline = g_v->now + us;
            BlockLocked(lock, nullptr, deadline);
        }
        return;
    }
    if (us == 0)
        std::this_thread::yield();
    else
        std::this_thread::sleep_for(std::chrono::microseconds(us));
}

void SleepUntilMicros(uint64_t deadline) {
    if (VirtualHere()) {
        std::unique_lock<std::mutex> lock(g_v->m);
        if (deadline > g_v->now)
            BlockLocked(lock, nullptr, deadline);
        return;
    }
    // steady_clock is CLOCK_MONOTONIC here; an absolute sleep on it wakes at the deadline itself.
    const auto at = std::chrono::duration_cast<std::chrono::nanoseconds>(
        (g_epoch + std::chrono::microseconds(deadline)).time_since_epoch());
    timespec ts{};
    ts.tv_sec = static_cast<time_t>(at.count() / 1000000000);
    ts.tv_nsec = static_cast<long>(at.count() % 1000000000);
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
    }
}

void Yield() {
    SleepMicros(0);
}

// ---- Mutex ---------------------------------------------------------------------------------------

struct Mutex::Impl {
    std::mutex m;
    // Virtual mode's own view. Only the thread whose turn it is runs, so taking a free lock and letting
    // it go need not take the scheduler lock: a waiter's test of it runs when the turn next passes,
    // under that lock, after whatever the holder did. (The display lock is taken for every blit.)
    std::atomic<bool> held{false};
};

Mutex::Mutex() : impl_(std::make_unique<Impl>()) {}
Mutex::~Mutex() = default;

void Mutex::lock() {
    if (VirtualHere()) {
        if (impl_->held.exchange(true, std::memory_order_acquire)) {
            std::unique_lock<std::mutex> lock(g_v->m);
            while (impl_->held.exchange(true, std::memory_order_acquire))
                BlockLocked(
                    lock, [this] { return !impl_->held.load(std::memory_order_acquire); }, kForever);
        }
        impl_->m.lock();
        return;
    }
    impl_->m.lock();
}

bool Mutex::try_lock() {
    if (VirtualHere()) {
        if (impl_->held.exchange(true, std::memory_order_acquire))
            return false;
        impl_->m.lock();
        return true;
    }
    return impl_->m.try_lock();
}

void Mutex::unlock() {
    impl_->m.unlock();
    if (VirtualHere())
        impl_->held.store(false, std::memory_order_release);
}

// ---- CondVar -------------------------------------------------------------------------------------

struct CondVar::Impl {
    std::condition_variable_any cv;
    uint64_t seq = 0;  // virtual mode: bumped by every notify, under the scheduler lock
};

CondVar::CondVar() : impl_(std::make_unique<Impl>()) {}
CondVar::~CondVar() = default;

bool CondVar::WaitUntil(Mutex& m, uint64_t deadlineMicros, const std::function<bool()>& pred) {
    if (VirtualHere()) {
        for (;;) {
            if (pred())
                return true;
            uint64_t seq;
            {
                std::lock_guard<std::mutex> lock(g_v->m);
                if (g_v->now >= deadlineMicros)
                    return false;
                seq = impl_->seq;
            }
            m.unlock();
            {
                std::unique_lock<std::mutex> lock(g_v->m);
                Impl* impl = impl_.get();
                if (impl->seq == seq)
                    BlockLocked(
                        lock, [impl, seq] { return impl->seq != seq; }, deadlineMicros);
            }
            m.lock();
        }
    }
    if (deadlineMicros == kForever) {
        impl_->cv.wait(m, pred);
        return true;
    }
    return impl_->cv.wait_until(m, RealPoint(deadlineMicros), pred);
}

void CondVar::NotifyAll() {
    if (IsVirtual()) {
        std::lock_guard<std::mutex> lock(g_v->m);
        ++impl_->seq;
        return;
    }
    impl_->cv.notify_all();
}

// ---- Thread --------------------------------------------------------------------------------------

struct Thread::Impl {
    std::thread thread;
    VThread* vthread = nullptr;
    std::atomic<bool> finished{false};
};

Thread::Thread(std::function<void()> body) : impl_(std::make_shared<Impl>()) {
    Impl* impl = impl_.get();
    if (VirtualHere()) {
        auto* vt = new VThread();  // kept for the process: the scheduler's list never shrinks
        {
            std::lock_guard<std::mutex> lock(g_v->m);
            vt->id = g_v->nextId++;
            vt->waiting = true;
            vt->ready = [] { return true; };
            g_v->threads.push_back(vt);
        }
        impl->vthread = vt;
        impl->thread = std::thread([impl, vt, body = std::move(body)] {
            t_self = vt;
            {
                std::unique_lock<std::mutex> lock(g_v->m);
                vt->cv.wait(lock, [&] { return g_v->current == vt; });
                vt->waiting = false;
                vt->ready = nullptr;
            }
            body();
            std::unique_lock<std::mutex> lock(g_v->m);
            impl->finished.store(true);
            vt->finished = true;
            PickNext(lock);
        });
        return;
    }
    impl->thread = std::thread([impl, body = std::move(body)] {
        body();
        impl->finished.store(true);
    });
}

Thread::~Thread() {
    if (Joinable())
        Join();
}

Thread::Thread(Thread&& other) noexcept = default;
Thread& Thread::operator=(Thread&& other) noexcept {
    if (this != &other) {
        if (Joinable())
            Join();
        impl_ = std::move(other.impl_);
    }
    return *this;
}

bool Thread::Joinable() const {
    return impl_ && impl_->thread.joinable();
}
bool Thread::Finished() const {
    return impl_ && impl_->finished.load();
}

void Thread::Join() {
    if (!Joinable())
        return;
    if (impl_->vthread && VirtualHere()) {
        VThread* vt = impl_->vthread;
        std::unique_lock<std::mutex> lock(g_v->m);
        while (!vt->finished)
            BlockLocked(
                lock, [vt] { return vt->finished; }, kForever);
    }
    impl_->thread.join();
}

// ---- Timers --------------------------------------------------------------------------------------

unsigned AddPeriodicTimer(uint64_t periodMicros, TimerCallback callback) {
    if (periodMicros == 0)
        periodMicros = 1;
    if (IsVirtual()) {
        std::lock_guard<std::mutex> lock(g_v->m);
        unsigned id = g_v->nextTimer++;
        g_v->timers[id] = VTimer{g_v->now + periodMicros, periodMicros, std::move(callback)};
        return id;
    }
    auto timer = std::make_shared<RealTimer>();
    unsigned id;
    {
        std::lock_guard<std::mutex> lock(g_realTimersLock);
        id = g_nextRealTimer++;
        g_realTimers[id] = timer;
    }
    timer->thread = std::thread([timer, periodMicros, cb = std::move(callback)] {
        auto period = std::chrono::microseconds(periodMicros);
        auto next = Clock::now() + period;
        t_tickingTimer = timer.get();
        for (;;) {
            // steady_clock is CLOCK_MONOTONIC here, so the deadline is the same moment for the wait.
            const timespec at = MonotonicPoint(next);
            if (sem_clockwait(&timer->wake, CLOCK_MONOTONIC, &at) != 0 && errno == EINTR)
                continue;
            if (timer->stop.load(std::memory_order_acquire))
                return;
            // Read before the callback looks for work: a wake while it looks ends the rest it asks for.
            const uint64_t seen = timer->wakes.load();
            timer->restAsked = false;
            cb();
            if (timer->stop.load(std::memory_order_acquire))
                return;
            next += period;
            // No catch-up bursts: a late tick moves the schedule on instead of firing twice.
            auto now = Clock::now();
            if (next <= now)
                next = now + period;
            if (!timer->restAsked)
                continue;
            timer->wokenAt.store(0);
            timer->resting.store(true);
            while (timer->wakes.load() == seen && !timer->stop.load()) sem_wait(&timer->rested);
            timer->resting.store(false);
            if (timer->stop.load(std::memory_order_acquire))
                return;
            // The ticks slept through are skipped, not made up: the next one is the first the schedule
            // has after the wake, as if every tick had fired. Where this thread ran too late for it, it
            // fires at once, as a running tick that came late would.
            // (None recorded: the wake came before the rest began, during this tick.)
            if (const Clock::rep woke = timer->wokenAt.load(); woke != 0) {
                const auto woken = Clock::time_point(Clock::duration(woke));
                if (next <= woken)
                    next += (woken - next) / period * period + period;
            }
        }
    });
    return id;
}

void RemoveTimer(unsigned id) {
    if (IsVirtual()) {
        std::lock_guard<std::mutex> lock(g_v->m);
        g_v->timers.erase(id);
        return;
    }
    std::shared_ptr<RealTimer> timer;
    {
        std::lock_guard<std::mutex> lock(g_realTimersLock);
        auto it = g_realTimers.find(id);
        if (it == g_realTimers.end())
            return;
        timer = it->second;
        g_realTimers.erase(it);
    }
    timer->stop.store(true, std::memory_order_release);
    sem_post(&timer->wake);
    sem_post(&timer->rested);
    if (timer->thread.get_id() == std::this_thread::get_id())
        timer->thread.detach();
    else
        timer->thread.join();
}

void RestTimer(unsigned id) {
    if (IsVirtual() || !t_tickingTimer)
        return;
    std::lock_guard<std::mutex> lock(g_realTimersLock);
    auto it = g_realTimers.find(id);
    if (it != g_realTimers.end() && it->second.get() == t_tickingTimer)
        t_tickingTimer->restAsked = true;
}

void WakeTimer(unsigned id) {
    if (IsVirtual())
        return;
    std::lock_guard<std::mutex> lock(g_realTimersLock);
    auto it = g_realTimers.find(id);
    if (it == g_realTimers.end())
        return;
    RealTimer& t = *it->second;
    Clock::rep none = 0;
    t.wokenAt.compare_exchange_strong(none, Clock::now().time_since_epoch().count());
    t.wakes.fetch_add(1);
    if (t.resting.load())
        sem_post(&t.rested);
}

}  // namespace sched
