// Saving and loading on the headless host with the demo data, through the real frame loop: a new game
// from the title (the load screen cancelled), the day's first text and choice, a walk into a place,
// the Load/Save menu from the message window's icon, a save into slot 2 and the end of the run; then
// a second run loads slot 2 from the title's load screen and the game goes on with the same story
// flags, clock and town, its status strip the frame's panel on both pages, also after a place is
// visited. The slot screens are captured, and two runs present the same frames.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "field/field.h"
#include "scenes/scenes.h"
#include "script/event_mode.h"
#include "script/menu.h"
#include "script/script.h"
#include "shell/shell.h"
#include "support/demo_images.h"
#include "support/process.h"
#include "support/state_run.h"

namespace {

using staterun::Click;
using staterun::Find;
using staterun::Joined;
using staterun::Named;

const std::string kDemo = std::string(VELUNOR_BIN_DIR) + "/demo";

// One line per change of what the game shows: the mode, the scene, the field, the clock, the story
// flags, the Load/Save menu and the menu's hit box.
std::string State() {
    char line[300];
    std::snprintf(line, sizeof line,
                  "mode %s scene %s field %s event %s at %d,%d %02d:%02d day %d flags %x area %d menu %x/%s "
                  "hit %d,%d msg %u",
                  Named(g_GameMode.load()), Named(g_SceneMode), Named(g_FieldState), Named(g_EventModeState),
                  g_WalkerPos.x, g_WalkerPos.y, g_Calendar.Hour, g_Calendar.Minute, g_Calendar.Day,
                  g_SaveBlock.StoryFlags[0], g_CurrentArea, g_SaveMenuFlags, Named(g_SaveLoadState),
                  g_MenuHitLeft, g_MenuHitTop, g_MessageBufferSize);
    return line;
}

// Runs the game in `game` (a folder holding the archive and what earlier runs saved there).
staterun::Run RunGame(const std::string& game, const std::string& script) {
    staterun::Run r;
    staterun::RunInto(r, game, script, 4000, State);
    return r;
}

using staterun::After;
using staterun::ClickAfter;
using staterun::SceneReached;
using staterun::When;

// The title menu taking clicks, and a click on title item 1 (load).
const std::string kFromTitle = When(SceneReached(2)) + ClickAfter(30, 430, 178);

// The first run: a new game (the load screen, once it takes input, cancelled by a right click), the
// day's first text (two pages) and its choice "go out", the town-map picker and a place, the
// Load/Save icon while the place's text waits, "save", slot 2, the end. The day's part is timed from
// the day's text file being loaded.
const std::string kFirstRun =
    kFromTitle + When(SceneReached(64)) + After(274, "png loadscreen") + ClickAfter(294, 300, 200, "right") +
    When("載入 P_MAIN.MSG") + ClickAfter(177, 300, 345) + ClickAfter(277, 300, 345) +
    ClickAfter(377, 80, 362) + ClickAfter(477, 620, 340) + After(507, "move 295 110") +
    ClickAfter(537, 295, 110) + ClickAfter(877, 16, 342) + After(897, "png menu") + ClickAfter(927, 80, 337) +
    After(947, "png slots") + After(967, "move 272 335") + After(977, "png plate") +
    ClickAfter(997, 272, 335) + After(1017, "png saved") + After(1127, "key 1");

// Runs of captures, one a frame, of the status strip in the field, counted from the day's text file
// being loaded: after the load, and after a visit to a place (the town-map picker, the church, its
// text clicked away). The field's walker steps swap the pages several times within each run.
constexpr int kStripRuns[] = {340, 1140};
constexpr int kStripShots = 12;

std::string StripShots() {
    std::string s;
    for (int from : kStripRuns)
        for (int f = from; f < from + kStripShots; ++f) s += After(f, "png strip" + std::to_string(f));
    return s;
}

// The second run: slot 2 on the title's load screen, then the resumed game for a while, a visit to a
// place and the field again.
const std::string kSecondRun =
    kFromTitle + When(SceneReached(64)) + After(14, "move 272 335") + After(24, "png loadplate") +
    ClickAfter(44, 272, 335) + When("載入 P_MAIN.MSG") + After(340, "png resumed") +
    ClickAfter(440, 620, 340) + After(470, "move 295 110") + ClickAfter(500, 295, 110) +
    ClickAfter(940, 300, 345) + StripShots() + After(1240, "key 1");

// A game folder of its own: the demo archive and an unlock file that offers the load item.
std::string NewGameFolder(const std::string& root) {
    const std::string game = root + "/game";
    std::filesystem::create_directories(game);
    std::filesystem::copy_file(kDemo + "/qor1.quv", game + "/qor1.quv");
    proc::WriteFile(game + "/FLAG0", std::string(1, '\0'));
    return game;
}

}  // namespace

