#include "platform/ddraw/display_lock.h"

#include <atomic>
#include <thread>

#include "platform/ddraw/present.h"
#include "platform/win32/sched.h"

namespace ddraw {
namespace {

struct LockState {
    sched::Mutex mutex;
    std::atomic<std::thread::id> owner{};
    int depth = 0;  // touched only by the owner
};

LockState& State() {
    static LockState* state = new LockState();  // lives for the process: threads may still use it at exit
    return *state;
}

}  // namespace

void LockDisplay() {
    LockState& s = State();
    const std::thread::id self = std::this_thread::get_id();
    if (s.owner.load(std::memory_order_acquire) == self) {
        ++s.depth;
        return;
    }
    s.mutex.lock();
    s.owner.store(self, std::memory_order_release);
    s.depth = 1;
}

void UnlockDisplay() {
    LockState& s = State();
    if (--s.depth > 0)
        return;
    s.owner.store(std::thread::id(), std::memory_order_release);
    s.mutex.unlock();
    // Out of the lock: presenting may let other threads run, and they may draw meanwhile.
    PresentPendingFrames();
}

bool DisplayLockHeld() {
    return State().owner.load(std::memory_order_acquire) == std::this_thread::get_id();
}

}  // namespace ddraw
