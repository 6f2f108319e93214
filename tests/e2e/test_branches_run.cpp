// The branches off the demo game's road, played by input scripts on the headless host: the start-of-game
// load screen (title item 1 with a save present: its plates, an empty slot that does nothing, a slot
// that resumes the saved day in the field); and, over a game in progress, the town-map picker and the
// slot pickers cancelled, a save that cannot be written, and a load from the Load/Save menu of the
// message window's icon. What the player sees at each milestone is checked against the demo data:
// the overview and the slot cels of their pictures, the plates' and notices' glyph cells, the frame.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "field/field.h"
#include "graphics/graphics.h"
#include "scenes/scenes.h"
#include "script/event_mode.h"
#include "script/menu.h"
#include "script/script.h"
#include "shell/shell.h"
#include "support/demo_images.h"
#include "support/process.h"
#include "support/state_run.h"

namespace {

using demoimg::Image;

const std::string kDemo = std::string(VELUNOR_BIN_DIR) + "/demo";

// ---- the run --------------------------------------------------------------------------------------

using staterun::After;
using staterun::ClickAfter;
using staterun::Find;
using staterun::Joined;
using staterun::Named;

// One line per change of what the game is at: the mode and its steps, the party, the clock, the story
// flags, the Load/Save menu and the text on show.
std::string State() {
    char line[300];
    std::snprintf(
        line, sizeof line,
        "mode %s scene %s field %s event %s at %d,%d walking %d %02d:%02d day %d flags %x menu %x/%s "
        "text %04X",
        Named(g_GameMode.load()), Named(g_SceneMode), Named(g_FieldState), Named(g_EventModeState),
        g_WalkerPos.x, g_WalkerPos.y, g_Walking, g_Calendar.Hour, g_Calendar.Minute, g_Calendar.Day,
        g_SaveBlock.StoryFlags[0], g_SaveMenuFlags, Named(g_SaveLoadState), g_TextNumber);
    return line;
}

struct BranchRun : staterun::Run {
    std::string game;
};

// A game folder of its own: the demo archive, an unlock file that offers the load item, and the save
// files `prepare` puts there.
std::unique_ptr<BranchRun> RunBranch(const std::string& script, void (*prepare)(const std::string& game)) {
    auto r = std::make_unique<BranchRun>();
    r->game = r->folder.path() + "/game";
    std::filesystem::create_directories(r->game);
    std::filesystem::copy_file(kDemo + "/qor1.quv", r->game + "/qor1.quv");
    proc::WriteFile(r->game + "/FLAG0", std::string(1, '\0'));
    prepare(r->game);
    staterun::RunInto(*r, r->game, script, 4000, State);
    return r;
}

// The steps of a script, each a number of frames after the last wait met.
std::string Move(int f, int x, int y) {
    return After(f, "move " + std::to_string(x) + " " + std::to_string(y));
}
std::string Png(int f, const char* name) {
    return After(f, std::string("png ") + name);
}

// What the steps wait for: the title menu and the load screen taking clicks (by their scene modes),
// the field walking, the town-map picker open, and the Load/Save menu at one of its states (its
// flags, then the state, as the state line shows them).
const std::string kTitleMenu = staterun::When(staterun::SceneReached(kSceneTitleMenuInput));
const std::string kLoadScreenInput = staterun::When(staterun::SceneReached(kSceneStartLoadInput));
const std::string kInTheField = staterun::When("field FieldTick");
const std::string kPickerOpen = staterun::When("field MapPickerInput");
std::string Menu(const char* flagsAndState) {
    return staterun::When(std::string("menu ") + flagsAndState);
}
// The day's text file loaded: the new game's first text is on its way.
const std::string kDayText = staterun::When("載入 P_MAIN.MSG");

// A save record: story word 0, then the clock (day, hour, minute, weekday).
std::string SaveRecord(uint32_t flags, int day, int hour, int minute, int weekday) {
    std::string b(76, '\0');
    auto put = [&b](int at, uint32_t v) {
        for (int k = 0; k < 4; ++k) b[static_cast<size_t>(at + k)] = static_cast<char>(v >> (8 * k));
    };
    put(0, flags);
    put(60, static_cast<uint32_t>(day));
    put(64, static_cast<uint32_t>(hour));
    put(68, static_cast<uint32_t>(minute));
    put(72, static_cast<uint32_t>(weekday));
    return b;
}

// ---- what the player sees -------------------------------------------------------------------------

Image Shot(const BranchRun& r, const char* name) {
    Image im;
    EXPECT_TRUE(demoimg::ReadPng(r.dir + "/" + name + ".png", &im)) << name;
    return im;
}

// Pixels of palette index 255 (the plates' and notices' text colour) in a 16 x 18 full-width cell.
int InkInCell(const Image& im, int x, int y) {
    int n = 0;
    for (int dy = 0; dy < 18; ++dy)
        for (int dx = 0; dx < 16; ++dx) n += im.At(x + dx, y + dy) == 255;
    return n;
}

// A line of full-width cells from (x, y): which hold a glyph ('#') and which are blank ('.').
std::string Cells(const Image& im, int x, int y, int count) {
    std::string s;
    for (int c = 0; c < count; ++c) s += InkInCell(im, x + 16 * c, y) > 0 ? '#' : '.';
    return s;
}

// Slot i's plate: its text is drawn one cell right of and a row below the plate's corner (168 + 32i, 290).
std::string PlateCells(const Image& im, int slot) {
    return Cells(im, 176 + 32 * slot, 291, 7);
}

// The notices at (240, 360), one cell further than the longest so that its end shows.
std::string NoticeCells(const Image& im) {
    return Cells(im, 240, 360, 8);
}

class BranchRunTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        const std::string archive = kDemo + "/qor1.quv";
        ASSERT_TRUE(demoimg::ReadArchiveBmp(archive, "MOJI.BMP", &moji_));
        ASSERT_TRUE(demoimg::ReadArchiveBmp(archive, "map_b.BMP", &overview_));
        ASSERT_TRUE(demoimg::ReadArchiveBmp(archive, "FRAME.BMP", &frame_));
    }
    // Whether (x, y) lies under the cursor picture (20 x 20, its tip at the pointer).
    static bool UnderCursor(int x, int y, int px, int py) {
        return x >= px && x < px + 20 && y >= py && y < py + 20;
    }
    // The slot bar: the 192 x 32 cel of the glyph sheet at (0, 80), shown at (224, 320); the pointer
    // stands at (px, py).
    static void ExpectSlotBar(const Image& shot, int px, int py) {
        for (int y = 0; y < 32; y += 3)
            for (int x = 0; x < 192; x += 5)
                if (!UnderCursor(224 + x, 320 + y, px, py)) {
                    ASSERT_EQ(shot.Rgb(224 + x, 320 + y), moji_.Rgb(x, 80 + y))
                        << "slot bar at " << x << "," << y;
                }
    }
    // The town overview fills the play area (its key-coloured margin lets the page show through).
    static void ExpectOverview(const Image& shot, bool shown) {
        int same = 0, tested = 0;
        for (int y = 4; y < 392; y += 13)
            for (int x = 12; x < 620; x += 17) {
                if (overview_.At(x, y) == 250)
                    continue;
                ++tested;
                same += shot.Rgb(x, y) == overview_.Rgb(x, y);
            }
        if (shown)
            EXPECT_GE(same, tested - 2) << "the overview is not on the screen";  // the cursor may cover one
        else
            EXPECT_LT(same, tested / 4) << "the overview is still on the screen";
    }
    // The game frame's borders as FRAME.BMP draws them: the picture window's edges, the message window's
    // frame and the clock plates' frames.
    static void ExpectFrame(const Image& shot, int px, int py) {
        std::vector<std::pair<int, int>> points;
        for (int y = 0; y < 304; y += 7)
            for (int x : {62, 63, 576, 577}) points.push_back({x, y});
        for (int x = 62; x < 578; x += 11)
            for (int y : {304, 305}) points.push_back({x, y});
        for (int x = 94; x < 548; x += 13)
            for (int y : {318, 319, 384, 385}) points.push_back({x, y});
        for (int x = 0; x < 88; x += 5)
            for (int y : {344, 390}) points.push_back({x, y}), points.push_back({552 + x, y});
        for (auto [x, y] : points)
            if (!UnderCursor(x, y, px, py)) {
                ASSERT_EQ(shot.Rgb(x, y), frame_.Rgb(x, y)) << "frame at " << x << "," << y;
            }
    }

    static Image moji_, overview_, frame_;
};

