// The whole program on the headless host with the demo data, its scene step replaced by a small scene
// of its own: a full-screen picture with the status panel, a layer over it, and an animated sprite
// on both. Each stage is captured as PNG and checked pixel for pixel against the archive's pictures;
// two runs present the same frames.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "filemgr/filemgr.h"
#include "graphics/anim.h"
#include "graphics/graphics.h"
#include "platform/mfc/afxwin.h"
#include "script/script_tables.h"
#include "shell/app.h"
#include "shell/shell.h"
#include "shell/shell_calls.h"
#include "support/demo_images.h"
#include "support/headless_run.h"
#include "support/process.h"

namespace {

using demoimg::Image;

const std::string kDemo = std::string(VELUNOR_BIN_DIR) + "/demo";

// The scene, one call a frame: the frame loop has already stepped the sprite channels.
void SceneStep() {
    static int tick = 0;
    ++tick;
    if (tick == 1) {
        DrawOnHiddenPage();
        ShowPicture(PictureNames[0]);
        DrawStatusPanel();
        FlipPages();
        CopyShownToHidden();
    } else if (tick == 5) {
        LayerLoad(0, &LayerRecords[1]);
        LayerCaptureAndShow(0);
    } else if (tick == 10) {
        AnimPlay(AnimLoadKeyed(AnimSheetNames[8], &AnimDescs[5]));
    }
}

struct SceneResult : headless::Run {};

// Frame n is presented after scene call n + 1.
const char* const kScript =
    "at 0 move 620 460\n"
    "at 2 png picture\n"
    "at 6 png layer\n"
    "at 11 png sprite\n"
    "at 24 png later\n"
    "at 60 key 1\n";

SceneResult RunScene() {
    SceneResult r;
    r.dir = r.folder.path();
    headless::RunInto(r, kDemo, kScript, 0,
                      [&](const std::string&) { g_ShellCalls.SceneModeTick = SceneStep; });
    return r;
}

class SceneRun : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        run_ = new SceneResult(RunScene());
        const std::string archive = kDemo + "/qor1.quv";
        ASSERT_EQ(OpenArchive(archive.c_str()), kFileOk);
        for (const char* n :
             {PictureNames[0], LayerRecords[1].file, AnimSheetNames[8], "moji.bmp", "FRAME.BMP"})
            ASSERT_TRUE(demoimg::ReadBmpMember(n, &members_[n])) << n;
        CloseArchive(archive.c_str());
    }
    static void TearDownTestSuite() {
        delete run_;
        run_ = nullptr;
        members_.clear();
    }
    static Image Shot(const char* name) {
        Image im;
        EXPECT_TRUE(demoimg::ReadPng(run_->dir + "/" + name + ".png", &im)) << name;
        return im;
    }
    // The cursor sits at the clamped pointer (620, 460); nothing there is compared.
    static bool UnderCursor(int x, int y) { return x >= 620 && y >= 460; }

    static SceneResult* run_;
    static std::map<std::string, Image> members_;
};
SceneResult* SceneRun::run_ = nullptr;
std::map<std::string, Image> SceneRun::members_;

TEST_F(SceneRun, RunsCleanAndPresentsTheSameFramesTwice) {
    ASSERT_EQ(run_->exitCode, 0) << run_->log;
    EXPECT_EQ(run_->log.find("失敗"), std::string::npos) << run_->log;
    EXPECT_EQ(run_->log.find("DirectDraw Error"), std::string::npos) << run_->log;
    ASSERT_GT(run_->frames.size(), 60u);
    SceneResult again = RunScene();
    ASSERT_EQ(again.exitCode, 0) << again.log;
    EXPECT_EQ(again.frames, run_->frames);
    // The sprite moves: the frames after it was loaded are not all one picture.
    std::set<std::string> hashes;
    for (size_t i = 11; i < 60; ++i) hashes.insert(run_->frames[i].substr(run_->frames[i].rfind(' ') + 1));
    EXPECT_GE(hashes.size(), 3u);
}

