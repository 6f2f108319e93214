// labels: tsan asan
// The GDI font objects and DrawTextA on surface contexts: the stock font, logical fonts, selection,
// colours mapped to the palette, and the drawing matching the font engine's own on a plain buffer.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/gdi/font_raster.h"
#include "platform/gdi/gdi_text.h"
#include "platform/win32/codepage.h"
#include "unit/test_fxsurface_support.h"

namespace {

// OpenDC and EngineDraws both start from this index, so the comparisons cover every pixel,
// including the ones no text touches.
constexpr uint8_t kPaper = 100;

// Face names and DrawTextA text are passed as code page 950 bytes.
std::string Big5(const char* utf8) {
    return codepage::Utf8ToCp950(utf8);
}

LOGFONTA GameFont() {
    LOGFONTA lf{};
    lf.lfHeight = 18;
    lf.lfWidth = 8;
    lf.lfWeight = FW_NORMAL;
    gdi::CopyFaceName(lf.lfFaceName, Big5("細明體").c_str());
    return lf;
}

// SetUp creates one kW x kH surface per test. OpenDC fills it with paper and opens a context into
// dc. CloseDC releases that context and returns the pixels, and TearDown releases a context a test
// left open.
class GdiText : public fx_test::GameDisplay {
  protected:
    void SetUp() override {
        fx_test::GameDisplay::SetUp();
        surface = DDCreateSurface(kW, kH, TRUE, FALSE);
        ASSERT_NE(surface, nullptr);
    }
    void TearDown() override {
        if (dc)
            DDrawReleaseDC(surface, dc);
        fx_test::GameDisplay::TearDown();
    }
    HDC OpenDC() {
        FillIndex(surface, kPaper);
        EXPECT_EQ(DDrawGetDC(surface, &dc), DD_OK);
        return dc;
    }
    std::vector<uint8_t> CloseDC() {
        EXPECT_EQ(DDrawReleaseDC(surface, dc), DD_OK);
        dc = nullptr;
        return Pixels(surface);
    }
    // What the font engine draws for the same font, text and colours on a plain buffer.
    std::vector<uint8_t> EngineDraws(const LOGFONTA& lf, const std::string& text, RECT rect, UINT format,
                                     uint8_t ink, uint8_t back, bool opaque = true) {
        // The buffer is a kW x kH block of bytes, one per pixel, starting on paper just like
        // OpenDC's surface.
        std::vector<uint8_t> buffer(size_t(kW) * kH, kPaper);
        gdi::FontRequest req;
        req.faceName = lf.lfFaceName;
        req.height = lf.lfHeight;
        req.width = lf.lfWidth;
        req.weight = lf.lfWeight;
        // The face comes from the same fields CreateFontIndirectA keeps, so any mismatch is in the
        // context's drawing path.
        gdi::DrawTextInto({buffer.data(), kW, kW, kH}, *gdi::AcquireFace(req), text.data(), int(text.size()),
                          rect, format, {ink, back, opaque});
        return buffer;
    }

