// labels: tsan slow
// The game on the SDL host in a real window under Xvfb: Esc and the window's close both end it
// cleanly.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <map>
#include <set>
#include <thread>
#include <vector>

#include "support/process.h"

namespace {

const std::string kBin = VELUNOR_BIN_DIR;

class XServer {
  public:
    // `screen`: the screen's size and depth, as Xvfb takes it.
    explicit XServer(std::string screen = "800x600x24") : screen_(std::move(screen)) {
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
    // The server goes at once, as a crash or a kill would take it, its clients' connections with it.
    void Kill() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            proc::Wait(pid_);
        }
        pid_ = -1;
    }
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
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-noreset", "-screen", "0", screen_.c_str(),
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

    std::string screen_;
    proc::TempFolder tmp_;
    std::string errPath_ = tmp_.path() + "/xvfb.txt";
    pid_t pid_ = -1;
    std::string display_;
    std::string failure_;
};

// The game's status once it has ended (-1: a crash), or -2 while it still runs; it is reaped if ended.
int EndedWith(pid_t pid) {
    int status = 0;
    pid_t r = waitpid(pid, &status, WNOHANG);
    if (r == 0)
        return -2;
    return r == pid && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Starts the game in a window; returns its pid once the window exists, else ends it and answers -1. Boxes go
// to the log unless `realBoxes`; `audioDriver` "none-velunor" leaves the game without an audio device;
// `ownRenderer`: the game picks its renderer itself instead of being told SDL's software one.
pid_t StartGame(const XServer& x, const std::string& dir, const std::string& gameFolder = kBin + "/demo",
                bool realBoxes = false, const std::string& audioDriver = "dummy", bool ownRenderer = false,
                bool inWindow = true, const std::map<std::string, std::string>& extraEnv = {}) {
    if (x.Display().empty()) {
        ADD_FAILURE() << "no X server display: " << x.Failure();
        return -1;
    }
    std::map<std::string, std::string> env = {{"DISPLAY", x.Display()},
                                              {"SDL_VIDEODRIVER", "x11"},
                                              {"VELUNOR_HOST", "sdl"},
                                              {"VELUNOR_LOG", dir + "/log.txt"},
                                              {"SDL_AUDIODRIVER", audioDriver}};
    if (inWindow)
        env["VELUNOR_WINDOW"] = "1";
    if (!realBoxes)
        env["VELUNOR_BOXES"] = "log";
    if (!ownRenderer) {
        // SDL's own software renderer: no GL driver threads in the sanitizer runs.
        env["SDL_RENDER_DRIVER"] = "software";
        env["SDL_FRAMEBUFFER_ACCELERATION"] = "0";
    }
    for (const auto& [k, v] : extraEnv) env[k] = v;
    // Standard error in err.txt, for what the game says as it ends.
    pid_t pid = proc::Start(kBin + "/velunor", gameFolder, env, dir + "/err.txt");
    for (int i = 0; i < 200; ++i) {
        if (x.Sh("xdotool search --name '^Velunor$' >/dev/null 2>&1") == 0)
            return pid;
        // A game that ended before its window appeared (a sanitizer's report ends it at once) says why.
        int rc = EndedWith(pid);
        if (rc != -2) {
            ADD_FAILURE() << "the game ended (status " << rc
                          << ") before its window appeared: " << proc::ReadFile(dir + "/err.txt");
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    proc::WaitFor(pid, 0);
    ADD_FAILURE() << "no window after 20 s of looking: " << proc::ReadFile(dir + "/err.txt");
    return -1;
}

// Ends the game should an assertion return early; a test that has seen it end clears `pid`.
struct Reaper {
    pid_t pid;
    ~Reaper() {
        if (pid > 0)
            proc::WaitFor(pid, 0);
    }
};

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
    // With a log file the debugger's lines are heard, and so written there (the window skips them
    // only when they would go nowhere).
    EXPECT_NE(proc::ReadFile(dir + "/log.txt").find("SetDisplayMode 640 480 8"), std::string::npos)
        << proc::ReadFile(dir + "/log.txt");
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
    Reaper reaper{pid};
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
    Reaper reaper{pid};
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

namespace {

// What the game's window shows, as raw RGB bytes; empty when it cannot be read.
std::string WindowPicture(const XServer& x, const std::string& dir) {
    const std::string ids = dir + "/window-id.txt", out = dir + "/window.rgb";
    std::remove(out.c_str());
    if (x.Sh("xdotool search --name '^Velunor$' > " + ids + " 2>/dev/null") != 0)
        return "";
    std::vector<std::string> found = proc::Lines(proc::ReadFile(ids));
    if (found.empty() || found[0].find_first_not_of("0123456789") != std::string::npos)
        return "";
    if (x.Sh("timeout 20 import -window " + found[0] + " -depth 8 rgb:" + out + " >/dev/null 2>&1") != 0)
        return "";
    return proc::ReadFile(out);
}

// Waits until the window shows a picture that stays the same for two seconds (longer than the logo
// lasts): the title, idle, where the game presents nothing new and the UI thread sleeps in its wait.
// Only looks: nothing is sent to the window.
bool WaitForTheIdleTitle(const XServer& x, const std::string& dir) {
    std::string last;
    int still = 0;
    for (int i = 0; i < 90 && still < 2; ++i) {
        std::this_thread::sleep_for(std::chrono::seconds(1));
        std::string now = WindowPicture(x, dir);
        bool drawn =
            std::any_of(now.begin(), now.end(), [](char c) { return static_cast<unsigned char>(c) > 64; });
        still = drawn && now == last ? still + 1 : 0;
        last = now;
    }
    return still >= 2;
}

// The game started and settled at its idle title, or -1 (a failure said) when it never got there.
pid_t StartAtTheIdleTitle(const XServer& x, const std::string& dir,
                          const std::map<std::string, std::string>& extraEnv = {}) {
    pid_t pid = StartGame(x, dir, kBin + "/demo", false, "dummy", false, true, extraEnv);
    if (pid <= 0) {
        ADD_FAILURE() << "no window appeared";
        return -1;
    }
    if (!WaitForTheIdleTitle(x, dir)) {
        const int rc = EndedWith(pid);
        if (rc == -2)
            proc::WaitFor(pid, 0);
        ADD_FAILURE() << "the window never settled ("
                      << (rc == -2 ? std::string("the game still ran")
                                   : "the game had ended, status " + std::to_string(rc))
                      << ")\n"
                      << proc::ReadFile(dir + "/log.txt") << proc::ReadFile(dir + "/err.txt");
        return -1;
    }
    return pid;
}

// The game's exit status (-2: still running after a minute, then ended) and how long from `since`.
int WaitForTheEnd(pid_t pid, std::chrono::steady_clock::time_point since, double* took) {
    int rc = proc::WaitFor(pid, 60);
    *took = std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
    return rc;
}

// A stop signal ends the idle game within 2 s and a lost display within 3 s (both take a fraction of a
// second on an idle machine). A sanitizer build runs several times slower and is given twice that;
// without the wake-up the ends never come at all.
#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
constexpr int kSlowBuild = 2;
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer) || __has_feature(address_sanitizer)
constexpr int kSlowBuild = 2;
#else
constexpr int kSlowBuild = 1;
#endif
#else
constexpr int kSlowBuild = 1;
#endif
constexpr int kSignalEndSeconds = 2 * kSlowBuild;
constexpr int kDisplayLossEndSeconds = 3 * kSlowBuild;

}  // namespace

// A stop signal, and nothing else, ends the idle title as closing the window does: the window goes, the
// exit operation runs after the game thread's teardown (the system cursor comes back), status 0.
TEST(SdlWindow, AStopSignalAloneEndsTheIdleTitleWithItsTeardown) {
    XServer x;
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE("signal " + std::to_string(sig));
        proc::TempFolder tmp;
        const std::string& dir = tmp.path();
        pid_t pid = StartAtTheIdleTitle(x, dir);
        ASSERT_GT(pid, 0);
        kill(pid, sig);
        double took = 0;
        int rc = WaitForTheEnd(pid, std::chrono::steady_clock::now(), &took);
        std::string log = proc::ReadFile(dir + "/log.txt");
        EXPECT_EQ(rc, 0) << proc::ReadFile(dir + "/err.txt") << log;
        EXPECT_LT(took, kSignalEndSeconds);
        size_t asked = log.find("signal: asked to stop, closing the window");
        size_t destroyed = log.find("window: destroyed", asked == std::string::npos ? 0 : asked);
        size_t shown =
            log.find("cursor: system cursor shown", destroyed == std::string::npos ? 0 : destroyed);
        EXPECT_NE(asked, std::string::npos) << log;
        EXPECT_NE(destroyed, std::string::npos) << log;
        EXPECT_NE(shown, std::string::npos) << "the exit operation did not run\n" << log;
    }
}

// The display goes from under the idle title: the X server is killed, or the game's connection is cut
// from outside as a window-kill does. The game ends within seconds, says why, and fails.
TEST(SdlWindow, LosingTheDisplayEndsTheGameWithALineAndAFailure) {
    struct Case {
        const char* how;
        void (*cut)(XServer& x);
    };
    const Case cases[] = {
        {"the X server killed", [](XServer& x) { x.Kill(); }},
        {"the window killed from outside",
         [](XServer& x) {
             EXPECT_EQ(x.Sh("xdotool search --name '^Velunor$' windowkill >/dev/null 2>&1"), 0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        XServer x;
        proc::TempFolder tmp;
        const std::string& dir = tmp.path();
        pid_t pid = StartAtTheIdleTitle(x, dir);
        ASSERT_GT(pid, 0);
        auto cut = std::chrono::steady_clock::now();
        c.cut(x);
        double took = 0;
        int rc = WaitForTheEnd(pid, cut, &took);
        std::string err = proc::ReadFile(dir + "/err.txt");
        EXPECT_EQ(rc, 1) << err;
        EXPECT_LT(took, kDisplayLossEndSeconds);
        EXPECT_NE(err.find("velunor: the display went away (the X connection closed); ending"),
                  std::string::npos)
            << err;
    }
}

// No X server answers at the display: the window, which opens only once the game's start-up has
// started the game thread (or sooner, in front of the disc's error box), cannot open. The game ends at
// once, says why, and fails, whichever thread is drawing by then.
TEST(SdlWindow, ADisplayThatCannotBeReachedEndsTheGameWithALineAndAFailure) {
    struct Case {
        const char* how;
        bool realBoxes;
        const char* audioDriver;
    };
    const Case cases[] = {
        {"after the game's start-up", false, "dummy"},
        {"for the disc's error box", true, "none-velunor"},
    };
    // Far above the numbers the tests' servers take (each the lowest one free), with no server's socket
    // or lock file: nothing answers there.
    int number = 40000;
    while (std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(number)) ||
           std::filesystem::exists("/tmp/.X" + std::to_string(number) + "-lock"))
        ++number;
    const std::string display = ":" + std::to_string(number);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        proc::TempFolder tmp;
        const std::string& dir = tmp.path();
        std::map<std::string, std::string> env = {
            {"DISPLAY", display},    {"SDL_VIDEODRIVER", "x11"},        {"VELUNOR_HOST", "sdl"},
            {"VELUNOR_WINDOW", "1"}, {"VELUNOR_LOG", dir + "/log.txt"}, {"SDL_AUDIODRIVER", c.audioDriver}};
        if (!c.realBoxes)
            env["VELUNOR_BOXES"] = "log";
        pid_t pid = proc::Start(kBin + "/velunor", kBin + "/demo", env, dir + "/err.txt");
        int rc = proc::WaitFor(pid, 60);
        std::string err = proc::ReadFile(dir + "/err.txt");
        EXPECT_EQ(rc, 1) << err;
        EXPECT_NE(err.find("velunor: cannot open a display"), std::string::npos) << err;
        if (c.realBoxes) {
            EXPECT_NE(proc::ReadFile(dir + "/log.txt").find("box: CD-ROM ERROR"), std::string::npos);
        }
    }
}

// The orderly close held up: the log is a FIFO whose reader has stopped reading, so the game's next
// line (the stop signal's own) waits for ever. One signal: the game ends a few seconds later; a second
// signal ends it at once. Either way with 128 + the signal and a line on standard error.
TEST(SdlWindow, AHeldUpCloseEndsAfterAFewSecondsOrAtOnceOnASecondSignal) {
    struct Case {
        std::vector<int> signals;  // 0.5 s apart
        const char* why;
        double atLeast, atMost;  // seconds from the last signal to the end
    };
    const Case cases[] = {
        {{SIGTERM}, "the game did not end in time after a stop signal", 3, 30},
        {{SIGTERM, SIGTERM}, "a second stop signal", 0, 2.5},
    };
    XServer x;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        proc::TempFolder tmp;
        const std::string& dir = tmp.path();
        const std::string fifo = dir + "/log.fifo";
        ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
        // Our ends of the FIFO: a reader that reads nothing (so the game's open finds one), and a
        // writer that fills what is left of the pipe once the window is up.
        int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
        ASSERT_GE(reader, 0);
        int writer = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
        ASSERT_GE(writer, 0);
        fcntl(reader, F_SETPIPE_SZ, 1 << 20);  // room for the start's lines
        struct Ends {
            int reader, writer;
            ~Ends() {
                close(reader);
                close(writer);
            }
        } ends{reader, writer};
        pid_t pid = StartAtTheIdleTitle(x, dir, {{"VELUNOR_LOG", fifo}});
        ASSERT_GT(pid, 0);
        const std::string block(4096, 'x');
        while (write(writer, block.data(), block.size()) > 0) {
        }
        while (write(writer, block.data(), 1) > 0) {
        }
        EXPECT_EQ(errno, EAGAIN) << "the pipe did not fill";
        for (size_t i = 0; i < c.signals.size(); ++i) {
            if (i > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(500));
            kill(pid, c.signals[i]);
        }
        double took = 0;
        int rc = WaitForTheEnd(pid, std::chrono::steady_clock::now(), &took);
        std::string err = proc::ReadFile(dir + "/err.txt");
        EXPECT_EQ(rc, 128 + c.signals.back()) << err;
        EXPECT_GE(took, c.atLeast);
        EXPECT_LT(took, c.atMost);
        EXPECT_NE(err.find(std::string("velunor: ") + c.why), std::string::npos) << err;
    }
}

namespace {

// A picture as RGB bytes, row by row.
struct Rgb {
    int width = 0, height = 0;
    std::string bytes;
    bool Ok() const { return width > 0 && bytes.size() == static_cast<size_t>(width) * height * 3; }
    uint32_t At(int x, int y) const {
        size_t i = (static_cast<size_t>(y) * width + x) * 3;
        return static_cast<uint32_t>(static_cast<uint8_t>(bytes[i])) << 16 |
               static_cast<uint32_t>(static_cast<uint8_t>(bytes[i + 1])) << 8 |
               static_cast<uint8_t>(bytes[i + 2]);
    }
    void Set(int x, int y, uint32_t rgb) {
        size_t i = (static_cast<size_t>(y) * width + x) * 3;
        bytes[i] = static_cast<char>(rgb >> 16);
        bytes[i + 1] = static_cast<char>(rgb >> 8);
        bytes[i + 2] = static_cast<char>(rgb);
    }
};

struct Rect {
    int x = 0, y = 0, w = 0, h = 0;
};

// The whole screen as it shows now.
Rgb Screenshot(const XServer& x, const std::string& dir, int width, int height) {
    std::string path = dir + "/screen.rgb";
    std::remove(path.c_str());
    x.Sh("import -window root -depth 8 rgb:" + path + " >/dev/null 2>&1");
    return Rgb{width, height, proc::ReadFile(path)};
}

// A 640 x 480 picture the headless host wrote.
Rgb ReadPng(const std::string& png) {
    std::string path = png + ".rgb";
    std::system(("convert " + png + " -depth 8 rgb:" + path + " >/dev/null 2>&1").c_str());
    return Rgb{640, 480, proc::ReadFile(path)};
}

// Where the game's window lies on the screen (its own area, without a window manager's frame).
Rect WindowRect(const XServer& x, const std::string& dir) {
    std::string path = dir + "/window.txt";
    std::remove(path.c_str());
    x.Sh("xwininfo -name Velunor > " + path + " 2>/dev/null");
    Rect r;
    for (const std::string& line : proc::Lines(proc::ReadFile(path))) {
        std::sscanf(line.c_str(), " Absolute upper-left X: %d", &r.x);
        std::sscanf(line.c_str(), " Absolute upper-left Y: %d", &r.y);
        std::sscanf(line.c_str(), " Width: %d", &r.w);
        std::sscanf(line.c_str(), " Height: %d", &r.h);
    }
    return r;
}

// The screen point that the picture's point (gx, gy) is drawn at, with the picture scaled into `r`.
std::string ScreenPoint(const Rect& r, int gx, int gy) {
    return std::to_string(r.x + (gx * r.w + 639) / 640) + " " + std::to_string(r.y + (gy * r.h + 479) / 480);
}

// Whether the screen's pixel (x, y) shows what it should: inside `picture` the 640 x 480 picture scaled
// into it (nearest neighbour, sampled at a pixel's start or its middle: either matches), outside it
// black. `want` is given the colour expected (the sample at the pixel's start).
bool PixelMatches(const Rgb& screen, const Rgb& reference, const Rect& picture, int x, int y,
                  uint32_t* want) {
    const int dx = x - picture.x, dy = y - picture.y;
    const uint32_t got = screen.At(x, y);
    if (dx < 0 || dy < 0 || dx >= picture.w || dy >= picture.h) {
        *want = 0;
        return got == 0;
    }
    const int sx[2] = {dx * 640 / picture.w, (2 * dx + 1) * 640 / (2 * picture.w)};
    const int sy[2] = {dy * 480 / picture.h, (2 * dy + 1) * 480 / (2 * picture.h)};
    *want = reference.At(sx[0], sy[0]);
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j)
            if (reference.At(sx[i], sy[j]) == got)
                return true;
    return false;
}

bool Comparable(const Rgb& screen, const Rgb& reference, const Rect& picture) {
    return screen.Ok() && reference.Ok() && picture.w > 0 && picture.h > 0;
}

// Pixels of `area` that differ from what the screen should show (see PixelMatches); the count stops
// once it is past `enough`.
long Differences(const Rgb& screen, const Rgb& reference, const Rect& picture, const Rect& area,
                 long enough = std::numeric_limits<long>::max()) {
    if (!Comparable(screen, reference, picture))
        return -1;
    long wrong = 0;
    uint32_t want;
    for (int y = std::max(area.y, 0); y < std::min(area.y + area.h, screen.height) && wrong <= enough; ++y)
        for (int x = std::max(area.x, 0); x < std::min(area.x + area.w, screen.width); ++x)
            wrong += !PixelMatches(screen, reference, picture, x, y, &want);
    return wrong;
}

// Where and how a look at the screen differed from the picture it should show, over the area compared.
struct Comparison {
    long wrong = -1;  // pixels that differ; -1: nothing to compare
    long pixels = 0;  // pixels compared
    Rect box;         // the smallest rectangle holding the differing ones, from the area's corner
    struct Sample {
        int x, y;  // from the area's corner
        uint32_t got, want;
    };
    std::vector<Sample> samples;  // the first few differing ones, row by row
    Rgb got, want, diff;          // the area as shown, as expected, and white where they differ
};

Comparison Compare(const Rgb& screen, const Rgb& reference, const Rect& picture, const Rect& area) {
    Comparison c;
    const int x0 = std::max(area.x, 0), y0 = std::max(area.y, 0);
    const int x1 = std::min(area.x + area.w, screen.width), y1 = std::min(area.y + area.h, screen.height);
    if (!Comparable(screen, reference, picture) || x1 <= x0 || y1 <= y0)
        return c;
    const int w = x1 - x0, h = y1 - y0;
    for (Rgb* p : {&c.got, &c.want, &c.diff})
        *p = Rgb{w, h, std::string(static_cast<size_t>(w) * h * 3, '\0')};
    c.wrong = 0;
    c.pixels = static_cast<long>(w) * h;
    int minX = w, minY = h, maxX = -1, maxY = -1;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            uint32_t want;
            const bool match = PixelMatches(screen, reference, picture, x, y, &want);
            const uint32_t got = screen.At(x, y);
            const int ax = x - x0, ay = y - y0;
            c.got.Set(ax, ay, got);
            c.want.Set(ax, ay, match ? got : want);
            if (match)
                continue;
            c.diff.Set(ax, ay, 0xFFFFFF);
            ++c.wrong;
            minX = std::min(minX, ax), minY = std::min(minY, ay);
            maxX = std::max(maxX, ax), maxY = std::max(maxY, ay);
            if (c.samples.size() < 4)
                c.samples.push_back({ax, ay, got, want});
        }
    if (c.wrong > 0)
        c.box = Rect{minX, minY, maxX - minX + 1, maxY - minY + 1};
    return c;
}

