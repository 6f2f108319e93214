// The gallery's picture scenes on the headless host with the demo data: from the title menu (the
// unlock file's bit 0 set) into the gallery, portraits 5 to 10 picked one after another, each scene
// replayed to its end and back to the portraits (the last one back to the gallery menu), then the
// title again. Each scene sets a bit in a story-flag word of its own (words 9 to 14) at every step;
// the child records the frame at which each bit came, and a second run with the same input writes a
// PNG capture a few frames after every step and must present the same frames. The captures are
// checked against the demo's own pictures: GP_ROOM.BMP, GP_DUSK.BMP, the layer pictures, the sprite
// sheets and the cursor, pixel by pixel where each must show.
#include <gtest/gtest.h>

#include <bit>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "script/script.h"
#include "scenes/scenes.h"
#include "shell/shell.h"
#include "shell/shell_calls.h"
#include "support/demo_images.h"
#include "support/headless_run.h"
#include "support/state_run.h"
#include "support/process.h"

namespace {

using demoimg::Image;

const std::string kDemo = std::string(VELUNOR_BIN_DIR) + "/demo";
const std::string kArchive = kDemo + "/qor1.quv";
constexpr int kFirstWord = 9;  // portrait 5's word; portrait 10's is 14
constexpr int kScenes = 6;

// ---- the child's record ------------------------------------------------------------------------

std::string g_RecordPath;
int g_Frames = 0;
uint32_t g_Last[kScenes] = {};
void (*g_Present)() = nullptr;
void (*g_SceneTick)() = nullptr;

int g_LastState = -1;
void TickAndRecord() {
    g_SceneTick();
    // The scene modes and the gallery's states are also log lines, for the input script's waits.
    headless::NoteSceneMode();
    if (g_GalleryState != g_LastState) {
        g_LastState = g_GalleryState;
        host::Current().Log(std::string("state: gallery ") + staterun::Named(g_GalleryState) + ".");
        if (FILE* f = std::fopen(g_RecordPath.c_str(), "a")) {
            std::fprintf(f, "%d -1 %d\n", g_Frames, g_LastState);
            std::fclose(f);
        }
    }
    for (int s = 0; s < kScenes; ++s) {
        const uint32_t now = g_SaveBlock.StoryFlags[kFirstWord + s];
        if (now == g_Last[s])
            continue;
        g_Last[s] = now;
        if (FILE* f = std::fopen(g_RecordPath.c_str(), "a")) {
            std::fprintf(f, "%d %d %u\n", g_Frames, s, now);
            std::fclose(f);
        }
    }
}

struct Step {
    int frame = 0, scene = 0;
    uint32_t bits = 0;
};

struct GalleryRun {
    headless::Run run;
    std::vector<Step> steps;
};

void RunGallery(GalleryRun& r, const std::string& input) {
    const std::string game = r.run.folder.path() + "/game";
    std::filesystem::create_directories(game);
    std::filesystem::copy_file(kArchive, game + "/qor1.quv");
    proc::WriteFile(game + "/FLAG0", std::string(1, '\x01'));
    r.run.timeoutSeconds = 300;
    headless::RunInto(r.run, game, input, 6000, [](const std::string& dir) {
        g_RecordPath = dir + "/steps.txt";
        g_Present = g_ShellCalls.PresentShownPage;
        g_ShellCalls.PresentShownPage = [] {
            ++g_Frames;
            g_Present();
        };
        g_SceneTick = g_ShellCalls.SceneModeTick;
        g_ShellCalls.SceneModeTick = TickAndRecord;
    });
    for (const std::string& line : proc::Lines(proc::ReadFile(r.run.dir + "/steps.txt"))) {
        Step s;
        if (std::sscanf(line.c_str(), "%d %d %u", &s.frame, &s.scene, &s.bits) == 3)
            r.steps.push_back(s);
    }
}

// ---- the input -----------------------------------------------------------------------------------

using headless::After;
using headless::When;

// A click f frames after the last wait met: the pointer there four frames before, the button held two.
std::string Click(int f, int x, int y, const char* button = "left") {
    return After(f - 4, "move " + std::to_string(x) + " " + std::to_string(y)) +
           After(f, std::string("down ") + button) + After(f + 2, std::string("up ") + button);
}

struct Pick {
    int after, x, y;  // the frames after the portraits take clicks, the portrait's middle
};
// Title item 2 (the gallery), its first item, then each portrait (its middle) a while after the
// portraits are back from the scene before. Scene 8 waits for a click, scene 10 for two choices;
// the pointer rests on the first item of its menu. Each click is timed from the state it needs.
const Pick kPortraits[kScenes] = {
    {78, 413, 200}, {31, 561, 250}, {30, 168, 340}, {35, 267, 340}, {53, 362, 330}, {29, 472, 320},
};
// The clicks a replay waits for, from its start: portrait 4's scene 8 and portrait 6's scene 10.
std::string ReplayClicks(int portrait) {
    if (portrait == 3)
        return Click(389, 362, 330);
    if (portrait == 5)
        return Click(139, 320, 190) + Click(199, 320, 190);
    return {};
}

// With `shots`, the gallery menu once the replays are over and the title after it are captured.
std::string BaseInput(bool shots = false) {
    std::string s = When(headless::SceneReached(kSceneTitleMenuInput)) + Click(30, 430, 130 + 48 * 2) +
                    When("gallery GalleryMenuInput") + Click(17, 320, 152);
    for (int i = 0; i < kScenes; ++i)
        s += When("gallery GalleryPortraitInput") +
             Click(kPortraits[i].after, kPortraits[i].x, kPortraits[i].y) + When("gallery GalleryRunScript") +
             ReplayClicks(i);
    // Back at the gallery's menu: a right click to the title, Esc there.
    s += When("gallery GalleryMenuInput") + (shots ? After(43, "png menu") : std::string()) +
         Click(63, 600, 300, "right") + When(headless::SceneReached(kSceneTitleMenuInput)) +
         (shots ? After(78, "png title") : std::string()) + After(98, "key 1");
    return s;
}

// A step's captures: just after its bit came (the text has begun), a little later, and once its text
// is typed.
constexpr int kEarly = 3, kMid = 13, kLate = 60;
std::string ShotName(int scene, int bit, int after) {
    return "s" + std::to_string(scene) + "b" + std::to_string(bit) + "_" + std::to_string(after);
}

// ---- the checks ----------------------------------------------------------------------------------

// Pixels of `pic`'s block (x0, y0, w, h) drawn at (ax, ay) that the capture does not show. Pixels of
// the key are left out, or, given a background picture, must show that picture's pixel there.
int Mismatches(const Image& shot, const Image& pic, int x0, int y0, int w, int h, int ax, int ay,
               int key = -1, const Image* bg = nullptr) {
    int bad = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int sx = ax + x, sy = ay + y;
            if (sx >= shot.width || sy >= shot.height)
                continue;
            const bool keyed = key >= 0 && pic.At(x0 + x, y0 + y) == key;
            if (keyed && !bg)
                continue;
            const uint32_t want = keyed ? bg->Rgb(sx, sy) : pic.Rgb(x0 + x, y0 + y);
            bad += shot.Rgb(sx, sy) != want ? 1 : 0;
        }
    return bad;
}

