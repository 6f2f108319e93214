// labels: asan
#include <gtest/gtest.h>

#include <vector>

#include "platform/gdi/dc.h"
#include "unit/test_ddraw_support.h"

namespace {

// Widens a 5-bit value (0 to 31) to 8 bits by copying its top bits into the low three. For
// example, 13 gives 104 | 3 = 107 and 31 gives 248 | 7 = 255. Taking the top five bits back (value
// >> 3) returns the original value, so a 16-bit DIB stores these colours exactly.
uint8_t Scale5(int v) {
    return static_cast<uint8_t>((v << 3) | (v >> 2));
}

// Entries every depth can name exactly (16-bit DIBs hold 5 bits a channel): all different.
std::vector<PALETTEENTRY> TestPalette() {
    std::vector<PALETTEENTRY> p(256);
    // Red comes from the low five bits of i and green from the high three bits, so each i gets its
    // own pair and all 256 entries differ. For example, entry 77 has red Scale5(13) = 107, green
    // Scale5(2 * 4 + 1) = 74 and blue Scale5(539 & 31 = 27) = 222.
    for (int i = 0; i < 256; ++i) p[i] = {Scale5(i & 31), Scale5((i >> 5) * 4 + 1), Scale5((i * 7) & 31), 0};
    return p;
}

COLORREF ColorOf(const PALETTEENTRY& e) {
    return RGB(e.peRed, e.peGreen, e.peBlue);
}

TEST(NearestColour, PicksTheClosestEntryAndTheLowestIndexAmongEquals) {
    // Every other entry is white, so only the entries set below compete, and index 0 is the lowest
    // of the identical whites.
    std::vector<PALETTEENTRY> p(256, PALETTEENTRY{255, 255, 255, 0});
    p[2] = {0, 0, 0, 0};
    p[3] = {2, 0, 0, 0};
    p[5] = {10, 20, 30, 0};
    p[9] = {10, 20, 30, 0};
    p[200] = {200, 0, 0, 0};
    struct Case {
        COLORREF color;
        int index;
    } cases[] = {
        {RGB(10, 20, 30), 5},     // exact, duplicated at 5 and 9: the lowest
        {RGB(1, 0, 0), 2},        // equally near 2 and 3: the lowest
        {RGB(2, 0, 0), 3},        // exact beats near
        {RGB(190, 10, 0), 200},   // nearest by distance
        {RGB(255, 255, 255), 0},  // exact at 0 (every other entry is white too)
    };
    for (const Case& c : cases)
        EXPECT_EQ(gdi::NearestPaletteIndex(p.data(), c.color), c.index) << std::hex << c.color;
}

// Each test starts with the test palette on the front surface and a context already open on an 8 x
// 6 offscreen surface that has no palette of its own. TearDown releases the context only while dc
// still holds one. It detaches the palette from the front surface before releasing it.
class Gdi : public testing_support::ScreenFixture {
  protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        palette = TestPalette();
        ASSERT_EQ(dd->CreatePalette(DDPCAPS_8BIT, palette.data(), &pal, nullptr), DD_OK);
        ASSERT_EQ(front->SetPalette(pal), DD_OK);
        surface = Offscreen(8, 6);
        ASSERT_EQ(surface->GetDC(&dc), DD_OK);
    }
    void TearDown() override {
        if (dc)
            surface->ReleaseDC(dc);
        surface->Release();
        front->SetPalette(nullptr);
        pal->Release();
        ScreenFixture::TearDown();
    }
    // Releases the context so Pixels can read the surface, then opens a new one into dc so the
    // test can keep drawing through dc. The bytes are read as y * 8 + x.
    std::vector<uint8_t> Bytes() {
        surface->ReleaseDC(dc);
        std::vector<uint8_t> b = Pixels(surface);
        surface->GetDC(&dc);
        return b;
    }

    std::vector<PALETTEENTRY> palette;
    IDirectDrawPalette* pal = nullptr;
    IDirectDrawSurface3* surface = nullptr;
    HDC dc = nullptr;
};

