// labels: asan
// The game's picture classes over the pages: the picture loader and the headers it refuses, clipped
// and keyed copies onto the draw page, the tile grid, cels, and the work surface's grabs.
#include <memory>
#include <string>

#include "filemgr/filemgr.h"
#include "filemgr/lzss.h"

#include "unit/test_pages_support.h"

namespace {

using pagestest::Bmp8;
using pagestest::BmpSpec;
using pagestest::GameScreen;
using pagestest::Pattern;
using pagestest::Pixels;
using pagestest::Read;
using quvtest::Bytes;

// Fixture for the picture tests: a picture written from the shared pattern, and a whole-page check
// that the draw page holds exactly one copied block over a flat background.
class Picture : public GameScreen {
  protected:
    // Writes an 8-bit picture of the pattern and loads it.
    std::unique_ptr<CPicture> Patterned(const char* name, int w, int h) {
        quvtest::WriteFile(name, Bmp8(w, h, Pattern(w, h)));
        auto p = std::make_unique<CPicture>(name);
        // The check does not stop the test, so a failed load still returns the picture and the
        // caller's own checks report the damage.
        EXPECT_TRUE(p->IsCreated()) << name;
        return p;
    }
    // Expects the draw page to hold picture pixel (sx + i, sy + j) at (x + i, y + j) for i < w, j < h,
    // and `background` everywhere else.
    void ExpectBlock(int x, int y, int sx, int sy, int w, int h, int picW, uint8_t background) {
        Pixels page = Read(DrawPageSurface());
        // 1000 rows leave room for any source row sy plus block row that the tests ask for; each
        // row is taken as picW bytes wide, the same as the written picture's rows.
        std::vector<uint8_t> pattern = Pattern(picW, 1000);
        // Every page pixel is compared, not just the block, so a stray write anywhere fails. With
        // w or h of 0 nothing is inside, and the call checks that the page is all background.
        for (int py = 0; py < 480; ++py)
            for (int px = 0; px < 640; ++px) {
                bool inside = px >= x && px < x + w && py >= y && py < y + h;
                uint8_t want =
                    inside ? pattern[static_cast<size_t>(sy + py - y) * picW + (sx + px - x)] : background;
                ASSERT_EQ(page.at(px, py), want) << "at " << px << "," << py;
            }
    }
};

TEST_F(Picture, LoadKeepsTheInformationHeaderAndTurnsTheBottomUpRowsTheRightWayUp) {
    auto p = Patterned("pic.bmp", 13, 7);
    EXPECT_EQ(p->GetWidth(), 13u);
    EXPECT_EQ(p->GetHeight(), 7u);
    ASSERT_NE(p->Bitmap, nullptr);
    // 40 bytes is the size of BITMAPINFOHEADER: only the information header is kept as a block,
    // not the pixel rows.
    EXPECT_EQ(QuvBlockSize(p->Bitmap), 40u);
    EXPECT_EQ(static_cast<const BITMAPINFOHEADER*>(p->Bitmap)->biWidth, 13);
    // Surface row y must equal pattern row y as handed to Bmp8, so the loader has put the file's
    // rows back in top-down order.
    Pixels px = Read(p.get());
    std::vector<uint8_t> want = Pattern(13, 7);
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 13; ++x) ASSERT_EQ(px.at(x, y), want[y * 13 + x]) << x << "," << y;
    // The whole picture is one tile until a tile size is set.
    EXPECT_EQ(p->nTileWidth, 13u);
    EXPECT_EQ(p->nTileHeight, 7u);
    EXPECT_EQ(p->nTilesPerRow, 1u);
    EXPECT_EQ(p->nTilesPerColumn, 1u);
}