Image BranchRunTest::moji_, BranchRunTest::overview_, BranchRunTest::frame_;

// ---- the start-of-game load screen ----------------------------------------------------------------

// Slot 1 holds day 2 at 14:30 (gone out: story bit 0), slot 3 day 12; the others have no file. Title
// item 1, then on the load screen: each plate by hovering, a click on the empty slot 2, one on slot 3
// (the demo has no script of day 12), then slot 1.
const std::string kLoadScreen =
    kTitleMenu + ClickAfter(30, 430, 178) + kLoadScreenInput + Move(14, 240, 335) + Png(24, "plate1") +
    Move(34, 272, 335) + Png(44, "plate2") + Move(54, 304, 335) + Png(64, "plate3") +
    ClickAfter(74, 272, 335) + Png(104, "empty") + ClickAfter(119, 304, 335) + ClickAfter(134, 240, 335) +
    Png(154, "notice") + kInTheField + Png(248, "resumed") + After(268, "key 1");

void TwoSaves(const std::string& game) {
    proc::WriteFile(game + "/FLAG1", SaveRecord(1, 2, 14, 30, 1));
    proc::WriteFile(game + "/FLAG3", SaveRecord(1, 12, 9, 0, 4));
}

TEST_F(BranchRunTest, TheLoadScreenShowsEachSlotsDayAndResumesTheChosenOneInTheField) {
    auto run = RunBranch(kLoadScreen, TwoSaves);
    const BranchRun& r = *run;
    ASSERT_EQ(r.exitCode, 0) << r.log;
    SCOPED_TRACE(Joined(r.states));
    // The plates: "　４月　２日　" (a blank tens digit), "　沒有資料　　" and "　４月１２日　".
    const Image plate1 = Shot(r, "plate1"), plate2 = Shot(r, "plate2"), plate3 = Shot(r, "plate3");
    ExpectSlotBar(plate1, 240, 335);
    EXPECT_EQ(PlateCells(plate1, 0), ".##.##.");
    EXPECT_EQ(PlateCells(plate2, 1), ".####..");
    EXPECT_EQ(PlateCells(plate3, 2), ".#####.");
    // Only the plate under the pointer is lit: none right of slot 1's, none left of slot 3's.
    EXPECT_EQ(Cells(plate1, 288, 291, 6), "......");
    EXPECT_EQ(Cells(plate3, 176, 291, 4), "....");

    // The empty slot did nothing: still the load screen, nothing loaded.
    const int screen = Find(r.states, "scene SceneStartLoadInput");
    ASSERT_GE(screen, 0);
    const Image empty = Shot(r, "empty");
    ExpectSlotBar(empty, 272, 335);
    EXPECT_EQ(NoticeCells(empty), "........");
    // Slot 1: the notice "資料已經讀取了", then the saved day in the field at the saved hour.
    EXPECT_EQ(NoticeCells(Shot(r, "notice")), "#######.");
    const int resumed =
        Find(r.states, "mode FieldModeTick scene SceneStartLoadInput field FieldTick", screen);
    ASSERT_GE(resumed, 0) << "the load did not go on in the field";
    EXPECT_NE(r.states[resumed].find("at 114,64 walking 0 14:30 day 2 flags 1 "), std::string::npos);
    EXPECT_EQ(Find(r.states, "scene StartNewGame"), -1) << "a new game was started";
    EXPECT_EQ(Find(r.states, "day 12"), -1) << "the slot without its day script was loaded";
    EXPECT_NE(r.log.find("FLAG3: the day script P_412.DAT is missing"), std::string::npos) << r.log;
    EXPECT_NE(r.log.find("P_402.DAT"), std::string::npos);
    const Image resumedShot = Shot(r, "resumed");
    ExpectFrame(resumedShot, 240, 335);
    ExpectOverview(resumedShot, false);
    // Loading changes no save.
    EXPECT_EQ(proc::ReadFile(r.game + "/FLAG1"), SaveRecord(1, 2, 14, 30, 1));
    EXPECT_FALSE(std::filesystem::exists(r.game + "/FLAG2"));
}

