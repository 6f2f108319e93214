// labels: asan
// The base surface object: clipping against the screen and the surfaces, copies both ways, fills,
// colour keys, the empty object's soft checks and the surface's life in the registry.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

#include "engine/fxsurface.h"
#include "unit/test_fxsurface_support.h"

namespace {

// Pattern() yields only 2..191, so this fill value never matches a copied pixel; any back-buffer
// byte that differs from it was written by the copy under test.
constexpr uint8_t kBackFill = 200;

// Adds pattern-filled surfaces and line counting to the shared display fixture, which sets up the
// 640 x 480 x 8 back buffer and the captured debug lines.
class FxSurface : public fx_test::GameDisplay {
  protected:
    // A surface whose every pixel holds its own pattern value, so copied areas can be traced back.
    std::unique_ptr<CFxSurface> Patterned(DWORD w, DWORD h) {
        // Create's third argument is TRUE in every call in this file but one; each pixel is then
        // written through Poke so the source layout is known exactly.
        auto s = std::make_unique<CFxSurface>();
        EXPECT_EQ(s->Create(w, h, TRUE), 1);
        for (DWORD y = 0; y < h; ++y)
            for (DWORD x = 0; x < w; ++x) Poke(s->GetSurface(), int(x), int(y), Pattern(int(x), int(y)));
        return s;
    }
    // Worked values: (0,0) gives 2, (1,0) gives 5, (0,1) gives 9; the modulo keeps results below
    // 192, and the +2 keeps them off indices 0 and 1.
    static uint8_t Pattern(int x, int y) { return static_cast<uint8_t>(2 + (x * 3 + y * 7) % 190); }
    std::vector<uint8_t> Back() { return Pixels(lpBackBuffer); }
    // Counts every soft-check line, whatever its message, so a test can assert that no other check
    // fired besides the expected one.
    static int SoftCheckLines(const std::vector<std::string>& lines) {
        int n = 0;
        for (const auto& l : lines) n += l.find("\t:\t") != std::string::npos;
        return n;
    }
};

// The rectangle of the back buffer that a copy changed, or an empty one.
struct Changed {
    // Starts inverted (left past right, top past bottom) so the first changed pixel sets all four
    // edges; if nothing changed the rectangle stays empty.
    int left = 640, top = 480, right = 0, bottom = 0;
    bool Empty() const { return right <= left || bottom <= top; }
};

// Scans the whole back buffer, whose byte vector has a 640-byte row stride, and grows the bounding
// box of every byte that is not the fill value.
Changed ChangedArea(const std::vector<uint8_t>& back) {
    Changed c;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            if (back[y * 640 + x] != kBackFill) {
                c.left = std::min(c.left, x);
                c.top = std::min(c.top, y);
                c.right = std::max(c.right, x + 1);
                c.bottom = std::max(c.bottom, y + 1);
            }
    return c;
}

// Blt copies the whole 100 x 20 surface to (x, y): an origin inside the screen is clipped on the
// right and bottom, an origin on the edge copies nothing with a soft check, and one past the edge
// is refused.
TEST_F(FxSurface, BltClipsOnlyTheRightAndBottomEdges) {
    struct Case {
        DWORD x, y;
        int result;
        int columns, rows;      // copied area (0: nothing)
        const char* softCheck;  // or null
        bool ddError;           // a DirectDraw failure is written
    };
    // Worked clip: at (600, 0) only 640 - 600 = 40 columns fit, and at (0, 470) only 10 rows; -10
    // and -1 become huge unsigned values and so fall in the refused group.
    const Case cases[] = {
        {0, 0, 1, 100, 20, nullptr, false},
        {600, 0, 1, 40, 20, nullptr, false},
        {0, 470, 1, 100, 10, nullptr, false},
        {600, 470, 1, 40, 10, nullptr, false},
        {640, 0, 1, 0, 0, "rect.top == rect.right", false},
        {0, 480, 1, 0, 0, "rect.top == rect.bottom", false},
        {700, 0, 0, 0, 0, nullptr, true},
        {0, 500, 0, 0, 0, nullptr, true},
        {static_cast<DWORD>(-10), 0, 0, 0, 0, nullptr, true},
        {0, static_cast<DWORD>(-1), 0, 0, 0, nullptr, true},
    };
    auto s = Patterned(100, 20);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "Blt(" << int(c.x) << ", " << int(c.y) << ")");
        FillIndex(lpBackBuffer, kBackFill);
        capture->lines.clear();
        // Cleared before each call so the ddrval check at the end reflects only this Blt.
        s->ddrval = DD_OK;
        EXPECT_EQ(s->Blt(c.x, c.y), c.result);
        const auto back = Back();
        const Changed area = ChangedArea(back);
        if (c.columns == 0) {
            EXPECT_TRUE(area.Empty());
        } else {
            EXPECT_EQ(area.left, int(c.x));
            EXPECT_EQ(area.top, int(c.y));
            EXPECT_EQ(area.right - area.left, c.columns);
            EXPECT_EQ(area.bottom - area.top, c.rows);
            for (int y = 0; y < c.rows; ++y)
                for (int x = 0; x < c.columns; ++x)
                    ASSERT_EQ(back[(c.y + y) * 640 + c.x + x], Pattern(x, y)) << x << "," << y;
        }
        if (c.softCheck) {
            EXPECT_EQ(SoftChecks(c.softCheck), 1);
        }
        EXPECT_EQ(SoftCheckLines(Lines()), c.softCheck ? 1 : 0);
        bool reported = false;
        // rfind with position 0 tests that the line starts with the prefix.
        for (const auto& l : Lines()) reported |= l.rfind("DirectDraw Error ", 0) == 0;
        EXPECT_EQ(reported, c.ddError);
        if (c.result == 0) {
            EXPECT_NE(s->ddrval, DD_OK);
        } else {
            EXPECT_EQ(s->ddrval, DD_OK);
        }
    }
}

