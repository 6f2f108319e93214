// labels: asan
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "display/display.h"
#include "memory/memory.h"
#include "memory/memory_test.h"
#include "platform/ddraw/ddraw_test.h"
#include "unit/quv_test_util.h"
#include "unit/test_ddraw_support.h"

namespace {

using testing_support::MakeCaptureHost;

// Strips only trailing CR and LF, so a report's inner newline stays and the comparisons ignore the
// line ending alone.
std::string Trim(std::string s) {
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
    return s;
}

class Display : public ::testing::Test {
  protected:
    // nBackBuffers is display-module state that outlives a test, so it is reset here before each
    // set-up.
    void SetUp() override {
        auto h = MakeCaptureHost();
        capture = h.get();
        host::Install(std::move(h));
        ddraw::test::ClearFailures();
        nBackBuffers = 0;
    }
    // Releases the head of SurfaceList until the list is empty; this ends only because
    // ReleaseDibSurface unlinks the surface's record. The display is shut down before the host is
    // removed.
    void TearDown() override {
        while (SurfaceList) ReleaseDibSurface(SurfaceList->surface);
        ShutDownDisplay();
        ddraw::test::ClearFailures();
        host::Uninstall();
    }
    // Row 1 of DisplayConfigTable is size 0, depth 0, mode 1, giving 640 x 480 x 8 full screen;
    // SetUpDisplay returns 1 on success.
    void SetUpGame() { ASSERT_EQ(SetUpDisplay(testing_support::FakeWindow(), 1, 1, 1, 0, 0), 1); }
    std::vector<std::string> Lines() const {
        std::vector<std::string> out;
        for (const auto& l : capture->lines) out.push_back(Trim(l));
        return out;
    }
    // Compares whole lines after trimming; LoggedStart below matches only a prefix, for reports
    // that end in a file and line.
    bool Logged(const std::string& line) const {
        for (const auto& l : Lines())
            if (l == line)
                return true;
        return false;
    }
    bool LoggedStart(const std::string& start) const {
        for (const auto& l : Lines())
            if (l.rfind(start, 0) == 0)
                return true;
        return false;
    }
    static std::vector<uint8_t> Pixels(IDirectDrawSurface* s) {
        return testing_support::ScreenFixture::Pixels(s);
    }
    // A packed DIB in a memory-manager block, as the loader makes them: 8 bits, bottom-up.
    static void* MakeDib(int w, int h, const std::vector<uint8_t>& topDownIndexes,
                         const PALETTEENTRY* colours, int tableEntries = 256) {
        // Rows are padded to a multiple of 4 bytes: a width of 3 gives a stride of 4, and a width
        // of 6 gives 8.
        const int stride = (w + 3) & ~3;
        // 40 header bytes, 4 per colour-table entry, then the rows. The block comes from QuvAlloc,
        // so the caller frees it with QuvFree.
        const size_t size = 40 + 4 * tableEntries + size_t(stride) * h;
        uint8_t* dib = nullptr;
        EXPECT_TRUE(QuvAlloc(&dib, size));
        std::memset(dib, 0, size);
        BITMAPINFOHEADER hdr{};
        hdr.biSize = 40;
        hdr.biWidth = w;
        hdr.biHeight = h;
        hdr.biPlanes = 1;
        hdr.biBitCount = 8;
        // A biClrUsed of 0 stands for a full 256-entry table; any other table size is written out
        // explicitly.
        hdr.biClrUsed = tableEntries == 256 ? 0 : tableEntries;
        std::memcpy(dib, &hdr, 40);
        for (int i = 0; i < tableEntries; ++i) {
            // Table entries are stored blue, green, red, with the fourth byte left at zero from
            // the memset.
            dib[40 + 4 * i] = colours[i].peBlue;
            dib[40 + 4 * i + 1] = colours[i].peGreen;
            dib[40 + 4 * i + 2] = colours[i].peRed;
        }
        uint8_t* rows = dib + 40 + 4 * tableEntries;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) rows[(h - 1 - y) * stride + x] = topDownIndexes[y * w + x];
        return dib;
    }

