// labels: asan
// The text surface: its size, black keyed start, the game's 8 x 18 cells drawn from FreeType's own
// strike, word wrapping, the position clamp, Print's formatting and the colours. Writes a PNG of a text
// sample into the build folder for people to look at.
#include <ft2build.h>
#include FT_FREETYPE_H
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/fxsurface.h"
#include "platform/gdi/font_raster.h"
#include "platform/host/png.h"
#include "platform/win32/codepage.h"
#include "unit/test_fxsurface_support.h"

namespace {

constexpr uint8_t kPaper = 100;  // what the surface holds before the text goes on

std::string Big5(const char* utf8) {
    return codepage::Utf8ToCp950(utf8);
}

// FreeType by itself: the face and strike the font engine chose for a logical font, each glyph placed
// at the measured baseline inside its cell.
class StrikeReference {
  public:
    explicit StrikeReference(const LOGFONTA& lf) {
        gdi::FontRequest req;
        req.faceName = lf.lfFaceName;
        req.height = lf.lfHeight;
        req.width = lf.lfWidth;
        req.weight = lf.lfWeight;
        metrics_ = gdi::GetFontMetrics(*gdi::AcquireFace(req));
        if (!metrics_.hasGlyphs || FT_Init_FreeType(&lib_) != 0)
            return;
        if (FT_New_Face(lib_, metrics_.file.c_str(), metrics_.faceIndex, &face_) != 0) {
            face_ = nullptr;
            return;
        }
        for (int i = 0; i < face_->num_fixed_sizes; ++i)
            if (((face_->available_sizes[i].y_ppem + 32) >> 6) == metrics_.pixelSize)
                strike_ = i;
        if (strike_ >= 0)
            FT_Select_Size(face_, strike_);
    }
    ~StrikeReference() {
        if (face_)
            FT_Done_Face(face_);
        if (lib_)
            FT_Done_FreeType(lib_);
    }
    bool Ready() const { return face_ && strike_ >= 0; }
    const gdi::FontMetrics& Metrics() const { return metrics_; }

    // 1 where the glyph has ink inside a w x cellHeight cell.
    std::vector<uint8_t> Cell(uint32_t codepoint, int w) const {
        const int h = metrics_.cellHeight;
        std::vector<uint8_t> cell(static_cast<size_t>(w) * h, 0);
        const FT_UInt gi = FT_Get_Char_Index(face_, codepoint);
        EXPECT_NE(gi, 0u) << "U+" << std::hex << codepoint;
        if (!gi || FT_Load_Glyph(face_, gi, FT_LOAD_RENDER | FT_LOAD_MONOCHROME | FT_LOAD_TARGET_MONO) != 0)
            return cell;
        const FT_GlyphSlot g = face_->glyph;
        // The strike's advance is the cell's width, so the glyph sits at its own bearing.
        EXPECT_EQ((g->advance.x + 32) >> 6, w) << "U+" << std::hex << codepoint;
        for (unsigned r = 0; r < g->bitmap.rows; ++r)
            for (unsigned c = 0; c < g->bitmap.width; ++c) {
                if (!(g->bitmap.buffer[r * g->bitmap.pitch + (c >> 3)] & (0x80 >> (c & 7))))
                    continue;
                const int x = g->bitmap_left + static_cast<int>(c);
                const int y = metrics_.baseline - g->bitmap_top + static_cast<int>(r);
                if (x >= 0 && x < w && y >= 0 && y < h)
                    cell[static_cast<size_t>(y) * w + x] = 1;
            }
        return cell;
    }

  private:
    gdi::FontMetrics metrics_;
    FT_Library lib_ = nullptr;
    FT_Face face_ = nullptr;
    int strike_ = -1;
};

class FxText : public fx_test::GameDisplay {
  protected:
    // The game's text plane: screen size, 8 x 18 cells, a paper colour that is neither text nor key.
    std::unique_ptr<CFxText> Plane(DWORD w = 0, DWORD h = 0) {
        auto t = std::make_unique<CFxText>(w, h);
        EXPECT_EQ(t->IsCreated(), 1);
        t->SetFontSize(8, 18);
        EXPECT_EQ(t->Fill(ColorOf(kPaper), nullptr), 1);
        return t;
    }
    static uint8_t At(const std::vector<uint8_t>& px, int w, int x, int y) { return px[y * w + x]; }
    // The right end of what a band of rows holds besides paper and `back`.
    static int InkRight(const std::vector<uint8_t>& px, int w, int top, int bottom, uint8_t back) {
        int right = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = 0; x < w; ++x)
                if (px[y * w + x] != kPaper && px[y * w + x] != back)
                    right = std::max(right, x + 1);
        return right;
    }
    int White() const { return Nearest(255, 255, 255); }
};

