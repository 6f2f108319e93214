// SIGINT, SIGTERM and SIGHUP (a closed terminal) end the game as closing its window does. They are
// blocked in every thread and taken by one watcher with sigwait, so no handler runs in the middle of
// other code. The watcher raises the flag and wakes the UI thread, wherever it sleeps, so the message
// loop closes the main window at once. It also ends any helper process the host forked (SDL shows a
// message box from a child), so a box that holds the message loop lets go of it.
//
// Nothing may keep the game from ending once asked: when the orderly close has not ended the process
// a few seconds after the signal (a thread stuck on a pipe nobody reads, say), or when a second
// signal comes, the watcher ends the process at once with the usual status, 128 + the signal. Saves
// are written whole or not at all, so nothing is lost that way.
#include <dirent.h>
#include <pthread.h>
#include <signal.h>
#include <time.h>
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

// How long the orderly close may take: the game's own teardown waits about a second.
constexpr int kGraceSeconds = 5;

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

// Straight to standard error: the log may be the very thing that holds the game up.
[[noreturn]] void EndAtOnce(int sig, const char* why) {
    char line[160];
    int n = std::snprintf(line, sizeof line, "velunor: %s; ending at once (status %d)\n", why, 128 + sig);
    if (n > 0 && write(STDERR_FILENO, line, static_cast<size_t>(n)) < 0) {
        // Nobody hears it; the status says it all the same.
    }
    EndChildren();
    _exit(128 + sig);
}

timespec Now() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t;
}

void Watch(sigset_t set) {
    int first = 0;
    if (sigwait(&set, &first) != 0)
        return;
    g_stopRequested.store(true);
    EndChildren();
    WakeUiThread();
    timespec deadline = Now();
    deadline.tv_sec += kGraceSeconds;
    for (;;) {
        timespec now = Now();
        long long left = (deadline.tv_sec - now.tv_sec) * 1000000000ll + (deadline.tv_nsec - now.tv_nsec);
        if (left <= 0)
            EndAtOnce(first, "the game did not end in time after a stop signal");
        timespec wait{static_cast<time_t>(left / 1000000000ll), static_cast<long>(left % 1000000000ll)};
        int second = sigtimedwait(&set, nullptr, &wait);
        if (second > 0)
            EndAtOnce(second, "a second stop signal");
    }
}

}  // namespace

void InstallStopSignals() {
    static std::once_flag once;
    std::call_once(once, [] {
        sigset_t set;
        sigemptyset(&set);
        for (int sig : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&set, sig);
        // Threads made from here on inherit the mask; the watcher takes the signals.
        if (pthread_sigmask(SIG_BLOCK, &set, nullptr) != 0)
            return;
        struct sigaction sa {};
        sa.sa_handler = OnStopSignal;
        sigemptyset(&sa.sa_mask);
        sa.sa_flags = SA_RESTART;
        for (int sig : {SIGINT, SIGTERM, SIGHUP}) sigaction(sig, &sa, nullptr);
        std::thread(Watch, set).detach();
    });
}

bool StopRequested() {
    return g_stopRequested.load();
}

}  // namespace win32