    testhost::FakeHost* capture = nullptr;
};

TEST(DisplayTables, ConfigurationRowsFollowSizeDepthAndMode) {
    const DWORD sizes[3][2] = {{640, 480}, {800, 600}, {1024, 768}};
    const DWORD depths[4] = {8, 16, 24, 32};
    for (int size = 0; size < 3; ++size)
        for (int depth = 0; depth < 4; ++depth)
            for (int mode = 0; mode < 2; ++mode) {
                // Rows are laid out as 8 * size + 2 * depth + mode. For example, 800 x 600 x 16
                // windowed is 8 + 2 + 0 = row 10, and the 24 rows run from 0 to 23.
                const DisplayConfig& c = DisplayConfigTable[8 * size + 2 * depth + mode];
                EXPECT_EQ(c.width, sizes[size][0]);
                EXPECT_EQ(c.height, sizes[size][1]);
                EXPECT_EQ(c.bpp, depths[depth]);
                EXPECT_EQ(c.fullScreen, DWORD(mode));
            }
}

TEST_F(Display, TheGamesSetUpWritesItsLinesAndMakesA640x480x8FlipChain) {
    SetUpGame();
    // The expected log: two drivers, then 6 sizes times 3 depths, making 18 mode lines, then the
    // set-up steps in order.
    std::vector<std::string> expected = {"Device: Primary Display Driver (display)", "Device: 硬體模擬層 ()"};
    for (auto [w, h] : {std::pair{320, 200}, {320, 240}, {640, 400}, {640, 480}, {800, 600}, {1024, 768}})
        for (int bpp : {8, 16, 32})
            expected.push_back("顯示模式: " + std::to_string(w) + "x" + std::to_string(h) + "x" +
                               std::to_string(bpp));
    for (const char* l :
         {"SetDisplayMode 640 480 8", "No hardware support at all", "Device supports color fill",
          "double buffering (not enough memory)", "Can do Src colorkey in hardware",
          "Creating multiple backbuffer primary", "dwColorKey = 0x000000FF"})
        expected.push_back(l);
    EXPECT_EQ(Lines(), expected);
    EXPECT_EQ(nDrivers, 2);
    EXPECT_EQ(nDriver, 1);
    // The driver chosen, index 1, is the emulation-only one.
    EXPECT_EQ(DriverTable[1].lpGuid, DDCREATE_EMULATIONONLY);
    EXPECT_EQ(nDisplayModes, 18);
    EXPECT_EQ(nBackBuffers, 2u);
    EXPECT_EQ(dwColorKey, 255u);
    EXPECT_EQ(bUseDestColorKey, 0u);
    EXPECT_EQ(GetScreenWidth(), 640u);
    EXPECT_EQ(GetScreenHeight(), 480u);
    ASSERT_NE(lpFrontBuffer, nullptr);
    ASSERT_NE(lpBackBuffer, nullptr);
    DDSURFACEDESC d = testing_support::ScreenFixture::Desc();
    ASSERT_EQ(lpFrontBuffer->GetSurfaceDesc(&d), DD_OK);
    EXPECT_EQ(d.dwWidth, 640u);
    EXPECT_EQ(d.dwHeight, 480u);
    EXPECT_EQ(d.dwBackBufferCount, 2u);
    EXPECT_EQ(d.ddpfPixelFormat.dwRGBBitCount, 8u);
    // DDFlip returns 1 when a flip succeeds.
    EXPECT_EQ(DDFlip(), 1);
}

TEST_F(Display, RowsOutsideTheTableAreRefused) {
    // Rows outside 0 to 23 are refused before any DirectDraw object is made, so lpDD stays null.
    for (int row : {24, 25, -1, 1000})
        EXPECT_EQ(SetUpDisplay(testing_support::FakeWindow(), row, 1, 1, 0, 0), 0);
    EXPECT_EQ(lpDD, nullptr);
    // A deeper row sets up as far as the mode, which these 8-bit surfaces cannot show.
    EXPECT_EQ(SetUpDisplay(testing_support::FakeWindow(), 3, 1, 1, 0, 0), 0);
    EXPECT_TRUE(LoggedStart("DirectDraw Error DDERR_UNSUPPORTEDMODE\nin file "));
}