std::string Colour(uint32_t rgb) {
    char text[8];
    std::snprintf(text, sizeof text, "#%06x", static_cast<unsigned>(rgb & 0xFFFFFF));
    return text;
}

// Writes `picture` as a PNG file; false when it could not.
bool WritePng(const Rgb& picture, const std::string& path) {
    const std::string raw = path + ".rgb";
    proc::WriteFile(raw, picture.bytes);
    const std::string size = std::to_string(picture.width) + "x" + std::to_string(picture.height);
    const bool ok =
        std::system(
            ("convert -size " + size + " -depth 8 rgb:" + raw + " " + path + " >/dev/null 2>&1").c_str()) ==
        0;
    std::remove(raw.c_str());
    return ok;
}

// A failed look kept for whoever reads the failure: the area as shown, as expected and where they
// differ, as NAME-got.png, NAME-want.png and NAME-diff.png in test-evidence/TEST/ under the working
// folder (the build folder, under ctest). Answers where they went, relative to that folder, or why not.
std::string KeepEvidence(const Comparison& c, const std::string& name) {
    if (c.wrong < 0)
        return "nothing to keep";
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string folder =
        "test-evidence/" + std::string(test->test_suite_name()) + "." + test->name() + "/";
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    bool ok = !ec;
    for (const auto& [what, picture] :
         {std::pair<const char*, const Rgb*>{"got", &c.got}, {"want", &c.want}, {"diff", &c.diff}})
        ok = ok && WritePng(*picture, folder + name + "-" + what + ".png");
    return ok ? "kept " + folder + name + "-{got,want,diff}.png" : "could not keep the pictures in " + folder;
}

