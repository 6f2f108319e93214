// Kernel objects (threads, events), critical sections, time, the cursor count, message boxes and
// string resources, all over the scheduler so that headless runs stay deterministic.
#include <atomic>
#include <strings.h>

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/host/host.h"
#include "platform/win32/codepage.h"
#include "platform/win32/sched.h"
#include "platform/win32/win32.h"

namespace {

struct KernelObject {
    virtual ~KernelObject() = default;
    sched::Mutex m;
    sched::CondVar cv;
    bool signaled = false;
    bool manualReset = true;
};

struct ThreadObject final : KernelObject {
    sched::Thread thread;
    sched::Mutex joinLock;  // several waiters may see the end; one joins (a scheduler-aware lock)
    DWORD exitCode = 259;   // STILL_ACTIVE
};

std::mutex g_handlesLock;
// Never destroyed: a process that ends through exit() with a thread still running (the X library
// does that when the display goes) must not wait in a static destructor for a thread that never ends.
auto& g_handles = *new std::map<uintptr_t, std::shared_ptr<KernelObject>>();
uintptr_t g_nextKernelHandle = 0x1000;

HANDLE AddHandle(std::shared_ptr<KernelObject> obj) {
    std::lock_guard<std::mutex> lock(g_handlesLock);
    uintptr_t h = g_nextKernelHandle;
    g_nextKernelHandle += 4;
    g_handles[h] = std::move(obj);
    return reinterpret_cast<HANDLE>(h);
}

std::shared_ptr<KernelObject> Lookup(HANDLE h) {
    std::lock_guard<std::mutex> lock(g_handlesLock);
    auto it = g_handles.find(reinterpret_cast<uintptr_t>(h));
    return it == g_handles.end() ? nullptr : it->second;
}

void Signal(KernelObject& obj) {
    {
        std::lock_guard<sched::Mutex> lock(obj.m);
        obj.signaled = true;
    }
    obj.cv.NotifyAll();
}

// Threads whose handle was closed while they ran: kept so that nothing ever destroys a running thread.
std::mutex g_orphansLock;
std::vector<std::shared_ptr<KernelObject>>* g_orphans = new std::vector<std::shared_ptr<KernelObject>>();

}  // namespace

void Sleep(DWORD ms) {
    sched::SleepMicros(static_cast<uint64_t>(ms) * 1000);
}

DWORD GetTickCount() {
    return static_cast<DWORD>(sched::NowMicros() / 1000);
}

HANDLE CreateThread(void*, size_t, LPTHREAD_START_ROUTINE start, LPVOID param, DWORD, LPDWORD threadId) {
    if (!start)
        return nullptr;
    auto obj = std::make_shared<ThreadObject>();
    ThreadObject* raw = obj.get();
    HANDLE h = AddHandle(obj);
    static std::atomic<DWORD> nextId{100};
    if (threadId)
        *threadId = nextId++;
    raw->thread = sched::Thread([raw, start, param] {
        DWORD code = start(param);
        {
            std::lock_guard<sched::Mutex> lock(raw->m);
            raw->exitCode = code;
        }
        Signal(*raw);
    });
    return h;
}

BOOL GetExitCodeThread(HANDLE thread, LPDWORD code) {
    auto obj = std::dynamic_pointer_cast<ThreadObject>(Lookup(thread));
    if (!obj || !code)
        return FALSE;
    std::lock_guard<sched::Mutex> lock(obj->m);
    *code = obj->exitCode;
    return TRUE;
}

BOOL SetThreadPriority(HANDLE thread, int) {
    return Lookup(thread) ? TRUE : FALSE;
}

HANDLE CreateEventA(void*, BOOL manualReset, BOOL initialState, LPCSTR) {
    auto obj = std::make_shared<KernelObject>();
    obj->manualReset = manualReset != 0;
    obj->signaled = initialState != 0;
    return AddHandle(obj);
}

BOOL SetEvent(HANDLE event) {
    auto obj = Lookup(event);
    if (!obj || dynamic_cast<ThreadObject*>(obj.get()))
        return FALSE;
    Signal(*obj);
    return TRUE;
}

BOOL ResetEvent(HANDLE event) {
    auto obj = Lookup(event);
    if (!obj || dynamic_cast<ThreadObject*>(obj.get()))
        return FALSE;
    std::lock_guard<sched::Mutex> lock(obj->m);
    obj->signaled = false;
    return TRUE;
}

DWORD WaitForSingleObject(HANDLE handle, DWORD ms) {
    auto obj = Lookup(handle);
    if (!obj)
        return WAIT_FAILED;
    uint64_t deadline =
        ms == INFINITE ? sched::kForever : sched::NowMicros() + static_cast<uint64_t>(ms) * 1000;
    obj->m.lock();
    bool got = obj->cv.WaitUntil(obj->m, deadline, [&] { return obj->signaled; });
    if (got && !obj->manualReset)
        obj->signaled = false;
    obj->m.unlock();
    if (got) {
        // A thread that has signalled its end is joined here, so its resources go with it.
        if (auto* t = dynamic_cast<ThreadObject*>(obj.get())) {
            std::lock_guard<sched::Mutex> lock(t->joinLock);
            if (t->thread.Joinable())
                t->thread.Join();
        }
    }
    return got ? WAIT_OBJECT_0 : WAIT_TIMEOUT;
}

