// The field on the headless host with the demo data, through the real frame loop: the town map set up
// as a game enters it, a drag walk, a right-click walk that scrolls the window, the town-map picker
// with a lit name plate, a picked place whose event runs and returns to the field, and the clock ten
// minutes on. Two runs present the same frames.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "field/field.h"
#include "script/event_mode.h"
#include "script/script.h"
#include "shell/shell.h"
#include "support/demo_run.h"

namespace {

using demorun::Find;

// What the field and the event mode show; the run keeps one line per change.
std::string State() {
    char line[200];
    std::snprintf(line, sizeof line,
                  "mode %s field %s event %s at %d,%d origin %u,%u walking %d %02d:%02d day %d area %d",
                  staterun::Named(g_GameMode.load()), staterun::Named(g_FieldState),
                  staterun::Named(g_EventModeState), g_WalkerPos.x, g_WalkerPos.y, g_ViewOrigin.x,
                  static_cast<unsigned>(g_ViewOrigin.y), g_Walking != 0, g_Calendar.Hour, g_Calendar.Minute,
                  g_Calendar.Day, g_CurrentArea);
    return line;
}

// What the scene that starts a game leaves behind: the player alone at the start, day 2 at 10:00,
// the first town, and the field to set itself up.
void EnterTheField() {
    g_SaveBlock = {};
    g_WalkerFlags = 1;
    g_WalkerPos = {114, 64};
    g_Calendar = {4, 2, 10, 0, 1, 0xFFFF};
    LoadMessageFile("P_MAIN.MSG");
    InvalidateDrawnOrigins();
    g_FieldState = kFieldSetUp;
    g_GameMode = kModeField;
}

demorun::Run RunField(const std::string& script) {
    return demorun::RunDemo(script, EnterTheField, State);
}

using staterun::After;
using staterun::When;

// The walk of the whole test, each part timed from the state it needs.
const std::string kScript =
    // Set up at the start: the drag, the pointer right of the marker, held; then a right click near
    // the window's left edge on the walker's row: a long walk left that scrolls.
    When("state: mode FieldModeTick field FieldTick event EnterArea at 114,64") + After(38, "png map") +
    After(43, "move 470 168") + After(44, "down left") + After(88, "up left") + After(108, "move 72 188") +
    After(109, "down right") + After(111, "up right") +
    // Arrived: the map button.
    When("at 82,64 origin 39,22 walking 0") + After(129, "move 620 340") + After(130, "down left") +
    After(132, "up left") +
    // The picker: a plate under the pointer, then a click on a place.
    When("field MapPickerInput event EnterArea") + After(17, "png picker") + After(22, "move 290 15") +
    After(29, "png plate") + After(37, "move 360 180") + After(38, "down left") + After(40, "up left") +
    // In the place: a click that dismisses its text.
    When("mode EventModeTick field FieldTick event ScriptTick") + After(67, "move 300 345") +
    After(68, "down left") + After(70, "up left") +
    // Back in the field.
    When("mode FieldModeTick field FieldTick event ScriptTick") + After(135, "png back") +
    After(155, "key 1");

TEST(FieldRun, DragClickAndPickerWalksIntoAPlaceAndBackWithTheClockOn) {
    const demorun::Run r = RunField(kScript);
    ASSERT_EQ(r.exitCode, 0) << r.log;
    ASSERT_FALSE(r.states.empty());
    std::string all;
    for (const std::string& s : r.states) all += s + "\n";
    SCOPED_TRACE(all);
    // Set up at the start.
    const int start = Find(r.states, "mode FieldModeTick field FieldTick event EnterArea at 114,64");
    ASSERT_GE(start, 0);
    EXPECT_NE(r.states[start].find("10:00"), std::string::npos);
    // The drag took the walker right along its row.
    const int dragged = Find(r.states, "at 120,64", start);
    ASSERT_GE(dragged, 0);
    // The right click walked it left to the clicked point, scrolling the window on the way.
    const int walked = Find(r.states, "walking 1", dragged);
    ASSERT_GE(walked, 0);
    EXPECT_NE(r.states[walked].find("origin 41,22"), std::string::npos);
    const int arrived = Find(r.states, "at 82,64 origin 39,22 walking 0", walked);
    ASSERT_GE(arrived, 0) << "the click walk did not end where it was sent";
    // The picker, then the picked place's event, then the field again, ten minutes on.
    const int picker = Find(r.states, "field MapPickerInput", arrived);
    ASSERT_GE(picker, 0);
    const int entered = Find(r.states, "mode EventModeTick field FieldTick event ScriptTick", picker);
    ASSERT_GE(entered, 0);
    EXPECT_NE(r.states[entered].find("area 15"), std::string::npos);
    EXPECT_NE(r.states[entered].find("10:10"), std::string::npos);
    const int back = Find(r.states, "mode FieldModeTick field FieldTick", entered);
    ASSERT_GE(back, 0);
    EXPECT_NE(r.states[back].find("at 94,64"), std::string::npos) << "not stepped out of the door";
    EXPECT_NE(r.states.back().find("10:10 day 2"), std::string::npos);
    EXPECT_EQ(Find(r.states, "mode EventModeTick", back), -1) << "the place was entered again";
    for (const char* png : {"map", "picker", "plate", "back"})
        EXPECT_FALSE(proc::ReadFile(r.dir + "/" + png + ".png").empty()) << png;
    EXPECT_NE(proc::ReadFile(r.dir + "/picker.png"), proc::ReadFile(r.dir + "/plate.png"));
    EXPECT_EQ(r.log.find("DirectDraw Error"), std::string::npos) << r.log;
}

TEST(FieldRun, TwoRunsPresentTheSameFrames) {
    const demorun::Run a = RunField(kScript);
    const demorun::Run b = RunField(kScript);
    ASSERT_EQ(a.exitCode, 0) << a.log;
    ASSERT_EQ(b.exitCode, 0) << b.log;
    ASSERT_GT(a.frames.size(), 700u);
    EXPECT_EQ(a.frames, b.frames);
    EXPECT_EQ(a.states, b.states);
    EXPECT_EQ(a.log, b.log);
}

}  // namespace
