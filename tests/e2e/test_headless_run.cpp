// labels: tsan slow
// The game executable on the headless host, driven by input scripts, as the tests and scripted runs
// use it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <vector>

#include "support/process.h"

namespace {

const std::string kExe = std::string(VELUNOR_BIN_DIR) + "/velunor";
const std::string kDemo = std::string(VELUNOR_BIN_DIR) + "/demo";

struct RunResult {
    int exitCode;
    std::string log;
    std::vector<std::string> frames;
};

RunResult RunScript(const std::string& script, const std::string& extraEnvKey = "",
                    const std::string& extraEnvValue = "") {
    proc::TempFolder tmp;
    const std::string& dir = tmp.path();
    proc::WriteFile(dir + "/input.txt", script);
    std::map<std::string, std::string> env = {{"VELUNOR_HOST", "headless"},
                                              {"VELUNOR_INPUT", dir + "/input.txt"},
                                              {"VELUNOR_LOG", dir + "/log.txt"},
                                              {"VELUNOR_FRAMES", dir + "/frames.txt"}};
    if (!extraEnvKey.empty())
        env[extraEnvKey] = extraEnvValue;
    RunResult r;
    r.exitCode = proc::Run(kExe, kDemo, env);
    r.log = proc::ReadFile(dir + "/log.txt");
    r.frames = proc::Lines(proc::ReadFile(dir + "/frames.txt"));
    return r;
}

// Frame lines are "INDEX MICROSECONDS HASH", indexes counting from 0.
void ExpectWellFormedFrames(const std::vector<std::string>& frames) {
    unsigned long long lastTime = 0;
    for (size_t i = 0; i < frames.size(); ++i) {
        unsigned long long index, micros;
        char hash[17] = {};
        ASSERT_EQ(std::sscanf(frames[i].c_str(), "%llu %llu %16s", &index, &micros, hash), 3) << frames[i];
        EXPECT_EQ(index, i);
        EXPECT_GT(micros, lastTime);
        EXPECT_EQ(std::string(hash).size(), 16u);
        lastTime = micros;
    }
}

}  // namespace

// The logo (its first 50 or so frames) reads no input; from the title menu on, Esc ends the loop in
// the frame it is seen.
TEST(HeadlessRun, EscAtFrame80EndsWithStatusZeroAfterTheTeardownWait) {
    RunResult r = RunScript("at 80 key 1   # Esc\n");
    ASSERT_EQ(r.exitCode, 0) << r.log;
    ExpectWellFormedFrames(r.frames);
    // 81 frames of play, then about 30 of the teardown's 60-tick wait.
    EXPECT_GE(r.frames.size(), 81u + 25u);
    EXPECT_LE(r.frames.size(), 81u + 35u);
    EXPECT_NE(r.log.find("window: destroyed"), std::string::npos);
}

TEST(HeadlessRun, EscTappedDuringTheLogoIsIgnoredAndEscHeldEndsTheGameAfterIt) {
    RunResult tapped = RunScript("at 10 key 1\n", "VELUNOR_MAX_FRAMES", "150");
    ASSERT_EQ(tapped.exitCode, 0) << tapped.log;
    EXPECT_NE(tapped.log.find("frame limit"), std::string::npos) << "a tap during the logo ended the game";
    RunResult held = RunScript("at 10 keydown 1\n", "VELUNOR_MAX_FRAMES", "150");
    ASSERT_EQ(held.exitCode, 0) << held.log;
    EXPECT_EQ(held.log.find("frame limit"), std::string::npos);
    // The logo's 100 ticks, then the teardown's wait.
    EXPECT_GE(held.frames.size(), 45u + 25u);
    EXPECT_LE(held.frames.size(), 55u + 35u);
}

TEST(HeadlessRun, TwoRunsGiveByteIdenticalLogsAndFrames) {
    const char* script = "at 5 move 100 100\nat 8 down left\nat 9 up left\nat 80 key 1\n";
    RunResult a = RunScript(script);
    RunResult b = RunScript(script);
    ASSERT_EQ(a.exitCode, 0);
    ASSERT_FALSE(a.frames.empty());
    EXPECT_EQ(a.frames, b.frames);
    EXPECT_EQ(a.log, b.log);
}

TEST(HeadlessRun, FocusLostAndRegainedStillReachesLaterFramesAndEndsOnEsc) {
    RunResult r = RunScript("at 10 focus out\nat 40 focus in\nat 80 key 1\n");
    ASSERT_EQ(r.exitCode, 0) << r.log;
    ExpectWellFormedFrames(r.frames);
    ASSERT_GE(r.frames.size(), 81u);
}

