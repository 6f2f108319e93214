// The opening, the gallery and the music room on the headless host with the demo data. The opening
// starts straight at its scene mode (the prologue before it is a scene of its own) and ends on the
// title menu with the unlock file written; the gallery and the music room are reached from the title
// menu with the unlock file's bit 0 set. Each run is captured as PNG, and two runs present the same
// frames.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "display/debug.h"
#include "platform/mfc/afxwin.h"
#include "scenes/opening.h"
#include "scenes/scenes.h"
#include "shell/app.h"
#include "shell/shell_calls.h"
#include "support/demo_images.h"
#include "support/headless_run.h"
#include "support/process.h"

namespace {

using demoimg::Image;

const std::string kDemo = std::string(VELUNOR_BIN_DIR) + "/demo";

struct GameRun : headless::Run {
    std::string game;
};

bool g_StartAtOpening = false;
// A knob for the test that the scripts follow the game rather than the clock: the frames the first
// title-menu build is held back by, as if the logo's wait had been that much longer.
int g_LogoLonger = 0;

// The scene machine as it is, but title item 0 leads straight to the opening, and the opening's end
// back to the title menu: the prologue before it and the list sequence after it are scenes with tests
// of their own.
void SceneStep() {
    if (g_LogoLonger > 0 && g_SceneMode == kSceneTitleMenuBuild) {
        --g_LogoLonger;
        return;
    }
    if (g_StartAtOpening && g_SceneMode == kSceneOpeningStart) {
        g_SceneMode = kSceneOpeningScript;
        g_OpeningScriptState = kOpeningLoad;
    }
    if (g_StartAtOpening && g_SceneMode == kSceneListIntro) {
        DebugPrint("scene mode 50 reached, back to the title menu");
        g_SceneMode = kSceneTitleMenuBuild;
    }
    SceneModeTick();
    headless::NoteSceneMode();
}

GameRun RunGame(const std::string& script, bool atOpening, const std::string* unlock, int logoLonger = 0) {
    GameRun r;
    r.dir = r.folder.path();
    r.game = r.dir + "/game";
    std::filesystem::create_directories(r.game);
    std::filesystem::copy_file(kDemo + "/qor1.quv", r.game + "/qor1.quv");
    if (unlock)
        proc::WriteFile(r.game + "/FLAG0", *unlock);
    r.timeoutSeconds = 300;
    headless::RunInto(r, r.game, script, 4000, [&](const std::string&) {
        g_StartAtOpening = atOpening;
        g_LogoLonger = logoLonger;
        g_ShellCalls.SceneModeTick = SceneStep;
    });
    return r;
}

Image Shot(const GameRun& r, const char* name) {
    Image im;
    EXPECT_TRUE(demoimg::ReadPng(r.dir + "/" + name + ".png", &im)) << name;
    return im;
}

std::string Hash(const std::string& frameLine) {
    return frameLine.substr(frameLine.rfind(' ') + 1);
}

using headless::After;
using headless::ClickAfter;
using headless::SceneReached;
using headless::When;

// The title menu taking clicks, and title item i clicked, the pointer resting on the logo's place first.
std::string AtTheTitleClickItem(int i) {
    const std::string y = std::to_string(130 + 48 * i);
    return When(SceneReached(2)) + After(20, "move 300 60") + After(25, "move 430 " + y) +
           After(30, "down left") + After(32, "up left");
}

// The screen's pixels in a block, as palette indexes (the palette is the same on every frame).
std::vector<uint8_t> Block(const Image& im, int x0, int y0, int w, int h) {
    std::vector<uint8_t> out;
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x) out.push_back(im.At(x, y));
    return out;
}

// How many pixels of a block are not black: text or a frame drawn there.
int Inked(const Image& im, int x0, int y0, int w, int h) {
    int n = 0;
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x) n += im.Rgb(x, y) != 0 ? 1 : 0;
    return n;
}

size_t Count(const std::string& log, const std::string& what) {
    size_t n = 0;
    for (size_t at = log.find(what); at != std::string::npos; at = log.find(what, at + 1)) ++n;
    return n;
}

// The title menu's buttons as the title test reads them: tile 0 of button k at title position i.
void ExpectButton(const Image& shot, int i, const Image& button) {
    for (int y = 4; y < 44; y += 6)
        for (int x = 30; x < 260; x += 23)
            ASSERT_EQ(shot.Rgb(176 + x, 104 + 48 * i + y), button.Rgb(x, y)) << "button at " << i;
}