// The picture's block in the same place.
int Differs(const Image& shot, const Image& pic, int x0, int y0, int w, int h) {
    return Mismatches(shot, pic, x0, y0, w, h, x0, y0);
}

int NotBlack(const Image& shot, int x0, int y0, int w, int h) {
    int n = 0;
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x) n += shot.Rgb(x, y) != 0 ? 1 : 0;
    return n;
}

// Which of a sheet row's cels shows whole (every pixel but its key) at (ax, ay); -1 for none.
int CelShown(const Image& shot, const Image& sheet, int key, int rowY, int w, int h, int cels, int ax,
             int ay) {
    for (int k = 0; k < cels; ++k)
        if (Mismatches(shot, sheet, k * w, rowY, w, h, ax, ay, key) == 0)
            return k;
    return -1;
}

// The play area above the message window.
constexpr int kTop = 300;

struct Pictures {
    Image room, dusk, cels, mc01, mc02, ma08, ma32, mouse;
};

class GalleryPictures : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        pics_ = new Pictures;
        ok_ = demoimg::ReadArchiveBmp(kArchive, "GP_ROOM.BMP", &pics_->room) &&
              demoimg::ReadArchiveBmp(kArchive, "GP_DUSK.BMP", &pics_->dusk) &&
              demoimg::ReadArchiveBmp(kArchive, "GP_CELS.BMP", &pics_->cels) &&
              demoimg::ReadArchiveBmp(kArchive, "MC01.BMP", &pics_->mc01) &&
              demoimg::ReadArchiveBmp(kArchive, "MC02.BMP", &pics_->mc02) &&
              demoimg::ReadArchiveBmp(kArchive, "MA08.BMP", &pics_->ma08) &&
              demoimg::ReadArchiveBmp(kArchive, "MA32.BMP", &pics_->ma32) &&
              demoimg::ReadArchiveBmp(kArchive, "Mouse.BMP", &pics_->mouse);
        first_ = new GalleryRun;
        RunGallery(*first_, BaseInput());
        std::string input = BaseInput(true);
        for (const Step& st : first_->steps) {
            if (st.scene < 0)
                continue;
            const int bit = StepIndex(st.bits);
            for (int after : {kEarly, kMid, kLate})
                input += "at " + std::to_string(st.frame + after) + " png " + ShotName(st.scene, bit, after) +
                         "\n";
        }
        second_ = new GalleryRun;
        RunGallery(*second_, input);
    }
    static void TearDownTestSuite() {
        delete first_;
        delete second_;
        delete pics_;
    }
    // The newest step of a scene: its word holds bits 0 to n-1 once step n-1 has come.
    static int StepIndex(uint32_t bits) { return std::bit_width(bits) - 1; }
    static Image Shot(int scene, int bit, int after = kLate) {
        Image im;
        const std::string name = ShotName(scene, bit, after);
        EXPECT_TRUE(demoimg::ReadPng(second_->run.dir + "/" + name + ".png", &im)) << name;
        if (im.width != 640 || im.height != 480) {
            im.width = 640;
            im.height = 480;
            im.indexes.assign(640 * 480, 0);
            im.palette.assign(768, 0);
        }
        return im;
    }
    static GalleryRun* first_;
    static GalleryRun* second_;
    static Pictures* pics_;
    static bool ok_;
};
GalleryRun* GalleryPictures::first_ = nullptr;
GalleryRun* GalleryPictures::second_ = nullptr;
Pictures* GalleryPictures::pics_ = nullptr;
bool GalleryPictures::ok_ = false;

}  // namespace