TEST_F(Gdi, PixelsSpeakTheScreenPaletteOnASurfaceWithoutItsOwn) {
    // The surface has no palette, so the colour is matched against the screen's palette and stored
    // as index 77. SetPixel returns the colour that was actually stored.
    EXPECT_EQ(SetPixel(dc, 2, 1, ColorOf(palette[77])), ColorOf(palette[77]));
    EXPECT_EQ(GetPixel(dc, 2, 1), ColorOf(palette[77]));
    EXPECT_EQ(Bytes()[1 * 8 + 2], 77);
    // A colour between entries is written as the nearest, and SetPixel tells which colour it became.
    COLORREF near = RGB(palette[77].peRed + 1, palette[77].peGreen, palette[77].peBlue);
    EXPECT_EQ(SetPixel(dc, 3, 1, near), ColorOf(palette[77]));
    // An untouched pixel is byte 0, which reads back as the colour of entry 0.
    EXPECT_EQ(GetPixel(dc, 0, 0), ColorOf(palette[0]));
}

TEST_F(Gdi, ASurfacesOwnPaletteWins) {
    std::vector<PALETTEENTRY> own(256, PALETTEENTRY{0, 0, 0, 0});
    // Apart from entry 9, every entry is black, so any light colour maps to 9.
    own[9] = {250, 250, 250, 0};
    IDirectDrawPalette* ownPal = nullptr;
    ASSERT_EQ(dd->CreatePalette(DDPCAPS_8BIT, own.data(), &ownPal, nullptr), DD_OK);
    ASSERT_EQ(surface->SetPalette(ownPal), DD_OK);
    SetPixel(dc, 0, 0, RGB(255, 255, 255));
    EXPECT_EQ(Bytes()[0], 9);
    EXPECT_EQ(gdi::NearestIndex(dc, RGB(240, 240, 240)), 9);
    // Detached before release so the surface is not left pointing at a released palette.
    surface->SetPalette(nullptr);
    ownPal->Release();
}

TEST_F(Gdi, OutsideTheSurfaceAndOnAReleasedContextNothingHappens) {
    // The first four points lie one step outside each edge of the 8 x 6 surface; the last is far
    // out on both axes.
    for (auto [x, y] : {std::pair{-1, 0}, {0, -1}, {8, 0}, {0, 6}, {1 << 30, 1 << 30}}) {
        EXPECT_EQ(SetPixel(dc, x, y, RGB(255, 0, 0)), CLR_INVALID);
        EXPECT_EQ(GetPixel(dc, x, y), CLR_INVALID);
    }
    // Every refused write left the surface untouched.
    for (uint8_t v : Bytes()) ASSERT_EQ(v, 0);
    HDC stale = dc;
    ASSERT_EQ(surface->ReleaseDC(dc), DD_OK);
    // Cleared so TearDown does not release the context a second time.
    dc = nullptr;
    EXPECT_EQ(SetPixel(stale, 0, 0, RGB(255, 0, 0)), CLR_INVALID);
    EXPECT_EQ(gdi::NearestIndex(stale, 0), -1);
    EXPECT_EQ(SetStretchBltMode(stale, COLORONCOLOR), 0);
}

// ---- StretchDIBits -------------------------------------------------------------------------------------