const std::string kUnlocked(1, '\x01');

// Title item 0, the opening's two texts (each closes by itself), the title menu again.
const std::string kOpeningScript = AtTheTitleClickItem(0) + After(50, "move 620 460") +
                                   When(SceneReached(49)) + After(77, "png text1") + After(137, "png layer") +
                                   After(237, "png text2") + When("scene mode 50 reached") +
                                   After(40, "png title") + After(100, "key 1");

TEST(OpeningRun, TheOpeningPlaysToItsEndWritesTheUnlockFileAndTheTitleOffersItem1) {
    GameRun r = RunGame(kOpeningScript, true, nullptr);
    ASSERT_EQ(r.exitCode, 0) << r.log;
    EXPECT_EQ(Count(r.log, "script error"), 0u) << r.log;
    EXPECT_EQ(Count(r.log, "失敗"), 0u) << r.log;
    EXPECT_EQ(Count(r.log, "載入事件檔 OPEN_SUB.DAT"), 1u) << r.log;
    EXPECT_EQ(Count(r.log, "scene mode 50 reached"), 1u) << "the opening hands on to the list sequence";
    // The end byte wrote the unlock byte, 0 in a fresh game folder.
    EXPECT_EQ(proc::ReadFile(r.game + "/FLAG0"), std::string(1, '\0'));

    const std::string archive = kDemo + "/qor1.quv";
    Image h01, h14, mc08, item0, item1;
    ASSERT_TRUE(demoimg::ReadArchiveBmp(archive, "H01.BMP", &h01));
    ASSERT_TRUE(demoimg::ReadArchiveBmp(archive, "H14.BMP", &h14));
    ASSERT_TRUE(demoimg::ReadArchiveBmp(archive, "MC08.BMP", &mc08));
    ASSERT_TRUE(demoimg::ReadArchiveBmp(archive, "MENUE2.BMP", &item0));
    ASSERT_TRUE(demoimg::ReadArchiveBmp(archive, "MENUE3.BMP", &item1));
    // The first picture with its typed line; the second picture with the status panel at 15:00.
    const Image text1 = Shot(r, "text1"), layer = Shot(r, "layer"), text2 = Shot(r, "text2");
    for (int y = 10; y < 300; y += 29)
        for (int x = 330; x < 600; x += 31) ASSERT_EQ(text1.Rgb(x, y), h01.Rgb(x, y)) << x << "," << y;
    EXPECT_GT(Inked(text1, 104, 324, 256, 18), 200) << "the line is typed";
    for (int y = 10; y < 300; y += 29)
        for (int x = 330; x < 560; x += 31) ASSERT_EQ(text2.Rgb(x, y), h14.Rgb(x, y)) << x << "," << y;
    EXPECT_NE(Block(text2, 0, 344, 90, 46), Block(text1, 0, 344, 90, 46)) << "the panel shows the clock";
    // The layer covers part of the picture, which shows again where the layer is keyed out.
    EXPECT_NE(Block(layer, 0, 0, 320, 200), Block(text1, 0, 0, 320, 200));
    EXPECT_EQ(Block(layer, 400, 0, 240, 200), Block(text1, 400, 0, 240, 200));
    // Back at the title: two items now, the second the one the unlock file brings.
    const Image title = Shot(r, "title");
    ExpectButton(title, 0, item0);
    ExpectButton(title, 1, item1);
    EXPECT_EQ(title.Rgb(300, 104 + 48 * 3 + 10), 0u) << "no third item";
}

// Title item 2 (the gallery); its first item; portrait 2, whose replay waits for a click on its
// picture: a right click there sends it back to the portraits, a second one to the menu; the endings,
// whose click wait a right click sends back to the portraits too; back to the menu and the title by
// right clicks. Each click is held two frames, so the screen after it opens with the button still
// down.
const std::string kGalleryScript =
    AtTheTitleClickItem(2) + When(SceneReached(66)) + After(10, "png menu") + After(13, "move 320 152") +
    After(18, "down left") + After(20, "up left") + After(38, "move 70 200") + After(48, "png portraits") +
    After(58, "down left") + After(60, "up left") +
    // The replay of portrait 2's scenes.
    When("載入事件檔 GR_QOR.DAT") + After(69, "png replay") + After(149, "move 600 300") +
    After(159, "down right") + After(161, "up right") + After(169, "down right") + After(171, "up right") +
    After(184, "png menu2") + After(189, "move 320 172") + After(194, "down left") + After(196, "up left") +
    // The endings.
    When("載入事件檔 P_414.DAT") + After(103, "png ending") + After(173, "move 600 300") +
    After(183, "down right") + After(185, "up right") + After(223, "down right") + After(225, "up right") +
    After(238, "png menu3") + After(253, "down right") + After(255, "up right") + When(SceneReached(2)) +
    After(78, "png title") + After(118, "key 1");