TEST_F(Display, ClearFillsAndFlipsFourTimes) {
    // Before set-up, DDClear returns 0 and logs that DirectDraw is not installed.
    EXPECT_EQ(DDClear(0), 0);
    EXPECT_TRUE(Logged("DDClear Direct Draw no install !"));
    SetUpGame();
    IDirectDrawPalette* pal = DDPaletteFromBitmap(nullptr);
    DDSetPalette(lpFrontBuffer, pal);
    const uint64_t flips = ddraw::test::FlipCount();
    // Frames from the set-up flip are dropped, so only the clear's frames are counted.
    capture->frames.clear();
    // With the cube palette, RGB(255, 0, 0) maps to index 0xE0. The clear flips four times, and
    // every presented frame and the back buffer end up all 0xE0.
    EXPECT_EQ(DDClear(RGB(255, 0, 0)), 1);
    EXPECT_EQ(ddraw::test::FlipCount() - flips, 4u);
    ASSERT_EQ(capture->frames.size(), 4u);
    for (const auto& f : capture->frames)
        for (uint8_t v : f.pixels) ASSERT_EQ(v, 0xE0);  // pure red in the 3-3-2 cube
    for (uint8_t v : Pixels(lpBackBuffer)) ASSERT_EQ(v, 0xE0);
    DDSetPalette(lpFrontBuffer, nullptr);
    pal->Release();
}

TEST_F(Display, AFailureInTheSecondClearPassEndsTheClear) {
    SetUpGame();
    const uint64_t flips = ddraw::test::FlipCount();
    ddraw::test::FailNextCall("Flip", DDERR_SURFACELOST, 1);
    // The clear returns the failing flip's code, and only one flip is counted. The log line prints
    // that code in hex.
    EXPECT_EQ(DDClear(0), DDERR_SURFACELOST);
    EXPECT_EQ(ddraw::test::FlipCount() - flips, 1u);
    EXPECT_TRUE(Logged("Flip failed ddrval =0x887601C2"));
}

TEST_F(Display, ShutDownTwiceAndCallsAfterIt) {
    SetUpGame();
    // A second ShutDownDisplay also returns 1. Afterwards the globals are null, so DDFlip and
    // DDCreateSurface fail and each writes its own line.
    EXPECT_EQ(ShutDownDisplay(), 1);
    EXPECT_EQ(lpDD2, nullptr);
    EXPECT_EQ(lpFrontBuffer, nullptr);
    EXPECT_EQ(ShutDownDisplay(), 1);
    EXPECT_EQ(DDFlip(), 0);
    EXPECT_TRUE(Logged("no create lpFrontBuffer"));
    EXPECT_EQ(DDCreateSurface(8, 8, 1, 0), nullptr);
    EXPECT_TRUE(Logged("DDCreateSurface\tDirect Draw no install !"));
}

// ---- the registry and restores ---------------------------------------------------------------------------

