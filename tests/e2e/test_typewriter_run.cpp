// The typewriter's demo script in the real frame loop on the headless host. No scene of the game
// reaches the event mode yet, so the run enters it the way the scenes will: its scene step loads the
// script "TW_DEMO.DAT" from the demo archive, jumps to its first label and switches the game mode to 2,
// whose step is the interpreter's. From there the script, the typewriter and the wait states run as
// in the game: a text with a name plate that wraps and breaks a page, a pause, a text that closes by
// itself, and one whose marker stands at the end of the search window; then the game ends.
#include <gtest/gtest.h>

#include <cstring>

#include "filemgr/filemgr.h"
#include "graphics/graphics.h"
#include "platform/mfc/afxwin.h"
#include "script/script.h"
#include "shell/app.h"
#include "shell/shell.h"
#include "shell/shell_calls.h"
#include "support/demo_images.h"
#include "support/headless_run.h"
#include "support/state_run.h"

namespace {

using demoimg::Image;

const std::string kDemo = std::string(VELUNOR_BIN_DIR) + "/demo";

void StartDemoScript() {
    // The first palette restore captures the colours text is drawn in, as the logo scene does.
    RestorePalette();
    LoadEventFile("TW_DEMO.DAT");
    GotoLabel(0);
    g_GameMode = kModeEvent;
}

using DemoRun = headless::Run;

// Each change of the interpreter's and the typewriter's states, and of the text on show, is a log
// line ("state: ..."), for the input script's waits.
void NoteTypewriter() {
    static std::string last;
    const std::string line = std::string("state: script ") + staterun::Named(g_ScriptState.load()) +
                             " message " + staterun::Named(g_MessageState) + ".";
    if (line != last) {
        last = line;
        host::Current().Log(line);
    }
}

// The whole program in a child process, in the demo game folder, with the input script.
DemoRun RunDemo(const std::string& input) {
    DemoRun r;
    headless::RunInto(r, kDemo, input, 3000, [](const std::string&) {
        g_ShellCalls.SceneModeTick = StartDemoScript;
        g_ShellCalls.EventModeTick = [] {
            ScriptTick();
            NoteTypewriter();
        };
    });
    return r;
}

using headless::After;
using headless::When;

// The input: the first page waits (three captures for the prompt's blink), a click breaks the page,
// a click ends the text; then the timed text and the last one come with no click until the end.
// Each step waits for the typewriter's state it needs.
const std::string kInput = When("message MessagePageWait") + After(111, "png page1a") +
                           After(121, "png page1b") + After(131, "png page1c") + After(141, "down left") +
                           After(143, "up left") + When("message MessageEndWait") + After(57, "png page2") +
                           After(67, "down left") + After(69, "up left") + When("message MessageTimedEnd") +
                           After(31, "png timed") + When("message MessageEndWait") + After(99, "png limit") +
                           After(109, "down left") + After(111, "up left");

// Pixels of the window's text colours in a rectangle of a capture.
struct Ink {
    uint32_t text, shadow;  // the palette colours of indexes 255 and 181
    int Count(const Image& im, uint32_t colour, int l, int t, int r, int b) const {
        int n = 0;
        for (int y = t; y < b; ++y)
            for (int x = l; x < r; ++x) n += im.Rgb(x, y) == colour;
        return n;
    }
    int Text(const Image& im, int l, int t, int r, int b) const { return Count(im, text, l, t, r, b); }
    int Plate(const Image& im) const { return Count(im, shadow, 96, 320, 546, 384); }
};

constexpr int kLine1 = 324, kLine2 = 344, kLine3 = 364, kLineH = 18;

Image Capture(const DemoRun& r, const char* name) {
    Image im;
    EXPECT_TRUE(demoimg::ReadPng(r.dir + "/" + name + ".png", &im)) << name;
    return im;
}

Ink InkOf(const Image& im) {
    auto rgb = [&](int i) {
        return uint32_t{im.palette[3 * i]} << 16 | uint32_t{im.palette[3 * i + 1]} << 8 |
               im.palette[3 * i + 2];
    };
    return {rgb(255), rgb(181)};
}

}  // namespace