// A packed DIB whose picture (top row first) shows the given palette indexes of `pal`. Up to 8 bits the
// colour table holds palette entries 8 onwards and the pixels index it; deeper DIBs store the colours.
std::vector<uint8_t> MakeDib(int bpp, int w, int h, const std::vector<int>& picture,
                             const std::vector<PALETTEENTRY>& pal, bool topDown = false, DWORD clrUsed = 0) {
    // A depth of 8 or less gets a colour table of 2^bpp entries, or clrUsed entries if that is
    // set. Each row is rounded up to whole 4-byte words. For example, 4 pixels at 1 bit take 4
    // bytes and 4 pixels at 24 bits take 12.
    const int tableSize = bpp <= 8 ? (clrUsed ? int(clrUsed) : 1 << bpp) : 0;
    const int stride = ((w * bpp + 31) / 32) * 4;
    std::vector<uint8_t> dib(40 + 4 * tableSize + stride * h, 0);
    BITMAPINFOHEADER hdr{};
    hdr.biSize = 40;
    hdr.biWidth = w;
    // A negative height marks a top-down DIB; a positive one stores the bottom row first.
    hdr.biHeight = topDown ? -h : h;
    hdr.biPlanes = 1;
    hdr.biBitCount = WORD(bpp);
    hdr.biCompression = BI_RGB;
    hdr.biClrUsed = clrUsed;
    std::memcpy(dib.data(), &hdr, 40);
    for (int j = 0; j < tableSize; ++j) {
        // Slot j holds palette entry 8 + j, wrapping at 256, so an 8-bit table's slot 248 is entry
        // 0.
        const PALETTEENTRY& e = pal[(8 + j) & 255];
        uint8_t* q = dib.data() + 40 + 4 * j;
        q[0] = e.peBlue;
        q[1] = e.peGreen;
        q[2] = e.peRed;
    }
    uint8_t* rows = dib.data() + 40 + 4 * tableSize;
    for (int y = 0; y < h; ++y) {
        uint8_t* row = rows + (topDown ? y : h - 1 - y) * stride;
        for (int x = 0; x < w; ++x) {
            const int index = picture[y * w + x];
            const PALETTEENTRY& e = pal[index];
            // At the low depths a picture index must therefore lie between 8 and 8 + 2^bpp - 1.
            const int v = index - 8;  // the colour-table slot for the low depths
            switch (bpp) {
                case 1:
                    // One bit per pixel, with the leftmost pixel in the byte's top bit.
                    row[x / 8] |= uint8_t(v << (7 - x % 8));
                    break;
                case 4:
                    // Even columns take the high nibble and odd columns the low one.
                    row[x / 2] |= uint8_t(x % 2 ? v : v << 4);
                    break;
                case 8:
                    row[x] = uint8_t(v);
                    break;
                case 16: {
                    // Packed as 5-5-5 with red in bits 10 to 14. Because of Scale5, >> 3 gives
                    // back each channel's exact 5-bit value.
                    const unsigned w16 = ((e.peRed >> 3) << 10) | ((e.peGreen >> 3) << 5) | (e.peBlue >> 3);
                    row[2 * x] = uint8_t(w16);
                    row[2 * x + 1] = uint8_t(w16 >> 8);
                    break;
                }
                // Covers 24 and 32 bits: bytes are stored as blue, green, red, and the fourth byte
                // of a 32-bit pixel stays zero.
                default: {
                    const int n = bpp / 8;
                    row[n * x] = e.peBlue;
                    row[n * x + 1] = e.peGreen;
                    row[n * x + 2] = e.peRed;
                }
            }
        }
    }
    return dib;
}

// Finds the pixel bits the same way MakeDib laid them out and stretches the whole source onto the
// destination rectangle. It sets COLORONCOLOR first because a fresh context starts in
// BLACKONWHITE. The tests expect the call to return the source height in rows.
int Draw(HDC dc, const std::vector<uint8_t>& dib, int x, int y, int dw, int dh, UINT usage = DIB_RGB_COLORS,
         DWORD rop = SRCCOPY) {
    const auto* info = reinterpret_cast<const BITMAPINFO*>(dib.data());
    const BITMAPINFOHEADER& h = info->bmiHeader;
    const int table = h.biBitCount <= 8 ? (h.biClrUsed ? int(h.biClrUsed) : 1 << h.biBitCount) : 0;
    const int sh = h.biHeight < 0 ? -h.biHeight : h.biHeight;
    SetStretchBltMode(dc, COLORONCOLOR);
    return StretchDIBits(dc, x, y, dw, dh, 0, 0, h.biWidth, sh, dib.data() + 40 + 4 * table, info, usage,
                         rop);
}

struct DepthCase {
    int bpp;
    bool topDown;
};
void PrintTo(const DepthCase& c, std::ostream* os) {
    *os << c.bpp << " bits, " << (c.topDown ? "top-down" : "bottom-up");
}

class StretchDepths : public Gdi, public ::testing::WithParamInterface<DepthCase> {};

