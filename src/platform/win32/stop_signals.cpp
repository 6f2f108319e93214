// SIGINT and SIGTERM end the game as closing its window does. They are blocked in every thread and
// taken by one watcher with sigwait, so no handler runs in the middle of other code; the message loop
// sees the flag and closes the main window. The watcher also ends any helper process the host forked
// (SDL shows a message box from a child), so a box that holds the message loop lets go of it.
#include <dirent.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

#include "platform/win32/queue_internal.h"

namespace win32 {
namespace {

std::atomic<bool> g_stopRequested{false};
static_assert(std::atomic<bool>::is_always_lock_free);

// Only for a thread that was running before the signals were blocked: it can merely raise the flag.
void OnStopSignal(int) {
    g_stopRequested.store(true);
}

// Our own children, found by their parent in /proc/PID/stat (field 4, after the command's ')').
void EndChildren() {
    DIR* proc = opendir("/proc");
    if (!proc)
        return;
    const pid_t self = getpid();
    while (dirent* e = readdir(proc)) {
        char* end = nullptr;
        long pid = std::strtol(e->d_name, &end, 10);
        if (pid <= 0 || *end != '\0')
            continue;
        char path[64];
        std::snprintf(path, sizeof path, "/proc/%ld/stat", pid);
        FILE* f = std::fopen(path, "r");
        if (!f)
            continue;
        char buf[512];
        size_t n = std::fread(buf, 1, sizeof buf - 1, f);
        std::fclose(f);
        buf[n] = '\0';
        const char* close = std::strrchr(buf, ')');
        char state = 0;
        long parent = 0;
        // The helper inherited our blocked signals, so only SIGKILL reaches it.
        if (close && std::sscanf(close + 1, " %c %ld", &state, &parent) == 2 && parent == self)
            kill(static_cast<pid_t>(pid), SIGKILL);
    }
    closedir(proc);
}

void Watch(sigset_t set) {
    for (;;) {
        int sig = 0;
        if (sigwait(&set, &sig) != 0)
            return;
        g_stopRequested.store(true);
        EndChildren();
    }
}

}  // namespace

void InstallStopSignals() {
    static std::once_flag once;
    std::call_once(once, [] {
        sigset_t set;
        sigemptyset(&set);
        sigaddset(&set, SIGINT);
        sigaddset(&set, SIGTERM);
        // Threads made from here on inherit the mask; the watcher takes the signals.
        if (pthread_sigmask(SIG_BLOCK, &set, nullptr) != 0)
            return;
        struct sigaction sa {};
        sa.sa_handler = OnStopSignal;
        sigemptyset(&sa.sa_mask);
        sa.sa_flags = SA_RESTART;
        sigaction(SIGINT, &sa, nullptr);
        sigaction(SIGTERM, &sa, nullptr);
        std::thread(Watch, set).detach();
    });
}

bool StopRequested() {
    return g_stopRequested.load();
}

}  // namespace win32