BOOL CloseHandle(HANDLE handle) {
    std::shared_ptr<KernelObject> obj;
    {
        std::lock_guard<std::mutex> lock(g_handlesLock);
        auto it = g_handles.find(reinterpret_cast<uintptr_t>(handle));
        if (it == g_handles.end())
            return FALSE;
        obj = it->second;
        g_handles.erase(it);
    }
    if (auto* t = dynamic_cast<ThreadObject*>(obj.get())) {
        if (t->thread.Joinable() && !t->thread.Finished()) {
            std::lock_guard<std::mutex> lock(g_orphansLock);
            g_orphans->push_back(obj);
        }
    }
    return TRUE;
}

// ---- critical sections: recursive, as on the platform -----------------------------------------------

namespace {
struct CriticalSectionImpl {
    sched::Mutex m;
    std::atomic<std::thread::id> owner{};
    int depth = 0;
};
}  // namespace

void InitializeCriticalSection(LPCRITICAL_SECTION cs) {
    if (cs)
        cs->impl = new CriticalSectionImpl();
}

void EnterCriticalSection(LPCRITICAL_SECTION cs) {
    auto* impl = static_cast<CriticalSectionImpl*>(cs->impl);
    if (impl->owner.load() == std::this_thread::get_id()) {
        ++impl->depth;
        return;
    }
    impl->m.lock();
    impl->owner.store(std::this_thread::get_id());
    impl->depth = 1;
}

void LeaveCriticalSection(LPCRITICAL_SECTION cs) {
    auto* impl = static_cast<CriticalSectionImpl*>(cs->impl);
    if (impl->owner.load() != std::this_thread::get_id())
        return;
    if (--impl->depth == 0) {
        impl->owner.store(std::thread::id());
        impl->m.unlock();
    }
}

void DeleteCriticalSection(LPCRITICAL_SECTION cs) {
    if (!cs)
        return;
    delete static_cast<CriticalSectionImpl*>(cs->impl);
    cs->impl = nullptr;
}

// ---- USER bits ------------------------------------------------------------------------------

namespace {
std::atomic<int> g_cursorCount{0};
}

int ShowCursor(BOOL show) {
    int count = show ? ++g_cursorCount : --g_cursorCount;
    host::Current().SetSystemCursorVisible(count >= 0);
    return count;
}

int MessageBoxA(HWND, LPCSTR text, LPCSTR caption, UINT type) {
    return host::Current().MessageBox(codepage::Cp950ToUtf8(text ? text : ""),
                                      codepage::Cp950ToUtf8(caption ? caption : ""), type);
}

// ---- string resources ---------------------------------------------------------------------------

namespace {
// Function statics: the program registers its strings during static construction.
std::mutex& StringsLock() {
    static std::mutex m;
    return m;
}
std::map<UINT, std::string>& Strings() {
    static std::map<UINT, std::string> strings;  // CP950
    return strings;
}
}  // namespace

void RegisterStringResources(const StringResource* table, size_t count) {
    std::lock_guard<std::mutex> lock(StringsLock());
    for (size_t i = 0; i < count; ++i) Strings()[table[i].id] = codepage::Utf8ToCp950(table[i].utf8);
}

int LoadStringA(HINSTANCE, UINT id, LPSTR buffer, int bufferSize) {
    if (!buffer || bufferSize <= 0)
        return 0;
    std::lock_guard<std::mutex> lock(StringsLock());
    auto it = Strings().find(id);
    if (it == Strings().end()) {
        buffer[0] = '\0';
        return 0;
    }
    // Never cut a double-byte character in half.
    size_t i = codepage::WholeCharacterPrefix(it->second, static_cast<size_t>(bufferSize - 1));
    it->second.copy(buffer, i);
    buffer[i] = '\0';
    return static_cast<int>(i);
}

// ---- bitmap resources -------------------------------------------------------------------------

namespace {
struct BitmapResource {
    std::string name;
    const void* data;
    size_t size;
};
std::vector<BitmapResource>& Bitmaps() {
    static std::vector<BitmapResource> bitmaps;
    return bitmaps;
}
}  // namespace

// A name registered again replaces its earlier bitmap: the lookup finds the first of a name, which
// would otherwise keep answering with data its owner may since have freed.
void RegisterBitmapResource(const char* name, const void* packedDib, size_t size) {
    std::lock_guard<std::mutex> lock(StringsLock());
    BitmapResource entry{name ? name : "", packedDib, size};
    for (BitmapResource& b : Bitmaps())
        if (strcasecmp(b.name.c_str(), entry.name.c_str()) == 0) {
            b = std::move(entry);
            return;
        }
    Bitmaps().push_back(std::move(entry));
}

HRSRC FindResourceA(HINSTANCE, LPCSTR name, LPCSTR type) {
    if (type != RT_BITMAP || !name)
        return nullptr;
    // Resource names compare without regard to case, as on the platform.
    std::lock_guard<std::mutex> lock(StringsLock());
    for (size_t i = 0; i < Bitmaps().size(); ++i)
        if (strcasecmp(Bitmaps()[i].name.c_str(), name) == 0)
            return reinterpret_cast<HRSRC>(i + 1);
    return nullptr;
}

HGLOBAL LoadResource(HINSTANCE, HRSRC resource) {
    std::lock_guard<std::mutex> lock(StringsLock());
    size_t i = reinterpret_cast<size_t>(resource);
    if (i == 0 || i > Bitmaps().size())
        return nullptr;
    return const_cast<void*>(Bitmaps()[i - 1].data);
}

LPVOID LockResource(HGLOBAL data) {
    return data;
}

DWORD SizeofResource(HINSTANCE, HRSRC resource) {
    std::lock_guard<std::mutex> lock(StringsLock());
    size_t i = reinterpret_cast<size_t>(resource);
    if (i == 0 || i > Bitmaps().size())
        return 0;
    return static_cast<DWORD>(Bitmaps()[i - 1].size);
}