// Where and how a comparison's pixels differ, in a line.
std::string Describe(const Comparison& c) {
    if (c.wrong < 0)
        return "no picture to compare (the screenshot or the window's place could not be read)";
    std::string out = std::to_string(c.wrong) + " of " + std::to_string(c.pixels) + " pixels differ, in " +
                      std::to_string(c.box.w) + "x" + std::to_string(c.box.h) + " at (" +
                      std::to_string(c.box.x) + "," + std::to_string(c.box.y) + "):";
    for (const Comparison::Sample& s : c.samples)
        out += " (" + std::to_string(s.x) + "," + std::to_string(s.y) + ") got " + Colour(s.got) + " want " +
               Colour(s.want) + ";";
    return out;
}

// A game folder of its own (the data, no music: the disc's error goes to the log), so that the headless
// reference and the window run the same title.
std::string GameFolder(const std::string& dir, bool everyItem) {
    std::string folder = dir + "/game";
    std::filesystem::create_directories(folder);
    std::filesystem::copy_file(kBin + "/demo/qor1.quv", folder + "/qor1.quv");
    if (everyItem)
        proc::WriteFile(folder + "/FLAG0", std::string(1, '\x01'));
    return folder;
}

// Runs the game on the headless host with `script`; its pictures land in dir/ref.
void HeadlessPictures(const std::string& folder, const std::string& dir, const std::string& script) {
    std::filesystem::create_directories(dir + "/ref");
    proc::WriteFile(dir + "/ref.txt", script);
    pid_t pid = proc::Start(kBin + "/velunor", folder,
                            {{"VELUNOR_HOST", "headless"},
                             {"VELUNOR_INPUT", dir + "/ref.txt"},
                             {"VELUNOR_PNG", dir + "/ref"},
                             {"VELUNOR_LOG", dir + "/ref-log.txt"}});
    EXPECT_EQ(proc::WaitFor(pid, 120), 0) << proc::ReadFile(dir + "/ref-log.txt");
}

