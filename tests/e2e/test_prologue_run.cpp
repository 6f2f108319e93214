// The prologue on the headless host with the demo data, through the real frame loop: title item 0,
// the centred lines, "PRO.BMP", every cut-scene clicked through to the opening script's mode, the
// pictures and captions on the screen, and the same frames on every run.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/mfc/afxwin.h"
#include "graphics/graphics.h"
#include "scenes/scenes.h"
#include "shell/app.h"
#include "shell/shell.h"
#include "shell/shell_calls.h"
#include "support/demo_images.h"
#include "support/headless_run.h"
#include "support/process.h"

namespace {

using demoimg::Image;

const std::string kDemo = std::string(VELUNOR_BIN_DIR) + "/demo";
constexpr int kPngEvery = 10;

int g_Frame = 0;
std::vector<std::string>& Modes() {
    static std::vector<std::string> m;
    return m;
}

struct ModeEntry {
    int mode, frame;
};

struct PrologueRun : headless::Run {
    std::vector<std::string> modes;
    std::vector<ModeEntry> entries;  // each mode with the frame it was entered at

    int FrameOf(int mode) const {
        for (const ModeEntry& e : entries)
            if (e.mode == mode)
                return e.frame;
        return -1;
    }
    // The last capture taken before `frame` and no sooner than `notBefore`.
    bool ShotBefore(int frame, int notBefore, Image* out) const {
        for (int f = frame - 1; f >= notBefore; --f)
            if (demoimg::ReadPng(dir + "/f" + std::to_string(f) + ".png", out))
                return true;
        return false;
    }
};

// Title item 0 once the menu takes clicks, then a click every 40 frames (the pointer in a corner no
// picture reaches), a capture every ten frames. The captures keep their frames: the checks find them
// by the frame each mode was entered at.
std::string Script() {
    std::string s = headless::When(headless::SceneReached(kSceneTitleMenuInput)) +
                    headless::After(25, "move 430 130") + headless::After(30, "down left") +
                    headless::After(32, "up left") + headless::After(40, "move 630 470");
    for (int f = 150; f < 8950; f += 40)
        s += headless::After(f, "down left") + headless::After(f + 2, "up left");
    // Every frame where the captions stand for a frame or two, every tenth elsewhere.
    for (int f = 0; f < 9000; ++f)
        if (f % kPngEvery == 0 || (f >= 2600 && f < 3000))
            s += "at " + std::to_string(f) + " png f" + std::to_string(f) + "\n";
    return s;
}

PrologueRun RunPrologue() {
    PrologueRun r;
    const std::string game = r.folder.path() + "/game";
    std::filesystem::create_directories(game);
    std::filesystem::copy_file(kDemo + "/qor1.quv", game + "/qor1.quv");
    r.timeoutSeconds = 300;
    headless::RunInto(
        r, game, Script(), 9000,
        [](const std::string&) {
            g_ShellCalls.PresentShownPage = [] {
                ++g_Frame;
                PresentShownPage();
            };
            g_ShellCalls.SceneModeTick = [] {
                const int before = g_SceneMode;
                SceneModeTick();
                headless::NoteSceneMode();
                if (g_SceneMode != before)
                    Modes().push_back(std::to_string(g_SceneMode) + " " + std::to_string(g_Frame));
                // The opening script's mode ends the run: the prologue has handed over.
                if (g_SceneMode == kSceneOpeningScript)
                    g_KeyTable[1] = 1;
            };
        },
        [](const std::string& dir) {
            std::string out;
            for (const std::string& s : Modes()) out += s + "\n";
            proc::WriteFile(dir + "/modes.txt", out);
        });
    r.modes = proc::Lines(proc::ReadFile(r.dir + "/modes.txt"));
    for (const std::string& m : r.modes) {
        ModeEntry e{};
        if (std::sscanf(m.c_str(), "%d %d", &e.mode, &e.frame) == 2)
            r.entries.push_back(e);
    }
    return r;
}

class PrologueRunTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { run_ = new PrologueRun(RunPrologue()); }
    static void TearDownTestSuite() {
        delete run_;
        run_ = nullptr;
    }
    static Image Member(const char* name) {
        Image im;
        EXPECT_TRUE(demoimg::ReadArchiveBmp(kDemo + "/qor1.quv", name, &im)) << name;
        return im;
    }
    static PrologueRun* run_;
};
PrologueRun* PrologueRunTest::run_ = nullptr;

TEST_F(PrologueRunTest, EveryModeFromTheTitleToTheOpeningScriptInTurn) {
    const PrologueRun& r = *run_;
    ASSERT_EQ(r.exitCode, 0) << r.log;
    std::vector<int> seen;
    for (const ModeEntry& e : r.entries) seen.push_back(e.mode);
    // The title's own modes first, then the prologue without 40-42, then the opening script.
    std::vector<int> want;
    for (int m = 4; m <= 49; ++m)
        if (m < 40 || m > 42)
            want.push_back(m);
    ASSERT_GE(seen.size(), want.size());
    const std::vector<int> tail(seen.end() - static_cast<long>(want.size()), seen.end());
    EXPECT_EQ(tail, want) << r.log;
    for (int m = 4; m <= 48; ++m)
        EXPECT_EQ(r.log.find("scene mode " + std::to_string(m) + " "), std::string::npos) << m;
    EXPECT_EQ(r.log.find("TypeCenteredLine"), std::string::npos) << r.log;
    EXPECT_EQ(r.log.find("DirectDraw Error"), std::string::npos) << r.log;
    // Every picture, sheet and text the prologue names is in the demo data.
    EXPECT_EQ(r.log.find("失敗"), std::string::npos) << r.log;
}