// A packed member's rows go to the surface from the member's decoded copy, other files' through a
// buffer: the same picture either way, and nothing of the file is left once the picture is gone. A
// packed stream that holds fewer bytes than its directory claims fails as a short file does.
TEST_F(Picture, APictureLoadsTheSameFromAPlainFileAStoredMemberAndAPackedOne) {
    const int w = 64, h = 16;
    std::vector<uint8_t> want(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            want[static_cast<size_t>(y) * w + x] = static_cast<uint8_t>((x / 4 + y) % 7);
    const Bytes file = Bmp8(w, h, want);
    quvtest::WriteFile("plain.bmp", file);
    // The output buffer is as big as the input and is then cut to the length LzssEncode returns.
    Bytes packed(file.size());
    packed.resize(LzssEncode(file.data(), packed.data(), file.size()));
    ASSERT_LT(packed.size(), file.size());
    // Dropping the last 20 bytes and then declaring the full size for CUT.BMP makes the decoded
    // stream 20 bytes short of its directory entry.
    Bytes cut(file.begin(), file.end() - 20);
    Bytes cutPacked(cut.size());
    cutPacked.resize(LzssEncode(cut.data(), cutPacked.data(), cut.size()));
    ASSERT_LT(cutPacked.size(), cut.size());
    quvtest::RawArchive a;
    // Added without a method, so the member's bytes are the file as they are.
    a.Add("STORED.BMP", file);
    a.Add("PACKED.BMP", packed, kMethodPacked, static_cast<uint32_t>(file.size()));
    a.Add("CUT.BMP", cutPacked, kMethodPacked, static_cast<uint32_t>(file.size()));
    quvtest::WriteFile("pics.quv", a.Build());
    ASSERT_EQ(OpenArchive("pics.quv"), kFileOk);
    // plain.bmp exists only on disk; the other three are asked for in lower case but stored in
    // upper case in the archive.
    for (const std::string name : {"plain.bmp", "stored.bmp", "packed.bmp", "cut.bmp"}) {
        const bool loads = name != "cut.bmp";
        // The live block count is taken before each load and compared after the picture's scope
        // closes. A failed load (cut.bmp) must free what it allocated too.
        const size_t blocks = QuvLiveBlocks();
        {
            CPicture p(name.c_str());
            ASSERT_EQ(p.IsCreated(), loads) << name;
            if (loads) {
                Pixels px = Read(&p);
                for (int y = 0; y < h; ++y)
                    for (int x = 0; x < w; ++x)
                        ASSERT_EQ(px.at(x, y), want[static_cast<size_t>(y) * w + x])
                            << name << " " << x << "," << y;
            }
        }
        EXPECT_EQ(QuvLiveBlocks(), blocks) << name;
    }
}

TEST_F(Picture, ASixteenBitFileLoadsItsBytesAsTheyAreCutAtThePitch) {
    // 6 pixels of 16 bits: 12 bytes a row in the file, the surface's rows are 8 bytes apart.
    BmpSpec s;
    s.width = 6;
    s.height = 2;
    s.bitCount = 16;
    s.tableEntries = 0;
    // Two rows of 12 bytes; the values run from 100 to 123, so each byte shows which file row and
    // offset it came from.
    Bytes rows(24);
    for (size_t i = 0; i < rows.size(); ++i) rows[i] = static_cast<uint8_t>(100 + i);
    quvtest::WriteFile("deep.bmp", pagestest::BmpBytes(s, rows));
    CPicture p("deep.bmp");
    ASSERT_TRUE(p.IsCreated());
    Pixels px = Read(&p);
    // The file's first row is the bottom line; each line starts with its row's first bytes.
    for (int x = 0; x < 6; ++x) {
        EXPECT_EQ(px.at(x, 1), 100 + x);
        EXPECT_EQ(px.at(x, 0), 112 + x);
    }
    // A 16-bit file is not a failure: no open report.
    EXPECT_FALSE(Logged("開啟deep.bmp失敗"));
}

TEST_F(Picture, HeadersThatCannotBeTrustedAreRefusedWithTheConstructorsReport) {
    struct Case {
        const char* what;
        // The fifth BmpSpec field is non-zero only in the case named for the offset.
        BmpSpec spec;
        // Bytes of pixel data written after the headers, each of value 7.
        size_t rowBytes;
    } cases[] = {
        {"zero width", {0, 4, 8, 256, 0}, 16},
        {"zero height", {4, 0, 8, 256, 0}, 16},
        {"negative width", {-4, 4, 8, 256, 0}, 16},
        {"negative height", {4, -4, 8, 256, 0}, 16},
        {"huge width", {1 << 20, 1, 8, 256, 0}, 16},
        {"row length overflow", {0x7FFFFFFF, 1, 32, 256, 0}, 16},
        {"no bits per pixel", {4, 4, 0, 256, 0}, 16},
        {"rows past the end", {8, 8, 8, 256, 0}, 60},
        {"offset past the end", {4, 4, 8, 256, 4000}, 16},
    };
    for (const Case& c : cases) {
        // Cleared so that Logged sees only this case's reports.
        capture->lines.clear();
        size_t blocks = QuvLiveBlocks();
        quvtest::WriteFile("bad.bmp", pagestest::BmpBytes(c.spec, Bytes(c.rowBytes, 7)));
        {
            CPicture p("bad.bmp");
            EXPECT_FALSE(p.IsCreated()) << c.what;
            // A refused header leaves no header block behind.
            EXPECT_EQ(p.Bitmap, nullptr) << c.what;
            EXPECT_TRUE(Logged("開啟bad.bmp失敗")) << c.what;
            EXPECT_TRUE(Logged("開啟檔案失敗")) << c.what;
            // What a failed picture is asked to do, it refuses without touching anything.
            EXPECT_EQ(p.SetTileSize(16, 16), 0) << c.what;
            EXPECT_EQ(p.PageBltTile(0, 0, 0), 0) << c.what;
            EXPECT_EQ(p.PageGrabTile(0, 0, 0), 0) << c.what;
            EXPECT_EQ(p.PageGrabRect(0, 0, 0, 0, 4, 4), 0) << c.what;
            EXPECT_EQ(p.SetKeyIndex(3), 0) << c.what;
        }
        // Nothing allocated for the refused picture outlives it.
        EXPECT_EQ(QuvLiveBlocks(), blocks) << c.what;
    }
}

TEST_F(Picture, ShortAndForeignFilesFailQuietlyInTheLoaderAndMissingOnesTwice) {
    struct Case {
        const char* what;
        Bytes bytes;
    } cases[] = {
        {"short file header", Bytes{'B', 'M', 1, 2}},
        {"not a bitmap", Bytes(100, 'Q')},
        {"short information header",
         [] {
             Bytes b = Bmp8(4, 4, Pattern(4, 4));
             // 30 bytes is the 14-byte file header and only 16 of the 40-byte information header.
             b.resize(30);
             return b;
         }()},
    };
    for (const Case& c : cases) {
        capture->lines.clear();
        quvtest::WriteFile("odd.bmp", c.bytes);
        CPicture p("odd.bmp");
        EXPECT_FALSE(p.IsCreated()) << c.what;
        // Each of these reaches the open step, so both open reports appear exactly once and there
        // is no load report.
        EXPECT_EQ(CountLogged("開啟odd.bmp失敗"), 1) << c.what;
        EXPECT_EQ(CountLogged("開啟檔案失敗"), 1) << c.what;
        EXPECT_FALSE(Logged("載入 odd.bmp 時失敗")) << c.what;
    }
    capture->lines.clear();
    CPicture missing("missing.bmp");
    EXPECT_FALSE(missing.IsCreated());
    EXPECT_EQ(CountLogged("載入 missing.bmp 時失敗"), 1);
    EXPECT_EQ(CountLogged("開啟missing.bmp失敗"), 1);
    // A missing file gets the load report as well as its own open report, and the generic open
    // report comes out twice.
    EXPECT_EQ(CountLogged("開啟檔案失敗"), 2);
}

// BltFrom's clipping as the page copies see it: right and bottom edges against the page and the
// picture; a position left of or above the page is refused and draws nothing.
TEST_F(Picture, PageCopiesClipToThePageAndThePictureOnTheRightAndBottomOnly) {
    auto p = Patterned("pic.bmp", 100, 60);
    struct Case {
        const char* what;
        // Coordinates are unsigned, so a negative position arrives as a huge value; that is how
        // the left and above cases are refused.
        DWORD x, y, sx, sy, w, h;
        int wantX, wantY, wantW, wantH;  // the block that lands on the page
    } cases[] = {
        {"inside", 10, 20, 0, 0, 100, 60, 10, 20, 100, 60},
        {"past the right edge", 600, 0, 0, 0, 100, 60, 600, 0, 40, 60},
        {"past the bottom edge", 0, 450, 0, 0, 100, 60, 0, 450, 100, 30},
        {"past both", 590, 440, 0, 0, 100, 60, 590, 440, 50, 40},
        {"source past the picture", 0, 0, 70, 40, 50, 50, 0, 0, 30, 20},
        {"left of the page", static_cast<DWORD>(-10), 0, 0, 0, 100, 60, 0, 0, 0, 0},
        {"above the page", 0, static_cast<DWORD>(-1), 0, 0, 100, 60, 0, 0, 0, 0},
        {"at the right edge", 640, 0, 0, 0, 100, 60, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Refilled for each case so an earlier draw cannot pass for this one's.
        pagestest::FillWith(DrawPageSurface(), 1);
        // PageBltRect returns 1 even when the position is refused and nothing lands.
        EXPECT_EQ(p->PageBltRect(c.x, c.y, c.sx, c.sy, c.w, c.h), 1);
        ExpectBlock(c.wantX, c.wantY, static_cast<int>(c.sx), static_cast<int>(c.sy), c.wantW, c.wantH, 100,
                    1);
    }
}

TEST_F(Picture, AKeyedPictureLeavesItsKeyPixelsOffThePageAndAnUnkeyedOneCopiesThem) {
    std::vector<uint8_t> px = Pattern(8, 8);
    // Pixels (i, i) get 162, the index later set as the key.
    for (int i = 0; i < 8; ++i) px[i * 8 + i] = 162;  // a diagonal of the key colour
    quvtest::WriteFile("keyed.bmp", Bmp8(8, 8, px));
    CPicture p("keyed.bmp");
    // The same picture is used for both: -1 also has to clear the key that 162 set.
    for (int key : {162, -1}) {
        SCOPED_TRACE(key);
        ASSERT_EQ(p.SetKeyIndex(key), 1);
        EXPECT_EQ(p.bColorKey, key == -1 ? 0 : 1);
        pagestest::FillWith(DrawPageSurface(), 9);
        p.PageBlt(100, 50);
        Pixels page = Read(DrawPageSurface());
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) {
                uint8_t src = px[y * 8 + x];
                // Only key pixels keep the page's 9, and only while the key is set.
                uint8_t want = (key == 162 && src == 162) ? 9 : src;
                ASSERT_EQ(page.at(100 + x, 50 + y), want) << x << "," << y;
            }
    }
}

TEST_F(Picture, PageCopiesFlipOnlyWhenDrawingOnTheShownPage) {
    auto p = Patterned("pic.bmp", 20, 20);
    SetShownPage(0);
    // Shown page is 0: drawing on page 1 must not flip, and drawing on page 0 must flip once.
    for (int draw : {1, 0}) {
        SetDrawPage(draw);
        size_t flips = Flips();
        p->PageBlt(0, 0);
        EXPECT_EQ(Flips(), flips + (draw == 0 ? 1 : 0)) << draw;
    }
}

TEST_F(Picture, TileGridOf24By32OnACharacterSheet) {
    auto p = Patterned("sheet.bmp", 96, 292);
    ASSERT_EQ(p->SetTileSize(24, 32), 1);
    EXPECT_EQ(p->nTileWidth, 24u);
    EXPECT_EQ(p->nTileHeight, 32u);
    EXPECT_EQ(p->nTilesPerRow, 4u);
    // 292 / 32 = 9 whole rows; the last 4 pixel rows form no tile.
    EXPECT_EQ(p->nTilesPerColumn, 9u);
    // Tile 6: column 2, row 1.
    pagestest::FillWith(DrawPageSurface(), 1);
    // With 4 tiles a row, tile 6 is column 6 % 4 = 2 and row 6 / 4 = 1, so source (48, 32).
    ASSERT_EQ(p->PageBltTile(200, 100, 6), 1);
    ExpectBlock(200, 100, 48, 32, 24, 32, 96, 1);
}

TEST_F(Picture, TileSizesAreCutToThePictureAndToMultiplesOfFourAndRefusedWhenNothingRemains) {
    auto p = Patterned("wide.bmp", 100, 50);
    struct Case {
        DWORD w, h;
        int result;
        DWORD tileW, tileH, perRow, perColumn;
    } cases[] = {
        {24, 32, 1, 24, 32, 4, 1}, {26, 32, 1, 24, 32, 4, 1}, {500, 500, 1, 100, 50, 1, 1},
        {16, 16, 1, 16, 16, 6, 3}, {0, 16, 0, 16, 16, 6, 3},  {3, 16, 0, 16, 16, 6, 3},
        {16, 0, 0, 16, 16, 6, 3},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(p->SetTileSize(c.w, c.h), c.result) << c.w << "x" << c.h;
        EXPECT_EQ(p->nTileWidth, c.tileW) << c.w << "x" << c.h;
        EXPECT_EQ(p->nTileHeight, c.tileH) << c.w << "x" << c.h;
        EXPECT_EQ(p->nTilesPerRow, c.perRow) << c.w << "x" << c.h;
        EXPECT_EQ(p->nTilesPerColumn, c.perColumn) << c.w << "x" << c.h;
    }
}

TEST_F(Picture, AnUnclippedTilePartlyOffThePageIsRefusedAndReportedWhereAClippedCopySucceeds) {
    auto p = Patterned("tiles.bmp", 64, 64);
    ASSERT_EQ(p->SetTileSize(32, 32), 1);
    pagestest::FillWith(DrawPageSurface(), 1);
    capture->lines.clear();
    // 620 + 32 passes 640. The tile copy does not clip: it returns 0, logs the error report, and
    // draws nothing.
    EXPECT_EQ(p->PageBltTile(620, 0, 0), 0);
    EXPECT_TRUE(Logged("DirectDraw Error")) << "no report";
    EXPECT_TRUE(Logged("in file Image"));
    ExpectBlock(0, 0, 0, 0, 0, 0, 64, 1);  // nothing drawn
    // The rectangle copy clips the same block to the 20 columns left of the page.
    EXPECT_EQ(p->PageBltRect(620, 0, 0, 0, 32, 32), 1);
    ExpectBlock(620, 0, 0, 0, 20, 32, 64, 1);
}

TEST_F(Picture, GrabsCopyFromTheDrawPageIntoTheTileCellAndTheRectangle) {
    auto p = Patterned("grab.bmp", 64, 64);
    ASSERT_EQ(p->SetTileSize(32, 32), 1);
    pagestest::PaintPattern(DrawPageSurface(), 0);
    // The page is snapshot before the grabs, to compare against.
    Pixels page = Read(DrawPageSurface());
    // With 2 tiles a row, tile 3 is column 1, row 1.
    ASSERT_EQ(p->PageGrabTile(100, 200, 3), 1);  // into the cell at (32, 32)
    // Page (10, 20) goes to picture (0, 40), 8x4: page position first, then picture position, as
    // in PageBltRect.
    ASSERT_EQ(p->PageGrabRect(10, 20, 0, 40, 8, 4), 1);
    Pixels pic = Read(p.get());
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) ASSERT_EQ(pic.at(32 + x, 32 + y), page.at(100 + x, 200 + y));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x) ASSERT_EQ(pic.at(x, 40 + y), page.at(10 + x, 20 + y));
    // Grabs never flip, whichever page is drawn on.
    size_t flips = Flips();
    // The draw page here is whichever the fixture left; the count must not move either way.
    p->PageGrabTile(0, 0, 0);
    EXPECT_EQ(Flips(), flips);
}