TEST_F(SceneRun, ThePictureFillsThePlayAreaUnderTheFrameAndThePanelGlyphs) {
    const Image shot = Shot("picture");
    const Image& pic = members_[PictureNames[0]];
    const Image& frame = members_["FRAME.BMP"];
    ASSERT_EQ(shot.width, 640);
    ASSERT_EQ(pic.width, 640);
    ASSERT_EQ(pic.height, 400);
    EXPECT_EQ(shot.palette, pic.palette);
    // Where the frame is clear and no glyph goes, the picture shows; where the frame draws, the frame.
    for (int y = 0; y < 344; ++y)
        for (int x = 0; x < 640; ++x) {
            const uint8_t want = frame.At(x, y) != 0 ? frame.At(x, y) : pic.At(x, y);
            ASSERT_EQ(shot.At(x, y), want) << x << "," << y;
        }
    // Day 1 of the calendar the program starts with: the small "1" (cel 22) then the day mark (cel 33),
    // each a glyph of its own.
    const Image& moji = members_["moji.bmp"];
    auto glyphAt = [&](int x, int y, const CelRect& c) {
        for (int j = 0; j < c.b - c.t; ++j)
            for (int i = 0; i < c.r - c.l; ++i)
                if (shot.At(x + i, y + j) != moji.At(c.l + i, c.t + j))
                    return false;
        return true;
    };
    EXPECT_TRUE(glyphAt(608, 352, GlyphCels[22]));
    EXPECT_TRUE(glyphAt(616, 352, GlyphCels[33]));
    EXPECT_FALSE(glyphAt(608, 352, GlyphCels[23])) << "the digits are told apart";
    EXPECT_FALSE(glyphAt(616, 352, GlyphCels[32])) << "the day mark is not the month mark";
}

TEST_F(SceneRun, TheLayerCoversOnlyItsOpaquePixels) {
    const Image before = Shot("picture"), shot = Shot("layer");
    const Image& layer = members_[LayerRecords[1].file];
    const int key = LayerRecords[1].key;
    int covered = 0;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
            if (UnderCursor(x, y))
                continue;
            const bool in = x < layer.width && y < layer.height && layer.At(x, y) != key;
            covered += in;
            ASSERT_EQ(shot.At(x, y), in ? layer.At(x, y) : before.At(x, y)) << x << "," << y;
        }
    EXPECT_GT(covered, 1000);
}

TEST_F(SceneRun, TheSpriteDrawsItsCelsOverTheLayerAndNothingElse) {
    const Image under = Shot("layer"), first = Shot("sprite"), later = Shot("later");
    const Image& sheet = members_[AnimSheetNames[8]];
    const AnimDescKeyed& d = AnimDescs[5];
    const int w = d.anim.celWidth * 8, h = d.anim.celHeight;
    const int sx = (d.anim.screenPos % 80) * 8, sy = d.anim.screenPos / 80;
    auto inBlock = [&](int x, int y) { return x >= sx && x < sx + w && y >= sy && y < sy + h; };
    // The first capture holds cel 0 exactly: its opaque pixels over what the layer capture showed.
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
            if (UnderCursor(x, y))
                continue;
            uint8_t want = under.At(x, y);
            if (inBlock(x, y) && sheet.At(x - sx, y - sy) != d.key)
                want = sheet.At(x - sx, y - sy);
            ASSERT_EQ(first.At(x, y), want) << x << "," << y;
        }
    // Later only the block has changed, and it shows the opaque pixels of a later cel.
    int changed = 0;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
            if (UnderCursor(x, y))
                continue;
            if (!inBlock(x, y))
                ASSERT_EQ(later.At(x, y), under.At(x, y)) << x << "," << y;
            else
                changed += later.At(x, y) != first.At(x, y);
        }
    EXPECT_GT(changed, 0);
    bool someCel = false;
    for (int cel = 1; cel < d.anim.celCount && !someCel; ++cel) {
        bool all = true;
        for (int y = 0; y < h && all; ++y)
            for (int x = 0; x < w && all; ++x) {
                const uint8_t v = sheet.At(cel * w + x, y);
                if (v != d.key && later.At(sx + x, sy + y) != v)
                    all = false;
            }
        someCel = all;
    }
    EXPECT_TRUE(someCel) << "the later capture shows one of cels 1-3 whole";
}

}  // namespace