TEST_F(GalleryPictures, EveryPortraitsSceneRunsAllItsStepsInOrderAndComesBack) {
    const GalleryRun& r = *first_;
    ASSERT_EQ(r.run.exitCode, 0) << r.run.log;
    ASSERT_TRUE(ok_) << "the demo pictures are in the archive";
    EXPECT_EQ(r.run.log.find("script error"), std::string::npos) << r.run.log;
    EXPECT_EQ(r.run.log.find("not found"), std::string::npos) << r.run.log;
    EXPECT_EQ(r.run.log.find("失敗"), std::string::npos) << r.run.log;
    const char* const files[kScenes] = {"GR_SAKI", "GR_DOMI", "GR_SAO", "GR_RUMI", "GR_RINA", "GR_KAO"};
    for (const char* f : files)
        EXPECT_NE(r.run.log.find(std::string("載入事件檔 ") + f + ".DAT"), std::string::npos) << f;
    // Steps per scene; each scene's word gains its bits one by one, in order, and the scenes follow
    // one another: a scene ends (the gallery back at the portraits) before the next one starts.
    const int stepCount[kScenes] = {5, 5, 5, 5, 4, 3};
    int scene = 0, bits = 0, lastFrame = 0;
    std::vector<int> gallery;  // the gallery's states in order
    for (const Step& st : r.steps) {
        EXPECT_GE(st.frame, lastFrame);
        lastFrame = st.frame;
        if (st.scene < 0) {
            gallery.push_back(static_cast<int>(st.bits));
            continue;
        }
        if (bits == stepCount[scene]) {
            ++scene;
            bits = 0;
        }
        ASSERT_EQ(st.scene, scene) << "frame " << st.frame;
        ++bits;
        EXPECT_EQ(st.bits, (1u << bits) - 1) << "scene " << scene;
    }
    EXPECT_EQ(scene, kScenes - 1);
    EXPECT_EQ(bits, stepCount[kScenes - 1]);
    // Menu, portraits, and five replays back to the portraits (2 -> 3 -> 4 each), the last one back
    // to the gallery menu (0 -> 1), from which the right click leaves to the title (0).
    const std::vector<int> want = {0, 1, 2, 3, 4, 2, 3, 4, 2, 3, 4, 2, 3, 4, 2, 3, 4, 2, 3, 4, 0, 1, 0};
    EXPECT_EQ(gallery, want);
}

