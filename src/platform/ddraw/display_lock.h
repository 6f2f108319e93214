// The one display lock: every DirectDraw and GDI call of the stand-in holds it, and the game's display
// layer holds it across its compound operations (a clear of four fills and flips, the restore of every
// surface) so the UI thread's calls never interleave with the game thread's drawing. It is recursive:
// a thread that holds it may call into DirectDraw and GDI again.
//
// Frames that flips hand to the host are presented only once the thread's outermost hold is released,
// because presenting may let other threads run (the headless clock moves on inside it).
#pragma once

namespace ddraw {

void LockDisplay();
void UnlockDisplay();
// True when the calling thread holds the lock.
bool DisplayLockHeld();

class DisplayLock {
  public:
    DisplayLock() { LockDisplay(); }
    ~DisplayLock() { UnlockDisplay(); }
    DisplayLock(const DisplayLock&) = delete;
    DisplayLock& operator=(const DisplayLock&) = delete;
};

}  // namespace ddraw