// A save slot's file that is no regular file (a FIFO nobody writes to, a folder, a link to a device)
// is refused without waiting and the slot shows empty; the other slots are read as ever.
TEST_F(BranchRunTest, ASlotFileThatIsNoRegularFileIsShownEmptyWithoutWaitingForIt) {
    struct Case {
        const char* kind;
        void (*make)(const std::string& path);
    };
    const Case cases[] = {
        {"a FIFO", [](const std::string& path) { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); }},
        {"a folder", [](const std::string& path) { std::filesystem::create_directory(path); }},
        {"a link to a device",
         [](const std::string& path) { std::filesystem::create_symlink("/dev/zero", path); }},
    };
    static const Case* current = nullptr;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        current = &c;
        auto run =
            RunBranch(kTitleMenu + ClickAfter(30, 430, 178) + kLoadScreenInput + Move(14, 240, 335) +
                          Png(24, "plate1") + Move(34, 304, 335) + Png(44, "plate3") + After(54, "key 1"),
                      [](const std::string& game) {
                          current->make(game + "/FLAG1");
                          proc::WriteFile(game + "/FLAG3", SaveRecord(1, 12, 9, 0, 4));
                      });
        const BranchRun& r = *run;
        ASSERT_EQ(r.exitCode, 0) << r.log;
        SCOPED_TRACE(Joined(r.states));
        ASSERT_GE(Find(r.states, "scene SceneStartLoadInput"), 0) << "the load screen was not reached";
        // "　沒有資料　　" on slot 1, "　４月１２日　" on slot 3.
        EXPECT_EQ(PlateCells(Shot(r, "plate1"), 0), ".####..");
        EXPECT_EQ(PlateCells(Shot(r, "plate3"), 2), ".#####.");
        EXPECT_NE(r.log.find("FLAG1 is not a regular file; taken as missing"), std::string::npos) << r.log;
    }
}

