// The demo game played from its first frame to its ending on the headless host, as a player would
// with the mouse: the logo, the title's one item, the prologue clicked through, the opening, the title
// card, a new game, day 2 in the town (a drag, the town-map picker, the square's meeting with its
// picture and choice), the day's end and the next day's card, day 3 and its choice, and the ending,
// after which the game ends by itself. A second run in the same folder finds the unlock byte the
// ending wrote: the title offers four items, the gallery replays a portrait, the music room steps a
// track, and a new game from the load screen's cancel greets the player otherwise on day 3. Captures
// are checked against the demo's own pictures, and two runs present the same frames.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "field/field.h"
#include "graphics/graphics.h"
#include "scenes/scenes.h"
#include "script/event_mode.h"
#include "script/opcodes_high.h"
#include "script/schedule.h"
#include "script/script.h"
#include "shell/app.h"
#include "shell/shell.h"
#include "support/demo_images.h"
#include "support/process.h"
#include "support/state_run.h"

namespace {

using demoimg::Image;

const std::string kDemo = std::string(VELUNOR_BIN_DIR) + "/demo";

std::string RoadState() {
    using staterun::Named;
    char line[300];
    std::snprintf(line, sizeof line,
                  "mode %s scene %s field %s event %s at %d,%d day %d %02d:%02d area %d text %04X state %s "
                  "counts %u/%u "
                  "flags %x unlock %x menu %x sched %06X %02X %02X",
                  Named(g_GameMode.load()), Named(g_SceneMode), Named(g_FieldState), Named(g_EventModeState),
                  g_WalkerPos.x, g_WalkerPos.y, g_Calendar.Day, g_Calendar.Hour, g_Calendar.Minute,
                  static_cast<int>(g_CurrentArea), static_cast<unsigned>(g_TextNumber),
                  Named(g_ScriptState.load()), unsigned{g_CounterA}, unsigned{g_CounterB},
                  static_cast<unsigned>(g_SaveBlock.StoryFlags[0]), unsigned{g_UnlockFlags},
                  static_cast<unsigned>(g_SaveMenuFlags), ScheduleAt(3, 0).SlotMask(),
                  unsigned{ScheduleAt(0, 1).State()}, unsigned{ScheduleAt(0, 2).State()});
    return line;
}

using RoadRun = staterun::Run;
using staterun::Find;
using staterun::Joined;

// Runs the program in `game` (a folder holding the archive and what earlier runs wrote there); with
// `setUp`, that runs in place of the scene steps (it leaves them by setting the game mode).
RoadRun RunGame(const std::string& game, const std::string& script, staterun::SetUp setUp = nullptr) {
    RoadRun r;
    r.timeoutSeconds = 300;
    staterun::RunInto(r, game, script, 20000, RoadState, setUp);
    return r;
}

using staterun::After;
using staterun::ClickAfter;
using staterun::SceneReached;
using staterun::When;

// A capture, a number of frames after the last wait met.
std::string Png(int f, const char* name) {
    return After(f, std::string("png ") + name);
}

// The title's item i, f frames after the last wait, as a player clicks it.
std::string ClickItem(int i, int f) {
    return ClickAfter(f, 430, 130 + 48 * i);
}

// Where the texts wait for their click and the choices are taken: the first item of the two-item
// menus at (48, 326) lies under (80, 342), and a click there also ends a waiting text.
std::string Answer(int f) {
    return ClickAfter(f, 80, 342);
}

// What the steps wait for: the title menu taking clicks, the field's mode, the town-map picker open.
const std::string kTitleMenu = When(SceneReached(kSceneTitleMenuInput));
const std::string kInTheField = When("mode FieldModeTick");
const std::string kPickerOpen = When("field MapPickerInput");

// Day 2 from the new game's greeting to day 3's: the greeting's two pages, "go out", a drag, the
// town-map picker and the square; the meeting (with the Load/Save menu opened and closed while its
// line waits), "walk together", the walk's two pages, the night, the card, and two clicks on day 3's
// greeting. With `shots`, the first run's captures along the way.
std::string DayTwo(bool shots) {
    auto png = [shots](int f, const char* name) { return shots ? Png(f, name) : std::string(); };
    std::string s = When("text 0303") + ClickAfter(58, 300, 345) + ClickAfter(118, 300, 345) +
                    When("state WaitChoice") + ClickAfter(78, 80, 362);
    s += kInTheField + After(58, "move 320 200") + After(60, "down left") + After(88, "up left") +
         ClickAfter(118, 620, 340);
    // The walk to the square ends on one of the walker's steps, whose phase differs from run to run,
    // so the click on the Load/Save icon while the meeting's line waits is timed from the pick.
    s += kPickerOpen + png(18, "picker") + ClickAfter(38, 150, 40) + ClickAfter(459, 16, 342);
    s += When("text 0400") + png(45, "meeting");
    // The menu open, closed by another click on the icon; the line still waits.
    s += When("menu 81 ") + png(13, "loadsave") + ClickAfter(24, 16, 342);
    s += When("menu 1 ") + png(23, "closed") + Answer(33);
    s += When("state WaitChoice") + png(48, "choice") + Answer(58);
    s += When("text 0411") + Answer(58) + png(68, "walk") + Answer(118);
    s += When("text 0500") + Answer(58) + png(88, "card") + Answer(118);
    s += When("day 3 10:00") + Answer(59) + Answer(119);
    return s;
}

// The first run, in a fresh folder: title item 0, the prologue clicked through in its corner, the
// opening's texts closing by themselves, the list sequence and the title card, then the new game,
// day 2, and day 3: the picker and the square again; the meeting, "tell her", her answer, the
// ending's two lines. No key ends it. The logo's capture keeps its frame: that frame is the point.
std::string FirstRun() {
    std::string s = "at 30 png logo\n" + kTitleMenu + Png(20, "title") + ClickItem(0, 30);
    for (int f = 150; f < 2950; f += 40) s += ClickAfter(f, 630, 470);
    s += DayTwo(true);
    s += kInTheField + ClickAfter(58, 620, 340) + kPickerOpen + ClickAfter(38, 150, 40) +
         Png(88, "day3walk") + Png(148, "day3walk2");
    s += When("text 0610") + Answer(11) + Png(51, "lastday") + Answer(71);
    s += When("state WaitChoice") + Answer(58) + When("text 0612") + Answer(58);
    s += When("text 0700") + Answer(58) + Png(68, "ending") + Answer(118) + When("text 0701") + Answer(58);
    return s;
}

// The second run, in the same folder: the four items; the gallery, its picture scenes, portrait 2
// replayed, a right click back from the replay's click wait to the portraits, one from the portraits
// to the menu, one more from the menu to the title; the music room, "next" once, a right click back;
// then title item 1, the load screen cancelled by a right click, a new game played to day 3's
// greeting, which knows the ending was seen; Esc.
std::string SecondRun() {
    return kTitleMenu + After(20, "move 300 60") + Png(25, "title") + ClickItem(2, 30) +
           When(SceneReached(kSceneGallery)) + Png(10, "gallery") + ClickAfter(18, 320, 152) +
           After(38, "move 70 200") + Png(48, "portraits") + ClickAfter(58, 70, 200) +
           When("state WaitClick") + Png(68, "replay") + ClickAfter(158, 600, 300, "right") +
           ClickAfter(238, 600, 300, "right") + Png(283, "menu") + ClickAfter(318, 600, 300, "right") +
           kTitleMenu + Png(108, "title2") + ClickItem(3, 118) + When(SceneReached(kSceneMusicRoom)) +
           Png(28, "music") + ClickAfter(58, 500, 258) + Png(108, "next") +
           ClickAfter(158, 300, 400, "right") + kTitleMenu + Png(89, "title3") + ClickItem(1, 129) +
           When(SceneReached(kSceneStartLoadInput)) + ClickAfter(35, 300, 200, "right") + DayTwo(false) +
           When("text 0602") + After(70, "key 1");
}

size_t Count(const std::string& log, const std::string& what) {
    size_t n = 0;
    for (size_t at = log.find(what); at != std::string::npos; at = log.find(what, at + 1)) ++n;
    return n;
}

Image Shot(const RoadRun& r, const char* name) {
    Image im;
    EXPECT_TRUE(demoimg::ReadPng(r.dir + "/" + name + ".png", &im)) << name;
    return im;
}

Image Member(const char* name) {
    Image im;
    EXPECT_TRUE(demoimg::ReadArchiveBmp(kDemo + "/qor1.quv", name, &im)) << name;
    return im;
}

// Pixels of a block that are not black: text drawn there.
int Inked(const Image& im, int x0, int y0, int w, int h) {
    int n = 0;
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x) n += im.Rgb(x, y) != 0 ? 1 : 0;
    return n;
}

