// The multimedia timer: periodic callbacks at 16 ms for the game's tick.
#pragma once

#include "platform/win32/win32.h"

using MMRESULT = UINT;
#define TIMERR_NOERROR 0u
#define TIMERR_NOCANDO 97u
#define MMSYSERR_INVALPARAM 11u
#define TIME_ONESHOT 0x0000u
#define TIME_PERIODIC 0x0001u

struct TIMECAPS {
    UINT wPeriodMin;
    UINT wPeriodMax;
};
using LPTIMECAPS = TIMECAPS*;
using LPTIMECALLBACK = void (*)(UINT timerId, UINT msg, DWORD_PTR user, DWORD_PTR dw1, DWORD_PTR dw2);

MMRESULT timeGetDevCaps(LPTIMECAPS caps, UINT size);
MMRESULT timeBeginPeriod(UINT period);
MMRESULT timeEndPeriod(UINT period);
MMRESULT timeSetEvent(UINT delay, UINT resolution, LPTIMECALLBACK callback, DWORD_PTR user, UINT flags);
MMRESULT timeKillEvent(UINT timerId);
DWORD timeGetTime();

// Ours, not the system's: an idle tick costs a thread's wake-up 62 times a second, so a periodic
// timer's callback that has nothing to count down calls timeRestEvent(its id) and the ticks after it
// are skipped until timeWakeEvent(id), which the first change that gives the callback work calls. A
// wake while the callback was looking counts; the ticks keep their schedule. Every tick fires on the
// headless host's virtual clock.
void timeRestEvent(UINT timerId);
void timeWakeEvent(UINT timerId);

namespace winmm_test {
// The next timeSetEvent fails (returns 0), as when the system has no timer left.
void FailNextTimeSetEvent();
// Periods begun and not yet ended.
int OpenPeriods();
}  // namespace winmm_test
