// Stand-ins for the kernel calls the disc player uses, over the scheduler, until the real ones land.
#include <memory>

#include "platform/host/host.h"
#include "platform/win32/codepage.h"
#include "platform/win32/sched.h"
#include "platform/win32/win32.h"

namespace {

// Threads and events share this one object. `signaled` is read and written only under `m`, and
// waiters sleep on `cv` until it is set. A thread's object is marked signaled when its routine
// returns and is never reset.
struct KObject {
    bool isThread = false;
    bool manualReset = true;
    bool signaled = false;
    sched::Mutex m;
    sched::CondVar cv;
    sched::Thread thread;
};

KObject* Obj(HANDLE h) {
    return static_cast<KObject*>(h);
}

// The flag is set under the lock but the notify comes after the lock is released, so woken waiters
// do not block again on `m` straight away.
void Signal(KObject* o) {
    {
        std::lock_guard<sched::Mutex> lock(o->m);
        o->signaled = true;
    }
    o->cv.NotifyAll();
}

}  // namespace

HANDLE CreateThread(void*, size_t, LPTHREAD_START_ROUTINE start, LPVOID param, DWORD, LPDWORD threadId) {
    if (!start)
        return nullptr;
    auto* o = new KObject();
    o->isThread = true;
    // The lambda holds the raw object pointer. `CloseHandle` must therefore join before deleting,
    // since `Signal(o)` touches the object after `start` returns.
    o->thread = sched::Thread([o, start, param] {
        start(param);
        Signal(o);
    });
    // Every thread reports the same id, 1.
    if (threadId)
        *threadId = 1;
    return o;
}

HANDLE CreateEventA(void*, BOOL manualReset, BOOL initialState, LPCSTR) {
    auto* o = new KObject();
    o->manualReset = manualReset != FALSE;
    o->signaled = initialState != FALSE;
    return o;
}

BOOL SetEvent(HANDLE h) {
    if (!h || Obj(h)->isThread)
        return FALSE;
    Signal(Obj(h));
    return TRUE;
}

BOOL ResetEvent(HANDLE h) {
    if (!h || Obj(h)->isThread)
        return FALSE;
    std::lock_guard<sched::Mutex> lock(Obj(h)->m);
    Obj(h)->signaled = false;
    return TRUE;
}

DWORD WaitForSingleObject(HANDLE h, DWORD ms) {
    if (!h)
        return WAIT_FAILED;
    KObject* o = Obj(h);
    // For example, `ms` = 250 gives a deadline of now + 250000 clock microseconds. `INFINITE` maps
    // to `kForever`, so that wait never times out.
    uint64_t deadline = ms == INFINITE ? sched::kForever : sched::NowMicros() + uint64_t{ms} * 1000;
    std::lock_guard<sched::Mutex> lock(o->m);
    if (!o->cv.WaitUntil(o->m, deadline, [o] { return o->signaled; }))
        return WAIT_TIMEOUT;
    // An auto-reset event lets one waiter through per signal. The first waiter to retake `m`
    // clears the flag, and the other woken waiters find it false and wait again.
    if (!o->isThread && !o->manualReset)
        o->signaled = false;
    return WAIT_OBJECT_0;
}

BOOL CloseHandle(HANDLE h) {
    if (!h)
        return FALSE;
    KObject* o = Obj(h);
    if (o->isThread)
        o->thread.Join();  // only ever closed after it has ended
    delete o;
    return TRUE;
}

void InitializeCriticalSection(LPCRITICAL_SECTION cs) {
    // Ownership of the heap mutex sits in `impl` until `DeleteCriticalSection` frees it and nulls
    // the pointer.
    cs->impl = new sched::Mutex();
}
void EnterCriticalSection(LPCRITICAL_SECTION cs) {
    static_cast<sched::Mutex*>(cs->impl)->lock();
}
void LeaveCriticalSection(LPCRITICAL_SECTION cs) {
    static_cast<sched::Mutex*>(cs->impl)->unlock();
}
void DeleteCriticalSection(LPCRITICAL_SECTION cs) {
    delete static_cast<sched::Mutex*>(cs->impl);
    cs->impl = nullptr;
}

int MessageBoxA(HWND, LPCSTR text, LPCSTR caption, UINT type) {
    // A null text or caption becomes an empty string before conversion from code page 950 to
    // UTF-8.
    return host::Current().MessageBox(codepage::Cp950ToUtf8(text ? text : ""),
                                      codepage::Cp950ToUtf8(caption ? caption : ""), type);
}

// Until the hosts land, a program that asks for one gets none (only the tests link this far).
namespace host {
// These are weak definitions, so a strong definition linked elsewhere replaces them.
__attribute__((weak)) std::unique_ptr<Host> MakeSdlHost() {
    return nullptr;
}
__attribute__((weak)) std::unique_ptr<Host> MakeHeadlessHost() {
    return nullptr;
}
}  // namespace host