// A game saved on the last day: its day script's own resume stretch brings the day's files back (the
// main files hold no entry under that label to catch the search first), and the field goes on.
TEST_F(BranchRunTest, ASaveOfTheLastDayResumesThroughThatDaysOwnStretch) {
    auto run = RunBranch(
        kTitleMenu + ClickAfter(30, 430, 178) + kLoadScreenInput + ClickAfter(134, 240, 335) + kInTheField +
            Png(247, "resumed") + After(267, "key 1"),
        [](const std::string& game) { proc::WriteFile(game + "/FLAG1", SaveRecord(1, 3, 11, 0, 2)); });
    const BranchRun& r = *run;
    ASSERT_EQ(r.exitCode, 0) << r.log;
    SCOPED_TRACE(Joined(r.states));
    const int resumed = Find(r.states, "mode FieldModeTick scene SceneStartLoadInput field FieldTick");
    ASSERT_GE(resumed, 0) << "the load did not go on in the field";
    EXPECT_NE(r.states[resumed].find("11:00 day 3 flags 1 "), std::string::npos) << r.states[resumed];
    EXPECT_EQ(r.log.find("script error"), std::string::npos) << r.log;
    const size_t day = r.log.find("P_403.DAT");
    ASSERT_NE(day, std::string::npos) << r.log;
    // Only a script loads the message file: the day's own resume stretch ran behind its file.
    EXPECT_NE(r.log.find("P_MAIN.MSG", day), std::string::npos) << r.log;
    ExpectFrame(Shot(r, "resumed"), 240, 335);
}

