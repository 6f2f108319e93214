// labels: tsan
// The game on the SDL host in a real window under Xvfb: Esc and the window's close both end it
// cleanly.
#include <gtest/gtest.h>
#include <signal.h>

#include <cerrno>
#include <chrono>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <thread>

#include "support/process.h"

namespace {

const std::string kBin = VELUNOR_BIN_DIR;

class XServer {
  public:
    XServer() {
        // A server that gives no display, or whose display does not answer, is started afresh.
        for (int attempt = 0; attempt < 5 && display_.empty(); ++attempt) {
            Start();
            if (display_.empty() || Answers())
                continue;
            Stop();
            failure_ = display_ + " did not answer";
            display_.clear();
        }
    }
    ~XServer() { Stop(); }
    int Sh(const std::string& cmd) const { return std::system(("DISPLAY=" + display_ + " " + cmd).c_str()); }
    const std::string& Display() const { return display_; }
    // Why the last start gave no display (what the server printed), for the failure message.
    const std::string& Failure() const { return failure_; }

  private:
    void Start() {
        // Xvfb picks a free display itself and tells us its number, so parallel tests never collide.
        failure_ = "Xvfb could not be started";
        int fds[2];
        if (pipe(fds) != 0)
            return;
        pid_t pid = fork();
        if (pid == 0) {
            close(fds[0]);
            int devnull = open("/dev/null", O_WRONLY);
            int err = open(errPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            dup2(devnull, 1);
            dup2(err >= 0 ? err : devnull, 2);
            std::string fd = std::to_string(fds[1]);
            // -noreset: else the server resets whenever its last client leaves (every xdotool poll
            // does), and under load the game's connection can land in a reset and be turned away.
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-noreset", "-screen", "0", "800x600x24",
                   "-nolisten", "tcp", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        if (pid < 0) {
            close(fds[0]);
            return;
        }
        pid_ = pid;
        std::string number;
        char c;
        for (;;) {
            ssize_t n = read(fds[0], &c, 1);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0 || c == '\n')
                break;
            number += c;
        }
        close(fds[0]);
        if (number.empty()) {
            Stop();
            failure_ = proc::ReadFile(errPath_);
            return;
        }
        failure_.clear();
        display_ = ":" + number;
    }
    bool Answers() const {
        for (int i = 0; i < 50; ++i) {
            if (Sh("xdotool getdisplaygeometry >/dev/null 2>&1") == 0)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }
    void Stop() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            proc::Wait(pid_);
        }
        pid_ = -1;
    }