    static constexpr int kW = 96, kH = 72;
    IDirectDrawSurface3* surface = nullptr;
    HDC dc = nullptr;
};

TEST_F(GdiText, TheStockSystemFontIsAFontThatIsNeverDeleted) {
    HGDIOBJ stock = GetStockObject(SYSTEM_FONT);
    ASSERT_NE(stock, nullptr);
    // The stock font is one object: asking twice gives the same handle.
    EXPECT_EQ(GetStockObject(SYSTEM_FONT), stock);
    EXPECT_EQ(GetStockObject(SYSTEM_FONT + 1), nullptr);
    // With no buffer, the call returns the size a LOGFONTA needs.
    EXPECT_EQ(GetObjectA(stock, 0, nullptr), int(sizeof(LOGFONTA)));
    LOGFONTA lf;
    std::memset(&lf, 0x5A, sizeof(lf));
    EXPECT_EQ(GetObjectA(stock, sizeof(lf) - 1, &lf), 0);
    EXPECT_EQ(lf.lfHeight, 0x5A5A5A5A);  // a buffer too small is left alone
    ASSERT_EQ(GetObjectA(stock, sizeof(lf), &lf), int(sizeof(lf)));
    EXPECT_EQ(lf.lfHeight, 16);
    EXPECT_EQ(lf.lfWidth, 8);
    EXPECT_EQ(lf.lfCharSet, CHINESEBIG5_CHARSET);
    EXPECT_STREQ(lf.lfFaceName, "System");
    // Deleting the stock font reports success, but the next line shows the font is still readable.
    EXPECT_EQ(DeleteObject(stock), TRUE);
    EXPECT_EQ(GetObjectA(stock, sizeof(lf), &lf), int(sizeof(lf)));
    EXPECT_EQ(GetObjectA(nullptr, sizeof(lf), &lf), 0);
}

TEST_F(GdiText, LogicalFontsKeepTheirFieldsAndTerminateTheirNames) {
    LOGFONTA lf = GameFont();
    lf.lfWeight = FW_BOLD;
    HFONT font = CreateFontIndirectA(&lf);
    ASSERT_NE(font, nullptr);
    LOGFONTA back{};
    ASSERT_EQ(GetObjectA(font, sizeof(back), &back), int(sizeof(back)));
    // The whole LOGFONTA comes back byte for byte.
    EXPECT_EQ(std::memcmp(&back, &lf, sizeof(lf)), 0);

    // A name that fills the whole field without a terminator: 'x' and 15 characters, then a lead byte.
    std::string name = "x";
    for (int i = 0; i < 15; ++i) name += Big5("體");
    name += Big5("體")[0];
    ASSERT_EQ(name.size(), size_t(LF_FACESIZE));
    std::memcpy(lf.lfFaceName, name.data(), LF_FACESIZE);
    HFONT cut = CreateFontIndirectA(&lf);
    ASSERT_EQ(GetObjectA(cut, sizeof(back), &back), int(sizeof(back)));
    // Only the first 31 bytes are kept, which leaves room for the terminator and also drops the
    // lone lead byte.
    EXPECT_EQ(std::string(back.lfFaceName), name.substr(0, 31));

    EXPECT_EQ(CreateFontIndirectA(nullptr), nullptr);
    EXPECT_EQ(DeleteObject(font), TRUE);
    // A second delete is refused, and the deleted handle can no longer be read.
    EXPECT_EQ(DeleteObject(font), FALSE);
    EXPECT_EQ(GetObjectA(font, sizeof(back), &back), 0);
    EXPECT_EQ(DeleteObject(cut), TRUE);
}

TEST_F(GdiText, SelectionAndColoursLiveInTheContext) {
    HDC c = OpenDC();
    LOGFONTA lf = GameFont();
    HFONT a = CreateFontIndirectA(&lf);
    HFONT b = CreateFontIndirectA(&lf);
    // Each SelectObject returns the font it replaced.
    EXPECT_EQ(SelectObject(c, a), GetStockObject(SYSTEM_FONT));  // a fresh context has the system font
    EXPECT_EQ(SelectObject(c, b), a);
    int notAnObject = 0;
    EXPECT_EQ(SelectObject(c, reinterpret_cast<HGDIOBJ>(&notAnObject)), nullptr);
    EXPECT_EQ(SelectObject(c, a), b);  // the refused selection changed nothing

    // A fresh context has black text, a white background and OPAQUE mode. The setters return the
    // previous value and refuse mode 7 with 0.
    EXPECT_EQ(SetTextColor(c, RGB(1, 2, 3)), RGB(0, 0, 0));
    EXPECT_EQ(GetTextColor(c), RGB(1, 2, 3));
    EXPECT_EQ(SetBkColor(c, RGB(4, 5, 6)), RGB(255, 255, 255));
    EXPECT_EQ(GetBkColor(c), RGB(4, 5, 6));
    EXPECT_EQ(GetBkMode(c), OPAQUE);
    EXPECT_EQ(SetBkMode(c, 7), 0);
    EXPECT_EQ(GetBkMode(c), OPAQUE);
    CloseDC();

    // A released context is refused by every call.
    EXPECT_EQ(SelectObject(c, a), nullptr);
    EXPECT_EQ(SetTextColor(c, 0), CLR_INVALID);
    EXPECT_EQ(SetBkColor(c, 0), CLR_INVALID);
    RECT r{0, 0, kW, kH};
    EXPECT_EQ(DrawTextA(c, "x", -1, &r, DT_WORDBREAK), 0);
    DeleteObject(a);
    DeleteObject(b);
}

TEST_F(GdiText, DrawTextDrawsWhatTheEngineDrawsInTheNearestColours) {
    struct Case {
        const char* label;
        std::string text;
        RECT rect;
        // A multiple of 18, the font's height, for each line the text takes.
        int height;  // DrawTextA's result
    };
    const Case cases[] = {
        {"CR", "A\rB", {0, 0, kW, kH}, 36},
        {"LF", "A\nB", {0, 0, kW, kH}, 36},
        {"CR LF", "A\r\nB", {0, 0, kW, kH}, 36},
        {"words", "ab cd ef gh ij", {0, 0, 40, kH}, 54},
        {"double-byte", Big5("開啟資料失敗"), {0, 0, 40, kH}, 54},
        {"mixed", "ab" + Big5("開啟") + "cd", {0, 0, 48, kH}, 36},
        {"invalid",
         "\xFF"
         "A",
         {0, 0, kW, kH},
         18},
        {"offset", "Hi", {10, 20, 90, 70}, 18},
    };
    const LOGFONTA lf = GameFont();
    HFONT font = CreateFontIndirectA(&lf);
    const COLORREF ink = RGB(240, 200, 30), paper = RGB(20, 20, 160);
    // The context maps both colours to these palette indexes, and the engine is given the same
    // indexes so its output can be compared byte for byte.
    const int inkIndex = Nearest(240, 200, 30), paperIndex = Nearest(20, 20, 160);
    std::vector<std::vector<uint8_t>> drawn;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        HDC d = OpenDC();
        SelectObject(d, font);
        SetTextColor(d, ink);
        SetBkColor(d, paper);
        RECT r = c.rect;
        EXPECT_EQ(DrawTextA(d, c.text.c_str(), -1, &r, DT_WORDBREAK), c.height);
        drawn.push_back(CloseDC());
        EXPECT_EQ(drawn.back(),
                  EngineDraws(lf, c.text, c.rect, DT_WORDBREAK, uint8_t(inkIndex), uint8_t(paperIndex)));
        // Opaque drawing leaves only paper, ink and background pixels.
        for (uint8_t v : drawn.back()) ASSERT_TRUE(v == kPaper || v == inkIndex || v == paperIndex);
    }
    // The three line ends are one line break each.
    EXPECT_EQ(drawn[0], drawn[1]);
    EXPECT_EQ(drawn[1], drawn[2]);
    // The invalid byte is a blank cell: background only, then the letter.
    const auto& invalid = drawn[6];
    bool letterInk = false;
    for (int y = 0; y < 18; ++y) {
        for (int x = 0; x < 8; ++x) ASSERT_EQ(invalid[y * kW + x], paperIndex);
        for (int x = 8; x < 16; ++x) letterInk |= invalid[y * kW + x] == inkIndex;
    }
    EXPECT_TRUE(letterInk);
    DeleteObject(font);
}