TEST(SaveLoadRun, AGameSavedInOneRunResumesInTheNextWithItsFlagsClockAndTown) {
    proc::TempFolder folder;
    const std::string game = NewGameFolder(folder.path());
    const staterun::Run one = RunGame(game, kFirstRun);
    ASSERT_EQ(one.exitCode, 0) << one.log;
    SCOPED_TRACE(Joined(one.states));
    // The new game went out into the town (story bit 0) and into a place, ten minutes on.
    const int place = Find(one.states, "10:10 day 2 flags 1 area 4");
    ASSERT_GE(place, 0);
    const int open = Find(one.states, "menu 81/SaveLoadMenuInput", place);
    ASSERT_GE(open, 0) << "the icon did not open the Load/Save menu";
    const int saving = Find(one.states, "menu 81/SaveSlotInput", open);
    ASSERT_GE(saving, 0);
    const int closed = Find(one.states, "menu 1/SaveSlotInput", saving);
    ASSERT_GE(closed, 0) << "the menu did not close after the save";
    EXPECT_NE(one.states[closed].find("mode EventModeTick"), std::string::npos)
        << "the place's text is no longer waiting";
    // The save file is the record's 76-byte layout: flag word 0 = 1, day 2, 10:10, weekday 1.
    std::string want(76, '\0');
    want[0] = 1;
    want[60] = 2;
    want[64] = 10;
    want[68] = 10;
    want[72] = 1;
    EXPECT_EQ(proc::ReadFile(game + "/FLAG2"), want);
    for (const char* png : {"loadscreen", "menu", "slots", "plate", "saved"})
        EXPECT_FALSE(proc::ReadFile(one.dir + "/" + png + ".png").empty()) << png;
    EXPECT_NE(proc::ReadFile(one.dir + "/slots.png"), proc::ReadFile(one.dir + "/plate.png"))
        << "hovering over slot 2 lit no plate";
    EXPECT_NE(proc::ReadFile(one.dir + "/plate.png"), proc::ReadFile(one.dir + "/saved.png"))
        << "the notice was not shown";

    const staterun::Run two = RunGame(game, kSecondRun);
    ASSERT_EQ(two.exitCode, 0) << two.log;
    SCOPED_TRACE(Joined(two.states));
    const int screen = Find(two.states, "scene SceneStartLoadInput");
    ASSERT_GE(screen, 0);
    // Loaded, not a new game: the saved flags and clock, the first town, the field again.
    const int resumed =
        Find(two.states, "mode FieldModeTick scene SceneStartLoadInput field FieldTick", screen);
    ASSERT_GE(resumed, 0) << "the load did not go on in the field";
    EXPECT_NE(two.states[resumed].find("10:10 day 2 flags 1"), std::string::npos);
    EXPECT_EQ(Find(two.states, "scene StartNewGame"), -1) << "a new game was started";
    EXPECT_NE(two.log.find("P_402.DAT"), std::string::npos);
    EXPECT_NE(two.states.back().find("menu 1/"), std::string::npos) << "the resume label enables the icon";
    EXPECT_NE(proc::ReadFile(two.dir + "/loadplate.png"), proc::ReadFile(two.dir + "/resumed.png"));
    EXPECT_EQ(proc::ReadFile(game + "/FLAG2"), want) << "loading changed the save";
    // The place was visited and left: ten more minutes, the field again.
    const int visited = Find(
        two.states, "mode EventModeTick scene SceneStartLoadInput field FieldTick event ScriptTick", resumed);
    ASSERT_GE(visited, 0) << "no place was entered";
    ASSERT_GE(
        Find(two.states, "mode FieldModeTick scene SceneStartLoadInput field FieldTick event ScriptTick at",
             visited),
        0)
        << "the field did not return";
    ASSERT_GE(Find(two.states, "10:20 day 2", visited), 0);
    // Whichever page the field shows, the status strip below the play area is the frame's panel.
    demoimg::Image frame;
    ASSERT_TRUE(demoimg::ReadArchiveBmp(kDemo + "/qor1.quv", "FRAME.BMP", &frame));
    for (int from : kStripRuns)
        for (int f = from; f < from + kStripShots; ++f) {
            demoimg::Image shot;
            ASSERT_TRUE(demoimg::ReadPng(two.dir + "/strip" + std::to_string(f) + ".png", &shot)) << f;
            for (int y = 400; y < 480; ++y)
                for (int x = 0; x < 640; ++x)
                    ASSERT_EQ(shot.At(x, y), frame.At(x, y)) << "frame " << f << " at " << x << "," << y;
        }
}

TEST(SaveLoadRun, TwoRunsOfEachPresentTheSameFrames) {
    proc::TempFolder a, b;
    const std::string gameA = NewGameFolder(a.path()), gameB = NewGameFolder(b.path());
    const staterun::Run a1 = RunGame(gameA, kFirstRun);
    const staterun::Run b1 = RunGame(gameB, kFirstRun);
    const staterun::Run a2 = RunGame(gameA, kSecondRun);
    const staterun::Run b2 = RunGame(gameB, kSecondRun);
    for (const staterun::Run* r : {&a1, &b1, &a2, &b2}) ASSERT_EQ(r->exitCode, 0) << r->log;
    ASSERT_GT(a1.frames.size(), 1800u);
    EXPECT_EQ(a1.frames, b1.frames);
    EXPECT_EQ(a1.states, b1.states);
    EXPECT_EQ(a2.frames, b2.frames);
    EXPECT_EQ(a2.states, b2.states);
    EXPECT_EQ(a2.log, b2.log);
}