std::vector<uint8_t> Block(const Image& im, int x0, int y0, int w, int h) {
    std::vector<uint8_t> out;
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x) out.push_back(im.At(x, y));
    return out;
}

// The picture stands in the picture window (64-575 x 0-303) as the archive holds it.
void ExpectPictureInWindow(const Image& shot, const char* member) {
    const Image pic = Member(member);
    ASSERT_EQ(pic.width, 640);
    for (int y = 0; y < 304; y += 7)
        for (int x = 64; x < 576; x += 9)
            ASSERT_EQ(shot.Rgb(x, y), pic.Rgb(x, y)) << member << " at " << x << "," << y;
}

// Left and right of the picture window the game's frame shows, as the archive holds it.
void ExpectFrameBesideWindow(const Image& shot, const char* what) {
    const Image frame = Member("FRAME.BMP");
    for (int y = 0; y < 304; y += 5)
        for (int x : {0, 20, 40, 60, 580, 600, 620, 636})
            ASSERT_EQ(shot.Rgb(x, y), frame.Rgb(x, y)) << what << " at " << x << "," << y;
}

// Below the play area the frame's status panel shows whole, as the archive holds it.
void ExpectPanelBelowPlayArea(const Image& shot, const char* what) {
    const Image frame = Member("FRAME.BMP");
    for (int y = 400; y < 480; y += 3)
        for (int x = 0; x < 640; x += 7)
            ASSERT_EQ(shot.Rgb(x, y), frame.Rgb(x, y)) << what << " at " << x << "," << y;
}