TEST_F(Display, FocusLossAndRegainRestoreEverySurfaceAndRedrawTheDibOnes) {
    SetUpGame();
    PALETTEENTRY cube[256];
    DefaultPalette332(cube);
    // A 3 x 2 DIB: the top row is red, green and blue; the bottom row is white, black and red.
    void* dib = MakeDib(3, 2, {0xE0, 0x1C, 0x03, 0xFF, 0x00, 0xE0}, cube);
    // Drawn first at another size; a restore draws it at its own.
    IDirectDrawSurface3* picture = CreateSurfaceFromDib(dib, 6, 4, 1);
    ASSERT_NE(picture, nullptr);
    IDirectDrawSurface3* page = DDCreateSurface(8, 8, 1, 0);
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(DDFillSurface(page, RGB(255, 255, 255)), DD_OK);
    // Marks every surface lost; a fill on a lost surface then fails with DDERR_GENERIC.
    ddraw::test::LoseAllSurfaces();
    EXPECT_EQ(DDFillSurface(page, 0), DDERR_GENERIC);  // no colour can be matched on a lost surface
    // Restores the front and back buffers and every registered surface. A surface with a DIB
    // redraws it at the DIB's own 3 x 2 size in the top-left corner, so the rest of its 6-wide
    // rows stay 0. The bottom DIB row appears at p[6] to p[8].
    RestoreAllSurfaces();
    for (IDirectDrawSurface3* s : {lpFrontBuffer, lpBackBuffer, picture, page}) EXPECT_EQ(s->IsLost(), DD_OK);
    std::vector<uint8_t> p = Pixels(picture);
    const std::vector<uint8_t> expectedTop = {0xE0, 0x1C, 0x03, 0, 0, 0};
    EXPECT_EQ(std::vector<uint8_t>(p.begin(), p.begin() + 6), expectedTop);
    EXPECT_EQ(p[6 + 0], 0xFF);
    EXPECT_EQ(p[6 + 2], 0xE0);
    for (uint8_t v : Pixels(page)) ASSERT_EQ(v, 0);  // no DIB: it comes back cleared
    EXPECT_EQ(ReleaseDibSurface(picture), 1);
    EXPECT_EQ(ReleaseDibSurface(page), 1);
    // The DIB is freed only after the surface whose record points at it has been released.
    QuvFree(dib);
    EXPECT_EQ(SurfaceList, nullptr);
}

TEST_F(Display, ASurfaceWithoutARecordIsNotMade) {
    SetUpGame();
    const size_t live = ddraw::test::LiveSurfaceCount();
    // The record allocation fails, so DDCreateSurface returns null. The live DirectDraw surface
    // count stays the same and nothing is registered.
    QuvFailAllocations(1);
    EXPECT_EQ(DDCreateSurface(8, 8, 1, 0), nullptr);
    EXPECT_EQ(ddraw::test::LiveSurfaceCount(), live);
    EXPECT_EQ(SurfaceList, nullptr);
}

TEST_F(Display, CopyDibRefusesDibsThatDoNotFitOrAreNotPlainRgb) {
    SetUpGame();
    PALETTEENTRY cube[256];
    DefaultPalette332(cube);
    IDirectDrawSurface3* s = DDCreateSurface(4, 4, 1, 0);
    struct Case {
        const char* what;
        // These are BITMAPINFOHEADER offsets: 0 biSize, 8 biHeight, 14 biBitCount, 16
        // biCompression, 32 biClrUsed.
        int offset;  // header field to spoil
        uint32_t value;
    } cases[] = {{"RLE8", 16, BI_RLE8},
                 {"taller than its block", 8, 400},
                 {"more colours than the block", 32, 100000},
                 {"2 bits", 14, 2},
                 {"header of 108 bytes", 0, 108}};
    for (const Case& c : cases) {
        void* dib = MakeDib(4, 4, std::vector<uint8_t>(16, 0x1C), cube);
        uint8_t* b = static_cast<uint8_t*>(dib);
        // biBitCount is a 16-bit field, so only its low byte is written; every other field takes 4
        // bytes.
        if (c.offset == 14)
            b[14] = uint8_t(c.value);
        else
            std::memcpy(b + c.offset, &c.value, 4);
        // Each refused DIB returns 0, draws nothing and is not recorded, which is why the surface
        // is still all 0 after the loop.
        EXPECT_EQ(CopyDibToSurface(dib, s, 0, 0), 0) << c.what;
        EXPECT_EQ(DDFindSurfaceInfo(s)->dib, nullptr) << c.what;
        QuvFree(dib);
    }
    for (uint8_t v : Pixels(s)) ASSERT_EQ(v, 0);
    void* good = MakeDib(4, 4, std::vector<uint8_t>(16, 0x1C), cube);
    EXPECT_EQ(CopyDibToSurface(good, s, 0, 0), 1);
    EXPECT_EQ(DDFindSurfaceInfo(s)->dib, good);
    // Pixel 5 of the 4-wide surface is (1, 1).
    EXPECT_EQ(Pixels(s)[5], 0x1C);
    ReleaseDibSurface(s);
    QuvFree(good);
}

