// The first day's events on the headless host with the demo data, through the real frame loop: the
// day's script behind the main file and the day's schedule, a walk into the school picks the school's
// event of that half hour, a walk into the bridge (no entry there) says the bridge's own line, and the
// party is back on the field after each. Two runs present the same frames.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "field/field.h"
#include "script/event_mode.h"
#include "script/schedule.h"
#include "script/script.h"
#include "shell/shell.h"
#include "support/demo_run.h"

namespace {

using demorun::Find;

int g_StartHour = 10;

// The mode, the place, the clock, the text on show and the picker's run counters.
std::string State() {
    char line[200];
    std::snprintf(line, sizeof line, "mode %s event %s area %d %02d:%02d text %04X events %u misses %u",
                  staterun::Named(g_GameMode.load()), staterun::Named(g_EventModeState), g_CurrentArea,
                  g_Calendar.Hour, g_Calendar.Minute, g_TextNumber, g_EventRun, g_NoEventRun);
    return line;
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
    g_FieldState = kFieldSetUp;
    g_GameMode = kModeField;
}

demorun::Run RunDay(int startHour, const std::string& input) {
    g_StartHour = startHour;  // the child starts with the parent's copy
    return demorun::RunDemo(input, EnterTheDay, State);
}

using staterun::After;
using staterun::When;

// The town-map picker once the field is up, the school; its text dismissed; back in the field, the
// bridge the same way. Each part waits for the state it needs.
const std::string kScript =
    When("state: mode FieldModeTick event EnterArea area 0") + After(38, "move 620 340") +
    After(39, "down left") + After(41, "up left") + After(58, "move 360 180") + After(59, "down left") +
    After(61, "up left") + When("mode EventModeTick event ScriptTick area 15") + After(159, "png event") +
    After(179, "move 300 345") + After(180, "down left") + After(182, "up left") +
    When("mode FieldModeTick event ScriptTick area 15") + After(77, "move 620 340") + After(78, "down left") +
    After(80, "up left") + After(97, "move 435 175") + After(98, "down left") + After(100, "up left") +
    When("mode EventModeTick event ScriptTick area 17") + After(199, "png noevent") +
    After(219, "move 300 345") + After(220, "down left") + After(222, "up left") +
    When("mode FieldModeTick event ScriptTick area 17") + After(97, "key 1");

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

void PrintTo(const HourCase& c, std::ostream* os) {
    *os << "from " << c.hour << ":00";
}

class DayEvents : public testing::TestWithParam<HourCase> {};

TEST_P(DayEvents, TheSchoolPicksItsEventOfTheHourAndTheBridgeHasNone) {
    const HourCase& c = GetParam();
    const demorun::Run r = RunDay(c.hour, kScript);
    ASSERT_EQ(r.exitCode, 0) << r.log;
    SCOPED_TRACE(All(r.states));
    const int school = Find(r.states, std::string("area 15 ") + c.clock + " text " + c.schoolText);
    ASSERT_GE(school, 0) << "the school's event did not run";
    EXPECT_NE(r.states[school].find("events 1 misses 0"), std::string::npos);
    const int back = Find(r.states, "mode FieldModeTick", school);
    ASSERT_GE(back, 0) << "the event did not return to the field";
    const int bridge = Find(r.states, "area 17", back);
    ASSERT_GE(bridge, 0);
    EXPECT_GE(
        Find(r.states, "area 17 " + std::string(c.bridgeClock) + " text 0111 events 0 misses 1", bridge), 0)
        << "the bridge's own line was not said";
    EXPECT_GE(Find(r.states, "mode FieldModeTick", bridge), 0) << "the bridge did not return to the field";
    EXPECT_EQ(r.log.find("script error"), std::string::npos) << r.log;
    EXPECT_EQ(r.log.find("no event"), std::string::npos) << r.log;
    for (const char* png : {"event", "noevent"})
        EXPECT_FALSE(proc::ReadFile(r.dir + "/" + png + ".png").empty()) << png;
}

INSTANTIATE_TEST_SUITE_P(Hours, DayEvents,
                         testing::Values(HourCase{10, "0406", "10:10", "10:20"},
                                         HourCase{14, "0407", "14:10", "14:20"}));

TEST(DayEventsRuns, TwoRunsPresentTheSameFrames) {
    const demorun::Run a = RunDay(10, kScript);
    const demorun::Run b = RunDay(10, kScript);
    ASSERT_EQ(a.exitCode, 0) << a.log;
    ASSERT_EQ(b.exitCode, 0) << b.log;
    ASSERT_GT(a.frames.size(), 800u);
    EXPECT_EQ(a.frames, b.frames);
    EXPECT_EQ(a.states, b.states);
    EXPECT_EQ(a.log, b.log);
}

}  // namespace