    proc::TempFolder tmp_;
    std::string errPath_ = tmp_.path() + "/xvfb.txt";
    pid_t pid_ = -1;
    std::string display_;
    std::string failure_;
};

// Starts the game in a window; returns its pid once the window exists, else ends it and answers -1. Boxes go
// to the log unless `realBoxes`; `audioDriver` "none-velunor" leaves the game without an audio device;
// `ownRenderer`: the game picks its renderer itself instead of being told SDL's software one.
pid_t StartGame(const XServer& x, const std::string& dir, const std::string& gameFolder = kBin + "/demo",
                bool realBoxes = false, const std::string& audioDriver = "dummy", bool ownRenderer = false) {
    if (x.Display().empty()) {
        ADD_FAILURE() << "no X server display: " << x.Failure();
        return -1;
    }
    std::map<std::string, std::string> env = {
        {"DISPLAY", x.Display()}, {"SDL_VIDEODRIVER", "x11"},        {"VELUNOR_HOST", "sdl"},
        {"VELUNOR_WINDOW", "1"},  {"VELUNOR_LOG", dir + "/log.txt"}, {"SDL_AUDIODRIVER", audioDriver}};
    if (!realBoxes)
        env["VELUNOR_BOXES"] = "log";
    if (!ownRenderer) {
        // SDL's own software renderer: no GL driver threads in the sanitizer runs.
        env["SDL_RENDER_DRIVER"] = "software";
        env["SDL_FRAMEBUFFER_ACCELERATION"] = "0";
    }
    pid_t pid = proc::Start(kBin + "/velunor", gameFolder, env);
    for (int i = 0; i < 200; ++i) {
        if (x.Sh("xdotool search --name '^Velunor$' >/dev/null 2>&1") == 0)
            return pid;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    proc::WaitFor(pid, 0);
    return -1;
}

// Holds Esc for a while, again and again until the game has ended (a slow start may miss the first
// press: the game polls the key once a frame, and only once its thread runs). Returns the exit code.
int PressEscUntilExit(const XServer& x, pid_t pid) {
    for (int i = 0; i < 30; ++i) {
        if (x.Sh("xdotool search --name '^Velunor$' keydown --window %1 Escape sleep 0.3 keyup --window %1 "
                 "Escape "
                 ">/dev/null 2>&1") != 0) {
            // The window is gone: the game is ending.
            return proc::WaitFor(pid, 60);
        }
        int rc = proc::WaitFor(pid, 1, false);
        if (rc != -2)
            return rc;
    }
    return proc::WaitFor(pid, 1);
}

}  // namespace

TEST(SdlWindow, EscEndsTheGameWithStatusZero) {
    XServer x;
    proc::TempFolder tmp;
    const std::string& dir = tmp.path();
    pid_t pid = StartGame(x, dir);
    ASSERT_GT(pid, 0) << "no window appeared";
    EXPECT_EQ(PressEscUntilExit(x, pid), 0) << proc::ReadFile(dir + "/log.txt");
}

TEST(SdlWindow, ClosingTheWindowEndsTheGameWithStatusZero) {
    XServer x;
    proc::TempFolder tmp;
    const std::string& dir = tmp.path();
    pid_t pid = StartGame(x, dir);
    ASSERT_GT(pid, 0) << "no window appeared";
    ASSERT_EQ(x.Sh(kBin + "/xclose Velunor"), 0);
    EXPECT_EQ(proc::WaitFor(pid, 60), 0) << proc::ReadFile(dir + "/log.txt");
}

TEST(SdlWindow, WithoutAudioTracksTheDiscErrorIsLoggedAndTheGameRunsSilent) {
    XServer x;
    proc::TempFolder tmp;
    const std::string& dir = tmp.path();
    // A game folder with the data but no Music folder.
    std::string folder = dir + "/game";
    ASSERT_EQ(std::system(("mkdir -p " + folder + " && cp " + kBin + "/demo/qor1.quv " + folder +
                           "/ 2>/dev/null; true")
                              .c_str()),
              0);
    pid_t pid = StartGame(x, dir, folder);
    ASSERT_GT(pid, 0) << "no window appeared";
    EXPECT_EQ(PressEscUntilExit(x, pid), 0);
    std::string log = proc::ReadFile(dir + "/log.txt");
    EXPECT_NE(log.find("box: CD-ROM ERROR"), std::string::npos) << log;
}

TEST(SdlWindow, TheTitleMenuAnswersAClick) {
    XServer x;
    proc::TempFolder tmp;
    const std::string& dir = tmp.path();
    pid_t pid = StartGame(x, dir);
    ASSERT_GT(pid, 0) << "no window appeared";
    // The logo reads no input for its 1.6 seconds, so the click is repeated until the first item's mode
    // shows it was reached (its blink alone takes about 4 seconds).
    const std::string reached = "START.MSG";  // the prologue's first step loads its start lines
    bool answered = false;
    for (int attempt = 0; attempt < 40 && !answered; ++attempt) {
        x.Sh(
            "xdotool search --name '^Velunor$' mousemove --window %1 430 130 mousedown 1 sleep 0.2 mouseup 1 "
            ">/dev/null 2>&1");
        for (int wait = 0; wait < 10 && !answered; ++wait) {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            answered = proc::ReadFile(dir + "/log.txt").find(reached) != std::string::npos;
        }
    }
    EXPECT_TRUE(answered) << proc::ReadFile(dir + "/log.txt");
    EXPECT_EQ(PressEscUntilExit(x, pid), 0);
}

// Without an audio device the disc's error box is shown, once, and holds the UI thread; a stop
// signal still ends the game as closing the window does, with status 0.
TEST(SdlWindow, StopSignalEndsTheGameWhileTheDiscErrorBoxIsUp) {
    XServer x;
    proc::TempFolder tmp;
    const std::string& dir = tmp.path();
    pid_t pid = StartGame(x, dir, kBin + "/demo", true, "none-velunor");
    ASSERT_GT(pid, 0) << "no window appeared";
    // Ends the game should an assertion below return early.
    struct Reaper {
        pid_t pid;
        ~Reaper() {
            if (pid > 0)
                proc::WaitFor(pid, 0);
        }
    } reaper{pid};
    // SDL shows the box from a child process of the game.
    bool boxUp = false;
    for (int i = 0; i < 200 && !boxUp; ++i) {
        boxUp = proc::ReadFile(dir + "/log.txt").find("box: CD-ROM ERROR") != std::string::npos &&
                !proc::Children(pid).empty();
        if (!boxUp)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_TRUE(boxUp) << proc::ReadFile(dir + "/log.txt");
    kill(pid, SIGTERM);
    EXPECT_EQ(proc::WaitFor(pid, 60), 0);
    reaper.pid = -1;
    std::string log = proc::ReadFile(dir + "/log.txt");
    EXPECT_NE(log.find("signal: asked to stop, closing the window"), std::string::npos) << log;
    size_t first = log.find("box: CD-ROM ERROR");
    EXPECT_EQ(log.find("box: CD-ROM ERROR", first + 1), std::string::npos) << "one box a run\n" << log;
}

TEST(SdlWindow, UnderAVirtualXServerTheGamePicksSdlsSoftwareRendererAndSaysSo) {
    XServer x;
    proc::TempFolder tmp;
    const std::string& dir = tmp.path();
    pid_t pid = StartGame(x, dir, kBin + "/demo", false, "dummy", true);
    ASSERT_GT(pid, 0) << "no window appeared";
    ASSERT_EQ(x.Sh(kBin + "/xclose Velunor"), 0);
    EXPECT_EQ(proc::WaitFor(pid, 60), 0);
    // Xvfb has no direct rendering: OpenGL there is only emulated.
    std::string log = proc::ReadFile(dir + "/log.txt");
    EXPECT_NE(log.find("window: renderer software (the X server has no direct rendering"), std::string::npos)
        << log;
}

// The menu bar by the keyboard, with boxes to the log: Alt+H then A shows the About box, Alt+F then X
// ends the game as closing the window does.
TEST(SdlWindow, AltHThenAShowsTheAboutBoxAndAltFThenXEndsTheGame) {
    XServer x;
    proc::TempFolder tmp;
    const std::string& dir = tmp.path();
    pid_t pid = StartGame(x, dir);
    ASSERT_GT(pid, 0) << "no window appeared";
    const std::string about = "box: 關於Velunor: Velunor [確定]";
    bool shown = false;
    for (int attempt = 0; attempt < 20 && !shown; ++attempt) {
        x.Sh(
            "xdotool search --name '^Velunor$' key --window %1 alt+h sleep 0.2 key --window %1 a "
            ">/dev/null 2>&1");
        for (int wait = 0; wait < 5 && !shown; ++wait) {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            shown = proc::ReadFile(dir + "/log.txt").find(about) != std::string::npos;
        }
    }
    EXPECT_TRUE(shown) << proc::ReadFile(dir + "/log.txt");
    int rc = -2;
    for (int attempt = 0; attempt < 20 && rc == -2; ++attempt) {
        x.Sh(
            "xdotool search --name '^Velunor$' key --window %1 alt+f sleep 0.2 key --window %1 x "
            ">/dev/null 2>&1");
        rc = proc::WaitFor(pid, 2, false);
    }
    if (rc == -2)
        rc = proc::WaitFor(pid, 0);
    EXPECT_EQ(rc, 0) << proc::ReadFile(dir + "/log.txt");
    EXPECT_NE(proc::ReadFile(dir + "/log.txt").find("menu: Exit"), std::string::npos);
}

TEST(SdlWindow, TheWindowCarriesTheProgramsOwnIcon) {
    XServer x;
    proc::TempFolder tmp;
    const std::string& dir = tmp.path();
    pid_t pid = StartGame(x, dir);
    ASSERT_GT(pid, 0) << "no window appeared";
    std::string out = dir + "/icon.txt";
    x.Sh("xprop -name Velunor _NET_WM_ICON > " + out + " 2>&1");
    std::string icon = proc::ReadFile(out);
    EXPECT_NE(icon.find("Icon (64 x 64)"), std::string::npos) << icon.substr(0, 400);
    ASSERT_EQ(x.Sh(kBin + "/xclose Velunor"), 0);
    EXPECT_EQ(proc::WaitFor(pid, 60), 0);
}

// The threads of a process, by id.
std::set<std::string> Threads(pid_t pid) {
    std::set<std::string> out;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec))
        out.insert(e.path().filename().string());
    return out;
}