// ---- colours, keys, fills and copies
// ------------------------------------------------------------------------

TEST_F(Display, PhysicalColourReadsThePaletteAndLeavesThePixelAlone) {
    SetUpGame();
    IDirectDrawPalette* pal = DDPaletteFromBitmap(nullptr);
    DDSetPalette(lpFrontBuffer, pal);
    IDirectDrawSurface3* s = DDCreateSurface(4, 4, 1, 0);
    testing_support::ScreenFixture::Poke(s, 0, 0, 77);
    // With the cube palette, green maps to 0x1C and near-white (250, 250, 250) to the closest
    // entry, 0xFF. The probe pixel at (0, 0) is left at 77.
    EXPECT_EQ(DDPhysicalColor(s, RGB(0, 255, 0)), 0x1Cu);
    EXPECT_EQ(DDPhysicalColor(s, RGB(250, 250, 250)), 0xFFu);
    EXPECT_EQ(testing_support::ScreenFixture::Peek(s, 0, 0), 77);
    EXPECT_EQ(DDPhysicalColor(nullptr, 0), kNoPhysicalColor);
    ddraw::test::LoseAllSurfaces();
    // On a lost surface the lock fails, and the logged message differs for the primary and other
    // surfaces; DDSetColorKey then fails too.
    EXPECT_EQ(DDPhysicalColor(s, 0), kNoPhysicalColor);
    EXPECT_TRUE(Logged("Failed to lock NON-PRIMARY Surface!"));
    EXPECT_EQ(DDPhysicalColor(lpFrontBuffer, 0), kNoPhysicalColor);
    EXPECT_TRUE(Logged("Failed to lock Primary Surface!"));
    EXPECT_EQ(DDSetColorKey(s, 0, 1), DDERR_GENERIC);
    // Restored before the release and palette teardown.
    RestoreAllSurfaces();
    ReleaseDibSurface(s);
    DDSetPalette(lpFrontBuffer, nullptr);
    pal->Release();
}

TEST_F(Display, ColourKeyWithRangeOneKeysTwoNeighbours) {
    SetUpGame();
    IDirectDrawSurface3* s = DDCreateSurface(4, 1, 1, 0);
    for (int x = 0; x < 4; ++x) testing_support::ScreenFixture::Poke(s, x, 0, uint8_t(x));
    // With range 1, indices 0 and 1 are keyed, so pixels 0 and 1 are skipped and pixels 2 and 3
    // are copied.
    ASSERT_EQ(DDSetColorKey(s, RGB(0, 0, 0), 1), DD_OK);  // black is index 0 in the cube
    ASSERT_EQ(DDFillSurface(nullptr, RGB(255, 255, 255)), DD_OK);
    for (uint8_t v : Pixels(lpBackBuffer)) ASSERT_EQ(v, 0xFF);  // a null surface is the back buffer
    RECT r{0, 0, 4, 1};
    ASSERT_EQ(DDBltToBack(100, 50, s, &r, TRUE), DD_OK);
    std::vector<uint8_t> b = Pixels(lpBackBuffer);
    // Pixels returns pitch-free rows, 640 bytes each, so (100, 50) is at 50 * 640 + 100; the keyed
    // pixels keep the back buffer's white.
    EXPECT_EQ(b[50 * 640 + 100], 0xFF);
    EXPECT_EQ(b[50 * 640 + 101], 0xFF);
    EXPECT_EQ(b[50 * 640 + 102], 2);
    EXPECT_EQ(b[50 * 640 + 103], 3);
    ReleaseDibSurface(s);
}