// BltRect copies the (sx, sy, w, h) part of the surface, first trimmed to the 100 x 50 surface and
// then to the screen.
TEST_F(FxSurface, BltRectClipsAgainstTheSurfaceThenTheScreen) {
    struct Case {
        DWORD x, y, sx, sy, w, h;
        int result;
        int columns, rows;
        const char* softCheck;
    };
    // Worked clips: sx 90 plus w 30 exceeds 100, leaving 10 columns; sy 45 leaves 5 of 30 rows; at
    // (620, 470) the screen leaves 20 x 10. A start on the surface's edge or a zero size gives a
    // soft check with result 1.
    const Case cases[] = {
        {10, 20, 5, 4, 30, 8, 1, 30, 8, nullptr},
        {10, 20, 90, 0, 30, 8, 1, 10, 8, nullptr},     // sx + w past the surface's right edge
        {10, 20, 0, 45, 30, 30, 1, 30, 5, nullptr},    // sy + h past its bottom
        {620, 470, 0, 0, 50, 50, 1, 20, 10, nullptr},  // then the screen's edges
        {10, 20, 100, 0, 30, 8, 1, 0, 0, "width != 0"},
        {10, 20, 0, 50, 30, 8, 1, 0, 0, "height != 0"},
        {10, 20, 0, 0, 0, 8, 1, 0, 0, "width != 0"},
        {640, 0, 0, 0, 30, 8, 1, 0, 0, "width != 0"},
        {700, 0, 0, 0, 30, 8, 0, 0, 0, nullptr},
    };
    auto s = Patterned(100, 50);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "BltRect(" << c.x << ", " << c.y << ", " << c.sx << ", " << c.sy
                                        << ", " << c.w << ", " << c.h << ")");
        FillIndex(lpBackBuffer, kBackFill);
        capture->lines.clear();
        EXPECT_EQ(s->BltRect(c.x, c.y, c.sx, c.sy, c.w, c.h), c.result);
        const auto back = Back();
        const Changed area = ChangedArea(back);
        if (c.columns == 0) {
            EXPECT_TRUE(area.Empty());
        } else {
            EXPECT_EQ(area.right - area.left, c.columns);
            EXPECT_EQ(area.bottom - area.top, c.rows);
            for (int y = 0; y < c.rows; ++y)
                for (int x = 0; x < c.columns; ++x)
                    ASSERT_EQ(back[(c.y + y) * 640 + c.x + x], Pattern(int(c.sx) + x, int(c.sy) + y));
        }
        EXPECT_EQ(SoftCheckLines(Lines()), c.softCheck ? 1 : 0);
        if (c.softCheck) {
            EXPECT_EQ(SoftChecks(c.softCheck), 1);
        }
    }
}

