// Windows are entries of one table; messages go through one queue that the UI thread reads.
#include <atomic>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/host/host.h"
#include "platform/win32/codepage.h"
#include "platform/win32/queue_internal.h"
#include "platform/win32/sched.h"
#include "platform/win32/win32.h"

namespace {

// rect is in the parent's coordinates, or screen coordinates for a top-level window, with right =
// x + cx and bottom = y + cy.
struct WindowEntry {
    WindowTarget* target = nullptr;
    HWND parent = nullptr;
    std::string title;
    RECT rect{};
    bool visible = false;
    bool topLevel = false;
};

std::mutex g_windowsLock;  // never held while a window procedure runs
// Keyed by the handle's pointer value. Every read or write of this map holds g_windowsLock.
std::map<uintptr_t, WindowEntry> g_windows;
// Each new window takes the current value and the counter moves up by 4. Handles are therefore
// never null, and a destroyed window's handle is not handed out again.
uintptr_t g_nextHandle = 0x10000;
// Set by the first top-level window created while this is null, and cleared when that window is
// destroyed.
HWND g_mainWindow = nullptr;
HWND g_focus = nullptr;

// Never destroyed: the stop-signal watcher may still wake the queue while the process exits.
sched::Mutex& QueueLock() {
    static sched::Mutex* m = new sched::Mutex();
    return *m;
}
sched::CondVar& QueueSignal() {
    static sched::CondVar* cv = new sched::CondVar();
    return *cv;
}
// A quit is a flag rather than a queued entry, so WM_QUIT is seen only after every message posted
// before it has been taken.
std::deque<MSG> g_queue;
bool g_quitPosted = false;
int g_quitCode = 0;
bool g_wakePending = false;  // under the queue lock: WakeUiThread came and no wait has taken it yet

// The host's own wake-up, set while its wait can take one.
std::mutex& WakeUpLock() {
    static std::mutex* m = new std::mutex();
    return *m;
}
std::function<void()>& HostWakeUp() {
    static auto* wakeUp = new std::function<void()>();
    return *wakeUp;
}

uintptr_t Key(HWND h) {
    return reinterpret_cast<uintptr_t>(h);
}

// The caller must hold g_windowsLock. The returned pointer stays valid only while the lock is held
// and no entry is erased.
WindowEntry* Find(HWND h) {
    auto it = g_windows.find(Key(h));
    return it == g_windows.end() ? nullptr : &it->second;
}

// The caller holds the queue lock. Posted messages come before the quit. With remove false, the
// message or the quit flag stays where it is, so the next call sees it again.
bool TakeMessage(LPMSG msg, bool remove) {
    if (!g_queue.empty()) {
        *msg = g_queue.front();
        if (remove)
            g_queue.pop_front();
        return true;
    }
    if (g_quitPosted) {
        *msg = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(g_quitCode), 0, 0, {0, 0}};
        if (remove)
            g_quitPosted = false;
        return true;
    }
    return false;
}

}  // namespace

