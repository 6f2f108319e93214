// labels: tsan asan
// The BMP loader and the bitmap surface over files written by ImageMagick and Pillow: the pictures that
// load are compared pixel by pixel, the broken ones are refused with their lines and no surface.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/fxsurface.h"
#include "filemgr/filemgr.h"
#include "unit/test_fxsurface_support.h"

namespace {

// Reference values for one fixture, read from the .rgb and .idx files beside its .bmp. The width
// and height come from the text head of the .rgb file, and rgb holds three bytes per pixel.
// indexes stays empty when no .idx file exists, and then pixels are compared by nearest colour.
struct Expected {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;      // top row first
    std::vector<uint8_t> indexes;  // only for pictures on the display's own palette
};

// Reads through the stream buffer, so the bytes come back raw with no formatting or newline
// handling. A file that cannot be opened gives an empty vector rather than an error.
std::vector<uint8_t> ReadAll(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

// The .rgb file is a text line "width height", a newline, then raw RGB bytes; a 13 by 2 picture
// must carry 78 bytes after the newline or the size check fails. With no newline the result keeps
// width 0, which the caller's ASSERT_GT stops on.
Expected ReadExpected(const std::string& stem) {
    Expected e;
    const auto rgb = ReadAll(stem + ".rgb");
    const auto nl = std::find(rgb.begin(), rgb.end(), '\n');
    EXPECT_NE(nl, rgb.end()) << stem;
    if (nl == rgb.end())
        return e;
    const std::string head(rgb.begin(), nl);
    // Both numbers must be read; anything after them on the header line is ignored.
    EXPECT_EQ(std::sscanf(head.c_str(), "%d %d", &e.width, &e.height), 2);
    e.rgb.assign(nl + 1, rgb.end());
    EXPECT_EQ(e.rgb.size(), size_t(e.width) * e.height * 3) << stem;
    // Left empty when there is no .idx file, which switches the caller to nearest-colour matching.
    e.indexes = ReadAll(stem + ".idx");
    return e;
}

// Runs every test from the BMP fixture folder so pictures open by bare name, and puts the old
// working directory back afterwards.
class FxBitmap : public fx_test::GameDisplay {
  protected:
    // The base SetUp runs first, and the current directory is saved before the chdir so that
    // TearDown can return to it even after a failed test.
    void SetUp() override {
        fx_test::GameDisplay::SetUp();
        char cwd[4096];
        ASSERT_NE(getcwd(cwd, sizeof(cwd)), nullptr);
        oldDir = cwd;
        ASSERT_EQ(chdir(VELUNOR_BMP_FIXTURES), 0);
    }
    // Undoes SetUp in reverse order: directory first, then the base display.
    void TearDown() override {
        EXPECT_EQ(chdir(oldDir.c_str()), 0);
        fx_test::GameDisplay::TearDown();
    }
    std::string oldDir;
};

// Each bitmap is dropped at the end of its iteration, so the final block count shows that every
// picture gave back all it took.
TEST_F(FxBitmap, PicturesFromBothWritersLoadPixelForPixel) {
    const char* names[] = {
        "pil_pal8_w13_own",    // own palette, width 13: indexes exactly
        "pil_pal8_offbits0",   // bfOffBits 0: the rows still follow the table
        "im_pal8_w17",         // ImageMagick's palette order, cube colours: indexes exactly
        "im_pal4_w13",         // 4 bits
        "pil_pal8_w17_other",  // a foreign palette: nearest colours
        "im_rgb24_w17",        // 24 bits, converted
        "pil_rgb24_w13",
    };
    for (const char* stem : names) {
        SCOPED_TRACE(stem);
        const Expected want = ReadExpected(stem);
        ASSERT_GT(want.width, 0);
        // Clears the previous picture's lines so the emptiness check covers only this load.
        capture->lines.clear();
        const std::string file = std::string(stem) + ".bmp";
        auto bmp = std::make_unique<CFxBitmap>(file.c_str());
        ASSERT_EQ(bmp->IsCreated(), 1);
        EXPECT_TRUE(Lines().empty());
        ASSERT_NE(bmp->Bitmap, nullptr);
        EXPECT_EQ(bmp->GetWidth(), DWORD(want.width));
        EXPECT_EQ(bmp->GetHeight(), DWORD(want.height));
        // The block is the file less its 14-byte header.
        EXPECT_EQ(QuvBlockSize(bmp->Bitmap), ReadAll(file).size() - 14);
        const auto px = Pixels(bmp->GetSurface());
        ASSERT_EQ(px.size(), size_t(want.width) * want.height);
        // Expected data is row-major from the top: index i is x = i % width, y = i / width, so
        // with width 13 index 27 is pixel (1, 2).
        for (int i = 0; i < want.width * want.height; ++i) {
            // With an .idx file the palette index must match exactly; otherwise the expected RGB
            // is turned into an index by Nearest.
            const int expect = want.indexes.empty()
                                   ? Nearest(want.rgb[3 * i], want.rgb[3 * i + 1], want.rgb[3 * i + 2])
                                   : want.indexes[i];
            ASSERT_EQ(px[i], expect) << "pixel (" << i % want.width << ", " << i / want.width << ")";
        }
        // The registry holds the DIB for restores.
        SurfaceInfo* info = DDLookupSurfaceInfo(bmp->GetSurface());
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->dib, bmp->Bitmap);
    }
    // blocksBefore is the block count before the test, so any DIB not freed by its bitmap shows up
    // here.
    EXPECT_EQ(QuvLiveBlocks(), blocksBefore);
}

// Each broken file is tried twice: first through LoadDIB alone, which must return null with only
// its own lines, then through CFxBitmap, which adds one line and one soft check, makes no surface
// and stays callable.
TEST_F(FxBitmap, BrokenFilesAreRefusedWithTheirLinesAndNoSurface) {
    struct Case {
        const char* file;
        const char* line;  // the loader's first line; the name follows it when it is "Failed to load"
    };
    const Case cases[] = {
        {"pil_mono1.bmp", "some code is still using masks, stop that!"},
        {"im_v5_124.bmp", "Failed to load"},
        {"v4_108.bmp", "Failed to load"},
        {"topdown.bmp", "Failed to load"},
        {"truncated.bmp", "Failed to load"},
        {"short.bmp", "Failed to load"},
        {"badmagic.bmp", "Failed to load"},
        {"huge_width.bmp", "Failed to load"},
        {"huge_height.bmp", "Failed to load"},
        {"wide_8193.bmp", "Failed to load"},
        {"zero_width.bmp", "Failed to load"},
        {"overflow_colors.bmp", "Failed to load"},
        {"im_rle8.bmp", "Failed to load"},
    };
    const size_t surfaces = ddraw::test::LiveSurfaceCount();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        capture->lines.clear();
        EXPECT_EQ(LoadDIB(c.file), nullptr);
        // Expected lines: the loader's line, followed by the file name only when that line is
        // "Failed to load".
        std::vector<std::string> want = {c.line};
        if (std::string(c.line) == "Failed to load")
            want.push_back(c.file);
        EXPECT_EQ(Lines(), want);
        // A refused file must not leave any allocated block behind.
        EXPECT_EQ(QuvLiveBlocks(), blocksBefore);

        capture->lines.clear();
        auto bmp = std::make_unique<CFxBitmap>(c.file);
        EXPECT_EQ(bmp->IsCreated(), 0);
        EXPECT_EQ(bmp->Bitmap, nullptr);
        // The constructor writes exactly one line beyond those that LoadDIB wrote.
        ASSERT_EQ(Lines().size(), want.size() + 1);
        EXPECT_EQ(SoftChecks("載入圖檔失敗"), 1);
        EXPECT_EQ(ddraw::test::LiveSurfaceCount(), surfaces);
        // The object stays usable: it reports its missing surface.
        EXPECT_EQ(bmp->Blt(0, 0), 0);
        EXPECT_EQ(SoftChecks("未建立 Surface"), 1);
    }
}