TEST_F(Display, CopiesToAndFromTheBackBufferAndTheirFailures) {
    SetUpGame();
    IDirectDrawSurface3* s = DDCreateSurface(4, 4, 1, 0);
    testing_support::ScreenFixture::Poke(lpBackBuffer, 10, 20, 99);
    RECT r{10, 20, 14, 24};
    // Copies the back-buffer rectangle at (10, 20) into s at (0, 0), so the poked 99 lands at (0,
    // 0).
    ASSERT_EQ(BltFastToBackBuffer(0, 0, s, &r), DD_OK);  // the surface is the destination
    EXPECT_EQ(testing_support::ScreenFixture::Peek(s, 0, 0), 99);
    RECT whole{0, 0, 4, 4};
    capture->lines.clear();
    // A destination x of DWORD(-10) is refused as DDERR_INVALIDRECT.
    EXPECT_EQ(DDBltToBack(DWORD(-10), 0, s, &whole, FALSE), DDERR_INVALIDRECT);
    ASSERT_EQ(Lines().size(), 1u);  // reported once: the name, then the file and line
    EXPECT_TRUE(LoggedStart("DirectDraw Error DDERR_INVALIDRECT\nin file "));
    // A 4 x 4 rectangle placed at (2, 2) runs past the 4 x 4 surface and is refused.
    EXPECT_EQ(BltFastToBackBuffer(2, 2, s, &r), DDERR_INVALIDRECT);
    EXPECT_TRUE(Logged("BltFastToBackBuffer Error !"));
    RECT part{1, 1, 3, 3};
    // The right and bottom edges are exclusive, so only (1, 1) to (2, 2) turn white and (0, 1)
    // stays 0.
    ASSERT_EQ(DDFillRect(s, &part, RGB(255, 255, 255)), DD_OK);
    EXPECT_EQ(testing_support::ScreenFixture::Peek(s, 1, 1), 0xFF);
    EXPECT_EQ(testing_support::ScreenFixture::Peek(s, 0, 1), 0);
    ReleaseDibSurface(s);
}

// ---- the palette --------------------------------------------------------------------------------------

class DisplayPalette : public Display {
  protected:
    void SetUp() override {
        Display::SetUp();
        SetUpGame();
    }
    // Releases the palette after reading it, so a test can pass a palette straight from a
    // DDPaletteFrom... call. A null palette fails the expectation and yields zeroed entries.
    static std::vector<PALETTEENTRY> Entries(IDirectDrawPalette* p) {
        std::vector<PALETTEENTRY> e(256);
        EXPECT_NE(p, nullptr);
        if (p) {
            EXPECT_EQ(p->GetEntries(0, 0, 256, e.data()), DD_OK);
            p->Release();
        }
        return e;
    }
    static std::vector<PALETTEENTRY> Cube() {
        std::vector<PALETTEENTRY> c(256);
        DefaultPalette332(c.data());
        return c;
    }
    // peFlags is ignored.
    static bool Same(const PALETTEENTRY& a, const PALETTEENTRY& b) {
        return a.peRed == b.peRed && a.peGreen == b.peGreen && a.peBlue == b.peBlue;
    }
    // The tests write files into folder.path() and then ask for them by bare name.
    quvtest::ScratchFolder folder;
};

TEST_F(DisplayPalette, NoNameGivesThePureCube) {
    auto e = Entries(DDPaletteFromBitmap(nullptr));
    // The cube keeps red in the top 3 bits, green in the middle 3 and blue in the low 2. So 0x24
    // is red 1 and green 1, giving 255 / 7, about 36, and 0x01 is blue 1, giving 255 / 3 = 85.
    EXPECT_TRUE(Same(e[0], {0, 0, 0, 0}));
    EXPECT_TRUE(Same(e[255], {255, 255, 255, 0}));
    EXPECT_TRUE(Same(e[0xE0], {255, 0, 0, 0}));
    EXPECT_TRUE(Same(e[0x1C], {0, 255, 0, 0}));
    EXPECT_TRUE(Same(e[0x03], {0, 0, 255, 0}));
    EXPECT_TRUE(Same(e[0x24], {36, 36, 0, 0}));
    EXPECT_TRUE(Same(e[0x01], {0, 0, 85, 0}));
}