TEST(OpeningRun, TheGalleryReplaysAPortraitsScenesAndTheEndingsAndReturnsToTheTitle) {
    GameRun r = RunGame(kGalleryScript, false, &kUnlocked);
    ASSERT_EQ(r.exitCode, 0) << r.log;
    EXPECT_EQ(Count(r.log, "script error"), 0u) << r.log;
    // Portrait 2's file, started at label 2; the held click that opened the portraits over portrait
    // 4 started nothing.
    EXPECT_EQ(Count(r.log, "載入事件檔 GR_QOR.DAT"), 1u) << r.log;
    EXPECT_EQ(Count(r.log, "GR_MAKI.DAT"), 0u) << r.log;
    EXPECT_EQ(Count(r.log, "載入事件檔 P_414.DAT"), 1u) << r.log;
    EXPECT_EQ(Count(r.log, "載入 GR_TEXT.MSG"), 2u) << r.log;

    const Image menu = Shot(r, "menu"), portraits = Shot(r, "portraits"), replay = Shot(r, "replay");
    const Image menu2 = Shot(r, "menu2"), ending = Shot(r, "ending"), menu3 = Shot(r, "menu3");
    EXPECT_GT(Inked(menu, 250, 138, 156, 56), 300) << "the two-item menu";
    EXPECT_EQ(Inked(portraits, 250, 138, 156, 56), 0) << "the menu's page came back when it closed";
    EXPECT_GT(Inked(portraits, 16, 117, 144, 24), 100) << "portrait 2's name plate is lit";
    // The replay waits for a click with its picture (H06.BMP) in the picture window.
    Image h06;
    ASSERT_TRUE(demoimg::ReadArchiveBmp(kDemo + "/qor1.quv", "H06.BMP", &h06));
    for (int y = 10; y < 300; y += 29)
        for (int x = 70; x < 570; x += 31) ASSERT_EQ(replay.Rgb(x, y), h06.Rgb(x, y)) << x << "," << y;
    EXPECT_GT(Inked(ending, 104, 324, 256, 18), 200) << "the ending's text";
    EXPECT_NE(Block(replay, 104, 324, 300, 18), Block(ending, 104, 324, 300, 18));
    // The menu comes back the same each time: a right click held into it did not leave at once.
    EXPECT_EQ(Block(menu2, 240, 130, 180, 70), Block(menu, 240, 130, 180, 70));
    EXPECT_EQ(Block(menu3, 240, 130, 180, 70), Block(menu, 240, 130, 180, 70));
    const Image title = Shot(r, "title");
    Image item3;
    ASSERT_TRUE(demoimg::ReadArchiveBmp(kDemo + "/qor1.quv", "MENUE5.BMP", &item3));
    ExpectButton(title, 3, item3);
}

// Title item 3 (the music room); next held past track 12, then again; previous held past track 1;
// a play; a right click back to the title.
const std::string kMusicScript =
    AtTheTitleClickItem(3) + When(SceneReached(67)) + After(28, "png first") + After(33, "move 500 258") +
    After(38, "down left") + After(198, "up left") + After(218, "png last") + After(223, "down left") +
    After(268, "up left") + After(278, "png last2") + After(283, "move 500 158") + After(288, "down left") +
    After(290, "up left") + After(303, "png eleven") + After(368, "down left") + After(498, "up left") +
    After(508, "png first2") + After(513, "move 500 208") + After(518, "down left") + After(520, "up left") +
    After(598, "move 300 400") + After(603, "down right") + After(605, "up right") + When(SceneReached(2)) +
    After(64, "png title") + After(114, "key 1");