// Waits until the screen shows one of `pictures` (a screen that animates by itself has several, see
// IdleRound) scaled into the rectangle `where` gives (asked afresh each time: a window manager may
// still be moving the window), the game's cursor put at (gx, gy) first. Giving up, it keeps the last
// look beside the nearest picture as `name`'s evidence and says where their pixels differed.
template <typename Where>
::testing::AssertionResult AwaitPicture(const XServer& x, const std::string& dir, int sw, int sh,
                                        const std::vector<Rgb>& pictures, Where where, bool wholeScreen,
                                        int gx, int gy, const std::string& name, int seconds = 20) {
    Rgb screen;
    Rect r, area;
    size_t nearest = 0;
    std::map<long, int> seen;  // pixels off the nearest picture -> looks that found that many
    int looks = 0;
    for (int i = 0; i < seconds * 4; ++i) {
        r = where();
        x.Sh("xdotool mousemove " + ScreenPoint(r, gx, gy) + " >/dev/null 2>&1");
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
        screen = Screenshot(x, dir, sw, sh);
        area = wholeScreen ? Rect{0, 0, sw, sh} : r;
        ++looks;
        long fewest = -1;
        for (size_t k = 0; k < pictures.size(); ++k) {
            const long wrong = Differences(screen, pictures[k], r, area,
                                           fewest < 0 ? std::numeric_limits<long>::max() : fewest);
            if (wrong == 0)
                return ::testing::AssertionSuccess();
            if (wrong > 0 && (fewest < 0 || wrong < fewest)) {
                fewest = wrong;
                nearest = k;
            }
        }
        ++seen[fewest];
    }
    // Whether the window stood still or kept changing: the counts the looks found, the fewest first.
    std::string counts;
    int listed = 0;
    for (const auto& [wrong, times] : seen)
        if (listed++ < 6)
            counts += " " + std::to_string(wrong) + (times > 1 ? " x" + std::to_string(times) : "");
    const Comparison last = Compare(screen, nearest < pictures.size() ? pictures[nearest] : Rgb{}, r, area);
    return ::testing::AssertionFailure()
           << name << " not shown after " << looks << " looks (pixels off"
           << (pictures.size() > 1 ? " the nearest of " + std::to_string(pictures.size()) + " pictures" : "")
           << ":" << counts << (seen.size() > 6 ? " ..." : "") << "); the last: " << Describe(last) << " "
           << KeepEvidence(last, name);
}