// Pixel x holds index x, so the screen shows directly which indices the key skipped.
TEST_F(FxSurface, KeyedCopiesSkipTheKeyRangeAndMinusOneTurnsTheKeyOff) {
    auto s = std::make_unique<CFxSurface>();
    ASSERT_EQ(s->Create(8, 1, TRUE), 1);
    for (int x = 0; x < 8; ++x) Poke(s->GetSurface(), x, 0, static_cast<uint8_t>(x));
    // Range 1 from black's index (0) keys 0 and 1.
    ASSERT_EQ(s->SetColorKey(RGB(0, 0, 0), 1), 1);
    EXPECT_EQ(s->bColorKey, 1);
    FillIndex(lpBackBuffer, kBackFill);
    ASSERT_EQ(s->Blt(0, 0), 1);
    auto back = Back();
    // Indices 0 and 1 were keyed and left the back-buffer fill in place.
    const uint8_t keyed[8] = {kBackFill, kBackFill, 2, 3, 4, 5, 6, 7};
    for (int x = 0; x < 8; ++x) EXPECT_EQ(back[x], keyed[x]) << x;

    // A key from a colour's nearest index: index 5 and the range above it.
    ASSERT_EQ(s->SetColorKey(ColorOf(5), 2), 1);
    FillIndex(lpBackBuffer, kBackFill);
    ASSERT_EQ(s->Blt(0, 0), 1);
    back = Back();
    // ColorOf(5) with range 2 keys indices 5, 6 and 7.
    const uint8_t keyed5[8] = {0, 1, 2, 3, 4, kBackFill, kBackFill, kBackFill};
    for (int x = 0; x < 8; ++x) EXPECT_EQ(back[x], keyed5[x]) << x;

    capture->lines.clear();
    // The chained assignment stores the same sentinel in ddrval and in before; an unchanged ddrval
    // afterwards shows SetColorKey with 0xFFFFFFFF only cleared the flag.
    const HRESULT before = s->ddrval = 0x1234;
    EXPECT_EQ(s->SetColorKey(0xFFFFFFFF, 7), 1);
    EXPECT_EQ(s->bColorKey, 0);
    EXPECT_EQ(s->ddrval, before);  // no key call was made
    FillIndex(lpBackBuffer, kBackFill);
    ASSERT_EQ(s->Blt(0, 0), 1);
    back = Back();
    for (int x = 0; x < 8; ++x) EXPECT_EQ(back[x], x);
}

// The whole back buffer is patterned, so each grabbed pixel reveals which screen position it came
// from.
TEST_F(FxSurface, GrabAndGrabRectCopyOutOfTheBackBuffer) {
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) Poke(lpBackBuffer, x, y, Pattern(x, y));
    auto s = std::make_unique<CFxSurface>();
    ASSERT_EQ(s->Create(100, 50, TRUE), 1);
    FillIndex(s->GetSurface(), kBackFill);
    ASSERT_EQ(s->Grab(0, 0), 1);
    auto px = Pixels(s->GetSurface());
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 100; ++x) ASSERT_EQ(px[y * 100 + x], Pattern(x, y));

    // The back buffer's (sx, sy) area into this surface at (x, y).
    FillIndex(s->GetSurface(), kBackFill);
    // Dest (5, 3), source (20, 10), size 30 x 12: surface pixels 5..34 by 3..14 receive the back
    // buffer's 20..49 by 10..21.
    ASSERT_EQ(s->GrabRect(5, 3, 20, 10, 30, 12), 1);
    px = Pixels(s->GetSurface());
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 100; ++x) {
            const bool inside = x >= 5 && x < 35 && y >= 3 && y < 15;
            ASSERT_EQ(px[y * 100 + x], inside ? Pattern(20 + x - 5, 10 + y - 3) : kBackFill) << x << "," << y;
        }

    // Zero sizes succeed with their soft checks; a refused copy writes its own line.
    capture->lines.clear();
    // Both calls still return 1 but each writes its soft check.
    EXPECT_EQ(s->Grab(640, 0), 1);
    EXPECT_EQ(s->GrabRect(0, 0, 0, 50, 10, 10), 1);
    EXPECT_EQ(SoftChecks("rect.top == rect.right"), 1);
    EXPECT_EQ(SoftChecks("height != 0"), 1);
    // An origin past the screen's width is refused; this path writes its own error line and leaves
    // a failure in ddrval.
    EXPECT_EQ(s->Grab(700, 0), 0);
    EXPECT_NE(s->ddrval, DD_OK);
    EXPECT_EQ(Lines().back(), "BltFastToBackBuffer Error !");
}