TEST_F(FxText, TheSizeIsTheScreensWhenZeroOrTooLarge) {
    struct Case {
        DWORD w, h, wantW, wantH;
    };
    const Case cases[] = {{0, 0, 640, 480}, {800, 100, 640, 100}, {320, 0, 320, 480}, {640, 481, 640, 480}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << " x " << c.h);
        CFxText t(c.w, c.h);
        EXPECT_EQ(t.GetWidth(), c.wantW);
        EXPECT_EQ(t.GetHeight(), c.wantH);
        EXPECT_EQ(t.xPos, 0u);
        EXPECT_EQ(t.yPos, 0u);
        EXPECT_EQ(t.crText, 0xFFFFFFu);
        EXPECT_EQ(t.crBack, 0u);
        EXPECT_EQ(t.bColorKey, 1);
        const auto px = Pixels(t.GetSurface());
        EXPECT_EQ(px, std::vector<uint8_t>(px.size(), 0));
        EXPECT_EQ(std::string(t.lfFont.lfFaceName), Big5("細明體"));
        EXPECT_NE(t.hFont, nullptr);
    }
    // Black and the index after it are the key: a fresh plane shows nothing.
    CFxText t(0, 0);
    FillIndex(lpBackBuffer, kPaper);
    EXPECT_EQ(t.Show(), 1);
    const auto back = Pixels(lpBackBuffer);
    EXPECT_EQ(back, std::vector<uint8_t>(back.size(), kPaper));
}

TEST_F(FxText, TheMissingDataTextIsSixDoubleCellsAndOneSingleFromTheStrike) {
    auto t = Plane();
    StrikeReference ref(t->lfFont);
    ASSERT_TRUE(ref.Metrics().hasGlyphs) << "no Traditional Chinese face installed";
    ASSERT_TRUE(ref.Ready()) << ref.Metrics().file << " has no " << ref.Metrics().pixelSize << " px strike";
    EXPECT_EQ(ref.Metrics().cellHeight, 18);
    EXPECT_EQ(ref.Metrics().singleAdvance, 8);
    EXPECT_EQ(ref.Metrics().doubleAdvance, 16);
    EXPECT_TRUE(ref.Metrics().bitmapStrike);
    EXPECT_EQ(ref.Metrics().pixelSize, 16);

    const std::string text = Big5("開啟資料失敗!");
    ASSERT_EQ(text.size(), 13u);
    t->DrawString(text.c_str());
    const auto px = Pixels(t->GetSurface());
    const int white = White();

    // Exactly 104 x 18 pixels changed, and only to the text index and black.
    std::set<int> seen;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
            const uint8_t v = At(px, 640, x, y);
            if (x < 6 * 16 + 8 && y < 18) {
                seen.insert(v);
                ASSERT_TRUE(v == white || v == 0) << x << "," << y << " is " << int(v);
            } else {
                ASSERT_EQ(v, kPaper) << x << "," << y;
            }
        }
    EXPECT_EQ(seen, (std::set<int>{0, white}));

    const uint32_t codepoints[7] = {0x958B, 0x555F, 0x8CC7, 0x6599, 0x5931, 0x6557, '!'};
    int x = 0;
    for (int i = 0; i < 7; ++i) {
        const int w = i < 6 ? 16 : 8;
        SCOPED_TRACE(testing::Message() << "cell " << i);
        const auto cell = ref.Cell(codepoints[i], w);
        int ink = 0;
        for (int cy = 0; cy < 18; ++cy)
            for (int cx = 0; cx < w; ++cx) {
                ink += cell[cy * w + cx];
                ASSERT_EQ(At(px, 640, x + cx, cy), cell[cy * w + cx] ? white : 0) << cx << "," << cy;
            }
        EXPECT_GT(ink, 0);
        x += w;
    }
}

TEST_F(FxText, ALongLineWrapsAtTheSurfacesRightEdge) {
    // 41 double-byte characters: 40 fill the 640-pixel line, the last starts the second.
    auto t = Plane();
    std::string run;
    for (int i = 0; i < 41; ++i) run += Big5("體");
    t->DrawString(run.c_str());
    auto px = Pixels(t->GetSurface());
    EXPECT_EQ(InkRight(px, 640, 0, 18, kPaper), 640);
    EXPECT_EQ(InkRight(px, 640, 18, 36, kPaper), 16);
    EXPECT_EQ(At(px, 640, 16, 20), kPaper);
    EXPECT_EQ(At(px, 640, 0, 36), kPaper);

    // Words break at spaces: the word that would cross the edge moves down whole.
    t = Plane();
    const std::string words = std::string(78, 'a') + " bbbb";
    t->DrawString(words.c_str());
    px = Pixels(t->GetSurface());
    EXPECT_GE(InkRight(px, 640, 0, 18, kPaper), 78 * 8);
    EXPECT_LE(InkRight(px, 640, 0, 18, kPaper), 79 * 8);
    EXPECT_EQ(InkRight(px, 640, 18, 36, kPaper), 4 * 8);
    // A narrower plane wraps at its own width.
    t = Plane(200, 100);
    t->DrawString(words.c_str());
    px = Pixels(t->GetSurface());
    EXPECT_EQ(InkRight(px, 200, 0, 18, kPaper),
              200);  // a word longer than the line breaks where it stops fitting
    EXPECT_GT(InkRight(px, 200, 18, 36, kPaper), 0);
}