bool LogHas(const std::string& dir, const std::string& text) {
    return proc::ReadFile(dir + "/log.txt").find(text) != std::string::npos;
}

// The field's walker, left idle, goes round its poses by itself (a round takes 0.8 s), each pose held
// from 2 to 10 ticks: a picture of the field taken at one frame shows one pose, which the window may
// show for only 33 ms at a time, and looks at the window most of a second apart (under load) caught
// it only now and then. What the field may show is any frame of the round: the headless run writes
// kIdleFrames of them (a second), NAME-0.png on, and these are the distinct ones, the most frequent first.
constexpr int kIdleFrames = 60;

std::vector<Rgb> IdleRound(const std::string& folder, const std::string& name) {
    std::map<std::string, int> frequency;      // PNG file -> frames that wrote it
    std::map<std::string, std::string> first;  // PNG file -> the first frame's path
    for (int i = 0; i < kIdleFrames; ++i) {
        const std::string path = folder + "/" + name + "-" + std::to_string(i) + ".png";
        const std::string bytes = proc::ReadFile(path);
        if (bytes.empty())
            return {};
        if (frequency[bytes]++ == 0)
            first[bytes] = path;
    }
    std::vector<std::pair<int, std::string>> order;
    for (const auto& [bytes, times] : frequency) order.emplace_back(-times, first[bytes]);
    std::sort(order.begin(), order.end());
    std::vector<Rgb> out;
    for (const auto& entry : order) {
        out.push_back(ReadPng(entry.second));
        if (!out.back().Ok())
            return {};
    }
    return out;
}