TEST_F(GdiText, ACountStopsTheTextAndTransparentModeKeepsTheBackground) {
    const LOGFONTA lf = GameFont();
    HFONT font = CreateFontIndirectA(&lf);
    HDC d = OpenDC();
    SelectObject(d, font);
    SetTextColor(d, RGB(255, 255, 255));
    SetBkMode(d, TRANSPARENT);
    RECT r{0, 0, kW, kH};
    // A count of 2 draws only "AB": one line, 18 high.
    EXPECT_EQ(DrawTextA(d, "ABCDEF", 2, &r, DT_WORDBREAK), 18);
    const auto px = CloseDC();
    // In transparent mode the background index is not used, so 0 is passed with opaque false.
    EXPECT_EQ(px, EngineDraws(lf, "AB", r, DT_WORDBREAK, uint8_t(Nearest(255, 255, 255)), 0, false));
    for (uint8_t v : px) ASSERT_TRUE(v == kPaper || v == Nearest(255, 255, 255));
    DeleteObject(font);
}

TEST_F(GdiText, AFontDeletedWhileSelectedDrawsAsTheSystemFont) {
    LOGFONTA stockFont{};
    ASSERT_EQ(GetObjectA(GetStockObject(SYSTEM_FONT), sizeof(stockFont), &stockFont), int(sizeof(stockFont)));
    const LOGFONTA lf = GameFont();
    HFONT font = CreateFontIndirectA(&lf);
    HDC d = OpenDC();
    SelectObject(d, font);
    ASSERT_EQ(DeleteObject(font), TRUE);
    RECT r{0, 0, kW, kH};
    // After the selected font is deleted, the text is drawn with the stock font, whose height is
    // 16.
    EXPECT_EQ(DrawTextA(d, "Ab", -1, &r, 0), 16);
    // Ink index 0 and the nearest index of white stand for the context's default black text and
    // white background.
    EXPECT_EQ(CloseDC(), EngineDraws(stockFont, "Ab", r, 0, 0, uint8_t(Nearest(255, 255, 255))));
}

