// The first day's events on the headless host with the demo data, through the real frame loop: the
// day's script behind the main file and the day's schedule, a walk into the school picks the school's
// event of that half hour, a walk into the bridge (no entry there) says the bridge's own line, and the
// party is back on the field after each. Two runs present the same frames.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "field/field.h"
#include "platform/mfc/afxwin.h"
#include "script/event_mode.h"
#include "script/schedule.h"
#include "script/script.h"
#include "shell/app.h"
#include "shell/shell.h"
#include "shell/shell_calls.h"
#include "support/process.h"

namespace {

const std::string kDemo = std::string(VELUNOR_BIN_DIR) + "/demo";

int g_StartHour = 10;

std::vector<std::string>& States() {
    static std::vector<std::string> s;
    return s;
}

// One line per change of the mode, the place, the clock and the text on show.
void RecordState() {
    char line[160];
    std::snprintf(line, sizeof line, "mode %d event %d area %d %02d:%02d text %04X events %u misses %u",
                  g_GameMode.load(), g_EventModeState, g_CurrentArea, g_Calendar.Hour, g_Calendar.Minute,
                  g_TextNumber, g_EventRun, g_NoEventRun);
    if (States().empty() || States().back() != line)
        States().push_back(line);
}

// A game of the first day as the new game leaves it, at the chosen hour: the main file with the day's
// script behind it, the day's schedule and texts, the player alone in the first town.
void EnterTheDay() {
    g_SaveBlock = {};
    g_WalkerFlags = 1;
    g_WalkerPos = {114, 64};
    g_Calendar = {4, 2, g_StartHour, 0, 1, 0xFFFF};
    LoadEventFile("P_MAIN.DAT");
    OpAppendEventFile("P_402.DAT");
    LoadScheduleFile("P_SCHED.DAT");
    LoadMessageFile("P_MAIN.MSG");
    InvalidateDrawnOrigins();
    g_FieldState = 0;
    g_GameMode = 1;
}

struct DayRun {
    int exitCode = -1;
    proc::TempFolder folder;
    std::string dir, log;
    std::vector<std::string> frames, states;
};

DayRun RunDay(int startHour, const std::string& script) {
    DayRun r;
    r.dir = r.folder.path();
    proc::WriteFile(r.dir + "/input.txt", script);
    g_StartHour = startHour;
    const pid_t pid = fork();
    if (pid == 0) {
        if (chdir(kDemo.c_str()) != 0)
            _exit(127);
        setenv("VELUNOR_HOST", "headless", 1);
        setenv("VELUNOR_INPUT", (r.dir + "/input.txt").c_str(), 1);
        setenv("VELUNOR_LOG", (r.dir + "/log.txt").c_str(), 1);
        setenv("VELUNOR_FRAMES", (r.dir + "/frames.txt").c_str(), 1);
        setenv("VELUNOR_PNG", r.dir.c_str(), 1);
        auto* app = new CTesvaneApp();  // the program's one application object
        (void)app;
        g_ShellCalls = DefaultShellCalls();
        g_ShellCalls.SceneModeTick = EnterTheDay;
        g_ShellCalls.FieldModeTick = [] {
            FieldModeTick();
            RecordState();
        };
        g_ShellCalls.EventModeTick = [] {
            EventModeTick();
            RecordState();
        };
        char name[] = "velunor";
        char* argv[] = {name, nullptr};
        const int rc = AfxWinMain(1, argv);
        std::string out;
        for (const std::string& s : States()) out += s + "\n";
        proc::WriteFile(r.dir + "/states.txt", out);
        std::fflush(nullptr);
        _exit(rc == 0 ? 0 : 1);
    }
    r.exitCode = proc::WaitFor(pid, 120);
    r.log = proc::ReadFile(r.dir + "/log.txt");
    r.frames = proc::Lines(proc::ReadFile(r.dir + "/frames.txt"));
    r.states = proc::Lines(proc::ReadFile(r.dir + "/states.txt"));
    return r;
}

// The school by the town-map picker, its text dismissed; then the bridge the same way.
const char* const kScript =
    "at 40 move 620 340\nat 41 down left\nat 43 up left\n"
    "at 60 move 360 180\nat 61 down left\nat 63 up left\n"
    "at 300 png event\n"
    "at 320 move 300 345\nat 321 down left\nat 323 up left\n"
    "at 400 move 620 340\nat 401 down left\nat 403 up left\n"
    "at 420 move 435 175\nat 421 down left\nat 423 up left\n"
    "at 700 png noevent\n"
    "at 720 move 300 345\nat 721 down left\nat 723 up left\n"
    "at 820 key 1\n";

int Find(const std::vector<std::string>& states, const std::string& part, int from = 0) {
    for (int i = from; i < static_cast<int>(states.size()); ++i)
        if (states[i].find(part) != std::string::npos)
            return i;
    return -1;
}

std::string All(const std::vector<std::string>& states) {
    std::string all;
    for (const std::string& s : states) all += s + "\n";
    return all;
}

struct HourCase {
    int hour;
    const char* schoolText;  // the school's event of that half hour
    const char* clock;       // the clock as the school is entered
    const char* bridgeClock;
};

class DayEvents : public testing::TestWithParam<HourCase> {};

TEST_P(DayEvents, TheSchoolPicksItsEventOfTheHourAndTheBridgeHasNone) {
    const HourCase& c = GetParam();
    const DayRun r = RunDay(c.hour, kScript);
    ASSERT_EQ(r.exitCode, 0) << r.log;
    SCOPED_TRACE(All(r.states));
    const int school = Find(r.states, std::string("area 15 ") + c.clock + " text " + c.schoolText);
    ASSERT_GE(school, 0) << "the school's event did not run";
    EXPECT_NE(r.states[school].find("events 1 misses 0"), std::string::npos);
    const int back = Find(r.states, "mode 1", school);
    ASSERT_GE(back, 0) << "the event did not return to the field";
    const int bridge = Find(r.states, "area 17", back);
    ASSERT_GE(bridge, 0);
    EXPECT_GE(
        Find(r.states, "area 17 " + std::string(c.bridgeClock) + " text 0111 events 0 misses 1", bridge), 0)
        << "the bridge's own line was not said";
    EXPECT_GE(Find(r.states, "mode 1", bridge), 0) << "the bridge did not return to the field";
    EXPECT_EQ(r.log.find("script error"), std::string::npos) << r.log;
    EXPECT_EQ(r.log.find("no event"), std::string::npos) << r.log;
    for (const char* png : {"event", "noevent"})
        EXPECT_FALSE(proc::ReadFile(r.dir + "/" + png + ".png").empty()) << png;
}

INSTANTIATE_TEST_SUITE_P(Hours, DayEvents,
                         testing::Values(HourCase{10, "0406", "10:10", "10:20"},
                                         HourCase{14, "0407", "14:10", "14:20"}));

TEST(DayEventsRuns, TwoRunsPresentTheSameFrames) {
    const DayRun a = RunDay(10, kScript);
    const DayRun b = RunDay(10, kScript);
    ASSERT_EQ(a.exitCode, 0) << a.log;
    ASSERT_EQ(b.exitCode, 0) << b.log;
    ASSERT_GT(a.frames.size(), 800u);
    EXPECT_EQ(a.frames, b.frames);
    EXPECT_EQ(a.states, b.states);
    EXPECT_EQ(a.log, b.log);
}

}  // namespace