TEST_F(Picture, AddCelSwapsReversedEdgesAndCutsThemToThePicture) {
    quvtest::WriteFile("cels.bmp", Bmp8(64, 100, Pattern(64, 100)));
    // -1 leaves the cel picture unkeyed.
    CCelPicture cels("cels.bmp", -1);
    struct Case {
        int l, t, r, b;
        LONG wl, wt, wr, wb;
    } cases[] = {
        {32, 80, 0, 79, 0, 79, 32, 80},
        {0, 0, 200, 10, 0, 0, 64, 10},
        {-5, -8, 10, 300, 0, 0, 10, 100},
        {20, 10, 10, 5, 10, 5, 20, 10},
    };
    int index = 0;
    for (const Case& c : cases) {
        // AddCel returns the new cel's index, counting from 0.
        EXPECT_EQ(cels.AddCel(c.l, c.t, c.r, c.b), index);
        const CRect* r = cels.Cel(index);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->left, c.wl) << index;
        EXPECT_EQ(r->top, c.wt) << index;
        EXPECT_EQ(r->right, c.wr) << index;
        EXPECT_EQ(r->bottom, c.wb) << index;
        ++index;
    }
    EXPECT_EQ(cels.CelCount(), 4);
}

TEST_F(Picture, BltCelDrawsItsCelAndNothingForANumberOutsideTheList) {
    quvtest::WriteFile("cels.bmp", Bmp8(64, 64, Pattern(64, 64)));
    CCelPicture cels("cels.bmp", 0x100 | 7);  // only the low byte is the key
    EXPECT_EQ(cels.bColorKey, 1);
    // One cel, 16x16, at source (16, 8).
    cels.AddCel(16, 8, 32, 24);
    pagestest::FillWith(DrawPageSurface(), 1);
    // 1 and 2 are past the single cel; negative numbers are refused too, and the page stays all 1.
    for (int n : {1, 2, -1, -100}) {
        cels.BltCel(0, 0, n);
        ExpectBlock(0, 0, 0, 0, 0, 0, 64, 1);
    }
    cels.BltCel(300, 200, 0);
    ExpectBlock(300, 200, 16, 8, 16, 16, 64, 1);

    // A cel picture whose file is missing has no cels until some are added, and draws none.
    CCelPicture empty("none.bmp", -1);
    EXPECT_EQ(empty.CelCount(), 0);
    empty.BltCel(0, 0, 0);
    EXPECT_EQ(empty.AddCel(0, 0, 10, 10), 0);
    EXPECT_EQ(empty.Cel(0)->right, 0);  // cut to the picture's width, which is 0
}