TEST_F(FxText, SetPosClampsAndShowClipsAtTheScreensCorner) {
    struct Case {
        DWORD x, y, wantX, wantY;
    };
    const Case cases[] = {{639, 479, 624, 462}, {0, 0, 0, 0},         {624, 462, 624, 462},
                          {625, 463, 624, 462}, {100, 479, 100, 462}, {639, 7, 624, 7}};
    auto t = Plane();
    for (const Case& c : cases) {
        t->SetPos(c.x, c.y);
        EXPECT_EQ(t->xPos, c.wantX) << c.x;
        EXPECT_EQ(t->yPos, c.wantY) << c.y;
    }
    t->SetPos(639, 479);
    FillIndex(lpBackBuffer, 7);
    capture->lines.clear();
    EXPECT_EQ(t->Show(), 1);
    EXPECT_TRUE(Lines().empty());
    const auto back = Pixels(lpBackBuffer);
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            ASSERT_EQ(back[y * 640 + x], (x >= 624 && y >= 462) ? kPaper : 7) << x << "," << y;
}

TEST_F(FxText, PrintFormatsByTheWindowsRulesBeforeDrawing) {
    struct Case {
        std::function<void(CFxText&)> print;
        std::string same;
    };
    const std::string name = Big5("小明");
    const Case cases[] = {
        {[](CFxText& t) { t.Print("%d", 42); }, "42"},
        {[](CFxText& t) { t.Print("day %2d/%02d %x", 3, 7, 255); }, "day  3/07 ff"},
        {[&](CFxText& t) { t.Print("%s:%u", name.c_str(), 5u); }, name + ":5"},
        {[](CFxText& t) { t.Print("%s|", 12); }, "|"},  // a number where a text belongs writes nothing
        {[](CFxText& t) { t.Print("%d|"); }, "|"},      // and so does a missing value
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.same);
        auto printed = Plane(200, 36);
        c.print(*printed);
        auto drawn = Plane(200, 36);
        drawn->DrawString(c.same.c_str());
        const auto a = Pixels(printed->GetSurface());
        EXPECT_EQ(a, Pixels(drawn->GetSurface()));
        EXPECT_NE(a, std::vector<uint8_t>(a.size(), kPaper));
    }
    // The formatted text is cut to the 1,024-byte buffer, terminator included.
    const std::string longText(2000, 'x');
    auto printed = Plane(8, 18);  // one cell per line: the line count shows the length
    printed->Print("%s", longText.c_str());
    auto drawn = Plane(8, 18);
    drawn->DrawString(longText.substr(0, 1023).c_str());
    EXPECT_EQ(Pixels(printed->GetSurface()), Pixels(drawn->GetSurface()));
}

TEST_F(FxText, ATransparentBackgroundPaintsBlackCellsThatTheKeyRemoves) {
    for (COLORREF back : {COLORREF(0xFFFFFFFF), COLORREF(0)}) {
        SCOPED_TRACE(back);
        auto t = Plane(100, 18);
        t->SetColor(RGB(255, 255, 255), back);
        EXPECT_EQ(t->crBack, back);
        t->DrawString("Hi");
        const auto px = Pixels(t->GetSurface());
        EXPECT_EQ(At(px, 100, 0, 0), 0);  // the cell's background is black either way
        FillIndex(lpBackBuffer, 7);
        ASSERT_EQ(t->Show(), 1);
        auto screen = Pixels(lpBackBuffer);
        int black = 0;
        for (int y = 0; y < 18; ++y)
            for (int x = 0; x < 16; ++x) black += screen[y * 640 + x] == 0;
        EXPECT_EQ(black, 0);  // keyed: the black cells are gone
        ASSERT_EQ(t->SetColorKey(0xFFFFFFFF, 0), 1);
        ASSERT_EQ(t->Show(), 1);
        screen = Pixels(lpBackBuffer);
        for (int y = 0; y < 18; ++y)
            for (int x = 0; x < 16; ++x) black += screen[y * 640 + x] == 0;
        EXPECT_GT(black, 0);  // unkeyed they show
    }
}