TEST(OpeningRun, TheMusicRoomStepsFromTheFirstToTheLastNumberOnAHeldButtonAndStops) {
    GameRun r = RunGame(kMusicScript, false, &kUnlocked);
    ASSERT_EQ(r.exitCode, 0) << r.log;
    const Image first = Shot(r, "first"), last = Shot(r, "last"), last2 = Shot(r, "last2");
    const Image eleven = Shot(r, "eleven"), first2 = Shot(r, "first2");
    // "Music Number = N" at (320, 200); the caption and the three button labels beside it.
    auto number = [](const Image& im) { return Block(im, 320, 200, 160, 18); };
    EXPECT_GT(Inked(first, 320, 200, 160, 18), 100);
    EXPECT_GT(Inked(first, 80, 200, 40, 18), 30) << "the caption";
    for (int y : {142, 192, 242}) EXPECT_GT(Inked(first, 480, y, 64, 20), 30) << "button label at " << y;
    EXPECT_NE(number(last), number(first)) << "a held button repeats";
    EXPECT_EQ(number(last2), number(last)) << "next at the last track does nothing";
    EXPECT_NE(number(eleven), number(last));
    EXPECT_NE(number(eleven), number(first));
    EXPECT_EQ(number(first2), number(first)) << "previous at the first track does nothing";
    Image item3;
    ASSERT_TRUE(demoimg::ReadArchiveBmp(kDemo + "/qor1.quv", "MENUE5.BMP", &item3));
    ExpectButton(Shot(r, "title"), 3, item3);
}

// The opening's script as it was written before scripts could wait: every event at a frame counted
// from the start.
const std::string kOpeningByFrame =
    "at 70 move 300 60\nat 75 move 430 130\nat 80 down left\nat 82 up left\nat 100 move 620 460\n"
    "at 280 png text1\nat 340 png layer\nat 440 png text2\nat 540 png title\nat 600 key 1\n";

// With the logo 120 frames longer, the script counted in frames clicks before the title menu takes
// clicks and the opening never plays; the one that waits plays it as without the delay, picture for
// picture, only later. Without the delay the two are the same run.
TEST(OpeningRun, TheScriptThatWaitsSurvivesALongerLogoThatBreaksTheOneCountedInFrames) {
    constexpr int kLonger = 120;
    const GameRun plain = RunGame(kOpeningScript, true, nullptr);
    const GameRun byFrame = RunGame(kOpeningByFrame, true, nullptr);
    const GameRun byFrameLater = RunGame(kOpeningByFrame, true, nullptr, kLonger);
    const GameRun later = RunGame(kOpeningScript, true, nullptr, kLonger);
    for (const GameRun* r : {&plain, &byFrame, &byFrameLater, &later}) ASSERT_EQ(r->exitCode, 0) << r->log;
    EXPECT_EQ(byFrame.frames, plain.frames);
    EXPECT_EQ(Count(plain.log, "載入事件檔 OPEN_SUB.DAT"), 1u) << plain.log;

    EXPECT_EQ(Count(byFrameLater.log, "OPEN_SUB.DAT"), 0u) << "the click came before the menu";
    EXPECT_EQ(proc::ReadFile(byFrameLater.game + "/FLAG0"), "") << "no unlock file without the opening";

    EXPECT_EQ(Count(later.log, "載入事件檔 OPEN_SUB.DAT"), 1u) << later.log;
    EXPECT_EQ(Count(later.log, "scene mode 50 reached"), 1u);
    EXPECT_EQ(proc::ReadFile(later.game + "/FLAG0"), std::string(1, '\0'));
    EXPECT_EQ(later.frames.size(), plain.frames.size() + kLonger);
    for (const char* shot : {"text1", "layer", "text2", "title"}) {
        const std::string png = proc::ReadFile(later.dir + "/" + shot + ".png");
        EXPECT_FALSE(png.empty()) << shot;
        EXPECT_EQ(png, proc::ReadFile(plain.dir + "/" + shot + ".png")) << shot;
    }
}

TEST(OpeningRun, TwoRunsPresentTheSameFrames) {
    struct Case {
        const char* name;
        const std::string* script;
        bool atOpening;
        const std::string* unlock;
    };
    const Case cases[] = {
        {"opening", &kOpeningScript, true, nullptr},
        {"gallery", &kGalleryScript, false, &kUnlocked},
        {"music room", &kMusicScript, false, &kUnlocked},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameRun a = RunGame(*c.script, c.atOpening, c.unlock);
        GameRun b = RunGame(*c.script, c.atOpening, c.unlock);
        ASSERT_EQ(a.exitCode, 0) << a.log;
        ASSERT_EQ(b.exitCode, 0) << b.log;
        ASSERT_GT(a.frames.size(), 500u);
        EXPECT_EQ(a.frames, b.frames);
        std::set<std::string> hashes;
        for (const std::string& f : a.frames) hashes.insert(Hash(f));
        EXPECT_GT(hashes.size(), 20u) << "the run shows more than a still screen";
    }
}

}  // namespace