// Reuses the Picture fixture's page setup for the work surface tests.
class WorkSurface : public Picture {};

TEST_F(WorkSurface, BltCopiesTheWholeSurfaceKeyedAndFailsWithoutFlippingWhenRefused) {
    CWorkSurface w;
    ASSERT_EQ(w.Create(16, 8, 1), 1);
    // Every pixel of the surface equals the key set next, so a keyed copy leaves the page
    // untouched.
    pagestest::FillWith(&w, 200);
    ASSERT_EQ(w.SetKeyIndex(200), 1);
    SetShownPage(0);
    SetDrawPage(0);
    pagestest::FillWith(DrawPageSurface(), 3);
    size_t flips = Flips();
    EXPECT_EQ(w.Blt(10, 10), 1);
    EXPECT_EQ(Read(DrawPageSurface()).at(10, 10), 3);  // keyed off
    // Draw page and shown page are both 0, so a completed copy flips once.
    EXPECT_EQ(Flips(), flips + 1);
    ASSERT_EQ(w.SetKeyIndex(-1), 1);
    EXPECT_EQ(w.Blt(10, 10), 1);
    EXPECT_EQ(Read(DrawPageSurface()).at(10, 10), 200);
    flips = Flips();
    // -4 becomes a huge unsigned x: refused, it returns 0 and does not flip.
    EXPECT_EQ(w.Blt(static_cast<DWORD>(-4), 0), 0);
    EXPECT_EQ(Flips(), flips);
    EXPECT_EQ(w.BltRect(0, 0, 4, 4, 8, 2), 1);
    // The 8x2 block at the page origin now holds the surface's 200, where the page was 3.
    EXPECT_EQ(Read(DrawPageSurface()).at(7, 1), 200);
}