// The disc's error box raised on the game thread: its track file went missing after the disc was
// read, so the teardown's music cannot be played. The UI thread shows the box (SDL draws it from a
// child process of the game) while the game thread runs its teardown on to the end.
TEST(SdlWindow, TheGameThreadsDiscErrorBoxIsShownByTheUiThreadWithoutHoldingTheGame) {
    XServer x;
    proc::TempFolder tmp;
    const std::string& dir = tmp.path();
    std::string folder = dir + "/game";
    ASSERT_EQ(std::system(("mkdir -p " + folder + "/Music && cp " + kBin + "/demo/qor1.quv " + folder +
                           "/ && cp " + kBin + "/demo/Music/Track02.wav " + folder + "/Music/")
                              .c_str()),
              0);
    pid_t pid = StartGame(x, dir, folder, true);
    ASSERT_GT(pid, 0) << "no window appeared";
    struct Reaper {
        pid_t pid;
        ~Reaper() {
            if (pid > 0)
                proc::WaitFor(pid, 0);
        }
    } reaper{pid};
    // The disc has read its tracks once the display is set up.
    for (int i = 0; i < 100 && proc::ReadFile(dir + "/log.txt").find("SetDisplayMode") == std::string::npos;
         ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_EQ(std::remove((folder + "/Music/Track02.wav").c_str()), 0);
    // Esc (held again and again: the logo reads no keys) starts the teardown, whose music fails. The
    // threads are taken as the box is raised, while the game thread is still in its teardown.
    std::set<std::string> threadsAtRaise;
    for (int attempt = 0; attempt < 40 && threadsAtRaise.empty(); ++attempt) {
        x.Sh(
            "xdotool search --name '^Velunor$' keydown --window %1 Escape sleep 0.3 keyup --window %1 Escape "
            ">/dev/null 2>&1");
        for (int i = 0; i < 10 && threadsAtRaise.empty(); ++i) {
            if (proc::ReadFile(dir + "/log.txt").find("box: CD-ROM ERROR") != std::string::npos)
                threadsAtRaise = Threads(pid);
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
    ASSERT_FALSE(threadsAtRaise.empty()) << proc::ReadFile(dir + "/log.txt");
    // The box comes up, and with it still up the game thread finishes its teardown and ends.
    bool boxUp = false, threadEnded = false;
    for (int i = 0; i < 300 && !(boxUp && threadEnded); ++i) {
        std::set<std::string> now = Threads(pid);
        boxUp = !proc::Children(pid).empty();
        threadEnded = std::any_of(threadsAtRaise.begin(), threadsAtRaise.end(),
                                  [&](const std::string& t) { return now.count(t) == 0; });
        if (!(boxUp && threadEnded))
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_TRUE(boxUp) << "no box shown\n" << proc::ReadFile(dir + "/log.txt");
    EXPECT_TRUE(threadEnded) << "the game thread did not end\n" << proc::ReadFile(dir + "/log.txt");
    kill(pid, SIGTERM);
    EXPECT_EQ(proc::WaitFor(pid, 60), 0);
    reaper.pid = -1;
}