TEST_P(StretchDepths, OneToOneGivesTheNearestIndexOfEveryPixel) {
    const DepthCase c = GetParam();
    // 4 x 2 pictures of indexes the depth can hold (8 + the table slot for the low depths).
    const std::vector<int> picture = c.bpp == 1   ? std::vector<int>{8, 9, 9, 8, 9, 8, 8, 8}
                                     : c.bpp == 4 ? std::vector<int>{8, 23, 12, 9, 15, 8, 22, 10}
                                                  : std::vector<int>{8, 200, 31, 77, 140, 9, 255, 96};
    auto dib = MakeDib(c.bpp, 4, 2, picture, palette, c.topDown);
    // Drawn one-to-one at (1, 2), so picture pixel (x, y) lands at byte (2 + y) * 8 + 1 + x.
    ASSERT_EQ(Draw(dc, dib, 1, 2, 4, 2), 2);
    std::vector<uint8_t> b = Bytes();
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(b[(2 + y) * 8 + 1 + x], picture[y * 4 + x]) << c.bpp << " " << x << "," << y;
    EXPECT_EQ(b[2 * 8 + 0], 0);  // nothing left of the picture
    EXPECT_EQ(b[2 * 8 + 5], 0);  // nor right of it
    EXPECT_EQ(b[1 * 8 + 1], 0);  // nor above
}

INSTANTIATE_TEST_SUITE_P(Depths, StretchDepths,
                         ::testing::Values(DepthCase{1, false}, DepthCase{4, false}, DepthCase{8, false},
                                           DepthCase{16, false}, DepthCase{24, false}, DepthCase{32, false},
                                           DepthCase{8, true}, DepthCase{24, true}));

TEST_F(Gdi, StretchingRepeatsAndShrinkingDropsRowsAndColumns) {
    auto dib = MakeDib(8, 2, 1, {10, 11}, palette);
    // Two columns stretched to four and one row stretched to two: each column is doubled and the
    // row is repeated.
    ASSERT_EQ(Draw(dc, dib, 0, 0, 4, 2), 1);
    std::vector<uint8_t> b = Bytes();
    EXPECT_EQ(std::vector<uint8_t>(b.begin(), b.begin() + 4), (std::vector<uint8_t>{10, 10, 11, 11}));
    EXPECT_EQ(std::vector<uint8_t>(b.begin() + 8, b.begin() + 12), (std::vector<uint8_t>{10, 10, 11, 11}));
    auto wide = MakeDib(8, 4, 1, {20, 21, 22, 23}, palette);
    // Shrinking four columns to two keeps source columns 0 and 2 and drops the others.
    ASSERT_EQ(Draw(dc, wide, 0, 3, 2, 1), 1);
    b = Bytes();
    EXPECT_EQ(b[3 * 8 + 0], 20);
    EXPECT_EQ(b[3 * 8 + 1], 22);
    EXPECT_EQ(b[3 * 8 + 2], 0);
}

TEST_F(Gdi, ANegativeWidthMirrors) {
    auto dib = MakeDib(8, 3, 1, {10, 11, 12}, palette);
    // Runs back from x 4: columns 2, 3, 4 receive the picture right to left.
    ASSERT_EQ(Draw(dc, dib, 4, 0, -3, 1), 1);
    std::vector<uint8_t> b = Bytes();
    // Byte 5 stays 0: nothing is written past x 4.
    EXPECT_EQ(std::vector<uint8_t>(b.begin(), b.begin() + 6), (std::vector<uint8_t>{0, 0, 12, 11, 10, 0}));
}

