// The logo and the title menu on the headless host with the demo data: the logo first, then the
// buttons the unlock file allows, a click that blinks its button and leads to the item's mode, and
// the same frames on every run.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <set>

#include "display/debug.h"
#include "scenes/scenes.h"
#include "support/demo_images.h"
#include "support/headless_run.h"
#include "support/process.h"

namespace {

using demoimg::Image;

const std::string kDemo = std::string(VELUNOR_BIN_DIR) + "/demo";

struct TitleRun : headless::Run {
    std::string game;
};

int g_LastMode = -1;

// The scene machine as it is, saying on the log which mode each step enters; the prologue (mode 4)
// and the list sequence into a new game (mode 50) lead back to the title at once, since they never
// come back of their own and have runs of their own.
void SceneStep() {
    if (g_SceneMode != g_LastMode) {
        g_LastMode = g_SceneMode;
        DebugPrint("scene mode %d entered", g_SceneMode);
    }
    if (g_SceneMode == kSceneOpeningStart || g_SceneMode == kSceneListIntro) {
        g_SceneMode = kSceneTitleMenuBuild;
        return;
    }
    SceneModeTick();
}

// Runs the demo in a game folder of its own, with an unlock file of these bytes (none: no file).
std::unique_ptr<TitleRun> RunTitle(const std::string& script, const std::string* unlock) {
    auto r = std::make_unique<TitleRun>();
    r->game = r->folder.path() + "/game";
    std::filesystem::create_directories(r->game);
    std::filesystem::copy_file(kDemo + "/qor1.quv", r->game + "/qor1.quv");
    if (unlock)
        proc::WriteFile(r->game + "/FLAG0", *unlock);
    headless::RunInto(*r, r->game, script, 3000,
                      [](const std::string&) { g_ShellCalls.SceneModeTick = SceneStep; });
    return r;
}

using headless::After;
using headless::When;

// The title menu taking clicks again: the log line the scene step writes.
const std::string kAtTheTitle = When("scene mode 2 entered");

// A click on title item i, f frames after the last wait: the pointer goes there first (right of
// where the tests look at the button), the button is held two frames.
std::string ClickItem(int i, int f) {
    return After(f - 5, "move 430 " + std::to_string(130 + 48 * i)) + After(f, "down left") +
           After(f + 2, "up left");
}

// The modes of the title's items the log says were entered, in order.
std::vector<int> ModesReached(const std::string& log) {
    std::vector<int> modes;
    for (const std::string& line : proc::Lines(log)) {
        int mode = 0;
        if (std::sscanf(line.c_str(), "scene mode %d entered", &mode) == 1 &&
            (mode == 4 || mode == 50 || mode == 66 || mode == 67))
            modes.push_back(mode);
    }
    return modes;
}

class TitleMenuRun : public ::testing::Test {
  protected:
    void SetUp() override {
        const std::string archive = kDemo + "/qor1.quv";
        ASSERT_TRUE(demoimg::ReadArchiveBmp(archive, "GMF.BMP", &logo_));
        const char* buttons[4] = {"MENUE2.BMP", "MENUE3.BMP", "MENUE4.BMP", "MENUE5.BMP"};
        for (int k = 0; k < 4; ++k) ASSERT_TRUE(demoimg::ReadArchiveBmp(archive, buttons[k], &buttons_[k]));
    }
    // The colour button k shows at (x, y) of its tile t (two tiles of 268 x 48 a row).
    uint32_t ButtonColour(int k, int t, int x, int y) const {
        return buttons_[k].Rgb(268 * (t % 2) + x, 48 * (t / 2) + y);
    }
    // The screen shows tile t of button k at title position i.
    void ExpectButton(const Image& shot, int i, int k, int t) const {
        for (int y = 4; y < 44; y += 6)
            for (int x = 30; x < 260; x += 23)
                ASSERT_EQ(shot.Rgb(176 + x, 104 + 48 * i + y), ButtonColour(k, t, x, y))
                    << "button " << k << " tile " << t << " at " << x << "," << y;
    }
    static Image Shot(const TitleRun& r, const char* name) {
        Image im;
        EXPECT_TRUE(demoimg::ReadPng(r.dir + "/" + name + ".png", &im)) << name;
        return im;
    }