// ---- the morning's question asked twice ------------------------------------------------------------

// A new game (the load screen cancelled), its greeting's two pages, "look around once more" (the
// first item), its line clicked away, the same question again and "go out" (the second item): the
// field with the pointer where it clicked.
const std::string kAskedTwice =
    kTitleMenu + ClickAfter(30, 430, 178) + kLoadScreenInput + ClickAfter(294, 300, 200, "right") + kDayText +
    ClickAfter(177, 300, 345) + ClickAfter(277, 300, 345) + ClickAfter(377, 80, 342) +
    staterun::When("text 0302") + ClickAfter(98, 300, 345) + staterun::When("text 0000") +
    ClickAfter(99, 80, 362) + kInTheField + Png(96, "field") + After(116, "key 1");

TEST_F(BranchRunTest, AQuestionAskedAgainLeavesNoMenuOverTheClockOnceAnswered) {
    auto run = RunBranch(kAskedTwice, [](const std::string&) {});
    const BranchRun& r = *run;
    ASSERT_EQ(r.exitCode, 0) << r.log;
    SCOPED_TRACE(Joined(r.states));
    // The Esc tapped while the walker's marker was redrawn ended the game.
    EXPECT_EQ(r.log.find("frame limit reached"), std::string::npos);
    const int again = Find(r.states, "text 0302");
    ASSERT_GE(again, 0) << "the first item was not taken";
    const int field = Find(r.states,
                           "mode FieldModeTick scene StartNewGame field FieldTick event ScriptTick at 114,64 "
                           "walking 0 10:00 day 2 flags 1 ",
                           again);
    ASSERT_GE(field, 0) << "the second answer did not go out";
    // Where the menu stood and the copy of its background reached, (40, 318)-(136, 402): the frame
    // with the clock of 10:00 drawn over it (the glyph sheet's cels at the status panel's places).
    const Image moji = [] {
        Image im;
        EXPECT_TRUE(demoimg::ReadArchiveBmp(kDemo + "/qor1.quv", "moji.bmp", &im));
        return im;
    }();
    Image want = frame_;
    const struct {
        int cel, x, y;
    } clock[] = {{17, 0, 352},  {18, 16, 352}, {7, 0, 368},  {16, 16, 368},
                 {20, 32, 368}, {16, 48, 368}, {16, 64, 368}};
    for (const auto& g : clock) {
        const CelRect& c = GlyphCels[g.cel];
        for (int y = 0; y < c.b - c.t; ++y)
            for (int x = 0; x < c.r - c.l; ++x)
                want.indexes[static_cast<size_t>(g.y + y) * want.width + g.x + x] = moji.At(c.l + x, c.t + y);
    }
    const Image shot = Shot(r, "field");
    for (int y = 318; y < 402; ++y)
        for (int x = 40; x < 136; ++x)
            if (!UnderCursor(x, y, 80, 362)) {
                ASSERT_EQ(shot.At(x, y), want.At(x, y)) << x << "," << y;
            }
}

// ---- over a game in progress ----------------------------------------------------------------------