TEST_F(Gdi, ThePictureIsClippedToTheSurface) {
    std::vector<int> picture(10 * 10);
    for (int i = 0; i < 100; ++i) picture[i] = 8 + i;
    auto dib = MakeDib(8, 10, 10, picture, palette);
    // Picture pixel (col, row) holds index 8 + row * 10 + col.
    ASSERT_EQ(Draw(dc, dib, -3, -2, 10, 10), 10);
    std::vector<uint8_t> b = Bytes();
    // Surface (x, y) shows picture (x + 3, y + 2).
    EXPECT_EQ(b[0], 8 + 2 * 10 + 3);
    // Surface (6, 5) shows picture (9, 7), which is 8 + 79.
    EXPECT_EQ(b[5 * 8 + 6], 8 + 7 * 10 + 9);
    // Far off the surface: nothing is written, nothing is read out of the picture.
    ASSERT_EQ(Draw(dc, dib, 1 << 29, 0, 10, 10), 10);
    // The ten source columns spread over 0x7FFFFFFF destination columns and three rows, so surface
    // (0, 0) still shows the picture's top-left index 8. The call returns 10 even though little of
    // the picture fits.
    ASSERT_EQ(Draw(dc, dib, 0, 0, 0x7FFFFFFF, 3), 10);
    EXPECT_EQ(Bytes()[0], 8);
}

TEST_F(Gdi, EntriesPastTheUsedColourCountDrawBlack) {
    // With clrUsed 1 the table holds only entry 8, so pixel value 1 points past the table.
    auto dib = MakeDib(8, 2, 1, {8, 9}, palette, false, 1);  // one used colour: slot 1 is past it
    ASSERT_EQ(Draw(dc, dib, 0, 0, 2, 1), 1);
    std::vector<uint8_t> b = Bytes();
    EXPECT_EQ(b[0], 8);
    EXPECT_EQ(b[1], gdi::NearestPaletteIndex(palette.data(), RGB(0, 0, 0)));
}

// Each refused call returns 0, and the final loop checks that none of them wrote anything.
TEST_F(Gdi, StretchRefusesWhatItDoesNotDraw) {
    auto dib = MakeDib(8, 2, 2, {10, 11, 12, 13}, palette);
    auto* hdr = reinterpret_cast<BITMAPINFOHEADER*>(dib.data());
    EXPECT_EQ(Draw(dc, dib, 0, 0, 2, 2, DIB_PAL_COLORS), 0);
    // A raster operation other than SRCCOPY.
    EXPECT_EQ(Draw(dc, dib, 0, 0, 2, 2, DIB_RGB_COLORS, 0x00EE0086), 0);
    hdr->biCompression = BI_RLE8;
    EXPECT_EQ(Draw(dc, dib, 0, 0, 2, 2), 0);
    hdr->biCompression = BI_RGB;
    hdr->biBitCount = 2;
    // Called directly because Draw would size a table for 2 bits; the bits are passed right after
    // the header.
    EXPECT_EQ(StretchDIBits(dc, 0, 0, 2, 2, 0, 0, 2, 2, dib.data() + 40,
                            reinterpret_cast<BITMAPINFO*>(dib.data()), DIB_RGB_COLORS, SRCCOPY),
              0);
    hdr->biBitCount = 8;
    hdr->biSize = 12;
    EXPECT_EQ(Draw(dc, dib, 0, 0, 2, 2), 0);
    hdr->biSize = 40;
    hdr->biWidth = 0;
    // The width is 0 and the bits start after a full 256-entry table: 40 + 1024 bytes.
    EXPECT_EQ(StretchDIBits(dc, 0, 0, 2, 2, 0, 0, 2, 2, dib.data() + 1064,
                            reinterpret_cast<BITMAPINFO*>(dib.data()), DIB_RGB_COLORS, SRCCOPY),
              0);
    for (uint8_t v : Bytes()) ASSERT_EQ(v, 0);
}

TEST_F(Gdi, StretchModeIsKeptPerContext) {
    // A fresh context starts in BLACKONWHITE. The setter returns the previous mode, and it refuses
    // an unknown mode with 0 and keeps the current one.
    EXPECT_EQ(GetStretchBltMode(dc), BLACKONWHITE);
    EXPECT_EQ(SetStretchBltMode(dc, COLORONCOLOR), BLACKONWHITE);
    EXPECT_EQ(GetStretchBltMode(dc), COLORONCOLOR);
    EXPECT_EQ(SetStretchBltMode(dc, 99), 0);
    EXPECT_EQ(GetStretchBltMode(dc), COLORONCOLOR);
}

}  // namespace