namespace win32 {

// Waits until the deadline, or until a message, a quit or a wake is pending. The wake flag is
// cleared either way, so one WakeUiThread ends at most one wait. The result is the predicate's
// value, which is false on a timeout.
bool WaitForPostedMessage(uint64_t deadlineMicros) {
    sched::Mutex& m = QueueLock();
    m.lock();
    bool got = QueueSignal().WaitUntil(m, deadlineMicros,
                                       [] { return !g_queue.empty() || g_quitPosted || g_wakePending; });
    g_wakePending = false;
    m.unlock();
    return got;
}

// An empty function here clears the host's wake-up.
void SetUiWakeUp(std::function<void()> wakeUp) {
    std::lock_guard<std::mutex> lock(WakeUpLock());
    HostWakeUp() = std::move(wakeUp);
}

// The flag is set under the queue lock before the notify, so a waiter that has not yet started
// waiting still sees it in the predicate. The host callback runs under WakeUpLock so SetUiWakeUp
// cannot swap it during the call.
void WakeUiThread() {
    {
        std::lock_guard<sched::Mutex> lock(QueueLock());
        g_wakePending = true;
    }
    QueueSignal().NotifyAll();
    std::lock_guard<std::mutex> lock(WakeUpLock());
    if (HostWakeUp())
        HostWakeUp()();
}

// Input goes to the focused window, or to the main window when nothing has focus.
HWND InputWindow() {
    std::lock_guard<std::mutex> lock(g_windowsLock);
    return g_focus ? g_focus : g_mainWindow;
}

HWND MainWindow() {
    std::lock_guard<std::mutex> lock(g_windowsLock);
    return g_mainWindow;
}

void ResetWindowsForTest() {
    {
        std::lock_guard<std::mutex> lock(g_windowsLock);
        g_windows.clear();
        g_mainWindow = nullptr;
        g_focus = nullptr;
    }
    std::lock_guard<sched::Mutex> lock(QueueLock());
    g_queue.clear();
    g_quitPosted = false;
    g_wakePending = false;
}

}  // namespace win32

HWND CreateWindowHandle(WindowTarget* target, HWND parent, const CREATESTRUCT& cs) {
    HWND h;
    bool isMain = false;
    std::string title = cs.lpszName ? cs.lpszName : "";
    {
        std::lock_guard<std::mutex> lock(g_windowsLock);
        h = reinterpret_cast<HWND>(g_nextHandle);
        g_nextHandle += 4;
        WindowEntry e;
        e.target = target;
        e.parent = parent;
        e.title = title;
        // For example, x = 0, y = 0, cx = 640 and cy = 480 give the rect {0, 0, 640, 480}.
        e.rect = RECT{cs.x, cs.y, cs.x + cs.cx, cs.y + cs.cy};
        e.topLevel = parent == nullptr && (static_cast<DWORD>(cs.style) & WS_CHILD) == 0;
        g_windows[Key(h)] = e;
        if (e.topLevel && !g_mainWindow) {
            g_mainWindow = h;
            isMain = true;
        }
    }
    // The host is told only after the lock is released, with the title converted from CP950 to
    // UTF-8.
    if (isMain)
        host::Current().MainWindowCreated(h, codepage::Cp950ToUtf8(title), cs.cx, cs.cy);
    return h;
}

WindowTarget* WindowTargetOf(HWND hwnd) {
    std::lock_guard<std::mutex> lock(g_windowsLock);
    WindowEntry* e = Find(hwnd);
    return e ? e->target : nullptr;
}

BOOL IsWindow(HWND hwnd) {
    return WindowTargetOf(hwnd) != nullptr;
}

HWND GetParent(HWND hwnd) {
    std::lock_guard<std::mutex> lock(g_windowsLock);
    WindowEntry* e = Find(hwnd);
    return e ? e->parent : nullptr;
}

// The order is WM_DESTROY, then each child destroyed depth-first, then the entry erased, then
// WM_NCDESTROY, then the host told when this was the main window. It returns FALSE for an unknown
// handle.
BOOL DestroyWindow(HWND hwnd) {
    WindowTarget* target = WindowTargetOf(hwnd);
    if (!target)
        return FALSE;
    target->HandleMessage(WM_DESTROY, 0, 0);
    std::vector<HWND> children;
    {
        std::lock_guard<std::mutex> lock(g_windowsLock);
        for (auto& [k, e] : g_windows)
            if (e.parent == hwnd)
                children.push_back(reinterpret_cast<HWND>(k));
    }
    // Children are gathered under the lock but destroyed outside it, because each recursive call
    // locks again and runs handlers.
    for (HWND c : children) DestroyWindow(c);
    bool wasMain = false;
    {
        std::lock_guard<std::mutex> lock(g_windowsLock);
        g_windows.erase(Key(hwnd));
        if (g_focus == hwnd)
            g_focus = nullptr;
        if (g_mainWindow == hwnd) {
            g_mainWindow = nullptr;
            wasMain = true;
        }
    }
    // The entry is gone first: the object may delete itself on this last message.
    target->HandleMessage(WM_NCDESTROY, 0, 0);
    if (wasMain)
        host::Current().MainWindowDestroyed();
    return TRUE;
}

