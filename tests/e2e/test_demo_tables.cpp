// The demo archive holds every picture the script tables name, in the one palette and at the sizes
// their descriptors need: full-screen pictures without their key colour, layers on their key with
// something left to draw at their positions, sprite sheets that hold every descriptor's cels, and the
// builder draws them the same every run.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "script/script_tables.h"
#include "support/demo_images.h"
#include "support/fake_host.h"
#include "unit/quv_test_util.h"

namespace {

using demoimg::Image;

const std::string kArchive = std::string(VELUNOR_BIN_DIR) + "/demo/qor1.quv";

// Gathers every full-screen picture name: the fixed PictureNames, then each map's place pictures.
// For maps 0 and 1, PlacePicture is asked for index 0, 1, 2 and so on until it returns null.
// Repeats fall together in the set, so the count of 49 checked below counts distinct names.
std::set<std::string> FullScreenNames() {
    std::set<std::string> names(std::begin(PictureNames), std::end(PictureNames));
    for (int map = 0; map < 2; ++map)
        for (int a = 0; PlacePicture(map, a); ++a) names.insert(PlacePicture(map, a));
    return names;
}

// AnimSheetNames has null entries, and they are skipped. A sheet shared by several descriptors
// appears once.
std::set<std::string> SheetNames() {
    std::set<std::string> names;
    for (const char* n : AnimSheetNames)
        if (n)
            names.insert(n);
    return names;
}

class DemoTables : public ::testing::Test {
  protected:
    // Reads every picture the tables name, once for the whole suite, with Mouse.BMP added as the
    // palette reference. A name that fails to read is simply left out of pictures_, so each test
    // reports it through Get rather than the setup failing.
    static void SetUpTestSuite() {
        testhost::ScopedHost rec;
        ASSERT_EQ(OpenArchive(kArchive.c_str()), kFileOk);
        std::set<std::string> all = FullScreenNames();
        for (const LayerDesc& d : LayerRecords) all.insert(d.file);
        for (const std::string& n : SheetNames()) all.insert(n);
        all.insert("Mouse.BMP");
        for (const std::string& n : all) {
            Image im;
            if (demoimg::ReadBmpMember(n.c_str(), &im))
                pictures_[n] = im;
        }
        CloseArchive(kArchive.c_str());
    }
    static void TearDownTestSuite() { pictures_.clear(); }
    // Returns null, after recording a failure, for a name that was not read. Any picture it does
    // return has also been checked against the cursor's palette.
    static const Image* Get(const std::string& name) {
        auto it = pictures_.find(name);
        EXPECT_NE(it, pictures_.end()) << name << " is not in the demo archive";
        if (it == pictures_.end())
            return nullptr;
        EXPECT_EQ(it->second.palette, pictures_["Mouse.BMP"].palette) << name << " has another palette";
        return &it->second;
    }
    static std::map<std::string, Image> pictures_;
};
std::map<std::string, Image> DemoTables::pictures_;

TEST_F(DemoTables, FullScreenPicturesFillThePlayAreaWithoutTheirKey) {
    EXPECT_EQ(FullScreenNames().size(), 49u);
    for (const std::string& n : FullScreenNames()) {
        const Image* p = Get(n);
        if (!p)
            continue;
        EXPECT_EQ(p->width, 640) << n;
        EXPECT_EQ(p->height, 400) << n;
        // Index 255 (white) is the key of full-screen pictures. Index 1 must not appear in them
        // either.
        int white = 0, one = 0;
        for (uint8_t v : p->indexes) {
            white += v == 255;
            one += v == 1;
        }
        EXPECT_EQ(white, 0) << n << ": white is the key of full-screen pictures";
        EXPECT_EQ(one, 0) << n;
    }
}

TEST_F(DemoTables, LayersSitOnTheirKeyAndKeepSomethingToDrawAtTheirPositions) {
    for (const LayerDesc& d : LayerRecords) {
        const Image* p = Get(d.file);
        if (!p)
            continue;
        SCOPED_TRACE(d.file);
        EXPECT_LE(p->width, 640);
        EXPECT_LE(p->height, 400);
        EXPECT_EQ(p->At(0, 0), d.key) << "the key shows around the layer";
        // Left of the screen edge the layer loses -x columns; opaque ones must be left.
        const int cut = d.pos < 0 ? -(d.pos % 80) * 8 : 0;
        int opaque = 0;
        for (int y = 0; y < p->height; ++y)
            for (int x = cut; x < p->width; ++x) opaque += p->At(x, y) != d.key && p->At(x, y) != 255;
        EXPECT_GT(opaque, 100) << "at position " << d.pos;
    }
}

TEST_F(DemoTables, SheetsHoldEveryDescriptorsCelsAndTheirOwnKey) {
    for (const std::string& n : SheetNames()) {
        const Image* p = Get(n);
        if (!p)
            continue;
        SCOPED_TRACE(n);
        for (int i = 0; i < kAnimDescCount; ++i) {
            const AnimDesc& a = AnimDescs[i].anim;
            // Every descriptor is checked against every sheet. sheetPos % 80 is the start column
            // in 8-pixel units, and sheetPos / 80 is the start row in pixels. Example: sheetPos
            // 165, three cels 10 units wide needs a width of at least 40 + 240 = 280 and a height
            // of at least 2 + celHeight.
            EXPECT_GE(p->width, (a.sheetPos % 80) * 8 + a.celCount * a.celWidth * 8) << "descriptor " << i;
            EXPECT_GE(p->height, a.sheetPos / 80 + a.celHeight) << "descriptor " << i;
        }
        // The descriptor of the sheet's own number keys it; its cels each hold a figure.
        int own = 0;
        while (!AnimSheetNames[own] || n != AnimSheetNames[own]) ++own;
        const AnimDescKeyed& d = AnimDescs[own];
        EXPECT_EQ(p->At(400, 384), d.key);
        if (n == "MA01.BMP" || n == "MA08.BMP" || n == "MA32.BMP")
            continue;  // laid out for their sprite sets, below
        // Cel c spans columns sx + c*w up to sx + (c+1)*w, over celHeight rows from sy.
        const int w = d.anim.celWidth * 8, sx = (d.anim.sheetPos % 80) * 8, sy = d.anim.sheetPos / 80;
        for (int c = 0; c < d.anim.celCount; ++c) {
            int opaque = 0;
            for (int y = sy; y < sy + d.anim.celHeight; ++y)
                for (int x = sx + c * w; x < sx + (c + 1) * w; ++x) opaque += p->At(x, y) != d.key;
            EXPECT_GT(opaque, 20) << "cel " << c << " of descriptor " << own;
        }
    }
}

TEST_F(DemoTables, TheSpriteSetSheetsHaveAFigureInEveryCelTheirLoadersCut) {
    // The sprite-set sheets are cut from x 0 in rows of equal-width cels, keyed on 63. Each row is
    // its y, its cel size and its cel count.
    struct Row {
        const char* sheet;
        int y, w, h, cels;
    } rows[] = {{"MA01.BMP", 0, 96, 48, 3},   {"MA01.BMP", 80, 96, 80, 3}, {"MA01.BMP", 160, 96, 80, 3},
                {"MA08.BMP", 0, 80, 64, 4},   {"MA08.BMP", 64, 80, 64, 4}, {"MA08.BMP", 128, 80, 64, 4},
                {"MA08.BMP", 192, 80, 64, 4}, {"MA32.BMP", 0, 80, 80, 4},  {"MA32.BMP", 80, 80, 80, 4},
                {"MA32.BMP", 240, 80, 80, 3}, {"MA32.BMP", 320, 80, 80, 1}};
    for (const Row& r : rows) {
        const Image* p = Get(r.sheet);
        if (!p)
            continue;
        for (int c = 0; c < r.cels; ++c) {
            int opaque = 0;
            for (int y = r.y; y < r.y + r.h; ++y)
                for (int x = c * r.w; x < (c + 1) * r.w; ++x) opaque += p->At(x, y) != 63;
            EXPECT_GT(opaque, 100) << r.sheet << " row " << r.y << " cel " << c;
        }
    }
}

// Runs the demo_pictures builder twice, into folders a and b given as relative paths. The same
// output bytes both times shows the builder is deterministic. Decoding run a's files and comparing
// their indexes with the archived pictures ties the archive to the builder. Only the pictures read
// in the setup are compared.
TEST_F(DemoTables, TheBuilderDrawsThemTheSameEveryRun) {
    const std::string bin = VELUNOR_BIN_DIR;
    quvtest::ScratchFolder dir;
    for (const char* run : {"a", "b"}) {
        const std::string cmd = "mkdir -p " + std::string(run) + " && " + bin + "/demo_pictures " + run;
        ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    }
    for (const auto& [name, archived] : pictures_) {
        const quvtest::Bytes a = quvtest::ReadFile("a/" + name), b = quvtest::ReadFile("b/" + name);
        ASSERT_FALSE(a.empty()) << name;
        EXPECT_TRUE(a == b) << name << " differs between two runs";
        Image drawn;
        ASSERT_TRUE(demoimg::ReadBmpMember(("a/" + name).c_str(), &drawn)) << name;
        EXPECT_EQ(drawn.indexes, archived.indexes) << name << " differs from the archive's";
    }
}

}  // namespace
