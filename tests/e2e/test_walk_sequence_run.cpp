// The walk sequence on the headless host with the demo data, through the real frame loop, from either
// town: the walker drawn on every presented frame where its page says, the window scrolled across the
// joined map, the sequence ended where its town's road ends, and the same frames on every run.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "field/field.h"
#include "graphics/graphics.h"
#include "platform/mfc/afxwin.h"
#include "script/script.h"
#include "shell/app.h"
#include "shell/shell.h"
#include "shell/shell_calls.h"
#include "support/demo_images.h"
#include "support/headless_run.h"
#include "support/process.h"

namespace {

using demoimg::Image;

const std::string kDemo = std::string(VELUNOR_BIN_DIR) + "/demo";
constexpr int kPngEvery = 20;

int g_Frame = 0;
int g_Town = 1;
int g_Steps = 0;

// One line a presented frame: what the shown page holds of the walker, and the window's origin.
std::vector<std::string>& Shown() {
    static std::vector<std::string> s;
    return s;
}

struct FrameState {
    int frame, state, drawn, x, y, pose, ox, oy;
};

struct WalkRun : headless::Run {
    std::vector<std::string> shown;
    std::vector<FrameState> states;
};

WalkRun RunWalk(int town) {
    WalkRun r;
    r.dir = r.folder.path();
    std::string script = "at 1 move 630 470\n";
    for (int f = 0; f < 3000; f += kPngEvery)
        script += "at " + std::to_string(f) + " png f" + std::to_string(f) + "\n";
    headless::RunInto(
        r, kDemo, script, 3000,
        [&](const std::string&) {
            g_Town = town;
            g_ShellCalls.PresentShownPage = [] {
                const WalkSequencePage& p = g_WalkSequencePages[g_ShownPage & 1];
                char line[120];
                std::snprintf(line, sizeof line, "%d %d %d %d %d %d %u %u", g_Frame, g_WalkSequenceState,
                              p.grabbed ? 1 : 0, p.x, p.y, p.pose, g_ViewOrigin.x,
                              static_cast<unsigned>(g_ViewOrigin.y));
                Shown().push_back(line);
                ++g_Frame;
                PresentShownPage();
            };
            // In place of the scene modes: the sequence as the script's wait steps it, once per frame,
            // and the end of the run when it is over.
            g_ShellCalls.SceneModeTick = [] {
                if (g_Steps++ == 0)
                    g_SaveBlock.StoryFlags[0] = g_Town == 2 ? kFlagSecondMap : 0;
                WalkSequenceTick();
                if (g_WalkSequenceState == kWalkSequenceInit)
                    g_KeyTable[1] = 1;
            };
        },
        [&](const std::string& dir) {
            std::string out;
            for (const std::string& s : Shown()) out += s + "\n";
            proc::WriteFile(dir + "/shown.txt", out);
        });
    r.shown = proc::Lines(proc::ReadFile(r.dir + "/shown.txt"));
    for (const std::string& s : r.shown) {
        FrameState f{};
        if (std::sscanf(s.c_str(), "%d %d %d %d %d %d %d %d", &f.frame, &f.state, &f.drawn, &f.x, &f.y,
                        &f.pose, &f.ox, &f.oy) == 8)
            r.states.push_back(f);
    }
    return r;
}

TEST(WalkSequenceRun, FromEitherTownTheWalkerIsDrawnOnEveryFrameAndTheWindowCrossesTheJoinedMap) {
    Image sheet;
    ASSERT_TRUE(demoimg::ReadArchiveBmp(kDemo + "/qor1.quv", "SK1.BMP", &sheet));
    struct Case {
        int town;
        int firstOx, firstOy, lastOx, lastOy;
        bool exits;  // the walker walks out in state 4
    } cases[] = {
        {1, 48, 0, 80, 31, false},
        {2, 160, 31, 48, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.town);
        const WalkRun r = RunWalk(c.town);
        ASSERT_EQ(r.exitCode, 0) << r.log;
        ASSERT_FALSE(r.states.empty());
        EXPECT_EQ(r.log.find("失敗"), std::string::npos) << r.log;
        bool sawFirst = false, sawExit = false;
        int checked = 0;
        std::vector<uint8_t> firstWindow, lastWindow;
        for (const FrameState& f : r.states) {
            if (f.state >= 2 && f.ox == c.firstOx && f.oy == c.firstOy)
                sawFirst = true;
            sawExit |= f.state == 4;
            Image shot;
            if (f.frame % kPngEvery != 0 ||
                !demoimg::ReadPng(r.dir + "/f" + std::to_string(f.frame) + ".png", &shot))
                continue;
            if (!f.drawn || f.state < 2)
                continue;
            // Every pixel the walker's tile does not leave transparent is on the screen.
            for (int y = 0; y < 80; ++y)
                for (int x = 0; x < 64; ++x) {
                    const uint8_t want = sheet.At(64 * f.pose + x, y);
                    if (want != 63) {
                        ASSERT_EQ(shot.At(f.x + x, f.y + y), want)
                            << "frame " << f.frame << " at " << x << "," << y;
                    }
                }
            std::vector<uint8_t> window;
            for (int y = 0; y < 304; y += 4)
                for (int x = 200; x < 576; x += 4) window.push_back(shot.At(x, y));
            if (firstWindow.empty())
                firstWindow = window;
            lastWindow = window;
            ++checked;
        }
        EXPECT_TRUE(sawFirst);
        EXPECT_EQ(sawExit, c.exits);
        EXPECT_GT(checked, 3);
        EXPECT_NE(firstWindow, lastWindow) << "the window did not scroll";
        EXPECT_EQ(r.states.back().state, 0);
        EXPECT_EQ(r.states.back().ox, c.lastOx);
        EXPECT_EQ(r.states.back().oy, c.lastOy);
    }
}

TEST(WalkSequenceRun, TwoRunsPresentTheSameFrames) {
    const WalkRun a = RunWalk(2);
    const WalkRun b = RunWalk(2);
    ASSERT_EQ(a.exitCode, 0) << a.log;
    ASSERT_EQ(b.exitCode, 0) << b.log;
    ASSERT_FALSE(a.frames.empty());
    EXPECT_EQ(a.frames, b.frames);
    EXPECT_EQ(a.shown, b.shown);
    EXPECT_EQ(a.log, b.log);
}

}  // namespace
