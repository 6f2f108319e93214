// The game on the headless host with the demo data set: the pages come up with the palette of
// "Mouse.BMP", every shared picture loads, and each presented frame carries the cursor picture at the
// clamped pointer over the logo.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "filemgr/filemgr.h"
#include "support/demo_images.h"
#include "support/process.h"

namespace {

const std::string kExe = std::string(VELUNOR_BIN_DIR) + "/velunor";
const std::string kDemo = std::string(VELUNOR_BIN_DIR) + "/demo";

using demoimg::Image;
using demoimg::ReadPng;

struct DemoResult {
    proc::TempFolder folder;
    int exitCode = -1;
    std::string dir, log;
    std::vector<std::string> frames;
};

DemoResult RunDemo(const std::string& script) {
    DemoResult r;
    r.dir = r.folder.path();
    proc::WriteFile(r.dir + "/input.txt", script);
    r.exitCode = proc::Run(kExe, kDemo,
                           {{"VELUNOR_HOST", "headless"},
                            {"VELUNOR_INPUT", r.dir + "/input.txt"},
                            {"VELUNOR_LOG", r.dir + "/log.txt"},
                            {"VELUNOR_FRAMES", r.dir + "/frames.txt"},
                            {"VELUNOR_PNG", r.dir}});
    r.log = proc::ReadFile(r.dir + "/log.txt");
    r.frames = proc::Lines(proc::ReadFile(r.dir + "/frames.txt"));
    return r;
}

class DemoRun : public ::testing::Test {
  protected:
    void SetUp() override {
        const std::string archive = kDemo + "/qor1.quv";
        ASSERT_TRUE(demoimg::ReadArchiveBmp(archive, "Mouse.BMP", &cursor_)) << "no Mouse.BMP in the demo";
        ASSERT_TRUE(demoimg::ReadArchiveBmp(archive, "GMF.BMP", &logo_)) << "no GMF.BMP in the demo";
    }

    // The cursor picture must sit with its top-left pixel at (x, y): every pixel of it that is not
    // transparent (indexes 0 and 1) shows in its palette colour, the rest shows the logo under it.
    void ExpectCursorAt(const Image& im, int x, int y) {
        ASSERT_EQ(im.palette, cursor_.palette) << "the frame is not shown in the demo palette";
        for (int cy = -1; cy <= cursor_.height; ++cy)
            for (int cx = -1; cx <= cursor_.width; ++cx) {
                int px = x + cx, py = y + cy;
                if (px < 0 || py < 0 || px >= im.width || py >= im.height)
                    continue;
                bool inside = cx >= 0 && cy >= 0 && cx < cursor_.width && cy < cursor_.height;
                uint8_t index = inside ? cursor_.indexes[static_cast<size_t>(cy) * cursor_.width + cx] : 0;
                uint32_t want = index > 1 ? cursor_.Colour(index) : logo_.Rgb(px, py);
                ASSERT_EQ(im.Rgb(px, py), want) << "at " << px << "," << py;
            }
    }

    Image cursor_;
    Image logo_;
};

TEST_F(DemoRun, TheCursorFollowsTheScriptedPointerClampedToTheScreen) {
    ASSERT_GT(cursor_.indexes.at(0), 1) << "the demo cursor's tip must be its top-left pixel";
    DemoResult r = RunDemo(
        "at 5 png start\n"
        "at 20 move 300 200\nat 21 png middle\n"
        "at 30 move 700 470\nat 31 png corner\n"
        "at 40 move -5 -9\nat 41 png origin\n"
        "at 80 key 1\n");  // the logo ignores keys; the title menu reads Esc
    ASSERT_EQ(r.exitCode, 0) << r.log;
    struct Shot {
        const char* name;
        int x, y;
    } shots[] = {{"start", 0, 0}, {"middle", 300, 200}, {"corner", 620, 460}, {"origin", 0, 0}};
    for (const Shot& s : shots) {
        SCOPED_TRACE(s.name);
        Image im;
        ASSERT_TRUE(demoimg::ReadPng(r.dir + "/" + s.name + ".png", &im));
        ASSERT_EQ(im.width, 640);
        ASSERT_EQ(im.height, 480);
        ExpectCursorAt(im, s.x, s.y);
    }
}

TEST_F(DemoRun, EverySharedPictureLoadsFromTheDemoArchive) {
    DemoResult r = RunDemo("at 80 key 1\n");
    ASSERT_EQ(r.exitCode, 0) << r.log;
    EXPECT_EQ(r.log.find("失敗"), std::string::npos) << r.log;
    EXPECT_EQ(r.log.find("DirectDraw Error"), std::string::npos) << r.log;
    EXPECT_EQ(r.log.find("Bad picture header"), std::string::npos) << r.log;
    // 81 frames of play (the logo, then the title menu), then the teardown's wait.
    EXPECT_GE(r.frames.size(), 81u + 25u);
}

TEST_F(DemoRun, TwoRunsPresentTheSameFrames) {
    const char* script = "at 3 move 100 100\nat 9 move 640 10\nat 12 down left\nat 13 up left\nat 80 key 1\n";
    DemoResult a = RunDemo(script);
    DemoResult b = RunDemo(script);
    ASSERT_EQ(a.exitCode, 0) << a.log;
    ASSERT_EQ(b.exitCode, 0) << b.log;
    ASSERT_GT(a.frames.size(), 80u);
    EXPECT_EQ(a.frames, b.frames);
    EXPECT_EQ(a.log, b.log);
    // The pointer moved, so not every frame is the same picture.
    std::set<std::string> hashes;
    for (const std::string& f : a.frames) hashes.insert(f.substr(f.rfind(' ') + 1));
    EXPECT_GE(hashes.size(), 3u);
}

TEST_F(DemoRun, TheTeardownPlaysMusicSixFromTheDisc) {
    DemoResult r = RunDemo("at 10 key 1\n");
    ASSERT_EQ(r.exitCode, 0) << r.log;
    // Music 6 is track 2, played once from its start.
    size_t play = r.log.find("play from 02:00:00:00 to 03:00:00:00");
    EXPECT_NE(play, std::string::npos) << r.log;
    EXPECT_EQ(r.log.find("play from 02:00:00:00", play + 1), std::string::npos) << r.log;
}

}  // namespace