TEST_F(FxSurface, FillPaintsTheNearestIndexWholeOrInARectangle) {
    auto s = std::make_unique<CFxSurface>();
    ASSERT_EQ(s->Create(20, 10, TRUE), 1);
    const COLORREF odd = RGB(70, 130, 200);
    // A null rectangle fills the whole surface; the expected index comes from the fixture's own
    // nearest-colour search, not from the display's.
    ASSERT_EQ(s->Fill(odd, nullptr), 1);
    const uint8_t near = static_cast<uint8_t>(Nearest(70, 130, 200));
    for (uint8_t v : Pixels(s->GetSurface())) ASSERT_EQ(v, near);
    // Right and bottom are exclusive: columns 2..6 and rows 3..4 change.
    RECT r{2, 3, 7, 5};
    ASSERT_EQ(s->Fill(ColorOf(9), &r), 1);
    const auto px = Pixels(s->GetSurface());
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x) {
            const bool inside = x >= 2 && x < 7 && y >= 3 && y < 5;
            ASSERT_EQ(px[y * 20 + x], inside ? 9 : near);
        }
    // A rectangle outside the surface fails through the result alone.
    capture->lines.clear();
    // Reaches past the 20-pixel width; the call fails with no line written, so only its result and
    // ddrval show the failure.
    RECT outside{15, 0, 25, 5};
    EXPECT_EQ(s->Fill(0, &outside), 0);
    EXPECT_NE(s->ddrval, DD_OK);
    EXPECT_TRUE(Lines().empty());
}

// BltFrom copies a rectangle of another surface into a 50 x 40 surface and clips it against both
// surfaces.
TEST_F(FxSurface, BltFromClipsAgainstBothSurfacesAndTakesTheCallersFlags) {
    auto source = Patterned(30, 30);
    struct Case {
        DWORD x, y;
        RECT from;
        int columns, rows;
    };
    // Worked clips: at x 40 the destination leaves 50 - 40 = 10 columns; at y 25 it leaves 15
    // rows; source left 20 leaves 30 - 20 = 10 columns; source top 22 leaves 8 rows.
    const Case cases[] = {
        {0, 0, {0, 0, 30, 30}, 30, 30},  {40, 0, {0, 0, 30, 30}, 10, 30},  // this surface's right edge
        {0, 25, {0, 0, 30, 30}, 30, 15},                                   // its bottom edge
        {0, 0, {20, 0, 40, 10}, 10, 10},                                   // the source's right edge
        {5, 5, {4, 22, 14, 40}, 10, 8},                                    // the source's bottom edge
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "BltFrom(" << c.x << ", " << c.y << ")");
        auto dest = std::make_unique<CFxSurface>();
        ASSERT_EQ(dest->Create(50, 40, TRUE), 1);
        FillIndex(dest->GetSurface(), kBackFill);
        // A local copy is passed, so the case's rectangle used in the expected-pixel formula is
        // unaffected by anything the call writes through the pointer.
        RECT from = c.from;
        ASSERT_EQ(dest->BltFrom(c.x, c.y, source.get(), &from, DDBLTFAST_WAIT), 1);
        const auto px = Pixels(dest->GetSurface());
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 50; ++x) {
                const int dx = x - int(c.x), dy = y - int(c.y);
                const bool inside = dx >= 0 && dy >= 0 && dx < c.columns && dy < c.rows;
                ASSERT_EQ(px[y * 50 + x], inside ? Pattern(c.from.left + dx, c.from.top + dy) : kBackFill)
                    << x << "," << y;
            }
    }

    // Keyed at the caller's word; a refused copy is silent and leaves its result in ddrval.
    ASSERT_EQ(source->SetColorKey(ColorOf(Pattern(0, 0)), 0), 1);
    auto dest = std::make_unique<CFxSurface>();
    ASSERT_EQ(dest->Create(50, 40, TRUE), 1);
    FillIndex(dest->GetSurface(), kBackFill);
    RECT whole{0, 0, 30, 30};
    ASSERT_EQ(dest->BltFrom(0, 0, source.get(), &whole, DDBLTFAST_WAIT | DDBLTFAST_SRCCOLORKEY), 1);
    EXPECT_EQ(Pixels(dest->GetSurface())[0], kBackFill);
    EXPECT_EQ(Pixels(dest->GetSurface())[1], Pattern(1, 0));
    capture->lines.clear();
    // x 60 lies past the 50-pixel destination, so the copy is refused silently.
    EXPECT_EQ(dest->BltFrom(60, 0, source.get(), &whole, DDBLTFAST_WAIT), 0);
    EXPECT_NE(dest->ddrval, DD_OK);
    EXPECT_TRUE(Lines().empty());
}