// Tile 0 of a title button at title position i.
void ExpectButton(const Image& shot, int i, const char* member) {
    const Image button = Member(member);
    for (int y = 4; y < 44; y += 6)
        for (int x = 30; x < 260; x += 23)
            ASSERT_EQ(shot.Rgb(176 + x, 104 + 48 * i + y), button.Rgb(x, y)) << member << " at " << i;
}

struct Road {
    proc::TempFolder folder;
    std::string game;
    RoadRun first, second;
    std::string unlockAfterFirst;
};

Road PlayRoad() {
    Road road;
    road.game = road.folder.path() + "/game";
    std::filesystem::create_directories(road.game);
    std::filesystem::copy_file(kDemo + "/qor1.quv", road.game + "/qor1.quv");
    road.first = RunGame(road.game, FirstRun());
    road.unlockAfterFirst = proc::ReadFile(road.game + "/FLAG0");
    road.second = RunGame(road.game, SecondRun());
    return road;
}

// Day 3 as the night of day 2 leaves it, without the road before it: the main file with day 3's
// script behind it, day 2's schedule, the party at home after going out, the script at day 3's start.
void EnterTheLastDay() {
    RestorePalette();  // the text colours, as the logo captures them
    g_SaveBlock = {};
    g_SaveBlock.StoryFlags[0] = 1;
    g_WalkerFlags = 1;
    g_WalkerPos = {114, 64};
    g_Calendar = {4, 3, 10, 0, 2, 0xFFFF};
    g_FieldButtonsOff = 0;
    LoadEventFile("P_MAIN.DAT");
    OpAppendEventFile("P_403.DAT");
    LoadScheduleFile("P_SCHED.DAT");
    GotoLabel(0x96);
    g_EventModeState = kEventRunScript;
    g_GameMode = kModeEvent;
}

