// The demo script FAMILY.DAT in the real frame loop on the headless host: texts, pictures, layers,
// sprites, choices, walks, flags, the clock and lists, one family after another. Each family ends by
// setting its milestone bit in story-flag word 14; the child records the frame at which each bit
// came, and a second run with the same input writes a PNG capture at every milestone and must
// present the same frames. Pixels are not checked here: several families' handlers are still
// placeholders, so the captures are where the pixel checks go once they draw.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "field/field.h"
#include "graphics/graphics.h"
#include "script/script.h"
#include "shell/shell.h"
#include "support/demo_images.h"
#include "support/headless_run.h"

namespace {

const std::string kDemo = std::string(VELUNOR_BIN_DIR) + "/demo";
constexpr int kMilestoneWord = 14;
constexpr int kBranchWord = 13;

struct Milestone {
    uint32_t bit;
    const char* name;
};
const Milestone kMilestones[] = {
    {0x0001, "texts"}, {0x0002, "pictures"}, {0x0004, "layers"}, {0x0008, "sprites"}, {0x0010, "choices"},
    {0x0020, "walks"}, {0x0040, "flags"},    {0x0080, "clock"},  {0x0100, "lists"},   {0x0200, "end"},
};

// The child's record: one line per change of the milestone word, with the frame it came in.
std::string g_RecordPath;
int g_Frames = 0;
uint32_t g_LastMilestones = 0;
void (*g_Present)() = nullptr;

void StartFamilyScript() {
    RestorePalette();  // the text colours, as the logo scene captures them
    g_SaveBlock = {};
    g_Calendar = {4, 2, 10, 0, 1, 0xFFFF};
    g_WalkerFlags = 1;
    g_WalkerPos = {114, 64};
    SelectMapSet(0);
    LoadEventFile("FAMILY.DAT");
    GotoLabel(0);
    g_GameMode = kModeEvent;
}

void StepAndRecord() {
    ScriptTick();
    const uint32_t now = g_SaveBlock.StoryFlags[kMilestoneWord];
    if (now == g_LastMilestones)
        return;
    g_LastMilestones = now;
    if (FILE* f = std::fopen(g_RecordPath.c_str(), "a")) {
        std::fprintf(f, "%d %u %u %u %d %d\n", g_Frames, now, g_SaveBlock.StoryFlags[kBranchWord],
                     g_SaveBlock.StoryFlags[2], g_Calendar.Hour, g_Calendar.Minute);
        std::fclose(f);
    }
}

struct Record {
    int frame = 0;
    uint32_t milestones = 0, branches = 0, flags2 = 0;
    int hour = 0, minute = 0;
};

struct FamilyRun {
    headless::Run run;
    std::vector<Record> records;
};

// The pointer rests on the choice's first item; a click every 40 frames picks it when the menu is up
// and hurries whatever else waits for one.
std::string BaseInput() {
    std::string s = "at 1 move 320 190\n";
    for (int f = 20; f < 3000; f += 40)
        s += "at " + std::to_string(f) + " down left\nat " + std::to_string(f + 2) + " up left\n";
    return s;
}

void RunFamily(FamilyRun& r, const std::string& input) {
    headless::RunInto(r.run, kDemo, input, 4000, [](const std::string& dir) {
        g_RecordPath = dir + "/milestones.txt";
        g_Present = g_ShellCalls.PresentShownPage;
        g_ShellCalls.PresentShownPage = [] {
            ++g_Frames;
            g_Present();
        };
        g_ShellCalls.SceneModeTick = StartFamilyScript;
        g_ShellCalls.EventModeTick = StepAndRecord;
    });
    for (const std::string& line : proc::Lines(proc::ReadFile(r.run.dir + "/milestones.txt"))) {
        Record rec;
        if (std::sscanf(line.c_str(), "%d %u %u %u %d %d", &rec.frame, &rec.milestones, &rec.branches,
                        &rec.flags2, &rec.hour, &rec.minute) == 6)
            r.records.push_back(rec);
    }
}

class ScriptFamilies : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        first_ = new FamilyRun;
        RunFamily(*first_, BaseInput());
        // The second run captures each family in its last frame, just before its milestone.
        std::string input = BaseInput();
        for (size_t i = 0; i < first_->records.size() && i < std::size(kMilestones); ++i)
            input += "at " + std::to_string(std::max(first_->records[i].frame - 1, 1)) + " png " +
                     kMilestones[i].name + "\n";
        second_ = new FamilyRun;
        RunFamily(*second_, input);
    }
    static void TearDownTestSuite() {
        delete first_;
        delete second_;
    }
    static FamilyRun* first_;
    static FamilyRun* second_;
};
FamilyRun* ScriptFamilies::first_ = nullptr;
FamilyRun* ScriptFamilies::second_ = nullptr;