TEST_F(PrologueRunTest, TheCentredLinesThenTheProloguePictureWholeOnTheScreen) {
    const PrologueRun& r = *run_;
    ASSERT_EQ(r.exitCode, 0) << r.log;
    const int start = r.FrameOf(4), pictureEnds = r.FrameOf(5);
    ASSERT_GT(start, 0);
    ASSERT_GT(pictureEnds, start);
    // A centred line: lit pixels on the row at y 190, as many left of x 320 as right of it (the line
    // holds whole double-byte characters).
    Image line;
    ASSERT_TRUE(r.ShotBefore(start + 60, start + 40, &line));
    int left = 0, right = 0, outside = 0;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
            if (line.At(x, y) == 0 || (x >= 620 && y >= 460))
                continue;
            if (y < 190 || y >= 208)
                ++outside;
            else
                (x < 320 ? left : right) += 1;
        }
    EXPECT_EQ(outside, 0);
    EXPECT_GT(left, 0);
    EXPECT_GT(right, 0);
    // The picture stands whole at the screen's origin for the last 60 ticks of mode 4.
    const Image pro = Member("PRO.BMP");
    Image shot;
    ASSERT_TRUE(r.ShotBefore(pictureEnds, pictureEnds - 50, &shot));
    for (int y = 0; y < pro.height; y += 7)
        for (int x = 0; x < 600; x += 9) ASSERT_EQ(shot.At(x, y), pro.At(x, y)) << x << "," << y;
}

TEST_F(PrologueRunTest, CutScenesShowTheirPicturesInTheWindowAndTheCaptionsBelow) {
    const PrologueRun& r = *run_;
    ASSERT_EQ(r.exitCode, 0) << r.log;
    struct Case {
        int mode;  // the picture stands while the next mode waits for its text
        const char* picture;
        RECT anim;  // where the scene's animation plays over it
    } cases[] = {
        {17, "OP02.BMP", {144, 16, 224, 144}},
        {27, "OP07.BMP", {384, 80, 544, 144}},
        {33, "OP10.BMP", {160, 48, 288, 160}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.picture);
        const Image pic = Member(c.picture);
        Image shot;
        ASSERT_TRUE(r.ShotBefore(r.FrameOf(c.mode + 1), r.FrameOf(c.mode) + 10, &shot));
        for (int y = 0; y < 304; y += 5)
            for (int x = 64; x < 576; x += 7) {
                if (x >= c.anim.left && x < c.anim.right && y >= c.anim.top && y < c.anim.bottom)
                    continue;
                ASSERT_EQ(shot.At(x, y), pic.At(x, y)) << x << "," << y;
            }
    }
    // Mode 43's caption in white on the message row, on a frame before mode 45 clears it.
    int lit = 0;
    for (int f = r.FrameOf(43); f <= r.FrameOf(45) && lit == 0; ++f) {
        Image caption;
        if (!demoimg::ReadPng(r.dir + "/f" + std::to_string(f) + ".png", &caption))
            continue;
        for (int y = 324; y < 342; ++y)
            for (int x = 112; x < 560; ++x) lit += caption.Rgb(x, y) == 0xFFFFFF;
    }
    EXPECT_GT(lit, 50);
    // The end: both pages cleared, the screen black but for the cursor.
    Image last;
    ASSERT_TRUE(r.ShotBefore(r.FrameOf(49), r.FrameOf(48), &last));
    for (int y = 0; y < 480; y += 3)
        for (int x = 0; x < 620; x += 3) ASSERT_EQ(last.Rgb(x, y), 0u) << x << "," << y;
}

// From the first text to the last one the game's frame stands around the picture window: every
// picture, layer and sprite of the cut-scenes stays inside the window, so on every capture the rows
// above the message window outside the window are the frame's own, with nothing of an earlier picture.
TEST_F(PrologueRunTest, NothingOfTheCutScenesLiesOutsideThePictureWindow) {
    const PrologueRun& r = *run_;
    ASSERT_EQ(r.exitCode, 0) << r.log;
    const Image frame = Member("FRAME.BMP");
    ASSERT_EQ(frame.width, 640);
    const int from = r.FrameOf(7), to = r.FrameOf(47);
    ASSERT_GT(from, 0);
    ASSERT_GT(to, from);
    int checked = 0;
    for (int f = from; f < to; ++f) {
        Image shot;
        if (!demoimg::ReadPng(r.dir + "/f" + std::to_string(f) + ".png", &shot))
            continue;
        ++checked;
        for (int y = 0; y < 318; ++y)
            for (int x = 0; x < 640; ++x) {
                if (x >= 64 && x < 576 && y < 304)
                    continue;
                ASSERT_EQ(shot.At(x, y), frame.At(x, y)) << "frame " << f << " at " << x << "," << y;
            }
    }
    EXPECT_GT(checked, (to - from) / kPngEvery - 1);
}

TEST(PrologueRepeat, TwoRunsPresentTheSameFramesAndModes) {
    const PrologueRun a = RunPrologue();
    const PrologueRun b = RunPrologue();
    ASSERT_EQ(a.exitCode, 0) << a.log;
    ASSERT_EQ(b.exitCode, 0) << b.log;
    ASSERT_FALSE(a.frames.empty());
    EXPECT_EQ(a.frames, b.frames);
    EXPECT_EQ(a.modes, b.modes);
    EXPECT_EQ(a.log, b.log);
}

}  // namespace