// Day 3's two lines, the picker and the square, the meeting, "say nothing", her answer, the quiet
// ending's two pages.
std::string QuietDay() {
    return When("text 0600") + ClickAfter(59, 300, 345) + When("text 0602") + ClickAfter(58, 300, 345) +
           kInTheField + ClickAfter(58, 620, 340) + kPickerOpen + ClickAfter(38, 150, 40) +
           When("text 0610") + Answer(70) + When("state WaitChoice") + ClickAfter(58, 80, 362) +
           When("text 0613") + Answer(58) + When("text 0702") + Answer(58) + Answer(118) + Answer(178);
}

class RoadRunTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { road_ = new Road(PlayRoad()); }
    static void TearDownTestSuite() {
        delete road_;
        road_ = nullptr;
    }
    static Road* road_;
};
Road* RoadRunTest::road_ = nullptr;

}  // namespace

TEST_F(RoadRunTest, TheFirstRunWalksFromTheLogoThroughTwoDaysToTheEndingWhichEndsTheGame) {
    const RoadRun& r = road_->first;
    ASSERT_EQ(r.exitCode, 0) << r.log;
    SCOPED_TRACE(Joined(r.states));
    EXPECT_EQ(Count(r.log, "script error"), 0u) << r.log;
    EXPECT_EQ(Count(r.log, "失敗"), 0u) << r.log;
    // The files of the road, each day's script once, behind the main file.
    EXPECT_EQ(Count(r.log, "載入事件檔 OPEN_SUB.DAT"), 1u);
    EXPECT_EQ(Count(r.log, "載入事件檔 P_402.DAT"), 1u);
    EXPECT_EQ(Count(r.log, "載入事件檔 P_403.DAT"), 1u);
    EXPECT_LT(r.log.find("P_402.DAT"), r.log.find("P_403.DAT"));

    // Day 2: the greeting says someone waits in the square (the schedule test), "go out" sets the
    // story bit, the field, and the drag moves the walker off its door.
    int at = Find(r.states, "day 2 10:00 area 0 text 0303 state WaitText");
    ASSERT_GE(at, 0) << "the greeting with the square's hint";
    at = Find(r.states, "mode FieldModeTick scene StartNewGame field FieldTick", at);
    ASSERT_GE(at, 0);
    EXPECT_NE(r.states[at].find("at 114,64"), std::string::npos);
    EXPECT_GE(Find(r.states,
                   "mode FieldModeTick scene StartNewGame field FieldTick event ScriptTick at 114,66", at),
              0)
        << "the drag walked";
    // The square's first meeting of the day (the slot branch), the choice, the walk with its counts.
    at = Find(r.states, "day 2 10:10 area 0 text 0400", at);
    ASSERT_GE(at, 0);
    // The Load/Save icon opens its menu while the line waits; a second click closes it, and the
    // line still waits.
    at = Find(r.states, "text 0400 state WaitText counts 0/0 flags 1 unlock 0 menu 81", at);
    ASSERT_GE(at, 0) << "the Load/Save menu did not open";
    at = Find(r.states, "menu 1 ", at);
    ASSERT_GE(at, 0);
    EXPECT_NE(r.states[at].find("text 0400 state WaitText"), std::string::npos) << "the line was dropped";
    at = Find(r.states, "state WaitChoice", at);
    ASSERT_GE(at, 0) << "the choice";
    at = Find(r.states, "day 2 10:10 area 0 text 0411 state WaitText counts 1/1", at);
    ASSERT_GE(at, 0);
    // The walk fills the day: 20:00, the night's line, then day 3's morning with the counts cleared.
    at = Find(r.states, "day 2 20:00 area 0 text 0500", at);
    ASSERT_GE(at, 0) << "the day's end";
    EXPECT_NE(r.states[at].find("flags 1 "), std::string::npos) << "the day-end mark is gone again";
    at = Find(r.states, "day 3 10:00 area 0 text 0600 state WaitText counts 0/0", at);
    ASSERT_GE(at, 0) << "the first greeting of day 3 (nothing unlocked yet)";
    // Day 3 brought the schedule on: the shop's run of slots is cut from 10:00 (up to the day's last
    // half hour, which a run from earlier never reaches), the square's afternoon is spent, and its last
    // meeting has its visit.
    EXPECT_NE(Find(r.states, "sched FFFFFF 01 60"), -1) << "day 2's table as loaded";
    EXPECT_NE(r.states[at].find("sched 80000F 00 61"), std::string::npos) << r.states[at];
    EXPECT_EQ(Find(r.states, "text 0601"), -1);
    at = Find(r.states,
              "mode FieldModeTick scene StartNewGame field FieldTick event ScriptTick at 114,64 day 3", at);
    ASSERT_GE(at, 0) << "the new day starts at home";
    // The last meeting, the choice that tells her, and the good ending by the day's counts.
    at = Find(r.states, "day 3 10:10 area 0 text 0610 state WaitText counts 3/0", at);
    ASSERT_GE(at, 0);
    EXPECT_NE(r.states[at].find("sched 80000F 00 60"), std::string::npos) << "the meeting took its visit";
    at = Find(r.states, "text 0612 state WaitText counts 9/2", at);
    ASSERT_GE(at, 0);
    at = Find(r.states, "day 3 20:00 area 0 text 0700 state WaitText counts 9/2 flags 1 unlock 1", at);
    ASSERT_GE(at, 0) << "the good ending, with the unlock written";
    at = Find(r.states, "text 0701", at);
    ASSERT_GE(at, 0);
    EXPECT_NE(r.states.back().find("text 0000 state WaitEnding"), std::string::npos) << "the game ended";
    EXPECT_EQ(Find(r.states, "text 0702"), -1) << "not the quiet ending";
    // It ended by itself, well before the host's frame limit: the teardown's music, then the exit.
    EXPECT_LT(r.frames.size(), 6000u);
    EXPECT_EQ(road_->unlockAfterFirst, std::string(1, '\x01')) << "FLAG0 after the ending";
}