TEST_F(FxText, ColoursMapToTheNearestPaletteEntries) {
    auto t = Plane(100, 18);
    t->SetColor(RGB(250, 10, 10), RGB(0, 0, 90));
    t->DrawString("M");
    const auto px = Pixels(t->GetSurface());
    std::set<int> seen;
    for (int y = 0; y < 18; ++y)
        for (int x = 0; x < 8; ++x) seen.insert(At(px, 100, x, y));
    EXPECT_EQ(seen, (std::set<int>{Nearest(250, 10, 10), Nearest(0, 0, 90)}));
}

TEST_F(FxText, FaceNamesAreCutOnACharacterBoundary) {
    CFxText t(16, 18);
    std::string chars;
    for (int i = 0; i < 16; ++i) chars += Big5("明");
    struct Case {
        std::string name;
        size_t kept;
    };
    const Case cases[] = {
        {"a" + chars, 31},   // 'a' and 15 characters fill the 31 bytes
        {"ab" + chars, 30},  // the 16th byte pair would be cut in half: it goes whole
        {std::string(40, 'z'), 31}, {Big5("細明體"), 6}, {"", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kept);
        HFONT before = t.hFont;
        t.SetFaceName(c.name.c_str());
        EXPECT_EQ(std::string(t.lfFont.lfFaceName), c.name.substr(0, c.kept));
        EXPECT_EQ(t.lfFont.lfFaceName[LF_FACESIZE - 1], '\0');
        EXPECT_NE(t.hFont, nullptr);
        LOGFONTA made{};
        ASSERT_EQ(GetObjectA(t.hFont, sizeof(made), &made), int(sizeof(made)));
        EXPECT_EQ(std::string(made.lfFaceName), c.name.substr(0, c.kept));
        EXPECT_EQ(GetObjectA(before, sizeof(made), &made), before == t.hFont ? int(sizeof(made)) : 0);
    }
}

TEST_F(FxText, TheFontFollowsTheCellSizeAndGoesWithTheObject) {
    auto t = Plane(64, 40);
    LOGFONTA lf{};
    ASSERT_EQ(GetObjectA(t->hFont, sizeof(lf), &lf), int(sizeof(lf)));
    EXPECT_EQ(lf.lfWidth, 8);
    EXPECT_EQ(lf.lfHeight, 18);
    t->SetFontCell(8, 16);
    ASSERT_EQ(GetObjectA(t->hFont, sizeof(lf), &lf), int(sizeof(lf)));
    EXPECT_EQ(lf.lfHeight, 16);
    t->DrawString("A\nB");
    const auto px = Pixels(t->GetSurface());
    // Lines are 16 rows apart now: the second starts at row 16.
    int firstRow = -1;
    for (int y = 0; y < 40 && firstRow < 0; ++y)
        if (At(px, 64, 0, y) == kPaper)
            firstRow = y;
    EXPECT_EQ(firstRow, 32);
    HFONT font = t->hFont;
    t.reset();
    EXPECT_EQ(GetObjectA(font, sizeof(lf), &lf), 0);
}

TEST_F(FxText, WithoutASurfaceNothingIsDrawn) {
    ddraw::test::FailNextCall("CreateSurface", DDERR_OUTOFMEMORY);
    CFxText t(0, 0);
    EXPECT_EQ(t.IsCreated(), 0);
    EXPECT_EQ(t.bColorKey, 0);
    EXPECT_NE(t.hFont, nullptr);  // the font is made anyway
    capture->lines.clear();
    t.DrawString("abc");
    t.Print("%d", 1);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"DDrawGetDC pdds = NULL!", "DDrawGetDC pdds = NULL!"}));
    EXPECT_EQ(t.Show(), 0);
}

TEST_F(FxText, ASampleIsWrittenAsAPicture) {
    auto t = Plane(320, 90);
    t->SetColor(RGB(255, 255, 255), RGB(0, 0, 170));
    t->DrawString(
        Big5("開啟資料失敗!\r\n無法設定 DirectX\n第二行 second line wraps at the edge of the surface")
            .c_str());
    t->SetColor(RGB(255, 255, 0), 0xFFFFFFFF);
    t->DrawString(Big5("\r\n\r\n\r\n\r\n黃色 yellow").c_str());
    const auto px = Pixels(t->GetSurface());
    uint8_t rgb[768];
    for (int i = 0; i < 256; ++i) {
        rgb[3 * i] = entries[i].peRed;
        rgb[3 * i + 1] = entries[i].peGreen;
        rgb[3 * i + 2] = entries[i].peBlue;
    }
    const std::string path = std::string(VELUNOR_BIN_DIR) + "/fxtext_sample.png";
    ASSERT_TRUE(host::WritePng8(path, px.data(), 320, 320, 90, rgb));
    std::ifstream f(path, std::ios::binary);
    char magic[8] = {};
    f.read(magic, 8);
    EXPECT_EQ(std::string(magic + 1, 3), "PNG");
    EXPECT_NE(px, std::vector<uint8_t>(px.size(), kPaper));
}

}  // namespace