TEST(HeadlessRun, ClosingTheWindowEndsTheProgram) {
    RunResult r = RunScript("at 20 close\n");
    ASSERT_EQ(r.exitCode, 0) << r.log;
    // The exit operation stops the loop: no teardown wait follows the close. The logo's wait presents
    // the frame in which the close arrives before it sees the loop stopped.
    EXPECT_EQ(r.frames.size(), 22u);
}

TEST(HeadlessRun, FrameLimitClosesTheWindow) {
    RunResult r = RunScript("", "VELUNOR_MAX_FRAMES", "15");
    ASSERT_EQ(r.exitCode, 0) << r.log;
    // Frames 0-14, frame 15, at whose start the limit closes the window, and the one the logo's wait
    // presents before it sees the loop stopped.
    EXPECT_EQ(r.frames.size(), 17u);
    EXPECT_NE(r.log.find("frame limit"), std::string::npos);
}

TEST(HeadlessRun, UnreadableScriptLinesAreReportedAndSkipped) {
    RunResult r = RunScript("at x move 1 2\nat 3 jump\nat 4 png ../escape\nat 80 key 1\n");
    ASSERT_EQ(r.exitCode, 0) << r.log;
    EXPECT_NE(r.log.find("input: line 1"), std::string::npos) << r.log;
    EXPECT_NE(r.log.find("input: line 2"), std::string::npos);
    EXPECT_NE(r.log.find("input: line 3"), std::string::npos);
    EXPECT_LE(r.frames.size(), 81u + 35u);
}

// Every number that is not a plain count is refused the same way; the run then ends on its script.
TEST(HeadlessRun, FrameLimitThatIsNoPlainCountIsRefused) {
    for (const char* bad : {"abc", "-5", "+5", "100000000000000000000000000"}) {
        RunResult r = RunScript("at 20 close\n", "VELUNOR_MAX_FRAMES", bad);
        ASSERT_EQ(r.exitCode, 0) << r.log;
        EXPECT_NE(r.log.find(std::string("headless: VELUNOR_MAX_FRAMES \"") + bad +
                             "\" is not a frame count; using 100000"),
                  std::string::npos)
            << bad << "\n"
            << r.log;
        EXPECT_EQ(r.log.find("frame limit reached"), std::string::npos) << bad;
        EXPECT_GE(r.frames.size(), 21u) << bad;
    }
}