TEST_F(WorkSurface, GrabRectAndGrabCopyTheDrawPageClippedToBothSurfaces) {
    pagestest::PaintPattern(DrawPageSurface(), 0);
    Pixels page = Read(DrawPageSurface());
    struct Case {
        const char* what;
        DWORD surfaceW, surfaceH;
        bool whole;  // Grab(x, y), else GrabRect(dx, dy, x, y, w, h)
        DWORD dx, dy, x, y, w, h;
        DWORD copiedW, copiedH;
    } cases[] = {
        {"inside", 144, 32, false, 4, 2, 100, 100, 20, 10, 20, 10},
        {"past the page's corner", 144, 32, false, 0, 0, 630, 470, 50, 50, 10, 10},
        {"past the surface's edge", 144, 32, false, 140, 30, 0, 0, 50, 50, 4, 2},
        {"whole at the page's corner", 144, 32, true, 0, 0, 600, 450, 0, 0, 40, 30},
        {"whole, pitch wider than the surface", 142, 32, true, 0, 0, 498, 448, 0, 0, 142, 32},
        {"outside the page", 144, 32, false, 0, 0, 700, 0, 10, 10, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CWorkSurface w;
        ASSERT_EQ(w.Create(c.surfaceW, c.surfaceH, 1), 1);
        // Value 1 marks the pixels that no case copies into.
        pagestest::FillWith(&w, 1);
        int ok = c.whole ? w.Grab(c.x, c.y) : w.GrabRect(c.dx, c.dy, c.x, c.y, c.w, c.h);
        EXPECT_EQ(ok, 1);
        Pixels got = Read(&w);
        for (DWORD y = 0; y < c.surfaceH; ++y)
            for (DWORD x = 0; x < c.surfaceW; ++x) {
                bool copied = x >= c.dx && x < c.dx + c.copiedW && y >= c.dy && y < c.dy + c.copiedH;
                uint8_t want =
                    copied ? page.at(static_cast<int>(c.x + x - c.dx), static_cast<int>(c.y + y - c.dy)) : 1;
                ASSERT_EQ(got.at(static_cast<int>(x), static_cast<int>(y)), want) << x << "," << y;
            }
    }
}

TEST_F(WorkSurface, AnEmptyWorkSurfaceRefusesItsKeyAndItsGrabs) {
    CWorkSurface w;
    // Never created: the key and both grabs return 0.
    EXPECT_EQ(w.SetKeyIndex(5), 0);
    EXPECT_EQ(w.Grab(0, 0), 0);
    EXPECT_EQ(w.GrabRect(0, 0, 0, 0, 4, 4), 0);
}

}  // namespace