    Image logo_;
    Image buttons_[4];
};

const std::string kAllUnlocked = std::string(1, '\x01');

std::string EveryItemScript() {
    // The logo's picture at a frame of its own; each item clicked once the title is back.
    return "at 20 png logo\n" + kAtTheTitle + After(19, "move 300 60") + After(24, "png title") +
           ClickItem(0, 29) + After(33, "png blink1") + After(49, "png blink2") + kAtTheTitle +
           ClickItem(1, 55) + kAtTheTitle + ClickItem(2, 55) +
           // The gallery's menu is left by a right click, back to the title.
           After(215, "move 600 400") + After(220, "down right") + After(222, "up right") + kAtTheTitle +
           ClickItem(3, 192) + After(392, "key 1");
}

TEST_F(TitleMenuRun, TheLogoThenTheTitleMenuAndAClickOnEachItemReachesItsMode) {
    auto run = RunTitle(EveryItemScript(), &kAllUnlocked);
    const TitleRun& r = *run;
    ASSERT_EQ(r.exitCode, 0) << r.log;
    EXPECT_EQ(ModesReached(r.log), (std::vector<int>{4, 50, 66, 67})) << r.log;
    // The logo fills the screen (the cursor stands at the origin).
    Image logo = Shot(r, "logo");
    ASSERT_EQ(logo.width, 640);
    for (int y = 30; y < 480; y += 17)
        for (int x = 30; x < 640; x += 19) ASSERT_EQ(logo.Rgb(x, y), logo_.Rgb(x, y)) << x << "," << y;
    // The title menu: four buttons at rest, the screen outside the box cleared.
    Image title = Shot(r, "title");
    for (int i = 0; i < 4; ++i) ExpectButton(title, i, i, 0);
    EXPECT_EQ(title.Rgb(20, 20), 0u);
    EXPECT_EQ(title.Rgb(600, 440), 0u);
    // The clicked button blinks through its tiles.
    ExpectButton(Shot(r, "blink1"), 0, 0, 1);
    ExpectButton(Shot(r, "blink2"), 0, 0, 2);
    std::set<std::string> blink;
    for (size_t f = 802; f < 920 && f < r.frames.size(); ++f)
        blink.insert(r.frames[f].substr(r.frames[f].rfind(' ')));
    EXPECT_GE(blink.size(), 8u);
}

TEST_F(TitleMenuRun, TwoRunsPresentTheSameFramesAndLog) {
    auto runA = RunTitle(EveryItemScript(), &kAllUnlocked);
    auto runB = RunTitle(EveryItemScript(), &kAllUnlocked);
    const TitleRun &a = *runA, &b = *runB;
    ASSERT_EQ(a.exitCode, 0) << a.log;
    ASSERT_EQ(b.exitCode, 0) << b.log;
    ASSERT_GT(a.frames.size(), 1000u);
    EXPECT_EQ(a.frames, b.frames);
    EXPECT_EQ(a.log, b.log);
}

TEST_F(TitleMenuRun, OnlyTheItemsTheUnlockFileOffersAnswer) {
    struct Case {
        const char* name;
        const std::string* unlock;
        std::vector<int> reached;
        int buttons;
        int escAfter;  // frames after the title is back the last time
    };
    const std::string locked(1, '\x00');
    const Case cases[] = {
        {"no unlock file", nullptr, {4}, 1, 275},
        {"bit 0 clear", &locked, {50, 4}, 2, 95},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The items the menu lacks first, a right click on item 0, then every item in turn.
        std::string script = kAtTheTitle + After(19, "move 300 60") + After(24, "png title");
        for (int i = 3; i >= c.buttons; --i) script += ClickItem(i, 29 + 20 * (3 - i));
        script += After(99, "move 300 130") + After(101, "down right") + After(103, "up right");
        for (int i = c.buttons - 1; i >= 0; --i)
            script += i == c.buttons - 1 ? ClickItem(i, 149) : kAtTheTitle + ClickItem(i, 55);
        script += kAtTheTitle + After(c.escAfter, "key 1");
        auto run = RunTitle(script, c.unlock);
        const TitleRun& r = *run;
        ASSERT_EQ(r.exitCode, 0) << r.log;
        EXPECT_EQ(ModesReached(r.log), c.reached) << r.log;
        Image title = Shot(r, "title");
        for (int i = 0; i < c.buttons; ++i) ExpectButton(title, i, i, 0);
        // Below the last button lies the box's bottom, and below that nothing.
        EXPECT_EQ(title.Rgb(300, 104 + 48 * (c.buttons + 1) + 10), 0u);
    }
}

// However short the click: held two frames, a frame apart, or its down and up in the same frame (as a
// touchpad's tap or an input tool delivers them), it reaches the first item's mode, once.
TEST_F(TitleMenuRun, AClickReachesItsItemHoweverShortItsPress) {
    struct Case {
        const char* name;
        int upAfter;  // frames between the down and the up; -1: no click at all
    };
    for (Case c : {Case{"held two frames", 2}, Case{"a frame apart", 1}, Case{"down and up in one frame", 0},
                   Case{"no click", -1}}) {
        SCOPED_TRACE(c.name);
        std::string script = "at 75 move 430 130\n";
        if (c.upAfter >= 0)
            script += "at 80 down left\nat " + std::to_string(80 + c.upAfter) + " up left\n";
        auto run = RunTitle(script + "at 400 key 1\n", &kAllUnlocked);
        ASSERT_EQ(run->exitCode, 0) << run->log;
        EXPECT_EQ(ModesReached(run->log), c.upAfter >= 0 ? std::vector<int>{4} : std::vector<int>{})
            << run->log;
    }
}

}  // namespace