// A pipe as the input script: refused at once instead of waiting for a writer before the window opens.
TEST(HeadlessRun, InputScriptThatIsAPipeIsRefusedWithoutWaiting) {
    proc::TempFolder tmp;
    const std::string& dir = tmp.path();
    ASSERT_EQ(mkfifo((dir + "/fifo").c_str(), 0600), 0);
    pid_t pid = proc::Start(kExe, kDemo,
                            {{"VELUNOR_HOST", "headless"},
                             {"VELUNOR_INPUT", dir + "/fifo"},
                             {"VELUNOR_LOG", dir + "/log.txt"},
                             {"VELUNOR_MAX_FRAMES", "10"}});
    EXPECT_EQ(proc::WaitFor(pid, 60), 0);
    std::string log = proc::ReadFile(dir + "/log.txt");
    EXPECT_NE(log.find("input: the input script (VELUNOR_INPUT) is not a regular file; running without it"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("frame limit reached"), std::string::npos) << log;
}

// A frame record that cannot be written is said in the log, without the path, as a failed capture is.
TEST(HeadlessRun, FrameRecordThatCannotBeOpenedIsLogged) {
    RunResult r = RunScript("at 5 png shot\nat 10 close\n", "VELUNOR_PNG", "/nonexistent-velunor-folder");
    ASSERT_EQ(r.exitCode, 0) << r.log;
    EXPECT_NE(r.log.find("headless: cannot write shot.png (VELUNOR_PNG)"), std::string::npos) << r.log;

    proc::TempFolder tmp;
    const std::string& dir = tmp.path();
    int rc = proc::Run(kExe, kDemo,
                       {{"VELUNOR_HOST", "headless"},
                        {"VELUNOR_LOG", dir + "/log.txt"},
                        {"VELUNOR_FRAMES", dir + "/no-such-folder/frames.txt"},
                        {"VELUNOR_MAX_FRAMES", "5"}});
    EXPECT_EQ(rc, 0);
    std::string log = proc::ReadFile(dir + "/log.txt");
    EXPECT_NE(log.find("headless: cannot write the frame record (VELUNOR_FRAMES)"), std::string::npos) << log;
    EXPECT_EQ(log.find(dir), std::string::npos) << "no machine path in the log";
}

// The debugger channel is nobody's business unless asked for: into the log when there is one, on
// standard error only with VELUNOR_DEBUG=1; the run's own lines still reach standard error.
TEST(HeadlessRun, DebugOutputReachesTheTerminalOnlyWhenAskedFor) {
    struct Case {
        const char* debug;
        bool shown;
    } cases[] = {{nullptr, false}, {"0", false}, {"1", true}};
    for (const Case& c : cases) {
        proc::TempFolder tmp;
        std::map<std::string, std::string> env = {{"VELUNOR_HOST", "headless"}, {"VELUNOR_MAX_FRAMES", "5"}};
        if (c.debug)
            env["VELUNOR_DEBUG"] = c.debug;
        ASSERT_EQ(proc::Run(kExe, kDemo, env, tmp.path() + "/err.txt"), 0);
        std::string err = proc::ReadFile(tmp.path() + "/err.txt");
        EXPECT_EQ(err.find("DDClear Direct Draw no install !") != std::string::npos, c.shown) << err;
        EXPECT_EQ(err.find("SetDisplayMode 640 480 8") != std::string::npos, c.shown) << err;
        EXPECT_NE(err.find("window: created"), std::string::npos) << err;
    }
}

// A cursor picture that cannot be loaded fails the same soft check on every frame: the log holds the
// line once with a count, and names the source file from the repository's root, not this machine's
// folders, so logs compare between checkouts.
TEST(HeadlessRun, RepeatedSoftCheckIsWrittenOnceWithACount) {
    proc::TempFolder tmp;
    const std::string& dir = tmp.path();
    const std::string bin = VELUNOR_BIN_DIR;
    std::string pack = "cd " + dir + " && cp -r " + bin +
                       "/demo_staging/pack src && cd src && truncate -s 1078 " +
                       "Mouse.BMP && mkdir ../game && " + bin + "/quvpack ../game/qor1.quv * > /dev/null";
    ASSERT_EQ(std::system(pack.c_str()), 0);
    int rc = proc::Run(
        kExe, dir + "/game",
        {{"VELUNOR_HOST", "headless"}, {"VELUNOR_LOG", dir + "/log.txt"}, {"VELUNOR_MAX_FRAMES", "40"}});
    ASSERT_EQ(rc, 0);
    std::vector<std::string> lines = proc::Lines(proc::ReadFile(dir + "/log.txt"));
    size_t checks = 0, counted = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].find("\t:\t") == std::string::npos)
            continue;
        EXPECT_EQ(lines[i].rfind("src/", 0), 0u) << lines[i];
        EXPECT_EQ(lines[i].find(VELUNOR_SOURCE_DIR), std::string::npos) << lines[i];
        if (lines[i].rfind("src/engine/fxsurface.cpp\t", 0) != 0)
            continue;  // the failed load itself, once
        ++checks;
        if (i + 1 < lines.size() && lines[i + 1].rfind("(last line repeated ", 0) == 0)
            counted += std::strtoull(lines[i + 1].c_str() + 20, nullptr, 10);
    }
    // One soft check a presented frame; without the count there would be one line each.
    EXPECT_GE(checks, 1u);
    EXPECT_LE(checks, 4u);
    EXPECT_GE(checks + counted, 40u);
}

// SIGINT, SIGTERM and SIGHUP (the terminal closed) end a run as closing the window does: the teardown
// runs and the status is 0.
TEST(HeadlessRun, StopSignalsEndTheRunLikeClosingTheWindow) {
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
        proc::TempFolder tmp;
        const std::string& dir = tmp.path();
        pid_t pid = proc::Start(kExe, kDemo,
                                {{"VELUNOR_HOST", "headless"},
                                 {"VELUNOR_LOG", dir + "/log.txt"},
                                 {"VELUNOR_FRAMES", dir + "/frames.txt"},
                                 {"VELUNOR_MAX_FRAMES", "100000000"}});
        ASSERT_GT(pid, 0);
        // Once frames come, the game loop is running.
        for (int i = 0; i < 600 && proc::Lines(proc::ReadFile(dir + "/frames.txt")).size() < 10; ++i)
            usleep(10000);
        kill(pid, sig);
        EXPECT_EQ(proc::WaitFor(pid, 60), 0) << "signal " << sig;
        std::string log = proc::ReadFile(dir + "/log.txt");
        EXPECT_NE(log.find("signal: asked to stop, closing the window"), std::string::npos) << log;
        EXPECT_NE(log.find("window: destroyed"), std::string::npos) << log;
        EXPECT_NE(log.find("cursor: system cursor shown"), std::string::npos) << "the exit operation ran";
    }
}