// A new game (the load screen cancelled), its first text and the choice to go out; the town-map picker
// opened and cancelled by a right click, opened again and a place picked; the place's text waits. Then
// from the Load/Save icon: a save into slot 2, whose file cannot be written (a folder stands in its
// place); a load whose slot picker is cancelled by a right click; a save cancelled on the cancel
// spot; and a load of slot 1.
const std::string kInGame =
    kTitleMenu + ClickAfter(30, 430, 178) + kLoadScreenInput + ClickAfter(294, 300, 200, "right") + kDayText +
    ClickAfter(177, 300, 345) + ClickAfter(277, 300, 345) + ClickAfter(377, 80, 362) + kInTheField +
    Png(86, "field") + ClickAfter(96, 620, 340) + kPickerOpen + Png(27, "picker") +
    ClickAfter(47, 300, 200, "right") + kInTheField + Png(38, "cancelled") + ClickAfter(68, 620, 340) +
    kPickerOpen + Move(28, 295, 110) + Png(43, "pickerplate") + ClickAfter(58, 295, 110) +
    // The place's text, then the Load/Save icon: save, load cancelled, save cancelled, load.
    staterun::When("text 0104") + Png(131, "place") + ClickAfter(151, 16, 342) +
    Menu("81/SaveLoadMenuInput") + Png(19, "menu") + ClickAfter(39, 80, 337) + Menu("81/SaveSlotInput") +
    ClickAfter(39, 272, 335) + Png(59, "failed") + Menu("1/SaveSlotInput") + Png(89, "afterfail") +
    ClickAfter(109, 16, 342) + Menu("81/SaveLoadMenuInput") + ClickAfter(39, 80, 317) +
    Menu("81/LoadSlotInputStep") + Png(19, "loadslots") + ClickAfter(39, 300, 200, "right") +
    Menu("1/LoadSlotInputStep") + Png(29, "loadcancelled") + ClickAfter(59, 16, 342) +
    Menu("81/SaveLoadMenuInput") + ClickAfter(39, 80, 337) + Menu("81/SaveSlotInput") +
    ClickAfter(39, 400, 335) + Menu("1/SaveSlotInput") + Png(29, "savecancelled") + ClickAfter(59, 16, 342) +
    Menu("81/SaveLoadMenuInput") + ClickAfter(39, 80, 317) + Menu("81/LoadSlotInputStep") +
    ClickAfter(39, 240, 335) + Png(59, "loaded") +
    // The loaded day in the field.
    staterun::When("mode FieldModeTick") + Png(170, "resumed") + After(190, "key 1");

void ASaveAndAFolderInSlot2(const std::string& game) {
    proc::WriteFile(game + "/FLAG1", SaveRecord(1, 2, 14, 30, 1));
    std::filesystem::create_directories(game + "/FLAG2");
}

class InGameBranches : public BranchRunTest {
  protected:
    static void SetUpTestSuite() {
        BranchRunTest::SetUpTestSuite();
        run_ = RunBranch(kInGame, ASaveAndAFolderInSlot2).release();
    }
    static void TearDownTestSuite() {
        delete run_;
        run_ = nullptr;
    }
    static BranchRun* run_;
};

BranchRun* InGameBranches::run_ = nullptr;

TEST_F(InGameBranches, ACancelledTownMapPickerLeavesThePartyWhereItStood) {
    const BranchRun& r = *run_;
    ASSERT_EQ(r.exitCode, 0) << r.log;
    SCOPED_TRACE(Joined(r.states));
    const int picker = Find(r.states, "field MapPickerInput");
    ASSERT_GE(picker, 0) << "the picker did not open";
    const int back = Find(r.states, "field FieldTick", picker);
    ASSERT_GE(back, 0) << "the picker was not left";
    // The party stands where it stood, no walk under way, the clock unchanged.
    const std::string before = r.states[static_cast<size_t>(picker - 1)];
    const std::string stand = before.substr(before.find(" at "), before.find(" day ") - before.find(" at "));
    EXPECT_NE(stand.find("walking 0"), std::string::npos) << before;
    EXPECT_NE(r.states[static_cast<size_t>(back)].find(stand), std::string::npos);
    ExpectOverview(Shot(r, "picker"), true);
    // The map is back as it was before the picker; only the walker's marker may have taken its next
    // idle step (the party stands at (114, 64), drawn in the box around (332, 178)).
    const Image field = Shot(r, "field"), cancelled = Shot(r, "cancelled");
    ExpectOverview(cancelled, false);
    int differ = 0;
    for (int y = 0; y < 320; ++y)
        for (int x = 0; x < 640; ++x)
            differ += !UnderCursor(x, y, 300, 200) && !(x >= 316 && x < 348 && y >= 146 && y < 198) &&
                      field.At(x, y) != cancelled.At(x, y);
    EXPECT_EQ(differ, 0) << "the map is not the one left";
    // Hovering a place names it with its town plate (drawn 8 pixels right of and below its corner
    // (224, 64)), not with the save slot label of the same index, though the Load/Save icon is on.
    const Image plate = Shot(r, "pickerplate");
    EXPECT_EQ(PlateCells(plate, 4), ".......") << "a slot's label names the place";
    // Its text, "　コテツの家", is one the town's table keeps in Shift-JIS bytes: read as such, each of
    // its characters but the leading blank draws a glyph, and nothing follows them.
    EXPECT_EQ(Cells(plate, 232, 72, 7), ".#####.") << "the place's name is not drawn";
    // Once the picker is left, the screen around the map window is the game's frame again, not the
    // overview's: at the place the second picking led to, its text waits in a clean message window.
    const Image place = Shot(r, "place");
    ExpectFrame(place, 295, 110);
    ExpectOverview(place, false);
    for (int slot = 0; slot < 5; ++slot) EXPECT_EQ(PlateCells(place, slot), ".......") << slot;
    // The second picking walked to the place.
    EXPECT_GE(Find(r.states, "walking 1", back), 0);
}