TEST_F(RoadRunTest, TheFirstRunShowsTheTitlePicturesAndTheDaysCard) {
    const RoadRun& r = road_->first;
    ASSERT_EQ(r.exitCode, 0) << r.log;
    // The logo, then the title with its one item: no unlock file yet.
    const Image logo = Shot(r, "logo"), logoBmp = Member("GMF.BMP");
    for (int y = 30; y < 480; y += 17)
        for (int x = 30; x < 640; x += 19) ASSERT_EQ(logo.Rgb(x, y), logoBmp.Rgb(x, y)) << x << "," << y;
    const Image title = Shot(r, "title");
    ExpectButton(title, 0, "MENUE2.BMP");
    EXPECT_EQ(title.Rgb(300, 104 + 48 * 2 + 10), 0u) << "no second item";
    // The town-map picker shows the first town's overview.
    const Image picker = Shot(r, "picker"), overview = Member("map_b.BMP");
    for (int y = 10; y < 330; y += 13)
        for (int x = 20; x < 600; x += 17) ASSERT_EQ(picker.Rgb(x, y), overview.Rgb(x, y)) << x << "," << y;
    // The square's picture with the meeting's text, the choice's menu, the walk's own picture.
    const Image meeting = Shot(r, "meeting"), choice = Shot(r, "choice"), walk = Shot(r, "walk");
    ExpectPictureInWindow(meeting, "H08.BMP");
    ExpectFrameBesideWindow(meeting, "day 2");
    ExpectPanelBelowPlayArea(meeting, "day 2");
    EXPECT_GT(Inked(meeting, 104, 324, 256, 18), 200) << "the meeting's line is typed";
    EXPECT_GT(Inked(choice, 56, 334, 48, 40), 100) << "the two items";
    // The Load/Save menu over the frame's corner, and the corner as it was once the menu closed.
    const Image loadsave = Shot(r, "loadsave"), closed = Shot(r, "closed");
    EXPECT_NE(Block(loadsave, 48, 306, 40, 52), Block(meeting, 48, 306, 40, 52)) << "no Load/Save menu";
    EXPECT_EQ(Block(closed, 48, 306, 40, 52), Block(meeting, 48, 306, 40, 52)) << "the menu stayed";
    ExpectPictureInWindow(walk, "H29.BMP");
    EXPECT_NE(Block(walk, 48, 326, 48, 60), Block(choice, 48, 326, 48, 60)) << "the menu was put away";
    // The day's card: digit 4, the first title glyph, a blank tens, the units digit 3 and the second
    // title glyph, each an 80 x 30 cell of the demo's glyph sheet.
    const Image card = Shot(r, "card"), sheet = Member("FONT.BMP");
    const int glyphs[5] = {4, 10, 12, 3, 11};
    for (int i = 0; i < 5; ++i) {
        const uint32_t cell = DayTitleGlyphCells[glyphs[i]];
        const int sx = static_cast<int>(cell & 0xFF) * 8, sy = static_cast<int>(cell >> 8 & 0xFF);
        for (int dy = 0; dy < 30; dy += 3)
            for (int dx = 0; dx < 80; dx += 5)
                ASSERT_EQ(card.Rgb(120 + 80 * i + dx, 152 + dy), sheet.Rgb(sx + dx, sy + dy))
                    << "glyph " << i << " at " << dx << "," << dy;
    }
    // Day 3's meeting and the ending, each with its picture.
    // Day 3's field on both pages (the walk swaps them), each with the whole panel the card had wiped.
    ExpectPanelBelowPlayArea(Shot(r, "day3walk"), "day 3's field");
    ExpectPanelBelowPlayArea(Shot(r, "day3walk2"), "day 3's field");
    const Image lastday = Shot(r, "lastday");
    ExpectPictureInWindow(lastday, "H30.BMP");
    ExpectPanelBelowPlayArea(lastday, "day 3, after the card");
    const Image ending = Shot(r, "ending");
    ExpectPictureInWindow(ending, "H32.BMP");
    ExpectPanelBelowPlayArea(ending, "the ending");
    EXPECT_GT(Inked(ending, 104, 324, 256, 18), 200);
}