quvtest::Bytes Bmp(uint32_t clrUsed, int tableEntries, uint32_t infoSize = 40, uint16_t bpp = 8) {
    // A file header plus a 40-byte info header and a colour table, with no pixel bytes. Width and
    // height are 2, planes sit at offset 26, the bit count at 28, and biClrUsed at 14 + 32 = 46.
    quvtest::Bytes b(14 + 40 + 4 * tableEntries, 0);
    b[0] = 'B';
    b[1] = 'M';
    quvtest::PutLE32(b, 14, infoSize);
    quvtest::PutLE32(b, 18, 2);
    quvtest::PutLE32(b, 22, 2);
    b[26] = 1;
    b[28] = uint8_t(bpp);
    quvtest::PutLE32(b, 46, clrUsed);
    for (int i = 0; i < tableEntries; ++i) {
        b[54 + 4 * i] = uint8_t(i);            // blue
        b[54 + 4 * i + 1] = uint8_t(100);      // green
        b[54 + 4 * i + 2] = uint8_t(255 - i);  // red
    }
    return b;
}

TEST_F(DisplayPalette, BmpColourTablesReplaceTheEntriesTheyHold) {
    quvtest::WriteFile(folder.path() / "full.bmp", Bmp(0, 256));
    quvtest::WriteFile(folder.path() / "sixteen.bmp", Bmp(16, 16));
    quvtest::WriteFile(folder.path() / "v4.bmp", Bmp(0, 256, 108));
    quvtest::WriteFile(folder.path() / "deep.bmp", Bmp(0, 256, 40, 24));
    quvtest::WriteFile(folder.path() / "short.bmp", Bmp(0, 10));  // announces 256, holds 10
    const auto cube = Cube();
    // Entry i has red 255 - i, green 100 and blue i.
    auto full = Entries(DDPaletteFromBitmap("full.bmp"));
    for (int i = 0; i < 256; ++i) ASSERT_TRUE(Same(full[i], {BYTE(255 - i), 100, BYTE(i), 0})) << i;
    auto sixteen = Entries(DDPaletteFromBitmap("sixteen.bmp"));
    // Only the 16 entries held are replaced; entries 16 and up stay the cube.
    EXPECT_TRUE(Same(sixteen[15], {240, 100, 15, 0}));
    for (int i = 16; i < 256; ++i) ASSERT_TRUE(Same(sixteen[i], cube[i])) << i;
    // A 108-byte header, a 24-bit image or a missing file each leave the pure cube.
    for (const char* name : {"v4.bmp", "deep.bmp", "missing.bmp"}) {
        auto e = Entries(DDPaletteFromBitmap(name));
        for (int i = 0; i < 256; ++i) ASSERT_TRUE(Same(e[i], cube[i])) << name << " " << i;
    }
    // The table announces 256 entries, but the file ends after 10; those 10 are used and the rest
    // stay the cube.
    auto shortTable = Entries(DDPaletteFromBitmap("short.bmp"));
    EXPECT_TRUE(Same(shortTable[9], {246, 100, 9, 0}));
    for (int i = 10; i < 256; ++i) ASSERT_TRUE(Same(shortTable[i], cube[i])) << i;
}

TEST_F(DisplayPalette, TheProgramsOwnBitmapResourceComesBeforeAFileOfThatName) {
    quvtest::WriteFile(folder.path() / "palres.bmp", Bmp(0, 256));
    // A packed DIB (no file header) with 4 colours, registered as the program's resource.
    static quvtest::Bytes dib;
    // Static so that the bytes outlive the registration; the 14-byte file header is cut off to
    // make a packed DIB.
    dib = Bmp(4, 4);
    dib.erase(dib.begin(), dib.begin() + 14);
    for (int i = 0; i < 4; ++i) dib[40 + 4 * i + 1] = 7;  // green 7 tells it from the file
    RegisterBitmapResource("PALRES.BMP", dib.data(), dib.size());
    // The resource registered as "PALRES.BMP" is found for "palres.bmp" and wins over the file.
    // Its entry 3 is red 252, green 7, blue 3.
    auto e = Entries(DDPaletteFromBitmap("palres.bmp"));
    EXPECT_TRUE(Same(e[3], {252, 7, 3, 0}));
    const auto cube = Cube();
    for (int i = 4; i < 256; ++i) ASSERT_TRUE(Same(e[i], cube[i])) << i;
    EXPECT_EQ(FindResourceA(nullptr, "nothing", RT_BITMAP), nullptr);
}