TEST_F(InGameBranches, AFailedSaveShowsTheErrorAndTheGameGoesOn) {
    const BranchRun& r = *run_;
    ASSERT_EQ(r.exitCode, 0) << r.log;
    SCOPED_TRACE(Joined(r.states));
    const int saving = Find(r.states, "menu 81/SaveSlotInput");
    ASSERT_GE(saving, 0) << "the save slots were not reached";
    const int closed = Find(r.states, "menu 1/SaveSlotInput", saving);
    ASSERT_GE(closed, 0) << "the menu did not close after the failed save";
    // The place's text still waits, in the same game.
    const std::string waiting = r.states[static_cast<size_t>(saving)];
    EXPECT_NE(r.states[static_cast<size_t>(closed)].find("mode EventModeTick"), std::string::npos);
    EXPECT_EQ(r.states[static_cast<size_t>(closed)].substr(r.states[closed].find(" text ")),
              waiting.substr(waiting.find(" text ")));
    // The player reads "檔案建立失敗" where the notice goes, not "資料已經儲存了".
    const Image failed = Shot(r, "failed");
    EXPECT_EQ(NoticeCells(failed), "######..");
    EXPECT_NE(r.log.find("FLAG2"), std::string::npos) << r.log;
    EXPECT_NE(r.log.find("檔案建立失敗"), std::string::npos) << r.log;
    // Nothing else is lost: the folder stands, no stray file is left, slot 1 is untouched.
    EXPECT_TRUE(std::filesystem::is_directory(r.game + "/FLAG2"));
    EXPECT_TRUE(std::filesystem::is_empty(r.game + "/FLAG2"));
    int files = 0;
    for (const auto& e : std::filesystem::directory_iterator(r.game)) files += e.is_regular_file();
    EXPECT_EQ(files, 3) << "qor1.quv, FLAG0 and FLAG1 only";
    EXPECT_EQ(proc::ReadFile(r.game + "/FLAG1"), SaveRecord(1, 2, 14, 30, 1));
    // After the notice the screen is the game's again: no menu, no notice.
    EXPECT_EQ(NoticeCells(Shot(r, "afterfail")), "........");
}