// Whether some picture of `a` is one of `b`.
bool AnyAlike(const std::vector<Rgb>& a, const std::vector<Rgb>& b) {
    const Rect whole{0, 0, 640, 480};
    for (const Rgb& p : a)
        for (const Rgb& q : b)
            if (Differences(p, q, whole, whole, 0) == 0)
                return true;
    return false;
}

// Started full screen, then Alt+Enter twice: at each step the whole title shows, at the largest 4:3 size
// the window really has, centred, black around it; a click through the scaled picture reaches the
// title's first button. With a window manager full screen is granted (the screen is 1024 x 600, so the
// picture is 800 x 600 with bars either side); without one the window keeps its 640 x 480.
void FullScreenFollowsTheWindow(bool windowManager) {
    constexpr int kScreenW = 1024, kScreenH = 600;
    XServer x("1024x600x24");
    ASSERT_FALSE(x.Display().empty()) << x.Failure();
    proc::TempFolder tmp;
    const std::string& dir = tmp.path();
    std::string folder = GameFolder(dir, false);
    HeadlessPictures(folder, dir, "at 70 move 300 60\nat 75 png title\nat 80 close\n");
    Rgb title = ReadPng(dir + "/ref/title.png");
    ASSERT_TRUE(title.Ok());
    if (windowManager) {
        x.Sh("evilwm >/dev/null 2>&1 &");
        bool up = false;
        for (int i = 0; i < 100 && !up; ++i) {
            up = x.Sh("xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'") == 0;
            if (!up)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        ASSERT_TRUE(up) << "the window manager did not start";
    }
    pid_t pid = StartGame(x, dir, folder, false, "dummy", false, false);
    ASSERT_GT(pid, 0) << "no window appeared";
    Reaper reaper{pid};
    struct Step {
        const char* name;
        bool toggle;
        bool fullScreen;
    };
    const Step steps[] = {{"started full screen", false, true},
                          {"Alt+Enter: in a window", true, false},
                          {"Alt+Enter again: full screen", true, true}};
    Rect last;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        if (s.toggle) {
            ASSERT_EQ(x.Sh("xdotool search --name '^Velunor$' key --window %1 alt+Return >/dev/null 2>&1"),
                      0);
        }
        const bool granted = windowManager && s.fullScreen;
        auto where = [&] { return granted ? Rect{112, 0, 800, 600} : WindowRect(x, dir); };
        EXPECT_TRUE(AwaitPicture(x, dir, kScreenW, kScreenH, {title}, where, granted, 300, 60,
                                 "step" + std::to_string(&s - steps + 1)))
            << proc::ReadFile(dir + "/log.txt");
        last = where();
        if (!granted) {
            EXPECT_EQ(last.w, 640);
            EXPECT_EQ(last.h, 480);
        }
    }
    // A tap on the first button, its down and up sent together, through the picture as it is scaled now.
    x.Sh("xdotool mousemove " + ScreenPoint(last, 430, 130) + " mousedown 1 mouseup 1 >/dev/null 2>&1");
    bool reached = false;
    for (int i = 0; i < 100 && !reached; ++i) {
        reached = LogHas(dir, "START.MSG");
        if (!reached)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_TRUE(reached) << proc::ReadFile(dir + "/log.txt");
    kill(pid, SIGTERM);
    EXPECT_EQ(proc::WaitFor(pid, 60), 0);
    reaper.pid = -1;
}

}  // namespace

