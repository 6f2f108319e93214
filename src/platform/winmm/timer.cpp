/*
 * Maps multimedia periodic timers onto scheduler timers. timeSetEvent gives each timer its own id,
 * registers a scheduler timer whose closure calls the callback with that id and the user value,
 * and records id to scheduler timer in g_timers under g_lock. Kill, rest and wake look that map
 * up. Periods are only counted, for OpenPeriods.
 */
#include <atomic>
#include <map>
#include <mutex>

#include "platform/win32/sched.h"
#include "platform/winmm/mmsystem.h"

namespace {
std::atomic<bool> g_failNext{false};
std::atomic<int> g_openPeriods{0};
std::mutex g_lock;
std::map<UINT, unsigned> g_timers;  // our id -> scheduler timer
// Ids start at 1 because 0 is timeSetEvent's failure result.
UINT g_nextId = 1;
}  // namespace

MMRESULT timeGetDevCaps(LPTIMECAPS caps, UINT size) {
    if (!caps || size < sizeof(TIMECAPS))
        return MMSYSERR_INVALPARAM;
    caps->wPeriodMin = 1;
    caps->wPeriodMax = 1000000;
    return TIMERR_NOERROR;
}

MMRESULT timeBeginPeriod(UINT period) {
    if (period == 0)
        return TIMERR_NOCANDO;
    ++g_openPeriods;
    return TIMERR_NOERROR;
}

MMRESULT timeEndPeriod(UINT period) {
    if (period == 0)
        return TIMERR_NOCANDO;
    --g_openPeriods;
    return TIMERR_NOERROR;
}

MMRESULT timeSetEvent(UINT delay, UINT, LPTIMECALLBACK callback, DWORD_PTR user, UINT flags) {
    // Zero is returned for a forced failure, a null callback or a zero delay, and for any one-shot
    // request.
    if (g_failNext.exchange(false) || !callback || delay == 0)
        return 0;
    if ((flags & TIME_PERIODIC) == 0)
        return 0;  // one-shot timers are not used by the game
    std::lock_guard<std::mutex> lock(g_lock);
    UINT id = g_nextId++;
    // The delay in milliseconds becomes microseconds: 16 becomes 16000.
    g_timers[id] = sched::AddPeriodicTimer(static_cast<uint64_t>(delay) * 1000,
                                           [id, callback, user] { callback(id, 0, user, 0, 0); });
    return id;
}

MMRESULT timeKillEvent(UINT timerId) {
    unsigned t;
    {
        std::lock_guard<std::mutex> lock(g_lock);
        auto it = g_timers.find(timerId);
        if (it == g_timers.end())
            return MMSYSERR_INVALPARAM;
        t = it->second;
        g_timers.erase(it);
    }
    // The scheduler timer is removed after g_lock is released.
    sched::RemoveTimer(t);
    return TIMERR_NOERROR;
}

namespace {
// Returns 0 for an unknown id, so rest and wake do nothing then.
unsigned SchedulerTimer(UINT timerId) {
    std::lock_guard<std::mutex> lock(g_lock);
    auto it = g_timers.find(timerId);
    return it == g_timers.end() ? 0 : it->second;
}
}  // namespace

void timeRestEvent(UINT timerId) {
    if (unsigned t = SchedulerTimer(timerId))
        sched::RestTimer(t);
}

void timeWakeEvent(UINT timerId) {
    if (unsigned t = SchedulerTimer(timerId))
        sched::WakeTimer(t);
}

DWORD timeGetTime() {
    return static_cast<DWORD>(sched::NowMicros() / 1000);
}

namespace winmm_test {
void FailNextTimeSetEvent() {
    g_failNext = true;
}
int OpenPeriods() {
    return g_openPeriods.load();
}
}  // namespace winmm_test
