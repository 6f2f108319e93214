// SIGINT and SIGTERM end the game as closing its window does. The handler only sets a flag and wakes
// a watcher through a pipe; the message loop sees the flag and closes the main window. The watcher
// also ends any helper process the host forked (SDL shows message boxes from a child), so a box that
// holds the message loop lets go of it.
#include <dirent.h>
#include <fcntl.h>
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
int g_wakeRead = -1;
int g_wakeWrite = -1;
pid_t g_owner = 0;

void OnStopSignal(int) {
    // A forked helper inherits this handler: it simply goes, and its parent carries on.
    if (getpid() != g_owner)
        _exit(0);
    int saved = errno;
    g_stopRequested.store(true);
    ssize_t n = write(g_wakeWrite, "s", 1);
    (void)n;
    errno = saved;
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
        if (close && std::sscanf(close + 1, " %c %ld", &state, &parent) == 2 && parent == self)
            kill(static_cast<pid_t>(pid), SIGTERM);
    }
    closedir(proc);
}

void Watch() {
    char c;
    for (;;) {
        ssize_t n = read(g_wakeRead, &c, 1);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        EndChildren();
    }
}

}  // namespace

void InstallStopSignals() {
    static std::once_flag once;
    std::call_once(once, [] {
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0)
            return;
        fcntl(fds[1], F_SETFL, O_NONBLOCK);  // the handler never waits
        g_wakeRead = fds[0];
        g_wakeWrite = fds[1];
        g_owner = getpid();
        std::thread(Watch).detach();
        struct sigaction sa {};
        sa.sa_handler = OnStopSignal;
        sigemptyset(&sa.sa_mask);
        sa.sa_flags = SA_RESTART;
        sigaction(SIGINT, &sa, nullptr);
        sigaction(SIGTERM, &sa, nullptr);
    });
}

bool StopRequested() {
    return g_stopRequested.load();
}

}  // namespace win32