// An output that is a FIFO nobody reads holds the run where it opens or writes it; a stop signal still
// ends the game: a few seconds later at the latest, or at once on a second signal, with status
// 128 + the signal and a line that says why.
TEST(HeadlessRun, AStopSignalEndsARunHeldUpByAnOutputFifoNobodyReads) {
    struct Case {
        const char* variable;
        std::vector<int> signals;  // sent 0.3 s apart
        int status;
        const char* why;
        double atMostSeconds;  // after the last signal; the orderly close waits 5 s before it gives up
    };
    const Case cases[] = {
        {"VELUNOR_LOG", {SIGTERM}, 128 + SIGTERM, "the game did not end in time after a stop signal", 30},
        {"VELUNOR_FRAMES", {SIGINT}, 128 + SIGINT, "the game did not end in time after a stop signal", 30},
        {"VELUNOR_LOG", {SIGTERM, SIGTERM}, 128 + SIGTERM, "a second stop signal", 3},
        {"VELUNOR_FRAMES", {SIGHUP, SIGINT}, 128 + SIGINT, "a second stop signal", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.variable) + " signals " + std::to_string(c.signals.size()));
        proc::TempFolder tmp;
        const std::string& dir = tmp.path();
        ASSERT_EQ(mkfifo((dir + "/fifo").c_str(), 0600), 0);
        std::map<std::string, std::string> env = {{"VELUNOR_HOST", "headless"},
                                                  {"VELUNOR_LOG", dir + "/log.txt"}};
        env[c.variable] = dir + "/fifo";
        pid_t pid = proc::Start(kExe, kDemo, env, dir + "/err.txt");
        ASSERT_GT(pid, 0);
        ASSERT_TRUE(proc::WaitUntilItTakesStopSignals(pid, kExe, 30));
        usleep(300000);  // on to the FIFO's open
        for (size_t i = 0; i < c.signals.size(); ++i) {
            if (i > 0)
                usleep(300000);
            kill(pid, c.signals[i]);
        }
        auto sent = std::chrono::steady_clock::now();
        EXPECT_EQ(proc::WaitFor(pid, 60), c.status);
        double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - sent).count();
        EXPECT_LT(took, c.atMostSeconds);
        std::string err = proc::ReadFile(dir + "/err.txt");
        EXPECT_NE(err.find(std::string("velunor: ") + c.why + "; ending at once (status " +
                           std::to_string(c.status) + ")"),
                  std::string::npos)
            << err;
    }
}

// A misspelt host is refused before anything starts, naming the two it takes.
TEST(HeadlessRun, AnUnknownHostIsRefusedWithStatusTwo) {
    for (const char* host : {"headles", "SDL", "window", " headless"}) {
        SCOPED_TRACE(host);
        proc::TempFolder tmp;
        const std::string& dir = tmp.path();
        int rc = proc::Run(kExe, kDemo, {{"VELUNOR_HOST", host}, {"VELUNOR_LOG", dir + "/log.txt"}},
                           dir + "/err.txt");
        EXPECT_EQ(rc, 2);
        EXPECT_NE(
            proc::ReadFile(dir + "/err.txt").find("velunor: VELUNOR_HOST must be \"sdl\" or \"headless\""),
            std::string::npos);
        EXPECT_FALSE(std::filesystem::exists(dir + "/log.txt")) << "a host was started";
    }
}

TEST(HeadlessRun, MissingArchiveShowsItsBoxBeforeAnyDisplayChangeAndExitsWithZero) {
    proc::TempFolder tmp;
    const std::string& dir = tmp.path();
    int rc = proc::Run(kExe, dir,
                       {{"VELUNOR_HOST", "headless"},
                        {"VELUNOR_LOG", dir + "/log.txt"},
                        {"VELUNOR_FRAMES", dir + "/f.txt"}});
    EXPECT_EQ(rc, 0);
    std::string log = proc::ReadFile(dir + "/log.txt");
    size_t box = log.find("box: Velunor: 開啟資料失敗!");
    ASSERT_NE(box, std::string::npos) << log;
    // Nothing of the display was touched: no presented frame and no display line before the box.
    EXPECT_TRUE(proc::ReadFile(dir + "/f.txt").empty());
    EXPECT_EQ(log.substr(0, box).find("Display"), std::string::npos) << log;
}