// An unfound file makes LoadDIB silent, so the constructor's soft check is the only line. A null
// name is refused without adding any line, so the count stays at 1.
TEST_F(FxBitmap, AMissingFileWritesOnlyTheSoftCheck) {
    EXPECT_EQ(LoadDIB("no_such_picture.bmp"), nullptr);
    EXPECT_TRUE(Lines().empty());
    CFxBitmap bmp("no_such_picture.bmp");
    EXPECT_EQ(bmp.IsCreated(), 0);
    ASSERT_EQ(Lines().size(), 1u);
    EXPECT_EQ(SoftChecks("載入圖檔失敗"), 1);
    CFxBitmap none(nullptr);
    EXPECT_EQ(none.IsCreated(), 0);
    EXPECT_EQ(Lines().size(), 1u);
}

// The trace names the block whose allocation fails: after 0 is the header block, after 1 the DIB
// block. Either way three lines appear: the message, the file name and the soft check, and nothing
// stays allocated.
TEST_F(FxBitmap, NoMemoryWritesTheNameAndFreesWhatWasTaken) {
    for (int after : {0, 1}) {
        SCOPED_TRACE(after == 0 ? "header block" : "DIB block");
        capture->lines.clear();
        QuvFailAllocations(1, after);
        CFxBitmap bmp("pil_rgb24_w13.bmp");
        // Failures are turned off right after the constructor so the checks below and later tests
        // allocate normally.
        QuvFailAllocations(0);
        EXPECT_EQ(bmp.IsCreated(), 0);
        const auto lines = Lines();
        ASSERT_EQ(lines.size(), 3u);
        EXPECT_EQ(lines[0], "Not enough memory ");
        EXPECT_EQ(lines[1], "pil_rgb24_w13.bmp");
        EXPECT_EQ(SoftChecks("載入圖檔失敗"), 1);
        EXPECT_EQ(QuvLiveBlocks(), blocksBefore);
    }
}