// A program that registers a name again (a test run twice, say) is answered with its newest bitmap,
// never with the block it registered first and may since have freed.
TEST(BitmapResources, ANameRegisteredAgainAnswersWithItsNewestBitmap) {
    static const uint8_t first[4] = {1, 2, 3, 4};
    static const uint8_t second[2] = {9, 8};
    RegisterBitmapResource("TWICE.BMP", first, sizeof first);
    RegisterBitmapResource("twice.bmp", second, sizeof second);
    // The name matches regardless of case, and the lookup returns the second block together with
    // its size.
    HRSRC found = FindResourceA(nullptr, "Twice.bmp", RT_BITMAP);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(LockResource(LoadResource(nullptr, found)), static_cast<const void*>(second));
    EXPECT_EQ(SizeofResource(nullptr, found), sizeof second);
}

quvtest::Bytes Riff(uint16_t version, uint16_t count, int held) {
    // "RIFF", the size left at 0, "PAL ", "data", the chunk size left at 0, then the version at
    // offset 20 and the count at offset 22, both little-endian.
    quvtest::Bytes b(24 + 4 * held, 0);
    std::memcpy(b.data(), "RIFF", 4);
    std::memcpy(b.data() + 8, "PAL ", 4);
    std::memcpy(b.data() + 12, "data", 4);
    b[20] = uint8_t(version);
    b[21] = uint8_t(version >> 8);
    b[22] = uint8_t(count);
    b[23] = uint8_t(count >> 8);
    for (int i = 0; i < held; ++i) {
        // Unlike the BMP tables, entries run red, green, blue: entry i is red i, green 7, blue 255
        // - i.
        b[24 + 4 * i] = uint8_t(i);
        b[24 + 4 * i + 1] = 7;
        b[24 + 4 * i + 2] = uint8_t(255 - i);
    }
    return b;
}

TEST_F(DisplayPalette, RiffPalettesAreTakenOnlyWhenWhole) {
    struct Case {
        const char* name;
        quvtest::Bytes bytes;
        bool taken;
    } cases[] = {{"whole.pal", Riff(0x300, 256, 256), true}, {"v301.pal", Riff(0x301, 256, 256), false},
                 {"none.pal", Riff(0x300, 0, 0), false},     {"many.pal", Riff(0x300, 257, 256), false},
                 {"short.pal", Riff(0x300, 256, 10), false}, {"four.pal", Riff(0x300, 4, 4), true}};
    const auto cube = Cube();
    for (const Case& c : cases) {
        quvtest::WriteFile(folder.path() / c.name, c.bytes);
        capture->lines.clear();
        auto e = Entries(DDPaletteFromPalFile(c.name));
        EXPECT_EQ(Logged("Can't open palette file, using default 332."), !c.taken) << c.name;
        if (c.taken) {
            EXPECT_TRUE(Same(e[3], {3, 7, 252, 0})) << c.name;
        } else {
            for (int i = 0; i < 256; ++i) ASSERT_TRUE(Same(e[i], cube[i])) << c.name << " " << i;
        }
    }
    // four.pal was written in the loop above; only its first 4 entries change.
    auto four = Entries(DDPaletteFromPalFile("four.pal"));
    EXPECT_TRUE(Same(four[4], cube[4]));  // past the announced entries the cube stays
    capture->lines.clear();
    Entries(DDPaletteFromPalFile("missing.pal"));
    EXPECT_TRUE(Logged("Can't open palette file, using default 332."));
}

}  // namespace