BOOL SetWindowTextA(HWND hwnd, LPCSTR text) {
    std::lock_guard<std::mutex> lock(g_windowsLock);
    WindowEntry* e = Find(hwnd);
    if (!e)
        return FALSE;
    e->title = text ? text : "";
    return TRUE;
}

// Returns the earlier visibility. Messages go only on a change from hidden to shown. Hiding, or
// showing an already visible window, sends nothing.
BOOL ShowWindow(HWND hwnd, int cmdShow) {
    WindowTarget* target;
    bool was;
    bool topLevel;
    {
        std::lock_guard<std::mutex> lock(g_windowsLock);
        WindowEntry* e = Find(hwnd);
        if (!e)
            return FALSE;
        was = e->visible;
        e->visible = cmdShow != SW_HIDE;
        target = e->target;
        topLevel = e->topLevel;
    }
    if (!was && cmdShow != SW_HIDE) {
        target->HandleMessage(WM_SHOWWINDOW, TRUE, 0);
        if (topLevel) {
            // Showing a top-level window activates it.
            target->HandleMessage(WM_ACTIVATEAPP, TRUE, 0);
            target->HandleMessage(WM_ACTIVATE, WA_ACTIVE, 0);
        }
    }
    return was ? TRUE : FALSE;
}

BOOL UpdateWindow(HWND hwnd) {
    // The first paint of a shown window: its background and its children's are erased.
    WindowTarget* target = WindowTargetOf(hwnd);
    if (!target)
        return FALSE;
    target->HandleMessage(WM_ERASEBKGND, 0, 0);
    // Only direct children get WM_ERASEBKGND here, not their own children.
    std::vector<HWND> children;
    {
        std::lock_guard<std::mutex> lock(g_windowsLock);
        for (auto& [k, e] : g_windows)
            if (e.parent == hwnd)
                children.push_back(reinterpret_cast<HWND>(k));
    }
    for (HWND c : children)
        if (WindowTarget* t = WindowTargetOf(c))
            t->HandleMessage(WM_ERASEBKGND, 0, 0);
    return TRUE;
}

// A null handle clears the focus, and an unknown handle leaves it unchanged. Either way the
// earlier focus is returned.
HWND SetFocus(HWND hwnd) {
    std::lock_guard<std::mutex> lock(g_windowsLock);
    HWND old = g_focus;
    if (!hwnd || Find(hwnd))
        g_focus = hwnd;
    return old;
}

HWND GetFocus() {
    std::lock_guard<std::mutex> lock(g_windowsLock);
    return g_focus;
}

// Always the main window, whether or not it has been shown.
HWND GetActiveWindow() {
    return win32::MainWindow();
}

BOOL ScreenToClient(HWND hwnd, LPPOINT pt) {
    if (!pt)
        return FALSE;
    std::lock_guard<std::mutex> lock(g_windowsLock);
    // Client areas start at their window's origin; child origins add up to the screen position.
    for (WindowEntry* e = Find(hwnd); e; e = Find(e->parent)) {
        pt->x -= e->rect.left;
        pt->y -= e->rect.top;
        if (!e->parent)
            break;
    }
    // An unknown hwnd returns FALSE with pt untouched, because the loop never ran.
    return Find(hwnd) ? TRUE : FALSE;
}

BOOL GetClientRect(HWND hwnd, LPRECT rect) {
    std::lock_guard<std::mutex> lock(g_windowsLock);
    WindowEntry* e = Find(hwnd);
    if (!e || !rect)
        return FALSE;
    *rect = RECT{0, 0, e->rect.right - e->rect.left, e->rect.bottom - e->rect.top};
    return TRUE;
}