TEST_F(ScriptFamilies, TheScriptReachesEveryMilestoneInOrderAndEndsTheGame) {
    const FamilyRun& r = *first_;
    ASSERT_EQ(r.run.exitCode, 0) << r.run.log;
    EXPECT_EQ(r.run.log.find("script error"), std::string::npos) << r.run.log;
    EXPECT_EQ(r.run.log.find("not found"), std::string::npos) << r.run.log;
    ASSERT_EQ(r.records.size(), std::size(kMilestones)) << r.run.log;
    uint32_t want = 0;
    for (size_t i = 0; i < r.records.size(); ++i) {
        want |= kMilestones[i].bit;
        EXPECT_EQ(r.records[i].milestones, want) << kMilestones[i].name;
        if (i > 0) {
            EXPECT_GE(r.records[i].frame, r.records[i - 1].frame) << kMilestones[i].name;
        }
    }
    EXPECT_LT(r.run.frames.size(), 3900u) << "the game ended before the frame limit";
}

TEST_F(ScriptFamilies, TheBranchesWentTheWayTheStateSays) {
    const FamilyRun& r = *first_;
    ASSERT_EQ(r.records.size(), std::size(kMilestones)) << r.run.log;
    const Record& end = r.records.back();
    EXPECT_EQ(end.branches & 0x0003, 0x0001u) << "the click picked the first item";
    EXPECT_EQ(end.branches & 0xC000, 0u) << "the cleared bits did not jump, the kept ones did";
    EXPECT_EQ(end.flags2, 0x00C0u);
    // The clock was set to 17:50 and moved on 20 minutes: the evening test took the 18:00 branch.
    EXPECT_EQ(end.branches & 0x0300, 0x0200u);
    EXPECT_EQ(end.hour, 18);
    EXPECT_EQ(end.branches & 0x2000, 0u) << "one visit marks a place but ends no tour";
}

TEST_F(ScriptFamilies, TwoRunsPresentTheSameFramesAndTheMilestonesAreCaptured) {
    ASSERT_EQ(first_->run.exitCode, 0) << first_->run.log;
    ASSERT_EQ(second_->run.exitCode, 0) << second_->run.log;
    ASSERT_GT(first_->run.frames.size(), 100u);
    EXPECT_EQ(first_->run.frames, second_->run.frames);
    ASSERT_EQ(second_->records.size(), first_->records.size());
    for (size_t i = 0; i < second_->records.size(); ++i)
        EXPECT_EQ(second_->records[i].frame, first_->records[i].frame);
    // The picture family's capture shows the script's picture 0 (H01.BMP) in the picture window
    // (x 64-575, y 0-303), each pixel where the picture has it.
    demoimg::Image shot, h01;
    ASSERT_TRUE(demoimg::ReadPng(second_->run.dir + "/pictures.png", &shot));
    ASSERT_TRUE(demoimg::ReadArchiveBmp(std::string(VELUNOR_BIN_DIR) + "/demo/qor1.quv", "H01.BMP", &h01));
    for (int y = 8; y < 304; y += 23)
        for (int x = 70; x < 576; x += 29) ASSERT_EQ(shot.Rgb(x, y), h01.Rgb(x, y)) << x << "," << y;
    for (const Milestone& m : kMilestones) {
        demoimg::Image im;
        EXPECT_TRUE(demoimg::ReadPng(second_->run.dir + "/" + m.name + ".png", &im)) << m.name;
        EXPECT_EQ(im.width, 640) << m.name;
    }
}

}  // namespace