TEST_F(GalleryPictures, TwoRunsPresentTheSameFrames) {
    ASSERT_EQ(first_->run.exitCode, 0) << first_->run.log;
    ASSERT_EQ(second_->run.exitCode, 0) << second_->run.log;
    ASSERT_GT(first_->run.frames.size(), 3000u);
    EXPECT_EQ(first_->run.frames, second_->run.frames);
    ASSERT_EQ(first_->steps.size(), second_->steps.size());
    for (size_t i = 0; i < first_->steps.size(); ++i)
        EXPECT_EQ(first_->steps[i].frame, second_->steps[i].frame);
}

// Portrait 5: pictures by name on either page, the pages swapped, copied and cleared, the cursor.
TEST_F(GalleryPictures, SakiDrawsOnEitherPageAndShowsWhatEachHolds) {
    const Pictures& p = *pics_;
    EXPECT_EQ(Differs(Shot(0, 0), p.room, 0, 0, 640, kTop), 0) << "the room, drawn hidden, then shown";
    EXPECT_EQ(Differs(Shot(0, 1), p.dusk, 0, 0, 640, kTop), 0) << "the street on the shown page";
    EXPECT_EQ(NotBlack(Shot(0, 2), 0, 0, 640, kTop), 0) << "the other page, cleared";
    // The street's own columns beside the cleared window; the cursor over it at the pointer.
    const Image cleared = Shot(0, 3), hidden = Shot(0, 4);
    const int px = kPortraits[0].x, py = kPortraits[0].y;
    for (const Image* im : {&cleared, &hidden}) {
        EXPECT_EQ(Differs(*im, p.dusk, 0, 0, 64, kTop), 0);
        EXPECT_EQ(Differs(*im, p.dusk, 576, 0, 64, kTop), 0);
    }
    int arrow = 0, bad = 0;
    for (int y = 0; y < p.mouse.height; ++y)
        for (int x = 0; x < p.mouse.width; ++x) {
            const uint8_t i = p.mouse.At(x, y);
            if (i == 0 || i == 1)
                continue;
            ++arrow;
            bad += cleared.Rgb(px + x, py + y) != p.mouse.Rgb(x, y) ? 1 : 0;
        }
    EXPECT_GT(arrow, 50);
    EXPECT_EQ(bad, 0) << "the cursor shows at the pointer";
    EXPECT_EQ(NotBlack(hidden, 64, 0, 512, kTop), 0) << "the window cleared, the cursor hidden again";
    EXPECT_GT(NotBlack(cleared, 64, 0, 512, kTop), 50);
    // Each step's text is typed in the message window, and each is another text.
    for (int b = 0; b < 5; ++b) EXPECT_GT(NotBlack(Shot(0, b), 104, 324, 256, 18), 100) << b;
    EXPECT_NE(Differs(Shot(0, 0), Shot(0, 1), 104, 324, 300, 18), 0);
}