// Text drawn on two threads at once, each on its own surface, while a third makes and deletes fonts:
// every call holds the display lock, so each surface gets exactly what a lone draw gives it.
TEST_F(GdiText, ThreadsDrawingTextAtOnceEachGetTheirOwnText) {
    const LOGFONTA lf = GameFont();
    const std::string text = Big5("開啟資料失敗! threads");
    IDirectDrawSurface3* surfaces[2] = {DDCreateSurface(kW, kH, TRUE, FALSE),
                                        DDCreateSurface(kW, kH, TRUE, FALSE)};
    ASSERT_NE(surfaces[0], nullptr);
    ASSERT_NE(surfaces[1], nullptr);
    // Each drawing thread uses its own font and draws its text 40 times on its own surface.
    auto drawOn = [&](IDirectDrawSurface3* s, COLORREF ink) {
        HFONT font = CreateFontIndirectA(&lf);
        for (int i = 0; i < 40; ++i) {
            HDC d = nullptr;
            ASSERT_EQ(DDrawGetDC(s, &d), DD_OK);
            SelectObject(d, font);
            SetTextColor(d, ink);
            // Background 0 matches the 0 passed to EngineDraws below.
            SetBkColor(d, 0);
            RECT r{0, 0, kW, kH};
            DrawTextA(d, text.c_str(), -1, &r, DT_WORDBREAK);
            ASSERT_EQ(DDrawReleaseDC(s, d), DD_OK);
        }
        DeleteObject(font);
    };
    std::thread churn([&] {
        for (int i = 0; i < 200; ++i) DeleteObject(CreateFontIndirectA(&lf));
    });
    std::thread a([&] { drawOn(surfaces[0], RGB(255, 255, 255)); });
    std::thread b([&] { drawOn(surfaces[1], RGB(255, 0, 0)); });
    a.join();
    b.join();
    churn.join();
    RECT r{0, 0, kW, kH};
    // The surfaces started black, not on paper.
    auto onBlack = [](std::vector<uint8_t> px) {
        // Maps paper back to 0 to match surfaces that were never filled.
        for (uint8_t& v : px) v = v == kPaper ? 0 : v;
        return px;
    };
    EXPECT_EQ(Pixels(surfaces[0]),
              onBlack(EngineDraws(lf, text, r, DT_WORDBREAK, uint8_t(Nearest(255, 255, 255)), 0)));
    EXPECT_EQ(Pixels(surfaces[1]),
              onBlack(EngineDraws(lf, text, r, DT_WORDBREAK, uint8_t(Nearest(255, 0, 0)), 0)));
    ReleaseDibSurface(surfaces[0]);
    ReleaseDibSurface(surfaces[1]);
}

}  // namespace
