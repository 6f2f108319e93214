// labels: tsan
// The game on the SDL host in a real window under Xvfb: Esc and the window's close both end it
// cleanly.
#include <gtest/gtest.h>
#include <signal.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include "support/process.h"

namespace {

const std::string kBin = VELUNOR_BIN_DIR;

class XServer {
public:
    XServer() {
        // Xvfb picks a free display itself and tells us its number, so parallel tests never collide.
        int fds[2];
        if (pipe(fds) != 0) return;
        pid_t pid = fork();
        if (pid == 0) {
            close(fds[0]);
            int devnull = open("/dev/null", O_WRONLY);
            dup2(devnull, 1);
            dup2(devnull, 2);
            std::string fd = std::to_string(fds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "800x600x24", "-nolisten", "tcp",
                   static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        pid_ = pid;
        std::string number;
        char c;
        for (;;) {
            ssize_t n = read(fds[0], &c, 1);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0 || c == '\n') break;
            number += c;
        }
        close(fds[0]);
        if (!number.empty()) display_ = ":" + number;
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
pid_t StartGame(const XServer& x, const std::string& dir, const std::string& gameFolder = kBin + "/demo") {
    pid_t pid = proc::Start(kBin + "/velunor", gameFolder,
                            {{"DISPLAY", x.Display()},
                             {"SDL_VIDEODRIVER", "x11"},
                             {"VELUNOR_HOST", "sdl"},
                             {"VELUNOR_WINDOW", "1"},
                             {"VELUNOR_BOXES", "log"},
                             {"VELUNOR_LOG", dir + "/log.txt"},
                             {"SDL_AUDIODRIVER", "dummy"}});
    for (int i = 0; i < 200; ++i) {
        if (x.Sh("xdotool search --name '^Velunor$' >/dev/null 2>&1") == 0) return pid;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return -pid;
}

}  // namespace

TEST(SdlWindow, EscEndsTheGameWithStatusZero) {
    XServer x;
    std::string dir = proc::TempDir();
    pid_t pid = StartGame(x, dir);
    if (pid <= 0) proc::WaitFor(-pid, 0);
    ASSERT_GT(pid, 0) << "no window appeared";
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // Held for a while: the game polls the key once a frame and misses a press shorter than that.
    ASSERT_EQ(x.Sh("xdotool search --name '^Velunor$' keydown --window %1 Escape sleep 0.3 keyup --window %1 Escape"), 0);
    EXPECT_EQ(proc::WaitFor(pid, 30), 0) << proc::ReadFile(dir + "/log.txt");
}

TEST(SdlWindow, ClosingTheWindowEndsTheGameWithStatusZero) {
    XServer x;
    std::string dir = proc::TempDir();
    pid_t pid = StartGame(x, dir);
    if (pid <= 0) proc::WaitFor(-pid, 0);
    ASSERT_GT(pid, 0) << "no window appeared";
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_EQ(x.Sh(kBin + "/xclose Velunor"), 0);
    EXPECT_EQ(proc::WaitFor(pid, 30), 0) << proc::ReadFile(dir + "/log.txt");
}

TEST(SdlWindow, WithoutAudioTracksTheDiscErrorIsLoggedAndTheGameRunsSilent) {
    XServer x;
    std::string dir = proc::TempDir();
    // A game folder with the data but no Music folder.
    std::string folder = dir + "/game";
    ASSERT_EQ(std::system(("mkdir -p " + folder + " && cp " + kBin + "/demo/qor1.quv " + folder + "/ 2>/dev/null; true").c_str()), 0);
    pid_t pid = StartGame(x, dir, folder);
    if (pid <= 0) proc::WaitFor(-pid, 0);
    ASSERT_GT(pid, 0) << "no window appeared";
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_EQ(x.Sh("xdotool search --name '^Velunor$' keydown --window %1 Escape sleep 0.3 keyup --window %1 Escape"), 0);
    EXPECT_EQ(proc::WaitFor(pid, 30), 0);
    std::string log = proc::ReadFile(dir + "/log.txt");
    EXPECT_NE(log.find("box: CD-ROM ERROR"), std::string::npos) << log;
}