// If CreateSurface fails, the DIB already read is freed and Bitmap is reset. rfind at position 0
// tests that the first line starts with the DirectDraw error name.
TEST_F(FxBitmap, ASurfaceThatCannotBeMadeKeepsNoDib) {
    ddraw::test::FailNextCall("CreateSurface", DDERR_OUTOFMEMORY);
    CFxBitmap bmp("pil_pal8_w13_own.bmp");
    EXPECT_EQ(bmp.IsCreated(), 0);
    EXPECT_EQ(bmp.Bitmap, nullptr);
    EXPECT_EQ(QuvLiveBlocks(), blocksBefore);
    EXPECT_EQ(Lines().front().rfind("DirectDraw Error DDERR_OUTOFMEMORY", 0), 0u);
}

// A failing GetDC only stops the drawing. The object still counts as created and keeps its DIB,
// but the registry entry gets no DIB to restore from.
TEST_F(FxBitmap, ADibThatCannotBeDrawnStaysLoaded) {
    ddraw::test::FailNextCall("GetDC", DDERR_GENERIC);
    CFxBitmap bmp("pil_pal8_w13_own.bmp");
    EXPECT_EQ(bmp.IsCreated(), 1);
    EXPECT_NE(bmp.Bitmap, nullptr);
    EXPECT_EQ(DDLookupSurfaceInfo(bmp.GetSurface())->dib, nullptr);
}

// Indexes 0 and 1 are keyed. The back buffer is filled with 250 first, so skipped pixels read 250
// and drawn ones read their own index. Back-buffer rows are 640 bytes apart.
TEST_F(FxBitmap, TheCursorKeyMakesBlackAndTheNextIndexTransparent) {
    CFxBitmap bmp("pil_pal8_w13_own.bmp");
    ASSERT_EQ(bmp.IsCreated(), 1);
    const Expected want = ReadExpected("pil_pal8_w13_own");
    ASSERT_EQ(bmp.SetColorKey(0, 1), 1);
    FillIndex(lpBackBuffer, 250);
    ASSERT_EQ(bmp.Blt(0, 0), 1);
    const auto back = Pixels(lpBackBuffer);
    int keyed = 0;
    for (int y = 0; y < want.height; ++y)
        for (int x = 0; x < want.width; ++x) {
            const uint8_t v = want.indexes[y * want.width + x];
            keyed += v <= 1;
            ASSERT_EQ(back[y * 640 + x], v <= 1 ? 250 : v);
        }
    EXPECT_GT(keyed, 0);  // the picture has both keyed values to skip
}

// Losing the surfaces and restoring them must redraw from the DIB in the registry. The last check
// rules out an all-zero picture, which a cleared surface would also match.
TEST_F(FxBitmap, ARestoreDrawsThePictureAgain) {
    CFxBitmap bmp("im_rgb24_w17.bmp");
    ASSERT_EQ(bmp.IsCreated(), 1);
    const auto before = Pixels(bmp.GetSurface());
    ddraw::test::LoseAllSurfaces();
    RestoreAllSurfaces();
    EXPECT_EQ(Pixels(bmp.GetSurface()), before);
    EXPECT_NE(before, std::vector<uint8_t>(before.size(), 0));
}