// Every operation on an object without a surface must return 0, write exactly one line with the
// message, and leave ddrval untouched.
TEST_F(FxSurface, AnEmptyObjectRefusesEveryOperationWithTheSoftCheck) {
    CFxSurface s;
    CFxSurface other;
    ASSERT_EQ(other.Create(10, 10, TRUE), 1);
    const std::string message = "未建立 Surface";
    RECT r{0, 0, 4, 4};
    HDC dc = nullptr;
    struct Op {
        const char* name;
        std::function<int()> call;
    };
    const Op ops[] = {
        {"BltRect", [&] { return s.BltRect(0, 0, 0, 0, 4, 4); }},
        {"Blt", [&] { return s.Blt(0, 0); }},
        {"GrabRect", [&] { return s.GrabRect(0, 0, 0, 0, 4, 4); }},
        {"Grab", [&] { return s.Grab(0, 0); }},
        {"Fill", [&] { return s.Fill(0, nullptr); }},
        {"Fill rect", [&] { return s.Fill(0, &r); }},
        {"BltFrom", [&] { return s.BltFrom(0, 0, &other, &r, DDBLTFAST_WAIT); }},
        {"SetColorKey", [&] { return s.SetColorKey(0, 1); }},
        {"SetColorKey off", [&] { return s.SetColorKey(0xFFFFFFFF, 1); }},
        {"GetSurfaceDC", [&] { return s.GetSurfaceDC(&dc); }},
        {"ReleaseSurfaceDC", [&] { return s.ReleaseSurfaceDC(dc); }},
    };
    for (const Op& op : ops) {
        SCOPED_TRACE(op.name);
        capture->lines.clear();
        // A sentinel value, so the check below can tell that no DirectDraw call wrote ddrval.
        s.ddrval = 0x77;
        EXPECT_EQ(op.call(), 0);
        EXPECT_EQ(Lines().size(), 1u);
        EXPECT_EQ(SoftChecks(message), 1);
        EXPECT_EQ(s.ddrval, 0x77);
    }
    // The plain accessors answer an empty object with zeros and null, and write no line.
    capture->lines.clear();
    EXPECT_EQ(s.GetWidth(), 0u);
    EXPECT_EQ(s.GetHeight(), 0u);
    EXPECT_EQ(s.IsCreated(), 0);
    EXPECT_EQ(s.GetSurface(), nullptr);
    EXPECT_EQ(s.ddrval, 0x77);
    EXPECT_TRUE(Lines().empty());
}