TEST(SdlWindow, FullScreenWithoutAWindowManagerKeepsTheWindowAndItsPictureWhole) {
    FullScreenFollowsTheWindow(false);
}

TEST(SdlWindow, FullScreenGrantedByAWindowManagerScalesThePictureToTheScreen) {
    FullScreenFollowsTheWindow(true);
}

// Taps as an input tool or a touchpad sends them, down and up together: one on the title's music room
// item opens it, one on its next button moves the number on by exactly one, a held button moves it on
// and on, and a tap of Esc ends the game.
TEST(SdlWindow, TapsAreSeenOnceAndAHeldButtonRepeats) {
    XServer x;
    ASSERT_FALSE(x.Display().empty()) << x.Failure();
    proc::TempFolder tmp;
    const std::string& dir = tmp.path();
    std::string folder = GameFolder(dir, true);
    // The same steps on the headless host give the pictures to expect: the music room at track 1, then
    // after one click on its next button, then after another.
    HeadlessPictures(
        folder, dir,
        "at 70 move 300 60\nat 75 png title\nat 76 move 430 274\nat 80 down left\nat 82 up left\n"
        "at 500 move 550 258\nat 520 png room1\nat 530 down left\nat 531 up left\nat 600 png room2\n"
        "at 610 down left\nat 611 up left\nat 680 png room3\nat 700 close\n");
    Rgb title = ReadPng(dir + "/ref/title.png"), room1 = ReadPng(dir + "/ref/room1.png"),
        room2 = ReadPng(dir + "/ref/room2.png"), room3 = ReadPng(dir + "/ref/room3.png");
    ASSERT_TRUE(title.Ok() && room1.Ok() && room2.Ok() && room3.Ok());
    ASSERT_NE(Differences(room2, room1, Rect{0, 0, 640, 480}, Rect{0, 0, 640, 480}), 0) << "the number shows";
    pid_t pid = StartGame(x, dir, folder);
    ASSERT_GT(pid, 0) << "no window appeared";
    Reaper reaper{pid};
    auto window = [&] { return WindowRect(x, dir); };
    ASSERT_TRUE(AwaitPicture(x, dir, 800, 600, {title}, window, false, 300, 60, "title"));
    const Rect r = window();
    auto tap = [&](int gx, int gy) {
        x.Sh("xdotool mousemove " + ScreenPoint(r, gx, gy) + " mousedown 1 mouseup 1 >/dev/null 2>&1");
    };
    tap(430, 274);
    ASSERT_TRUE(AwaitPicture(x, dir, 800, 600, {room1}, window, false, 550, 258, "room1"))
        << "the tap opened the room";
    tap(550, 258);
    EXPECT_TRUE(AwaitPicture(x, dir, 800, 600, {room2}, window, false, 550, 258, "room2", 5))
        << "one tap, one step";
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_EQ(Differences(Screenshot(x, dir, 800, 600), room2, r, r), 0) << "and no more";
    // Held for a second: the number goes on past 3 (a step every 6 ticks).
    x.Sh("xdotool mousedown 1 sleep 1 mouseup 1 >/dev/null 2>&1");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    Rgb held = Screenshot(x, dir, 800, 600);
    for (const Rgb* shown : {&room1, &room2, &room3}) {
        EXPECT_NE(Differences(held, *shown, r, r), 0);
    }
    x.Sh(
        "xdotool search --name '^Velunor$' keydown --window %1 Escape keyup --window %1 Escape >/dev/null "
        "2>&1");
    EXPECT_EQ(proc::WaitFor(pid, 30), 0) << "one tap of Esc ends the game\n"
                                         << proc::ReadFile(dir + "/log.txt");
    reaper.pid = -1;
}