TEST_F(InGameBranches, CancelledSlotPickersLoadAndSaveNothing) {
    const BranchRun& r = *run_;
    ASSERT_EQ(r.exitCode, 0) << r.log;
    SCOPED_TRACE(Joined(r.states));
    const int failedSave = Find(r.states, "menu 81/SaveSlotInput");
    ASSERT_GE(failedSave, 0);
    // The load slots, cancelled by a right click: the menu closes over the waiting text.
    const int load = Find(r.states, "menu 81/LoadSlotInputStep", failedSave);
    ASSERT_GE(load, 0) << "the load slots were not reached";
    ExpectSlotBar(Shot(r, "loadslots"), 80, 317);
    const int closed = Find(r.states, "menu 1/LoadSlotInputStep", load);
    ASSERT_GE(closed, 0);
    EXPECT_NE(r.states[static_cast<size_t>(closed)].find("10:10 day 2"), std::string::npos)
        << "something was loaded";
    EXPECT_NE(r.states[static_cast<size_t>(closed)].find("mode EventModeTick"), std::string::npos);
    // The save slots, cancelled on the cancel spot.
    const int save = Find(r.states, "menu 81/SaveSlotInput", closed);
    ASSERT_GE(save, 0);
    const int saveClosed = Find(r.states, "menu 1/SaveSlotInput", save);
    ASSERT_GE(saveClosed, 0);
    EXPECT_NE(r.states[static_cast<size_t>(saveClosed)].find("10:10 day 2"), std::string::npos);
    for (const char* shot : {"loadcancelled", "savecancelled"}) {
        const Image im = Shot(r, shot);
        EXPECT_EQ(NoticeCells(im), "........") << shot;
        for (int slot = 0; slot < 5; ++slot) EXPECT_EQ(PlateCells(im, slot), ".......") << shot << slot;
    }
    EXPECT_EQ(proc::ReadFile(r.game + "/FLAG1"), SaveRecord(1, 2, 14, 30, 1));
    EXPECT_FALSE(std::filesystem::exists(r.game + "/FLAG3"));
}

TEST_F(InGameBranches, ALoadFromTheMenuReplacesTheGameInProgress) {
    const BranchRun& r = *run_;
    ASSERT_EQ(r.exitCode, 0) << r.log;
    SCOPED_TRACE(Joined(r.states));
    const int cancelledSave =
        Find(r.states, "menu 1/SaveSlotInput",
             Find(r.states, "menu 81/SaveSlotInput", Find(r.states, "menu 81/LoadSlotInputStep")));
    ASSERT_GE(cancelledSave, 0);
    const int load = Find(r.states, "menu 81/LoadSlotInputStep", cancelledSave);
    ASSERT_GE(load, 0);
    // The saved clock with the running game's place: the field again, the icon off until the resume
    // label turns it on.
    const int loaded = Find(r.states, "14:30 day 2 flags 1 menu 0/", load);
    ASSERT_GE(loaded, 0) << "slot 1 was not loaded";
    const int field = Find(r.states, "mode FieldModeTick", loaded);
    ASSERT_GE(field, 0) << "the loaded day did not go on in the field";
    EXPECT_NE(r.states[static_cast<size_t>(field)].find("14:30 day 2 flags 1 menu 1/"), std::string::npos);
    EXPECT_NE(r.states[static_cast<size_t>(field)].find("text 0000"), std::string::npos)
        << "the text that waited was not dropped";
    EXPECT_EQ(NoticeCells(Shot(r, "loaded")), "#######.");
    const Image resumed = Shot(r, "resumed");
    ExpectFrame(resumed, 240, 335);
    EXPECT_EQ(NoticeCells(resumed), "........");
}

TEST_F(InGameBranches, TwoRunsOfEachBranchPresentTheSameFrames) {
    auto again = RunBranch(kInGame, ASaveAndAFolderInSlot2);
    ASSERT_EQ(run_->exitCode, 0) << run_->log;
    ASSERT_EQ(again->exitCode, 0) << again->log;
    ASSERT_GT(run_->frames.size(), 2600u);
    EXPECT_EQ(run_->frames, again->frames);
    EXPECT_EQ(run_->states, again->states);
    // And the load screen's run.
    auto a = RunBranch(kLoadScreen, TwoSaves), b = RunBranch(kLoadScreen, TwoSaves);
    ASSERT_EQ(a->exitCode, 0) << a->log;
    ASSERT_EQ(b->exitCode, 0) << b->log;
    ASSERT_GT(a->frames.size(), 900u);
    EXPECT_EQ(a->frames, b->frames);
    EXPECT_EQ(a->states, b->states);
    EXPECT_EQ(a->log, b->log);
}

}  // namespace