TEST(TypewriterRun, TheDemoScriptTypesPagesWaitsForClicksAndEndsItsTimedText) {
    DemoRun r = RunDemo(kInput);
    // The script's last instruction ends the game: nothing else stops this run before frame 3000.
    ASSERT_EQ(r.exitCode, 0) << r.log;
    EXPECT_LT(r.frames.size(), 900u) << "the game ended after the last click";
    EXPECT_NE(r.log.find("TW_DEMO.MSG"), std::string::npos) << r.log;
    EXPECT_EQ(r.log.find("not found"), std::string::npos) << r.log;
    EXPECT_EQ(r.log.find("script error"), std::string::npos) << r.log;

    Image page1 = Capture(r, "page1a");
    ASSERT_EQ(page1.width, 640);
    const Ink ink = InkOf(page1);
    ASSERT_NE(ink.text, ink.shadow);
    // The plate "【ＱＯＲ】" with its shadow, the text behind it, wrapped onto three lines.
    EXPECT_GT(ink.Plate(page1), 0);
    EXPECT_GT(ink.Text(page1, 104, kLine1, 184, kLine1 + kLineH), 0) << "the plate's own letters";
    EXPECT_GT(ink.Text(page1, 200, kLine1, 536, kLine1 + kLineH), 0);
    EXPECT_GT(ink.Text(page1, 104, kLine2, 536, kLine2 + kLineH), 0);
    EXPECT_GT(ink.Text(page1, 104, kLine3, 120, kLine3 + kLineH), 0) << "the 49th character";
    EXPECT_EQ(ink.Text(page1, 120, kLine3, 500, kLine3 + kLineH), 0);
    // The prompt at (512, 360) blinks while the page waits.
    int marks = 0;
    for (const char* name : {"page1a", "page1b", "page1c"})
        marks += ink.Text(Capture(r, name), 512, 360, 530, 378) > 0;
    EXPECT_GT(marks, 0);
    EXPECT_LT(marks, 3);

    // The click broke the page: the window was cleared and the next page has no plate.
    Image page2 = Capture(r, "page2");
    EXPECT_EQ(ink.Plate(page2), 0);
    EXPECT_GT(ink.Text(page2, 104, kLine1, 120, kLine1 + kLineH), 0) << "at the line start";
    EXPECT_GT(ink.Text(page2, 104, kLine2, 536, kLine2 + kLineH), 0);
    EXPECT_EQ(ink.Text(page2, 104, kLine3, 500, kLine3 + kLineH), 0);

    // The second text, typed in full, waits for nobody.
    Image timed = Capture(r, "timed");
    EXPECT_GT(ink.Plate(timed), 0);
    EXPECT_GT(ink.Text(timed, 184, kLine1, 408, kLine1 + kLineH), 0);
    EXPECT_EQ(ink.Text(timed, 408, kLine1, 546, kLine1 + kLineH), 0) << "its 14 characters end at 408";
    EXPECT_EQ(ink.Text(timed, 96, kLine2, 546, 384), 0);

    // It closed by itself and the last text, found at the end of the search window, fills a line.
    Image limit = Capture(r, "limit");
    EXPECT_GT(ink.Plate(limit), 0);
    EXPECT_GT(ink.Text(limit, 420, kLine1, 536, kLine1 + kLineH), 0);
    EXPECT_GT(ink.Text(limit, 104, kLine2, 120, kLine2 + kLineH), 0);
    EXPECT_EQ(ink.Text(limit, 104, kLine3, 500, kLine3 + kLineH), 0);
}

TEST(TypewriterRun, TwoRunsPresentTheSameFrames) {
    DemoRun a = RunDemo(kInput);
    DemoRun b = RunDemo(kInput);
    ASSERT_EQ(a.exitCode, 0) << a.log;
    ASSERT_GT(a.frames.size(), 800u);
    EXPECT_EQ(a.frames, b.frames);
}

// The demo's message file as the archive holds it: the entry whose marker stands at offset 16,382 is
// found, the one behind it is not.
TEST(TypewriterRun, TheDemoMessageFileHasAnEntryAtTheEndOfTheSearchWindow) {
    ASSERT_EQ(OpenArchive((kDemo + "/qor1.quv").c_str()), kFileOk);
    LoadMessageFile("TW_DEMO.MSG");
    CloseArchive((kDemo + "/qor1.quv").c_str());
    ASSERT_NE(g_MessageBuffer, nullptr);
    struct Case {
        uint32_t number;
        bool found;
        uint32_t offset;
    } cases[] = {{0x0001, true, 7}, {0x0002, true, 0}, {0x0003, true, 16382 + 7}, {0x0004, false, 0}};
    for (const Case& c : cases) {
        g_TextNumber = c.number;
        EXPECT_EQ(FindMessage(), c.found) << c.number;
        if (c.found && c.offset) {
            EXPECT_EQ(g_MessageOffset, c.offset) << c.number;
        }
    }
    g_TextNumber = 0;
    FreeMessageBuffers();
}