// Taps further into a game, down and up sent together: the title's load screen, cancelled by a right
// tap, starts a new game; a tap turns each page of its waiting text and one takes the choice that
// follows, into the field. There a tap on the map button opens the town map and a right tap leaves it,
// whatever the idle walker is doing at the time, and a button held for seconds drags the walker along
// to the pointer. Each step is checked against the same steps on the headless host (the field against
// any frame of its idle walker's round); a tap not seen would leave the picture where it was.
TEST(SdlWindow, TapsTurnATextTakeAChoiceAndOpenTheTownMapAndAHeldButtonDragsTheWalker) {
    XServer x;
    ASSERT_FALSE(x.Display().empty()) << x.Failure();
    proc::TempFolder tmp;
    const std::string& dir = tmp.path();
    std::string folder = GameFolder(dir, false);
    proc::WriteFile(folder + "/FLAG0", std::string(1, '\0'));  // offers the load item
    struct Step {
        const char* name;
        int gx, gy;          // where the pointer is while the step's picture is awaited
        const char* button;  // what is then done there: a tap of a button, or a held left button
        bool idle;           // the field with its walker idle: any frame of its round (IdleRound)
    };
    const Step steps[] = {{"title", 430, 178, "1", false},     {"loadscreen", 300, 200, "3", false},
                          {"page1", 300, 345, "1", false},     {"page2", 300, 345, "1", false},
                          {"choice", 80, 362, "1", false},     {"field", 620, 344, "1", true},
                          {"townmap", 620, 344, "3", false},   {"back", 470, 168, "held", true},
                          {"dragged", 470, 168, nullptr, true}};
    // The headless run: each picture a while after the step before it, its pointer in place, then the
    // step's own input; the hold lasts long enough for the walker to arrive.
    std::string script;
    int f = 70;
    for (const Step& s : steps) {
        script +=
            "at " + std::to_string(f) + " move " + std::to_string(s.gx) + " " + std::to_string(s.gy) + "\n";
        const int pictures = s.idle ? kIdleFrames : 1;
        for (int i = 0; i < pictures; ++i)
            script += "at " + std::to_string(f + 5 + i) + " png " + s.name +
                      (s.idle ? "-" + std::to_string(i) : std::string()) + "\n";
        // The step's input comes after its pictures, and the next step as long after the input.
        f += pictures - 1;
        if (s.button == nullptr)
            break;
        const std::string button = std::string(s.button) == "3" ? "right" : "left";
        const int hold = std::string(s.button) == "held" ? 200 : 2;
        script += "at " + std::to_string(f + 10) + " down " + button + "\nat " +
                  std::to_string(f + 10 + hold) + " up " + button + "\n";
        f += std::string(s.name) == "title" ? 630 : 200 + hold;
    }
    script += "at " + std::to_string(f + 20) + " close\n";
    HeadlessPictures(folder, dir, script);
    std::map<std::string, std::vector<Rgb>> want;
    for (const Step& s : steps) {
        want[s.name] = s.idle ? IdleRound(dir + "/ref", s.name)
                              : std::vector<Rgb>{ReadPng(dir + "/ref/" + s.name + ".png")};
        ASSERT_TRUE(!want[s.name].empty() && want[s.name][0].Ok()) << s.name << "\n"
                                                                   << proc::ReadFile(dir + "/ref-log.txt");
    }
    ASSERT_FALSE(AnyAlike(want["page1"], want["page2"])) << "the pages differ";
    ASSERT_FALSE(AnyAlike(want["field"], want["townmap"])) << "the town map shows";
    ASSERT_FALSE(AnyAlike(want["back"], want["dragged"])) << "the walker moved";
    pid_t pid = StartGame(x, dir, folder);
    ASSERT_GT(pid, 0) << "no window appeared";
    Reaper reaper{pid};
    auto window = [&] { return WindowRect(x, dir); };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        ASSERT_TRUE(AwaitPicture(x, dir, 800, 600, want[s.name], window, false, s.gx, s.gy, s.name))
            << proc::ReadFile(dir + "/log.txt");
        if (s.button == nullptr)
            break;
        // A screen just drawn may not read the pointer yet (the headless run's did for a while first).
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        const std::string at = "xdotool mousemove " + ScreenPoint(window(), s.gx, s.gy);
        if (std::string(s.button) == "held")
            x.Sh(at + " mousedown 1 sleep 4 mouseup 1 >/dev/null 2>&1");
        else
            x.Sh(at + " mousedown " + s.button + " mouseup " + s.button + " >/dev/null 2>&1");
    }
    ASSERT_EQ(x.Sh(kBin + "/xclose Velunor"), 0);
    EXPECT_EQ(proc::WaitFor(pid, 60), 0) << proc::ReadFile(dir + "/log.txt");
    reaper.pid = -1;
}