namespace {

// The frames the run notes say its waits were met in, in order.
std::vector<unsigned long long> MetFrames(const std::string& log) {
    std::vector<unsigned long long> met;
    const std::string note = ": wait met at frame ";
    for (size_t at = log.find(note); at != std::string::npos; at = log.find(note, at + 1))
        met.push_back(std::stoull(log.substr(at + note.size())));
    return met;
}

// The log without the input script's own notes.
std::string WithoutInputNotes(const std::string& log) {
    std::string out;
    for (const std::string& line : proc::Lines(log))
        if (line.rfind("input: ", 0) != 0)
            out += line + "\n";
    return out;
}

}  // namespace

// A wait's events come the given number of frames after the frame its log line was written in: the
// run is the one the same events at those frames written out give, frame for frame.
TEST(HeadlessRun, WaitsTimeTheirEventsFromTheFrameTheirLineWasWrittenIn) {
    using Met = std::vector<unsigned long long>;
    struct Case {
        const char* name;
        std::string waits;
        size_t metCount;
        unsigned long long lastMetFrom;  // so the frames counted from it are not those from the start
        std::string (*absolute)(const Met&);
    } const cases[] = {
        {"one wait", "when log \"window: created\"\nafter 20 close\n", 1, 0,
         [](const Met& m) { return "at " + std::to_string(m[0] + 20) + " close\n"; }},
        // Title item 0 starts the prologue, which loads its texts some frames later.
        {"two waits after a click",
         "at 75 move 430 130\nat 80 down left\nat 82 up left\n"
         "when log \"載入 START.MSG\"\nafter 2 move 100 100\n"
         "when log \"載入 OP01.MSG\"\nafter 30 close\n",
         2, 100,
         [](const Met& m) {
             return "at 75 move 430 130\nat 80 down left\nat 82 up left\nat " + std::to_string(m[0] + 2) +
                    " move 100 100\nat " + std::to_string(m[1] + 30) + " close\n";
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RunResult waited = RunScript(c.waits, "VELUNOR_MAX_FRAMES", "600");
        ASSERT_EQ(waited.exitCode, 0) << waited.log;
        const Met met = MetFrames(waited.log);
        ASSERT_EQ(met.size(), c.metCount) << waited.log;
        EXPECT_GE(met.back(), c.lastMetFrom);
        EXPECT_EQ(waited.log.find("the run ended waiting"), std::string::npos) << waited.log;
        EXPECT_EQ(waited.log.find("frame limit"), std::string::npos) << waited.log;
        const RunResult counted = RunScript(c.absolute(met), "VELUNOR_MAX_FRAMES", "600");
        ASSERT_EQ(counted.exitCode, 0) << counted.log;
        EXPECT_EQ(waited.frames, counted.frames);
        EXPECT_EQ(WithoutInputNotes(waited.log), WithoutInputNotes(counted.log));
    }
}

// A wait that never comes holds back what follows it, the frame limit ends the run as without a
// script, and the notes name the wait. Each wait is met by a line written after the one that met the
// wait before it, and the notes themselves meet none.
TEST(HeadlessRun, AWaitNeverMetEndsAtTheFrameLimitAndIsNamed) {
    struct Case {
        const char* name;
        std::string script;
        const char* pending;
    } const cases[] = {
        {"no such line", "when log \"no such line\"\nafter 1 close\n",
         "input: line 1: the run ended waiting for a log line with \"no such line\""},
        {"a line written once meets one wait",
         "when log \"window: created\"\n# the same again\nwhen log \"window: created\"\nafter 1 close\n",
         "input: line 3: the run ended waiting for a log line with \"window: created\""},
        {"the notes meet no wait", "when log \"window: created\"\nwhen log \"wait met\"\nafter 1 close\n",
         "input: line 2: the run ended waiting for a log line with \"wait met\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RunResult r = RunScript(c.script, "VELUNOR_MAX_FRAMES", "40");
        ASSERT_EQ(r.exitCode, 0) << r.log;
        EXPECT_NE(r.log.find("frame limit reached"), std::string::npos) << r.log;
        EXPECT_NE(r.log.find(c.pending), std::string::npos) << r.log;
        // The limit's frame, and the one the logo's wait presents before it sees the loop stopped.
        EXPECT_EQ(r.frames.size(), 42u);
    }
}
