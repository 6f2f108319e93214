// The game on the SDL host in a real window under Xvfb: Esc and the window's close both end it
// cleanly.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <thread>

#include "support/process.h"

namespace {

const std::string kBin = VELUNOR_BIN_DIR;

class XServer {
public:
    XServer() {
        for (int n = 90; n < 140 && pid_ < 0; ++n) {
            std::string lock = "/tmp/.X" + std::to_string(n) + "-lock";
            if (access(lock.c_str(), F_OK) == 0) continue;
            display_ = ":" + std::to_string(n);
            pid_t pid = fork();
            if (pid == 0) {
                int devnull = open("/dev/null", O_WRONLY);
                dup2(devnull, 1);
                dup2(devnull, 2);
                execlp("Xvfb", "Xvfb", display_.c_str(), "-screen", "0", "800x600x24", "-nolisten", "tcp",
                       static_cast<char*>(nullptr));
                _exit(127);
            }
            pid_ = pid;
        }
        // Ready when a client can talk to it.
        for (int i = 0; i < 100; ++i) {
            if (Sh("xdpyinfo >/dev/null 2>&1 || xdotool getmouselocation >/dev/null 2>&1") == 0) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
    ~XServer() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            proc::Wait(pid_);
        }
    }
    int Sh(const std::string& cmd) const { return std::system(("DISPLAY=" + display_ + " " + cmd).c_str()); }
    const std::string& Display() const { return display_; }

private:
    pid_t pid_ = -1;
    std::string display_;
};

// Starts the game in a window; returns its pid once the window exists (or -1).
pid_t StartGame(const XServer& x, const std::string& dir) {
    pid_t pid = proc::Start(kBin + "/velunor", kBin + "/demo",
                            {{"DISPLAY", x.Display()},
                             {"VELUNOR_HOST", "sdl"},
                             {"VELUNOR_WINDOW", "1"},
                             {"VELUNOR_BOXES", "log"},
                             {"VELUNOR_LOG", dir + "/log.txt"},
                             {"SDL_AUDIODRIVER", "dummy"}});
    if (x.Sh("timeout 20 xdotool search --sync --name '^Velunor$' >/dev/null 2>&1") != 0) return -pid;
    return pid;
}

}  // namespace

TEST(SdlWindow, EscEndsTheGameWithStatusZero) {
    XServer x;
    std::string dir = proc::TempDir();
    pid_t pid = StartGame(x, dir);
    ASSERT_GT(pid, 0) << "no window appeared";
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_EQ(x.Sh("xdotool search --name '^Velunor$' key --window %1 Escape"), 0);
    EXPECT_EQ(proc::Wait(pid), 0) << proc::ReadFile(dir + "/log.txt");
}

TEST(SdlWindow, ClosingTheWindowEndsTheGameWithStatusZero) {
    XServer x;
    std::string dir = proc::TempDir();
    pid_t pid = StartGame(x, dir);
    ASSERT_GT(pid, 0) << "no window appeared";
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_EQ(x.Sh(kBin + "/xclose Velunor"), 0);
    EXPECT_EQ(proc::Wait(pid), 0) << proc::ReadFile(dir + "/log.txt");
}