TEST_F(FxSurface, CreateAgainGivesAFreshSurfaceAndAFailedCreateLeavesTheObjectEmpty) {
    // Baseline of surfaces the DirectDraw layer holds, so leaks and releases show as differences
    // from it.
    const size_t live = ddraw::test::LiveSurfaceCount();
    auto s = std::make_unique<CFxSurface>();
    EXPECT_EQ(s->ddrval, DD_OK);
    ASSERT_EQ(s->Create(30, 20, TRUE), 1);
    ASSERT_EQ(s->SetColorKey(0, 1), 1);
    IDirectDrawSurface3* first = s->GetSurface();
    EXPECT_NE(DDLookupSurfaceInfo(first), nullptr);
    // Re-creating replaces the first surface: the count grows by one, not two, and the colour key
    // flag is reset.
    ASSERT_EQ(s->Create(70, 60, FALSE), 1);
    EXPECT_EQ(s->GetWidth(), 70u);
    EXPECT_EQ(s->GetHeight(), 60u);
    EXPECT_EQ(s->bColorKey, 0);
    EXPECT_EQ(Pixels(s->GetSurface()).size(), 70u * 60u);
    EXPECT_EQ(ddraw::test::LiveSurfaceCount(), live + 1);  // the first one was released
    EXPECT_NE(DDLookupSurfaceInfo(s->GetSurface()), nullptr);

    // Only the next CreateSurface fails; the count falls back to the baseline, so the old surface
    // was released before the failed attempt, while the size fields keep 70 x 60.
    ddraw::test::FailNextCall("CreateSurface", DDERR_OUTOFMEMORY);
    EXPECT_EQ(s->Create(10, 10, TRUE), 0);
    EXPECT_EQ(s->IsCreated(), 0);
    EXPECT_EQ(s->GetWidth(), 70u);  // the size fields keep their earlier values
    EXPECT_EQ(s->GetHeight(), 60u);
    EXPECT_EQ(ddraw::test::LiveSurfaceCount(), live);

    ASSERT_EQ(s->Create(10, 10, TRUE), 1);
    IDirectDrawSurface3* last = s->GetSurface();
    // Destroying the object removes its surface from the registry and releases it.
    s.reset();  // through the virtual destructor
    EXPECT_EQ(DDLookupSurfaceInfo(last), nullptr);
    EXPECT_EQ(ddraw::test::LiveSurfaceCount(), live);
}

TEST_F(FxSurface, TheSurfaceDCDrawsOnTheSurface) {
    auto s = std::make_unique<CFxSurface>();
    ASSERT_EQ(s->Create(4, 4, TRUE), 1);
    HDC dc = nullptr;
    ASSERT_EQ(s->GetSurfaceDC(&dc), 1);
    ASSERT_NE(dc, nullptr);
    // Drawing goes through the device context; the result is checked only after the context is
    // released.
    SetPixel(dc, 2, 1, ColorOf(77));
    // A second request while one context is held fails and sets ddrval.
    EXPECT_EQ(s->GetSurfaceDC(&dc), 0);  // one context at a time
    EXPECT_NE(s->ddrval, DD_OK);
    ASSERT_EQ(s->ReleaseSurfaceDC(dc), 1);
    // Pixel (2, 1) on a 4-pixel row is byte 1 * 4 + 2 = 6, and it now holds index 77.
    EXPECT_EQ(Pixels(s->GetSurface())[1 * 4 + 2], 77);
    // Releasing a context that was already released fails.
    EXPECT_EQ(s->ReleaseSurfaceDC(dc), 0);
}

// No display fixture here: only a capture host is installed, so DirectDraw was never set up.
TEST(FxSurfaceWithoutDisplay, CreateWritesItsCheckAndFails) {
    auto h = testing_support::MakeCaptureHost();
    auto* capture = h.get();
    host::Install(std::move(h));
    {
        CFxSurface s;
        EXPECT_EQ(s.Create(10, 10, TRUE), 0);
        EXPECT_EQ(s.IsCreated(), 0);
    }
    const std::string check = "\t:\t未初始 DirectDraw";
    // Create writes two lines in order: the soft check, then the DDCreateSurface error line.
    ASSERT_EQ(capture->lines.size(), 2u);
    EXPECT_NE(capture->lines[0].find(check), std::string::npos);
    EXPECT_EQ(capture->lines[1].rfind("DDCreateSurface\tDirect Draw no install !", 0), 0u);
    host::Uninstall();
}

}  // namespace