namespace {
// Indexed by vk & 0xFF, so any int stays in range. vk 0x110 shares a slot with 0x10.
std::atomic<uint8_t> g_keysDown[256];
}

void win32::SetKeyDown(int vk, bool down) {
    g_keysDown[vk & 0xFF].store(down ? 1 : 0);
}

// Only the down bit, 0x8000, is ever returned. The toggle bit is never set.
short GetKeyState(int vk) {
    return g_keysDown[vk & 0xFF].load() ? static_cast<short>(0x8000) : 0;
}

// Posts WM_CLOSE to the main window at most once per process. The load is a cheap early exit, and
// the exchange lets only one of two racing callers post. With no main window yet, posted stays
// false, so a later call tries again.
void win32::CloseOnStopSignal() {
    static std::atomic<bool> posted{false};
    if (!StopRequested() || posted.load())
        return;
    HWND main = MainWindow();
    if (!main || posted.exchange(true))
        return;
    host::Current().Log("signal: asked to stop, closing the window");
    PostMessage(main, WM_CLOSE, 0, 0);
}

// On an empty queue the host pumps its events once, waiting until something arrives, and the queue
// is checked one more time. This can still return FALSE.
BOOL PeekMessage(LPMSG msg, HWND, UINT, UINT, UINT removeMsg) {
    win32::CloseOnStopSignal();
    {
        std::lock_guard<sched::Mutex> lock(QueueLock());
        if (TakeMessage(msg, (removeMsg & PM_REMOVE) != 0))
            return TRUE;
    }
    // Nothing waits: the host takes in its events, sleeping until something arrives, so an idle
    // loop costs nothing.
    host::Current().PumpEvents(host::Host::kWaitForever);
    std::lock_guard<sched::Mutex> lock(QueueLock());
    return TakeMessage(msg, (removeMsg & PM_REMOVE) != 0) ? TRUE : FALSE;
}

// Loops until there is a message. It returns FALSE for WM_QUIT, and taking that quit clears the
// flag.
BOOL GetMessage(LPMSG msg, HWND, UINT, UINT) {
    for (;;) {
        win32::CloseOnStopSignal();
        {
            std::lock_guard<sched::Mutex> lock(QueueLock());
            if (TakeMessage(msg, true))
                return msg->message == WM_QUIT ? FALSE : TRUE;
        }
        host::Current().PumpEvents(host::Host::kWaitForever);
    }
}

// A null hwnd is accepted and queued, but DispatchMessage drops such a message.
BOOL PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (hwnd && !IsWindow(hwnd))
        return FALSE;
    {
        std::lock_guard<sched::Mutex> lock(QueueLock());
        g_queue.push_back(
            MSG{hwnd, message, wParam, lParam, static_cast<DWORD>(sched::NowMicros() / 1000), {0, 0}});
    }
    QueueSignal().NotifyAll();
    host::Current().MessagePosted();
    return TRUE;
}

// A second call before the quit is taken only replaces the exit code, and one WM_QUIT comes out.
void PostQuitMessage(int exitCode) {
    {
        std::lock_guard<sched::Mutex> lock(QueueLock());
        g_quitPosted = true;
        g_quitCode = exitCode;
    }
    QueueSignal().NotifyAll();
    host::Current().MessagePosted();
}

LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    WindowTarget* target = WindowTargetOf(hwnd);
    return target ? target->HandleMessage(message, wParam, lParam) : 0;
}

LRESULT DispatchMessage(const MSG* msg) {
    if (!msg || !msg->hwnd)
        return 0;
    return SendMessage(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

BOOL TranslateMessage(const MSG*) {
    return FALSE;
}

LRESULT DefWindowProc(HWND hwnd, UINT message, WPARAM, LPARAM) {
    switch (message) {
        case WM_CLOSE:
            DestroyWindow(hwnd);
            return 0;
        case WM_ERASEBKGND:
            return 1;
        default:
            return 0;
    }
}