TEST_F(RoadRunTest, TheSecondRunOffersTheGalleryAndTheMusicRoomTheEndingOpened) {
    const RoadRun& r = road_->second;
    ASSERT_EQ(r.exitCode, 0) << r.log;
    SCOPED_TRACE(Joined(r.states));
    EXPECT_EQ(Count(r.log, "script error"), 0u) << r.log;
    const Image title = Shot(r, "title");
    const char* buttons[4] = {"MENUE2.BMP", "MENUE3.BMP", "MENUE4.BMP", "MENUE5.BMP"};
    for (int i = 0; i < 4; ++i) ExpectButton(title, i, buttons[i]);
    // The gallery, portrait 2's replay with its picture, back to the title.
    int at = Find(r.states, "scene GalleryTick");
    ASSERT_GE(at, 0);
    EXPECT_EQ(Count(r.log, "載入事件檔 GR_QOR.DAT"), 1u) << r.log;
    ExpectPictureInWindow(Shot(r, "replay"), "H06.BMP");
    EXPECT_GT(Inked(Shot(r, "menu"), 250, 138, 156, 56), 300) << "the gallery's menu again";
    at = Find(r.states, "mode SceneModeTick scene SceneTitleMenuInput", at);
    ASSERT_GE(at, 0) << "back at the title";
    for (int i = 0; i < 4; ++i) ExpectButton(Shot(r, "title2"), i, buttons[i]);
    // The music room: "next" steps the number; then the title once more.
    at = Find(r.states, "scene MusicRoomTick", at);
    ASSERT_GE(at, 0);
    const Image music = Shot(r, "music"), next = Shot(r, "next");
    EXPECT_GT(Inked(music, 320, 200, 160, 18), 100);
    EXPECT_NE(Block(next, 320, 200, 160, 18), Block(music, 320, 200, 160, 18)) << "the track stepped";
    at = Find(r.states, "mode SceneModeTick scene SceneTitleMenuInput", at);
    ASSERT_GE(at, 0) << "back at the title";
    // Title item 1: the load screen, cancelled into a new game, and day 3 greets a player who has
    // seen the ending.
    at = Find(r.states, "scene SceneStartLoadInput", at);
    ASSERT_GE(at, 0) << "the load screen";
    at = Find(r.states,
              "mode EventModeTick scene StartNewGame field SetUpField event ScriptTick at 114,64 day 2 10:00",
              at);
    ASSERT_GE(at, 0) << "a new game";
    at = Find(r.states, "day 3 10:00 area 0 text 0601 state WaitText counts 0/0", at);
    ASSERT_GE(at, 0) << "the replay's greeting";
    EXPECT_EQ(Find(r.states, "text 0600"), -1);
    EXPECT_EQ(proc::ReadFile(road_->game + "/FLAG0"), std::string(1, '\x01'));
}