// Portrait 6: the palette calls change no colour; each flash ends on the prepared picture.
TEST_F(GalleryPictures, DomiKeepsThePaletteAndEachFlashEndsOnThePreparedPicture) {
    const Pictures& p = *pics_;
    for (int b = 0; b < 5; ++b) EXPECT_EQ(Shot(1, b).palette, p.mouse.palette) << "step " << b;
    EXPECT_EQ(Differs(Shot(1, 0), p.room, 0, 0, 640, kTop), 0);
    // The flash of the work surface covers the window and the columns right of it.
    const Image work = Shot(1, 1);
    EXPECT_EQ(Differs(work, p.dusk, 64, 0, 576, kTop), 0);
    EXPECT_EQ(Differs(work, p.room, 0, 0, 64, kTop), 0);
    EXPECT_EQ(Differs(Shot(1, 2), p.room, 0, 0, 640, kTop), 0) << "flash A";
    EXPECT_EQ(Differs(Shot(1, 3), p.dusk, 64, 0, 576, kTop), 0) << "flash B, then the other page";
    EXPECT_EQ(Differs(Shot(1, 4), p.room, 64, 0, 576, kTop), 0) << "flash B (op 0x90)";
}

// Portrait 7: layers keyed on 63 over the room, moved, swapped; the play area kept and put back.
TEST_F(GalleryPictures, SaoShowsMovesSwapsAndErasesLayers) {
    const Pictures& p = *pics_;
    const Image first = Shot(2, 0), moved = Shot(2, 1), swapped = Shot(2, 2);
    EXPECT_EQ(Mismatches(first, p.mc01, 0, 0, 320, 200, 0, 0, 63, &p.room), 0);
    EXPECT_EQ(Differs(first, p.room, 0, 200, 640, kTop - 200), 0);
    EXPECT_EQ(Mismatches(moved, p.mc01, 0, 0, 320, 200, 320, 100, 63, &p.room), 0);
    EXPECT_EQ(Differs(moved, p.room, 0, 0, 320, kTop), 0) << "erased where it was";
    EXPECT_EQ(Mismatches(swapped, p.mc02, 0, 0, 320, 200, 0, 0, 63, &p.room), 0);
    EXPECT_EQ(Differs(swapped, p.room, 320, 0, 320, kTop), 0)
        << "the moved layer erased, the swapped one not shown";
    EXPECT_EQ(NotBlack(Shot(2, 3), 0, 0, 640, kTop), 0) << "the page cleared";
    const Image back = Shot(2, 4);
    EXPECT_EQ(Mismatches(back, p.mc02, 0, 0, 320, 200, 0, 0, 63, &p.room), 0) << "the work surface put back";
    EXPECT_EQ(Differs(back, p.room, 320, 0, 320, kTop), 0);
}

// Portrait 8: the sprite sets at (256, 80): a playing figure, a paused one that stays still, MA32's
// figures beside a click wait.
TEST_F(GalleryPictures, RumiPlaysHoldsPausesAndStopsTheSpriteSets) {
    const Pictures& p = *pics_;
    EXPECT_GE(CelShown(Shot(3, 0), p.ma08, 63, 0, 80, 64, 4, 256, 80), 0) << "MA08's first figure";
    const Image paused = Shot(3, 1, kEarly), still = Shot(3, 1, kLate);
    EXPECT_GE(CelShown(paused, p.ma08, 63, 0, 80, 64, 4, 256, 80), 0);
    EXPECT_NE(Differs(Shot(3, 0, kEarly), Shot(3, 0, kMid), 256, 80, 80, 64), 0) << "a playing figure moves";
    EXPECT_EQ(Differs(Shot(3, 1, kMid), paused, 256, 80, 80, 64), 0) << "a paused figure stays still";
    EXPECT_EQ(Differs(still, paused, 256, 80, 80, 64), 0);
    EXPECT_GE(CelShown(Shot(3, 2), p.ma08, 63, 64, 80, 64, 4, 256, 80), 0) << "MA08's second figure";
    // During the click wait channel 0 (MA32's first row) is drawn every 6 ticks and the fourth figure
    // (its row at y 240) plays: one of them is on top.
    for (int after : {kEarly, kLate}) {
        const Image im = Shot(3, 3, after);
        const bool row0 = CelShown(im, p.ma32, 63, 0, 80, 80, 4, 256, 80) >= 0;
        const bool row3 = CelShown(im, p.ma32, 63, 240, 80, 80, 3, 256, 80) >= 0;
        EXPECT_TRUE(row0 || row3) << after;
    }
    EXPECT_NE(Differs(Shot(3, 3, kEarly), Shot(3, 3, kMid), 256, 80, 80, 80), 0) << "they move meanwhile";
    EXPECT_EQ(Differs(Shot(3, 3), p.dusk, 0, 0, 256, kTop), 0) << "the street around the figures";
}