// A second Load swaps the picture in place: the surface and block counts stay as they were after
// the first load, and the registry points at the new DIB.
TEST_F(FxBitmap, ASecondLoadReplacesThePictureAndItsSurface) {
    auto bmp = std::make_unique<CFxBitmap>("pil_rgb24_w13.bmp");
    ASSERT_EQ(bmp->IsCreated(), 1);
    const size_t surfaces = ddraw::test::LiveSurfaceCount();
    const size_t blocks = QuvLiveBlocks();
    ASSERT_EQ(bmp->Load("pil_pal8_w17_other.bmp"), 1);
    EXPECT_EQ(bmp->GetWidth(), 17u);
    EXPECT_EQ(ddraw::test::LiveSurfaceCount(), surfaces);
    EXPECT_EQ(QuvLiveBlocks(), blocks);
    EXPECT_EQ(DDLookupSurfaceInfo(bmp->GetSurface())->dib, bmp->Bitmap);
    // A failed second load leaves the object empty, with nothing of the first picture left behind.
    EXPECT_EQ(bmp->Load("badmagic.bmp"), 0);
    EXPECT_EQ(bmp->IsCreated(), 0);
    EXPECT_EQ(bmp->Bitmap, nullptr);
    // A failed Load drops the first picture's surface too, so one fewer surface remains live.
    EXPECT_EQ(ddraw::test::LiveSurfaceCount(), surfaces - 1);
    bmp.reset();
    EXPECT_EQ(QuvLiveBlocks(), blocksBefore);
}

// Once the only picture is destroyed its registry entry is gone and SurfaceList is empty, so the
// restore at the end has nothing left to draw.
TEST_F(FxBitmap, DestroyingTakesTheSurfaceOutOfTheRegistryAndFreesTheDib) {
    auto bmp = std::make_unique<CFxBitmap>("pil_pal8_w13_own.bmp");
    ASSERT_EQ(bmp->IsCreated(), 1);
    IDirectDrawSurface3* surface = bmp->GetSurface();
    bmp.reset();
    EXPECT_EQ(DDLookupSurfaceInfo(surface), nullptr);
    EXPECT_EQ(SurfaceList, nullptr);
    EXPECT_EQ(QuvLiveBlocks(), blocksBefore);
    RestoreAllSurfaces();  // nothing left that points at the freed picture
}

// The UI thread restores while the game thread makes and drops pictures: no restore may draw from a
// DIB that its owner has already freed.
TEST_F(FxBitmap, RestoresBesidePicturesBeingDestroyedNeverReadAFreedDib) {
    // A second thread restores in a loop while this thread creates and destroys 400 pictures,
    // alternating between an 8-bit and a 24-bit file. Under the tsan and asan labels, a read of a
    // freed DIB or an unsynchronised registry access gets reported.
    std::atomic<bool> stop{false};
    std::atomic<int> restores{0};
    std::thread ui([&] {
        while (!stop) {
            RestoreAllSurfaces();
            ++restores;
        }
    });
    for (int i = 0; i < 400; ++i) {
        auto bmp = std::make_unique<CFxBitmap>(i % 2 ? "pil_pal8_w13_own.bmp" : "im_rgb24_w17.bmp");
        ASSERT_EQ(bmp->IsCreated(), 1);
    }
    stop = true;
    ui.join();
    // Shows that the restoring thread ran at least once alongside the pictures.
    EXPECT_GT(restores.load(), 0);
    EXPECT_EQ(SurfaceList, nullptr);
}

TEST_F(FxBitmap, AnArchiveMemberLoadsLikeThePlainFile) {
    // Names of this process's own, since other tests read the fixture folder at the same time.
    const std::string member = "member_" + std::to_string(getpid()) + ".bmp";
    const std::string archive = "fx_" + std::to_string(getpid()) + ".quv";
    {
        const auto bytes = ReadAll("pil_pal8_w13_own.bmp");
        std::ofstream(member, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }
    // The name list ends with a null entry.
    const char* names[] = {member.c_str(), nullptr};
    ASSERT_EQ(PackArchiveFiles(archive.c_str(), names), kFileOk);
    // Only the member is left to read.
    ASSERT_EQ(std::remove(member.c_str()), 0);
    ASSERT_EQ(OpenArchive(archive.c_str()), kFileOk);
    auto bmp = std::make_unique<CFxBitmap>(member.c_str());
    // The archive is closed and removed before the IsCreated assertion, so a failed load cannot
    // leave it behind. The bitmap must keep no need of the archive after it is built.
    EXPECT_EQ(CloseArchive(UpperName(archive.c_str(), 259).c_str()), kFileOk);
    std::remove(archive.c_str());
    ASSERT_EQ(bmp->IsCreated(), 1);
    // The member must decode to the same indexes as the plain fixture.
    EXPECT_EQ(Pixels(bmp->GetSurface()), ReadAll("pil_pal8_w13_own.idx"));
}

}  // namespace