TEST_F(RoadRunTest, TwoRoadsPresentTheSameFrames) {
    const Road again = PlayRoad();
    for (const RoadRun* r :
         std::vector<const RoadRun*>{&road_->first, &road_->second, &again.first, &again.second})
        ASSERT_EQ(r->exitCode, 0) << r->log;
    ASSERT_GT(road_->first.frames.size(), 5000u);
    EXPECT_EQ(again.first.frames, road_->first.frames);
    EXPECT_EQ(again.first.states, road_->first.states);
    EXPECT_EQ(again.first.log, road_->first.log);
    EXPECT_EQ(again.second.frames, road_->second.frames);
    EXPECT_EQ(again.second.log, road_->second.log);
}

TEST(RoadQuietEnding, SayingNothingLeavesTheCountsShortAndEndsTheGameQuietlyWithTheUnlock) {
    proc::TempFolder folder;
    const std::string game = folder.path() + "/game";
    std::filesystem::create_directories(game);
    std::filesystem::copy_file(kDemo + "/qor1.quv", game + "/qor1.quv");
    const RoadRun r = RunGame(game, QuietDay() + "at 3000 key 1\n", EnterTheLastDay);
    ASSERT_EQ(r.exitCode, 0) << r.log;
    SCOPED_TRACE(Joined(r.states));
    EXPECT_EQ(Count(r.log, "script error"), 0u) << r.log;
    int at = Find(r.states, "day 3 10:10 area 0 text 0610 state WaitText counts 3/0");
    ASSERT_GE(at, 0) << "the meeting";
    at = Find(r.states, "text 0613 state WaitText counts 3/0", at);
    ASSERT_GE(at, 0) << "she took the silence";
    // Too few of count B for day 3: the shortfall's quiet ending, with the unlock all the same.
    at = Find(r.states, "day 3 20:00 area 0 text 0702 state WaitText counts 3/0 flags 5 unlock 1", at);
    ASSERT_GE(at, 0) << "the quiet ending";
    EXPECT_EQ(Find(r.states, "text 0700"), -1) << "not the good ending";
    EXPECT_NE(r.states.back().find("text 0000 state WaitEnding"), std::string::npos) << "the game ended";
    EXPECT_LT(r.frames.size(), 1500u) << "it ended by itself";
    EXPECT_EQ(proc::ReadFile(game + "/FLAG0"), std::string(1, '\x01'));
}