// Portrait 9: GP_CELS.BMP's cels, each one colour of its own, drawn where the script put them.
TEST_F(GalleryPictures, RinaDrawsCelsOnEitherPageMovesThemAndPlaysThemToTheirEnd) {
    const Pictures& p = *pics_;
    const Image hidden = Shot(4, 0), moved = Shot(4, 1), played = Shot(4, 2), ended = Shot(4, 3);
    // The hidden page shown: cel 0 where the record puts it, cel 2 160 pixels right; cel 1 was drawn
    // on the other page.
    EXPECT_EQ(Mismatches(hidden, p.cels, 0, 0, 80, 48, 144, 80, 162, &p.room), 0);
    EXPECT_EQ(Mismatches(hidden, p.cels, 160, 0, 80, 48, 304, 80, 162, &p.room), 0);
    EXPECT_EQ(Differs(hidden, p.room, 224, 80, 80, 48), 0) << "nothing between them";
    EXPECT_EQ(Differs(hidden, p.room, 144, 180, 80, 48), 0);
    EXPECT_EQ(Mismatches(moved, p.cels, 0, 0, 80, 48, 144, 180, 162, &p.room), 0) << "moved 100 rows down";
    EXPECT_EQ(Mismatches(moved, p.cels, 0, 0, 80, 48, 144, 80, 162, &p.room), 0);
    // Row B from the inline descriptors, the second one from the same file by name.
    EXPECT_GE(CelShown(played, p.cels, 162, 48, 64, 64, 4, 400, 200), 0);
    EXPECT_GE(CelShown(played, p.cels, 162, 48, 64, 64, 4, 480, 200), 0);
    // The three-step script drew cels 1, 2 and 0 at the moved place and ended there.
    EXPECT_EQ(Mismatches(ended, p.cels, 0, 0, 80, 48, 144, 180, 162, &p.room), 0);
}

// Portrait 10: the second menu gives back the street it was opened over, since its background was
// grabbed again; then the gallery menu.
TEST_F(GalleryPictures, KaoRegrabsTheMenusBackgroundAndReturnsToTheGalleryMenu) {
    const Pictures& p = *pics_;
    const Image first = Shot(5, 0, kEarly), second = Shot(5, 1, kEarly), after = Shot(5, 2);
    EXPECT_GT(Differs(first, p.room, 272, 168, 112, 72), 100) << "the first menu over the room";
    EXPECT_GT(Differs(second, p.dusk, 272, 168, 112, 72), 100) << "the second menu over the street";
    EXPECT_EQ(Differs(second, p.dusk, 0, 0, 640, 160), 0);
    EXPECT_EQ(Differs(after, p.dusk, 0, 0, 640, kTop), 0) << "the street back under the menu";
    Image menu;
    ASSERT_TRUE(demoimg::ReadPng(second_->run.dir + "/menu.png", &menu));
    EXPECT_GT(NotBlack(menu, 250, 138, 156, 56), 300) << "the gallery menu";
    Image title, item3;
    ASSERT_TRUE(demoimg::ReadPng(second_->run.dir + "/title.png", &title));
    ASSERT_TRUE(demoimg::ReadArchiveBmp(kArchive, "MENUE5.BMP", &item3));
    EXPECT_EQ(Mismatches(title, item3, 0, 0, 260, 44, 176, 104 + 48 * 3), 0) << "back at the title menu";
}
