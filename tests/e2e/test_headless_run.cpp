// labels: tsan
// The game executable on the headless host, driven by input scripts, as the tests and scripted runs
// use it.
#include <gtest/gtest.h>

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
    std::string dir = proc::TempDir();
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
    // The exit operation stops the loop: no teardown wait follows the close.
    EXPECT_GE(r.frames.size(), 21u);
    EXPECT_LE(r.frames.size(), 24u);
}

TEST(HeadlessRun, FrameLimitClosesTheWindow) {
    RunResult r = RunScript("", "VELUNOR_MAX_FRAMES", "15");
    ASSERT_EQ(r.exitCode, 0) << r.log;
    EXPECT_GE(r.frames.size(), 16u);
    EXPECT_LE(r.frames.size(), 19u);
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

TEST(HeadlessRun, MissingArchiveShowsItsBoxBeforeAnyDisplayChangeAndExitsWithZero) {
    std::string dir = proc::TempDir();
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
