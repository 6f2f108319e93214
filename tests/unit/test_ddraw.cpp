// labels: asan
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/ddraw/display_lock.h"
#include "platform/ddraw/pixel_rows.h"
#include "platform/gdi/dc.h"
#include "unit/test_ddraw_support.h"

using testing_support::ScreenFixture;

namespace {

struct Driver {
    GUID* guid;
    std::string description, name;
};

BOOL CollectDriver(GUID* guid, LPSTR description, LPSTR name, LPVOID context) {
    static_cast<std::vector<Driver>*>(context)->push_back({guid, description, name});
    return TRUE;
}

TEST(DirectDrawDriver, EnumeratesOnePrimaryDisplayDriver) {
    std::vector<Driver> drivers;
    ASSERT_EQ(DirectDrawEnumerateA(CollectDriver, &drivers), DD_OK);
    ASSERT_EQ(drivers.size(), 1u);
    EXPECT_EQ(drivers[0].guid, nullptr);
    EXPECT_EQ(drivers[0].description, "Primary Display Driver");
    EXPECT_EQ(drivers[0].name, "display");
}

TEST(DirectDrawDriver, CreateTakesThePrimaryOrTheEmulationValueOnly) {
    GUID other = {1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};
    struct Case {
        GUID* guid;
        HRESULT expected;
    } cases[] = {{nullptr, DD_OK},
                 {DDCREATE_EMULATIONONLY, DD_OK},
                 {DDCREATE_HARDWAREONLY, DDERR_NODIRECTDRAWHW},
                 {&other, DDERR_INVALIDDIRECTDRAWGUID}};
    for (const Case& c : cases) {
        IDirectDraw* dd = nullptr;
        EXPECT_EQ(DirectDrawCreate(c.guid, &dd, nullptr), c.expected);
        EXPECT_EQ(dd != nullptr, c.expected == DD_OK);
        if (dd)
            dd->Release();
    }
}

TEST(DirectDrawDriver, QueryInterfaceGivesTheSecondInterfaceAndNothingElse) {
    IDirectDraw* dd = nullptr;
    ASSERT_EQ(DirectDrawCreate(nullptr, &dd, nullptr), DD_OK);
    void* out = nullptr;
    EXPECT_EQ(dd->QueryInterface(IID_IDirectDrawSurface, &out), E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
    ASSERT_EQ(dd->QueryInterface(IID_IDirectDraw2, &out), DD_OK);
    auto* dd2 = static_cast<IDirectDraw2*>(out);
    EXPECT_EQ(dd->Release(), 1u);  // the second interface still holds the object
    DDCAPS caps;
    std::memset(&caps, 0, sizeof(caps));
    caps.dwSize = sizeof(caps);
    EXPECT_EQ(dd2->GetCaps(&caps, nullptr), DD_OK);
    EXPECT_EQ(dd2->Release(), 0u);
    EXPECT_EQ(dd2->GetCaps(&caps, nullptr), DDERR_INVALIDOBJECT);
}

TEST(DirectDrawDriver, CapsAreThoseOfASoftwareDriver) {
    IDirectDraw* dd = nullptr;
    ASSERT_EQ(DirectDrawCreate(DDCREATE_EMULATIONONLY, &dd, nullptr), DD_OK);
    DDCAPS hal, hel;
    std::memset(&hal, 0xCC, sizeof(hal));
    std::memset(&hel, 0xCC, sizeof(hel));
    hal.dwSize = hel.dwSize = sizeof(DDCAPS);
    ASSERT_EQ(dd->GetCaps(&hal, &hel), DD_OK);
    for (const DDCAPS& c : {hal, hel}) {
        EXPECT_EQ(c.dwCaps, DDCAPS_NOHARDWARE | DDCAPS_BLT | DDCAPS_BLTCOLORFILL | DDCAPS_COLORKEY);
        EXPECT_EQ(c.dwCKeyCaps, DDCKEYCAPS_SRCBLT);
        EXPECT_EQ(c.dwVidMemTotal, 0u);
    }
    hal.dwSize = 12;
    EXPECT_EQ(dd->GetCaps(&hal, nullptr), DDERR_INVALIDPARAMS);
    EXPECT_EQ(dd->GetCaps(nullptr, nullptr), DDERR_INVALIDPARAMS);
    dd->Release();
}

HRESULT CollectMode(LPDDSURFACEDESC d, LPVOID context) {
    auto* modes = static_cast<std::vector<std::vector<DWORD>>*>(context);
    modes->push_back({d->dwWidth, d->dwHeight, d->ddpfPixelFormat.dwRGBBitCount});
    return modes->size() < 100 ? DDENUMRET_OK : DDENUMRET_CANCEL;
}

HRESULT StopAtThird(LPDDSURFACEDESC, LPVOID context) {
    return ++*static_cast<int*>(context) == 3 ? DDENUMRET_CANCEL : DDENUMRET_OK;
}

// A run taken for inside its buffer skips the sanitizer's check of it: one byte too far must not pass.
TEST(PixelRows, ARunIsInsideItsBufferOnlyWhenEveryByteIs) {
    // The buffer is the middle ten rows of twelve, so that a run just outside it is still a pointer
    // into the vector.
    std::vector<uint8_t> rows(64 * 12);
    const uint8_t* b = rows.data() + 64;
    const size_t size = 64 * 10;
    struct Case {
        int64_t offset, pitch, w, h;
        bool inside;
    };
    const Case cases[] = {
        {0, 64, 64, 10, true},     // the whole buffer
        {48, 64, 16, 10, true},    // a tile's column ending on the last byte
        {49, 64, 16, 10, false},   // one byte past the end
        {0, 64, 16, 11, false},    // a row too many
        {-1, 64, 16, 2, false},    // starting before the buffer
        {640, 64, 1, 1, false},    // starting at the end
        {640, 64, 0, 1, true},     // no bytes at all
        {8, 64, 16, 0, true},      // no rows
        {600, -64, 16, 2, false},  // rows going backwards
    };
    for (const Case& c : cases)
        EXPECT_EQ(pixelrows::RowsInside(b + c.offset, c.pitch, c.w, c.h, b, size), c.inside)
            << "offset " << c.offset << ", pitch " << c.pitch << ", " << c.w << " x " << c.h;
}

TEST(DirectDrawModes, EighteenModesInAscendingOrder) {
    IDirectDraw* dd = nullptr;
    ASSERT_EQ(DirectDrawCreate(nullptr, &dd, nullptr), DD_OK);
    std::vector<std::vector<DWORD>> modes;
    ASSERT_EQ(dd->EnumDisplayModes(0, nullptr, &modes, CollectMode), DD_OK);
    std::vector<std::vector<DWORD>> expected;
    for (auto [w, h] : {std::pair{320, 200}, {320, 240}, {640, 400}, {640, 480}, {800, 600}, {1024, 768}})
        for (DWORD bpp : {8u, 16u, 32u}) expected.push_back({DWORD(w), DWORD(h), bpp});
    EXPECT_EQ(modes, expected);
    int calls = 0;
    ASSERT_EQ(dd->EnumDisplayModes(0, nullptr, &calls, StopAtThird), DD_OK);
    EXPECT_EQ(calls, 3);
    dd->Release();
}

TEST(DirectDrawModes, SetDisplayModeRules) {
    IDirectDraw* dd1 = nullptr;
    ASSERT_EQ(DirectDrawCreate(nullptr, &dd1, nullptr), DD_OK);
    IDirectDraw2* dd = nullptr;
    ASSERT_EQ(dd1->QueryInterface(IID_IDirectDraw2, reinterpret_cast<void**>(&dd)), DD_OK);
    dd1->Release();
    EXPECT_EQ(dd->SetDisplayMode(640, 480, 8, 0, 0), DDERR_NOCOOPERATIVELEVELSET);
    EXPECT_EQ(dd->SetCooperativeLevel(nullptr, DDSCL_FULLSCREEN | DDSCL_EXCLUSIVE), DDERR_INVALIDPARAMS);
    EXPECT_EQ(dd->SetCooperativeLevel(testing_support::FakeWindow(), DDSCL_FULLSCREEN), DDERR_INVALIDPARAMS);
    EXPECT_EQ(dd->SetCooperativeLevel(testing_support::FakeWindow(), DDSCL_NORMAL | DDSCL_EXCLUSIVE),
              DDERR_INVALIDPARAMS);
    ASSERT_EQ(dd->SetCooperativeLevel(testing_support::FakeWindow(), 0x55), DD_OK);
    struct Case {
        DWORD w, h, bpp, refresh, flags;
        HRESULT expected;
    } cases[] = {
        {640, 480, 8, 0, 0, DD_OK},
        {800, 600, 8, 60, 0, DD_OK},
        {320, 200, 8, 0, DDSDM_STANDARDVGAMODE, DD_OK},
        {640, 480, 8, 0, DDSDM_STANDARDVGAMODE, DDERR_INVALIDPARAMS},
        {641, 480, 8, 0, 0, DDERR_INVALIDMODE},
        {640, 480, 24, 0, 0, DDERR_INVALIDMODE},
        {640, 480, 16, 0, 0, DDERR_UNSUPPORTEDMODE},
        {640, 480, 32, 0, 0, DDERR_UNSUPPORTEDMODE},
        {640, 480, 8, 75, 0, DDERR_INVALIDPARAMS},
    };
    for (const Case& c : cases)
        EXPECT_EQ(dd->SetDisplayMode(c.w, c.h, c.bpp, c.refresh, c.flags), c.expected)
            << c.w << "x" << c.h << "x" << c.bpp;
    ASSERT_EQ(dd->SetDisplayMode(640, 480, 8, 0, 0), DD_OK);
    DDSURFACEDESC d;
    std::memset(&d, 0, sizeof(d));
    d.dwSize = sizeof(d);
    ASSERT_EQ(dd->GetDisplayMode(&d), DD_OK);
    EXPECT_EQ(d.dwWidth, 640u);
    EXPECT_EQ(d.dwHeight, 480u);
    EXPECT_EQ(d.ddpfPixelFormat.dwRGBBitCount, 8u);
    dd->Release();
}

// ---- surfaces ----------------------------------------------------------------------------------------

using Surfaces = ScreenFixture;

TEST_F(Surfaces, OffscreenSurfacesArePaddedToFourAndZeroFilled) {
    for (DWORD w : {1u, 2u, 3u, 4u, 5u, 37u, 640u}) {
        IDirectDrawSurface3* s = Offscreen(w, 3);
        ASSERT_NE(s, nullptr);
        DDSURFACEDESC d = Desc();
        ASSERT_EQ(s->Lock(nullptr, &d, 0, nullptr), DD_OK);
        EXPECT_EQ(d.lPitch, LONG((w + 3) / 4 * 4)) << w;
        EXPECT_EQ(d.dwWidth, w);
        EXPECT_EQ(d.ddpfPixelFormat.dwRGBBitCount, 8u);
        const auto* bytes = static_cast<const uint8_t*>(d.lpSurface);
        for (LONG i = 0; i < d.lPitch * 3; ++i) ASSERT_EQ(bytes[i], 0) << w;
        s->Unlock(nullptr);
        EXPECT_TRUE(d.ddsCaps.dwCaps & DDSCAPS_SYSTEMMEMORY);
        s->Release();
    }
}

// A surface's memory, padding too, written all over with v.
void Scribble(IDirectDrawSurface* s, uint8_t v) {
    DDSURFACEDESC d = ScreenFixture::Desc();
    EXPECT_EQ(s->Lock(nullptr, &d, DDLOCK_WAIT, nullptr), DD_OK);
    auto* bytes = static_cast<uint8_t*>(d.lpSurface);
    std::memset(bytes, v, static_cast<size_t>(d.lPitch) * d.dwHeight);
    s->Unlock(nullptr);
}

// Every byte of the surface's memory, padding too, is v.
::testing::AssertionResult AllBytesAre(IDirectDrawSurface* s, uint8_t v) {
    DDSURFACEDESC d = ScreenFixture::Desc();
    if (s->Lock(nullptr, &d, DDLOCK_WAIT, nullptr) != DD_OK)
        return ::testing::AssertionFailure() << "no lock";
    const auto* bytes = static_cast<const uint8_t*>(d.lpSurface);
    const size_t n = static_cast<size_t>(d.lPitch) * d.dwHeight;
    size_t i = 0;
    while (i < n && bytes[i] == v) ++i;
    s->Unlock(nullptr);
    if (i < n)
        return ::testing::AssertionFailure() << "byte " << i << " of " << n << " is " << int{bytes[i]};
    return ::testing::AssertionSuccess();
}

TEST_F(Surfaces, ASurfaceMadeWhereAnotherWasReadsAsZeros) {
    // The second surface takes the first one's place where it fits; where it does not, it must not spill
    // over the neighbour made after the first.
    struct Case {
        DWORD w1, h1, w2, h2;
    } cases[] = {
        {640, 480, 640, 480}, {640, 480, 320, 200}, {100, 50, 200, 25}, {37, 11, 36, 11},
        {16, 16, 640, 480},   {64, 64, 65, 64},     {8, 2, 8, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.w1 << "x" << c.h1 << " then " << c.w2 << "x" << c.h2);
        IDirectDrawSurface3* first = Offscreen(c.w1, c.h1);
        IDirectDrawSurface3* neighbour = Offscreen(c.w1, c.h1);
        ASSERT_TRUE(first && neighbour);
        Scribble(first, 0xA5);
        Scribble(neighbour, 0x5A);
        first->Release();
        IDirectDrawSurface3* second = Offscreen(c.w2, c.h2);
        ASSERT_NE(second, nullptr);
        EXPECT_TRUE(AllBytesAre(second, 0));
        Scribble(second, 0x77);
        EXPECT_TRUE(AllBytesAre(neighbour, 0x5A));
        second->Release();
        neighbour->Release();
        // Made again on memory that held the others' bytes.
        IDirectDrawSurface3* again = Offscreen(c.w1, c.h1);
        ASSERT_NE(again, nullptr);
        EXPECT_TRUE(AllBytesAre(again, 0));
        again->Release();
    }
}

TEST_F(Surfaces, SurfacesMadeAndReleasedInTurnNeverShareMemoryAndStartAsZeros) {
    // Each live surface holds a value of its own all over; a new one must read as zeros and leave the
    // others' bytes as they were, whatever memory it was given.
    const struct {
        DWORD w, h;
    } sizes[] = {{320, 200}, {37, 11}, {64, 64}, {65, 64}, {8, 3}, {160, 100}, {200, 25}, {1, 1}};
    struct Live {
        IDirectDrawSurface3* s;
        uint8_t v;
    };
    std::vector<Live> live;
    uint32_t seed = 12345;
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u, seed >> 16; };
    for (int step = 0; step < 120; ++step) {
        SCOPED_TRACE(::testing::Message() << "step " << step);
        if (live.size() > 6 || (!live.empty() && next() % 3 == 0)) {
            const size_t i = next() % live.size();
            live[i].s->Release();
            live.erase(live.begin() + static_cast<std::ptrdiff_t>(i));
        }
        const auto& z = sizes[next() % std::size(sizes)];
        IDirectDrawSurface3* s = Offscreen(z.w, z.h);
        ASSERT_NE(s, nullptr);
        ASSERT_TRUE(AllBytesAre(s, 0)) << z.w << "x" << z.h;
        const auto v = static_cast<uint8_t>(1 + step % 255);
        Scribble(s, v);
        live.push_back({s, v});
        for (const Live& l : live) ASSERT_TRUE(AllBytesAre(l.s, l.v));
    }
    for (const Live& l : live) l.s->Release();
}

TEST_F(Surfaces, SurfacesMadeBeyondTheRoomOfTheStretchStillStartAsZerosAndKeepTheirBytes) {
    // More than the stretch's 64 MiB, made before any is drawn on: those it cannot promise room to get
    // memory elsewhere, and drawing on them all, in turn, keeps them apart.
    std::vector<IDirectDrawSurface3*> big;
    for (int i = 0; i < 9; ++i) {
        big.push_back(Offscreen(16384, 512));
        ASSERT_NE(big.back(), nullptr);
    }
    for (size_t i = 0; i < big.size(); ++i) {
        ASSERT_TRUE(AllBytesAre(big[i], 0)) << i;
        Scribble(big[i], static_cast<uint8_t>(i + 1));
    }
    for (size_t i = 0; i < big.size(); ++i)
        EXPECT_TRUE(AllBytesAre(big[i], static_cast<uint8_t>(i + 1))) << i;
    for (IDirectDrawSurface3* s : big) s->Release();
}

TEST_F(Surfaces, CreationRefusesWhatItCannotMake) {
    struct Case {
        DWORD flags, caps, w, h;
        HRESULT expected;
    } cases[] = {
        {DDSD_CAPS | DDSD_WIDTH, DDSCAPS_OFFSCREENPLAIN, 10, 10, DDERR_INVALIDPARAMS},
        {DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT, DDSCAPS_OFFSCREENPLAIN, 0, 10, DDERR_INVALIDPARAMS},
        {DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT, DDSCAPS_OFFSCREENPLAIN, 20000, 10, DDERR_TOOBIGSIZE},
        {DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT, DDSCAPS_OFFSCREENPLAIN, 0xFFFFFFFF, 0xFFFFFFFF,
         DDERR_TOOBIGSIZE},
        {DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT, DDSCAPS_OFFSCREENPLAIN | DDSCAPS_FLIP, 10, 10,
         DDERR_INVALIDCAPS},
        {DDSD_CAPS, DDSCAPS_PRIMARYSURFACE, 0, 0, DDERR_PRIMARYSURFACEALREADYEXISTS},
        {DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT, DDSCAPS_PRIMARYSURFACE, 10, 10, DDERR_INVALIDPARAMS},
    };
    for (const Case& c : cases) {
        DDSURFACEDESC d = Desc();
        d.dwFlags = c.flags;
        d.ddsCaps.dwCaps = c.caps;
        d.dwWidth = c.w;
        d.dwHeight = c.h;
        IDirectDrawSurface* s = reinterpret_cast<IDirectDrawSurface*>(1);
        EXPECT_EQ(dd->CreateSurface(&d, &s, nullptr), c.expected) << c.w;
        EXPECT_EQ(s, nullptr);
    }
}

TEST_F(Surfaces, FlipChainHasTheBackBuffersAttached) {
    DDSCAPS caps{DDSCAPS_BACKBUFFER};
    IDirectDrawSurface* second = nullptr;
    ASSERT_EQ(back->GetAttachedSurface(&caps, &second), DD_OK);
    EXPECT_NE(second, back);
    IDirectDrawSurface* none = nullptr;
    EXPECT_EQ(second->GetAttachedSurface(&caps, &none), DDERR_NOTFOUND);
    second->Release();
    DDSURFACEDESC d = Desc();
    ASSERT_EQ(front->GetSurfaceDesc(&d), DD_OK);
    EXPECT_EQ(d.dwBackBufferCount, 2u);
    EXPECT_EQ(d.dwWidth, 640u);
    EXPECT_EQ(d.dwHeight, 480u);
    EXPECT_TRUE(d.ddsCaps.dwCaps & DDSCAPS_PRIMARYSURFACE);
    DDPIXELFORMAT pf;
    std::memset(&pf, 0, sizeof(pf));
    pf.dwSize = sizeof(pf);
    ASSERT_EQ(front->GetPixelFormat(&pf), DD_OK);
    EXPECT_EQ(pf.dwRGBBitCount, 8u);
    // The back buffer outlives its caller's reference: the primary holds it.
    EXPECT_EQ(back->Release(), 0u);
    EXPECT_EQ(back->IsLost(), DD_OK);
    back = nullptr;
}

TEST_F(Surfaces, ReleasingThePrimaryTakesTheChainAlong) {
    IDirectDrawSurface3* b = back;
    back->Release();
    back = nullptr;
    EXPECT_EQ(front->Release(), 0u);
    front = nullptr;
    EXPECT_EQ(b->IsLost(), DDERR_INVALIDOBJECT);
    // The screen is free for a new primary.
    DDSURFACEDESC d = Desc();
    d.dwFlags = DDSD_CAPS;
    d.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
    IDirectDrawSurface* p = nullptr;
    EXPECT_EQ(dd->CreateSurface(&d, &p, nullptr), DD_OK);
    p->Release();
}

// ---- BltFast -------------------------------------------------------------------------------------------

struct BltFastCase {
    const char* what;
    DWORD x, y;
    RECT src;
    bool copies;
};
void PrintTo(const BltFastCase& c, std::ostream* os) {
    *os << c.what << ": to (" << c.x << ", " << c.y << ") from {" << c.src.left << ", " << c.src.top << ", "
        << c.src.right << ", " << c.src.bottom << "}";
}

class BltFastTable : public ScreenFixture, public ::testing::WithParamInterface<BltFastCase> {};

TEST_P(BltFastTable, CopiesOnlyRectanglesThatFit) {
    const BltFastCase& c = GetParam();
    IDirectDrawSurface3* src = Offscreen(100, 20);
    FillAll(src, 7);
    FillAll(back, 1);
    RECT r = c.src;
    HRESULT hr = back->BltFast(c.x, c.y, src, &r, DDBLTFAST_WAIT);
    std::vector<uint8_t> after = Pixels(back);
    if (c.copies) {
        ASSERT_EQ(hr, DD_OK) << c.what;
        const LONG w = c.src.right - c.src.left, h = c.src.bottom - c.src.top;
        size_t sevens = 0;
        for (uint8_t v : after) sevens += v == 7;
        EXPECT_EQ(sevens, size_t(w * h)) << c.what;
        EXPECT_EQ(after[c.y * 640 + c.x], 7) << c.what;
        EXPECT_EQ(after[(c.y + h - 1) * 640 + c.x + w - 1], 7) << c.what;
    } else {
        EXPECT_EQ(hr, DDERR_INVALIDRECT) << c.what;
        for (uint8_t v : after) ASSERT_EQ(v, 1) << c.what;  // destination unchanged
    }
    src->Release();
}

INSTANTIATE_TEST_SUITE_P(
    Rectangles, BltFastTable,
    ::testing::Values(BltFastCase{"40 wide at x 600", 600, 10, {0, 0, 40, 20}, true},
                      BltFastCase{"whole at the origin", 0, 0, {0, 0, 100, 20}, true},
                      BltFastCase{"to the bottom-right corner", 540, 460, {0, 0, 100, 20}, true},
                      BltFastCase{"100 wide at x 600 (past the edge)", 600, 10, {0, 0, 100, 20}, false},
                      BltFastCase{"at x 640", 640, 10, {0, 0, 40, 20}, false},
                      BltFastCase{"at x 700", 700, 10, {0, 0, 40, 20}, false},
                      BltFastCase{"at x -10", DWORD(-10), 10, {0, 0, 40, 20}, false},
                      BltFastCase{"at y -1", 0, DWORD(-1), {0, 0, 40, 20}, false},
                      BltFastCase{"wrapping x + w", 0xFFFFFFF0u, 0, {0, 0, 40, 20}, false},
                      BltFastCase{"inverted source", 0, 0, {40, 0, 0, 20}, false},
                      BltFastCase{"upside-down source", 0, 0, {0, 20, 40, 0}, false},
                      BltFastCase{"empty source", 0, 0, {10, 0, 10, 20}, false},
                      BltFastCase{"source past its right edge", 0, 0, {50, 0, 101, 20}, false},
                      BltFastCase{"source left of 0", 0, 0, {-1, 0, 10, 20}, false}));

TEST_F(Surfaces, SourceKeyRangeSkipsItsValues) {
    IDirectDrawSurface3* src = Offscreen(4, 1);
    for (int x = 0; x < 4; ++x) Poke(src, x, 0, uint8_t(x));  // 0 1 2 3
    DDCOLORKEY key{0, 1};
    ASSERT_EQ(src->SetColorKey(DDCKEY_SRCBLT, &key), DD_OK);
    FillAll(back, 9);
    RECT r{0, 0, 4, 1};
    ASSERT_EQ(back->BltFast(10, 10, src, &r, DDBLTFAST_SRCCOLORKEY | DDBLTFAST_WAIT), DD_OK);
    EXPECT_EQ(Peek(back, 10, 10), 9);
    EXPECT_EQ(Peek(back, 11, 10), 9);
    EXPECT_EQ(Peek(back, 12, 10), 2);
    EXPECT_EQ(Peek(back, 13, 10), 3);
    // Without the flag the key is ignored.
    ASSERT_EQ(back->BltFast(10, 11, src, &r, DDBLTFAST_WAIT), DD_OK);
    EXPECT_EQ(Peek(back, 10, 11), 0);
    src->Release();
}

// Every index against source and destination key ranges, in a row long enough for the copy's wide
// steps and a ragged end: a pixel is skipped exactly when the rule says so.
TEST_F(Surfaces, KeyRangesDecideEveryIndexAlike) {
    struct Case {
        const char* name;
        DWORD low, high;
    } cases[] = {{"one index", 5, 5},
                 {"first two", 0, 1},
                 {"high below low", 200, 100},
                 {"to the top", 250, 300},
                 {"above every index", 256, 400},
                 {"all", 0, 255}};
    constexpr int kWide = 259;
    for (const Case& c : cases) {
        for (DWORD which : {DWORD{DDCKEY_SRCBLT}, DWORD{DDCKEY_DESTBLT}}) {
            SCOPED_TRACE(testing::Message()
                         << c.name << (which == DDCKEY_SRCBLT ? " source" : " destination"));
            IDirectDrawSurface3* src = Offscreen(kWide, 1);
            IDirectDrawSurface3* dest = Offscreen(kWide + 8, 1);
            for (int x = 0; x < kWide; ++x) Poke(src, x, 0, uint8_t(x * 7 + 3));
            for (int x = 0; x < kWide + 8; ++x) Poke(dest, x, 0, uint8_t(x));
            DDCOLORKEY key{c.low, c.high};
            ASSERT_EQ((which == DDCKEY_SRCBLT ? src : dest)->SetColorKey(which, &key), DD_OK);
            RECT r{0, 0, kWide, 1};
            const DWORD flags =
                DDBLTFAST_WAIT | (which == DDCKEY_SRCBLT ? DDBLTFAST_SRCCOLORKEY : DDBLTFAST_DESTCOLORKEY);
            ASSERT_EQ(dest->BltFast(3, 0, src, &r, flags), DD_OK);
            const DWORD high = std::max(c.low, c.high);
            auto inKey = [&](uint8_t v) { return v >= c.low && v <= high; };
            for (int x = 0; x < kWide + 8; ++x) {
                const uint8_t before = uint8_t(x);
                uint8_t want = before;
                if (x >= 3 && x < kWide + 3) {
                    const uint8_t from = uint8_t((x - 3) * 7 + 3);
                    const bool copy = which == DDCKEY_SRCBLT ? !inKey(from) : inKey(before);
                    if (copy)
                        want = from;
                }
                ASSERT_EQ(Peek(dest, x, 0), want) << "at x " << x;
            }
            src->Release();
            dest->Release();
        }
    }
}

// Rows as wide as their pitch on both sides are copied in one run: only the rows asked for, to the
// rows asked for.
TEST_F(Surfaces, ACopyOfWholeRowsLandsOnTheRowsAskedForOnly) {
    IDirectDrawSurface3* src = Offscreen(4, 4);
    IDirectDrawSurface3* dest = Offscreen(4, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) Poke(src, x, y, uint8_t(y * 4 + x + 1));
    FillAll(dest, 9);
    RECT r{0, 1, 4, 3};
    ASSERT_EQ(dest->BltFast(0, 2, src, &r, DDBLTFAST_WAIT), DD_OK);
    const std::vector<uint8_t> expected = {9, 9, 9, 9, 9, 9, 9, 9, 5, 6, 7, 8, 9, 10, 11, 12};
    EXPECT_EQ(Pixels(dest), expected);
    src->Release();
    dest->Release();
}

// Rows of every width up to past the short-row moves, at odd places on both sides: each byte of the
// box lands where it belongs, and none beside it changes.
TEST_F(Surfaces, CopiesOfEveryRowWidthLandExactly) {
    constexpr int kW = 48, kH = 3;
    IDirectDrawSurface3* src = Offscreen(kW, kH);
    IDirectDrawSurface3* dest = Offscreen(kW, kH);
    DDSURFACEDESC d = Desc();
    ASSERT_EQ(src->Lock(nullptr, &d, DDLOCK_WAIT, nullptr), DD_OK);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            static_cast<uint8_t*>(d.lpSurface)[y * d.lPitch + x] = uint8_t(1 + x + y * kW);
    src->Unlock(nullptr);
    const std::vector<uint8_t> from = Pixels(src);
    for (int w = 1; w <= 40; ++w) {
        SCOPED_TRACE(w);
        FillAll(dest, 0xEE);
        RECT r{3, 1, 3 + w, 3};
        ASSERT_EQ(dest->BltFast(5, 0, src, &r, DDBLTFAST_WAIT), DD_OK);
        std::vector<uint8_t> expected(kW * kH, 0xEE);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < w; ++x) expected[y * kW + 5 + x] = from[(1 + y) * kW + 3 + x];
        ASSERT_EQ(Pixels(dest), expected);
    }
    src->Release();
    dest->Release();
}

TEST_F(Surfaces, OverlappingCopyWithinOneSurfaceReadsTheOriginal) {
    IDirectDrawSurface3* s = Offscreen(8, 1);
    for (int x = 0; x < 8; ++x) Poke(s, x, 0, uint8_t(x + 1));
    RECT r{0, 0, 6, 1};
    ASSERT_EQ(s->BltFast(2, 0, s, &r, DDBLTFAST_WAIT), DD_OK);
    std::vector<uint8_t> expected = {1, 2, 1, 2, 3, 4, 5, 6};
    EXPECT_EQ(Pixels(s), expected);
    s->Release();
}

// Rows overlap too: a copy down must read each source row before an earlier row of the copy lands on
// it, and a copy up the other way round, so every direction ends as a copy of the original.
TEST_F(Surfaces, OverlappingCopiesInEveryDirectionReadTheOriginalRows) {
    struct Case {
        const char* name;
        int srcX, srcY, dstX, dstY;
    };
    const Case cases[] = {
        {"down", 1, 0, 1, 2},      {"up", 1, 2, 1, 0},         {"right", 0, 1, 2, 1},
        {"left", 2, 1, 0, 1},      {"down right", 0, 0, 2, 1}, {"up left", 2, 2, 1, 0},
        {"down left", 2, 0, 0, 2}, {"up right", 0, 2, 1, 1},
    };
    constexpr int kSize = 6, kCopy = 4;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IDirectDrawSurface3* s = Offscreen(kSize, kSize);
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) Poke(s, x, y, uint8_t(y * kSize + x + 1));
        std::vector<uint8_t> expected = Pixels(s);
        const std::vector<uint8_t> original = expected;
        for (int y = 0; y < kCopy; ++y)
            for (int x = 0; x < kCopy; ++x)
                expected[static_cast<size_t>((c.dstY + y) * kSize + c.dstX + x)] =
                    original[static_cast<size_t>((c.srcY + y) * kSize + c.srcX + x)];
        RECT r{c.srcX, c.srcY, c.srcX + kCopy, c.srcY + kCopy};
        ASSERT_EQ(s->BltFast(DWORD(c.dstX), DWORD(c.dstY), s, &r, DDBLTFAST_WAIT), DD_OK);
        EXPECT_EQ(Pixels(s), expected);
        s->Release();
    }
}

// Each row adds one fault to the call; the result must name the earliest in the fixed order.
TEST_F(Surfaces, BltFastChecksInAFixedOrder) {
    IDirectDrawSurface3* src = Offscreen(10, 10);
    RECT good{0, 0, 10, 10}, bad{5, 0, 4, 10};
    enum Fault { kReleased, kLost, kLocked, kBadFlags, kBadRect, kNoKey, kNone };
    const HRESULT expected[] = {DDERR_INVALIDOBJECT,
                                DDERR_SURFACELOST,
                                DDERR_SURFACEBUSY,
                                DDERR_INVALIDPARAMS,
                                DDERR_INVALIDRECT,
                                DDERR_NOCOLORKEY,
                                DD_OK};
    for (int first = kNone; first >= kReleased; --first) {
        IDirectDrawSurface3* dest = Offscreen(64, 64);
        DDSURFACEDESC d = Desc();
        if (first <= kLocked) {
            ASSERT_EQ(dest->Lock(nullptr, &d, 0, nullptr), DD_OK);
        }
        if (first <= kLost)
            ddraw::test::LoseAllSurfaces();
        if (first <= kReleased) {
            while (dest->Release() > 0) {
            }
        }
        DWORD flags = DDBLTFAST_WAIT | (first <= kNoKey ? DDBLTFAST_SRCCOLORKEY : 0) |
                      (first <= kBadFlags ? 0x1000u : 0);
        RECT* r = first <= kBadRect ? &bad : &good;
        EXPECT_EQ(dest->BltFast(0, 0, src, r, flags), expected[first]) << "first fault " << first;
        if (first > kReleased) {
            if (first <= kLocked)
                dest->Unlock(nullptr);
            dest->Release();
        }
        src->Restore();
    }
    src->Release();
}

TEST_F(Surfaces, ACopyFromOrToALockedSurfaceIsBusyButLockIsNever) {
    IDirectDrawSurface3* src = Offscreen(10, 10);
    DDSURFACEDESC d1 = Desc(), d2 = Desc();
    ASSERT_EQ(src->Lock(nullptr, &d1, 0, nullptr), DD_OK);
    ASSERT_EQ(src->Lock(nullptr, &d2, 0, nullptr), DD_OK);  // never busy
    EXPECT_EQ(d1.lpSurface, d2.lpSurface);
    RECT r{0, 0, 10, 10};
    EXPECT_EQ(back->BltFast(0, 0, src, &r, DDBLTFAST_WAIT), DDERR_SURFACEBUSY);
    EXPECT_EQ(src->Unlock(nullptr), DD_OK);
    EXPECT_EQ(back->BltFast(0, 0, src, &r, DDBLTFAST_WAIT), DDERR_SURFACEBUSY);
    EXPECT_EQ(src->Unlock(nullptr), DD_OK);
    EXPECT_EQ(src->Unlock(nullptr), DDERR_NOTLOCKED);
    EXPECT_EQ(back->BltFast(0, 0, src, &r, DDBLTFAST_WAIT), DD_OK);
    HDC dc = nullptr;
    ASSERT_EQ(src->GetDC(&dc), DD_OK);
    HDC again = nullptr;
    EXPECT_EQ(src->GetDC(&again), DDERR_DCALREADYCREATED);
    EXPECT_EQ(back->BltFast(0, 0, src, &r, DDBLTFAST_WAIT), DDERR_SURFACEBUSY);
    EXPECT_EQ(src->ReleaseDC(dc), DD_OK);
    EXPECT_EQ(src->ReleaseDC(dc), DDERR_NODC);
    src->Release();
}

TEST_F(Surfaces, LockOfARectanglePointsInsideIt) {
    IDirectDrawSurface3* s = Offscreen(10, 10);
    DDSURFACEDESC whole = Desc(), part = Desc();
    ASSERT_EQ(s->Lock(nullptr, &whole, 0, nullptr), DD_OK);
    RECT r{3, 2, 5, 4};
    ASSERT_EQ(s->Lock(&r, &part, 0, nullptr), DD_OK);
    EXPECT_EQ(static_cast<uint8_t*>(part.lpSurface), static_cast<uint8_t*>(whole.lpSurface) + 2 * 12 + 3);
    RECT outside{8, 0, 11, 1};
    EXPECT_EQ(s->Lock(&outside, &part, 0, nullptr), DDERR_INVALIDRECT);
    s->Unlock(nullptr);
    s->Unlock(nullptr);
    s->Release();
}

// ---- Blt ------------------------------------------------------------------------------------------------

TEST_F(Surfaces, ColourFillOfTheWholeSurfaceOrARectangle) {
    IDirectDrawSurface3* s = Offscreen(6, 3);
    FillAll(s, 4);
    DDBLTFX fx;
    std::memset(&fx, 0, sizeof(fx));
    fx.dwSize = sizeof(fx);
    fx.dwFillColor = 0x1FF;  // only the low byte is a pixel
    RECT r{1, 1, 3, 2};
    ASSERT_EQ(s->Blt(&r, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx), DD_OK);
    std::vector<uint8_t> expected = {4, 4, 4, 4, 4, 4, 4, 255, 255, 4, 4, 4, 4, 4, 4, 4, 4, 4};
    EXPECT_EQ(Pixels(s), expected);
    RECT outside{4, 0, 7, 1};
    EXPECT_EQ(s->Blt(&outside, nullptr, nullptr, DDBLT_COLORFILL, &fx), DDERR_INVALIDRECT);
    fx.dwSize = 0;
    EXPECT_EQ(s->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL, &fx), DDERR_INVALIDPARAMS);
    EXPECT_EQ(Pixels(s), expected);
    s->Release();
    // Rows as wide as their pitch, filled in one run: only the rows asked for.
    IDirectDrawSurface3* rows = Offscreen(4, 4);
    FillAll(rows, 4);
    fx.dwSize = sizeof(fx);
    RECT band{0, 1, 4, 3};
    ASSERT_EQ(rows->Blt(&band, nullptr, nullptr, DDBLT_COLORFILL, &fx), DD_OK);
    expected = {4, 4, 4, 4, 255, 255, 255, 255, 255, 255, 255, 255, 4, 4, 4, 4};
    EXPECT_EQ(Pixels(rows), expected);
    rows->Release();
}

// A clear to 0 of a surface nothing has written since it was made is skipped: after any kind of write
// it must clear again, and after the clear of a new surface a write must still land.
TEST_F(Surfaces, AClearToZeroClearsWhateverWroteBeforeIt) {
    struct Write {
        const char* name;
        void (*write)(IDirectDrawSurface3* s, IDirectDrawSurface3* other);
    };
    const Write writes[] = {
        {"lock", [](IDirectDrawSurface3* s, IDirectDrawSurface3*) { Poke(s, 2, 1, 7); }},
        {"fill", [](IDirectDrawSurface3* s, IDirectDrawSurface3*) { FillAll(s, 7); }},
        {"fast copy",
         [](IDirectDrawSurface3* s, IDirectDrawSurface3* other) {
             RECT r{0, 0, 2, 2};
             ASSERT_EQ(s->BltFast(1, 1, other, &r, 0), DD_OK);
         }},
        {"whole copy",
         [](IDirectDrawSurface3* s, IDirectDrawSurface3* other) {
             ASSERT_EQ(s->Blt(nullptr, other, nullptr, DDBLT_WAIT, nullptr), DD_OK);
         }},
        {"device context",
         [](IDirectDrawSurface3* s, IDirectDrawSurface3*) {
             HDC dc = nullptr;
             ASSERT_EQ(s->GetDC(&dc), DD_OK);
             SetPixel(dc, 3, 2, RGB(255, 255, 255));  // not the black of index 0
             ASSERT_EQ(s->ReleaseDC(dc), DD_OK);
         }},
    };
    const std::vector<uint8_t> zeros(8 * 4, 0);
    for (const Write& w : writes) {
        SCOPED_TRACE(w.name);
        IDirectDrawSurface3* other = Offscreen(8, 4);
        FillAll(other, 7);
        IDirectDrawSurface3* s = Offscreen(8, 4);
        FillAll(s, 0);
        w.write(s, other);
        EXPECT_NE(Pixels(s), zeros);
        FillAll(s, 0);
        EXPECT_EQ(Pixels(s), zeros);
        s->Release();
        other->Release();
    }
}

TEST_F(Surfaces, BltScalesBySamplingTheSource) {
    IDirectDrawSurface3* src = Offscreen(2, 1);
    Poke(src, 0, 0, 5);
    Poke(src, 1, 0, 6);
    IDirectDrawSurface3* dest = Offscreen(4, 2);
    ASSERT_EQ(dest->Blt(nullptr, src, nullptr, DDBLT_WAIT, nullptr), DD_OK);
    std::vector<uint8_t> expected = {5, 5, 6, 6, 5, 5, 6, 6};
    EXPECT_EQ(Pixels(dest), expected);
    src->Release();
    dest->Release();
}

// ---- flips and presentation -----------------------------------------------------------------------------

TEST_F(Surfaces, FlipShowsTheBackBufferAndKeepsIt) {
    const uint64_t before = ddraw::test::FlipCount();
    FillAll(back, 3);
    Poke(back, 5, 7, 200);
    ASSERT_EQ(front->Flip(nullptr, DDFLIP_WAIT), DD_OK);
    EXPECT_EQ(Peek(front, 5, 7), 200);
    EXPECT_EQ(Peek(back, 5, 7), 200);  // the back buffer keeps the composed frame
    EXPECT_EQ(Peek(front, 0, 0), 3);
    // Nothing new drawn: the next flip shows the same frame, not a stale buffer.
    ASSERT_EQ(front->Flip(nullptr, DDFLIP_WAIT), DD_OK);
    EXPECT_EQ(ddraw::test::FlipCount() - before, 2u);
    ASSERT_EQ(capture->frames.size(), 2u);
    EXPECT_EQ(capture->frames[0].width, 640);
    EXPECT_EQ(capture->frames[0].height, 480);
    EXPECT_EQ(capture->frames[0].pixels[7 * 640 + 5], 200);
    EXPECT_EQ(capture->frames[1].pixels, capture->frames[0].pixels);
    EXPECT_EQ(back->Flip(nullptr, 0), DDERR_NOTFLIPPABLE);
    EXPECT_EQ(front->Flip(nullptr, 0x80), DDERR_INVALIDPARAMS);
}

TEST_F(Surfaces, FramesCarryThePrimaryPalette) {
    PALETTEENTRY entries[256] = {};
    entries[200] = {10, 20, 30, 0};
    IDirectDrawPalette* pal = nullptr;
    ASSERT_EQ(dd->CreatePalette(DDPCAPS_8BIT, entries, &pal, nullptr), DD_OK);
    ASSERT_EQ(front->SetPalette(pal), DD_OK);
    ASSERT_EQ(front->Flip(nullptr, DDFLIP_WAIT), DD_OK);
    ASSERT_EQ(capture->frames.size(), 1u);
    EXPECT_EQ(capture->frames[0].palette[600], 10);
    EXPECT_EQ(capture->frames[0].palette[601], 20);
    EXPECT_EQ(capture->frames[0].palette[602], 30);
    front->SetPalette(nullptr);
    pal->Release();
}

TEST_F(Surfaces, FramesFlippedUnderTheDisplayLockArePresentedWhenItIsLetGo) {
    {
        ddraw::DisplayLock hold;
        for (int i = 0; i < 12; ++i) {
            FillAll(back, uint8_t(i));
            ASSERT_EQ(front->Flip(nullptr, DDFLIP_WAIT), DD_OK);
        }
        EXPECT_TRUE(capture->frames.empty());
    }
    // Every flip is presented once, in order; the newest picture is the last.
    ASSERT_EQ(capture->frames.size(), 12u);
    EXPECT_EQ(capture->frames[0].pixels[0], 0);
    EXPECT_EQ(capture->frames[6].pixels[0], 6);
    EXPECT_EQ(capture->frames[11].pixels[0], 11);
    EXPECT_FALSE(ddraw::DisplayLockHeld());
}

// A frame whose pixels did not change is presented under the same content id (hosts then skip copying,
// converting and hashing it), and a whole-surface copy of pixels already there is skipped. Every way of
// writing a surface must therefore name new pixels: each case below writes one pixel of a page (or of
// the back buffer itself) between two presented frames, and the second frame must show it.
struct WritePath {
    const char* name;
    bool onBack;       // written on the back buffer, not on the page copied onto it
    uint8_t expected;  // the pixel at (5, 7) afterwards
    void (*write)(IDirectDraw2* dd, IDirectDrawSurface3* s);
};

void PrintTo(const WritePath& w, std::ostream* os) {
    *os << w.name << (w.onBack ? " on the back buffer" : " on the page");
}

IDirectDrawSurface3* Small(IDirectDraw2* dd, uint8_t v) {
    DDSURFACEDESC d = ScreenFixture::Desc();
    d.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
    d.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN;
    d.dwWidth = 4;
    d.dwHeight = 4;
    IDirectDrawSurface* s = nullptr;
    EXPECT_EQ(dd->CreateSurface(&d, &s, nullptr), DD_OK);
    auto* s3 = static_cast<IDirectDrawSurface3*>(s);
    ScreenFixture::FillAll(s3, v);
    return s3;
}

const WritePath kWritePaths[] = {
    {"colour fill of a rectangle", false, 9,
     [](IDirectDraw2*, IDirectDrawSurface3* s) {
         DDBLTFX fx{};
         fx.dwSize = sizeof fx;
         fx.dwFillColor = 9;
         RECT r{5, 7, 6, 8};
         ASSERT_EQ(s->Blt(&r, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx), DD_OK);
     }},
    {"fast copy of a small surface", false, 9,
     [](IDirectDraw2* dd, IDirectDrawSurface3* s) {
         IDirectDrawSurface3* src = Small(dd, 9);
         RECT r{0, 0, 1, 1};
         ASSERT_EQ(s->BltFast(5, 7, src, &r, DDBLTFAST_WAIT), DD_OK);
         src->Release();
     }},
    {"source-keyed fast copy", false, 9,
     [](IDirectDraw2* dd, IDirectDrawSurface3* s) {
         IDirectDrawSurface3* src = Small(dd, 9);
         DDCOLORKEY key{200, 200};
         ASSERT_EQ(src->SetColorKey(DDCKEY_SRCBLT, &key), DD_OK);
         RECT r{0, 0, 1, 1};
         ASSERT_EQ(s->BltFast(5, 7, src, &r, DDBLTFAST_SRCCOLORKEY | DDBLTFAST_WAIT), DD_OK);
         src->Release();
     }},
    {"copy by Blt", false, 9,
     [](IDirectDraw2* dd, IDirectDrawSurface3* s) {
         IDirectDrawSurface3* src = Small(dd, 9);
         RECT from{0, 0, 1, 1}, to{5, 7, 6, 8};
         ASSERT_EQ(s->Blt(&to, src, &from, DDBLT_WAIT, nullptr), DD_OK);
         src->Release();
     }},
    {"scaled Blt", false, 9,
     [](IDirectDraw2* dd, IDirectDrawSurface3* s) {
         IDirectDrawSurface3* src = Small(dd, 9);
         RECT from{0, 0, 1, 1}, to{4, 6, 6, 8};
         ASSERT_EQ(s->Blt(&to, src, &from, DDBLT_WAIT, nullptr), DD_OK);
         src->Release();
     }},
    {"copy within the surface itself", false, 0,
     [](IDirectDraw2*, IDirectDrawSurface3* s) {
         RECT r{600, 400, 601, 401};  // a pixel cleared to 0 before
         ASSERT_EQ(s->BltFast(5, 7, s, &r, DDBLTFAST_WAIT), DD_OK);
     }},
    {"write through a lock", false, 9,
     [](IDirectDraw2*, IDirectDrawSurface3* s) { ScreenFixture::Poke(s, 5, 7, 9); }},
    {"SetPixel on a device context", false, 255,
     [](IDirectDraw2*, IDirectDrawSurface3* s) {
         HDC dc = nullptr;
         ASSERT_EQ(s->GetDC(&dc), DD_OK);
         SetPixel(dc, 5, 7, RGB(255, 255, 255));
         ASSERT_EQ(s->ReleaseDC(dc), DD_OK);
     }},
    {"restore after a loss", false, 0,
     [](IDirectDraw2*, IDirectDrawSurface3* s) {
         ddraw::test::LoseAllSurfaces();
         ASSERT_EQ(s->Restore(), DD_OK);
     }},
};

std::vector<WritePath> WritePathsBothWays() {
    std::vector<WritePath> all;
    for (WritePath w : kWritePaths) {
        all.push_back(w);
        w.onBack = true;
        all.push_back(w);
    }
    return all;
}

class WritePathTable : public ScreenFixture, public ::testing::WithParamInterface<WritePath> {};

TEST_P(WritePathTable, TheNextPresentedFrameShowsTheWrite) {
    const WritePath& w = GetParam();
    IDirectDrawSurface3* page = Offscreen(640, 480);
    FillAll(page, 1);
    RECT clear{600, 400, 601, 401};
    DDBLTFX fx{};
    fx.dwSize = sizeof fx;
    ASSERT_EQ(page->Blt(&clear, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx), DD_OK);
    // The frame loop's way: the page copied whole onto the back buffer, then a flip; twice with
    // nothing new, which names the same pixels both times.
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(back->BltFast(0, 0, page, nullptr, DDBLTFAST_WAIT), DD_OK);
        ASSERT_EQ(front->Flip(nullptr, DDFLIP_WAIT), DD_OK);
    }
    ASSERT_EQ(capture->frames.size(), 2u);
    EXPECT_NE(capture->frames[0].content, 0u);
    EXPECT_EQ(capture->frames[1].content, capture->frames[0].content);
    EXPECT_EQ(capture->frames[1].pixels[7 * 640 + 5], 1);

    w.write(dd, w.onBack ? back : page);
    // After a loss everything comes back (cleared); otherwise these do nothing.
    ASSERT_EQ(front->Restore(), DD_OK);
    ASSERT_EQ(page->Restore(), DD_OK);
    if (!w.onBack) {
        ASSERT_EQ(back->BltFast(0, 0, page, nullptr, DDBLTFAST_WAIT), DD_OK);
    }
    ASSERT_EQ(front->Flip(nullptr, DDFLIP_WAIT), DD_OK);
    ASSERT_EQ(capture->frames.size(), 3u);
    EXPECT_EQ(capture->frames[2].pixels[7 * 640 + 5], w.expected);
    EXPECT_NE(capture->frames[2].content, capture->frames[1].content);

    // The page copied whole again puts back what was written on the back buffer alone.
    if (w.onBack && std::string(w.name) != "restore after a loss") {
        ASSERT_EQ(back->BltFast(0, 0, page, nullptr, DDBLTFAST_WAIT), DD_OK);
        ASSERT_EQ(front->Flip(nullptr, DDFLIP_WAIT), DD_OK);
        ASSERT_EQ(capture->frames.size(), 4u);
        EXPECT_EQ(capture->frames[3].pixels[7 * 640 + 5], 1);
        EXPECT_EQ(capture->frames[3].content, capture->frames[0].content);
    }
    page->Release();
}

INSTANTIATE_TEST_SUITE_P(Surfaces, WritePathTable, ::testing::ValuesIn(WritePathsBothWays()));

TEST_F(Surfaces, AFrameWithOnlyANewPaletteKeepsItsContentAndCarriesThePalette) {
    PALETTEENTRY entries[256] = {};
    IDirectDrawPalette* pal = nullptr;
    ASSERT_EQ(dd->CreatePalette(DDPCAPS_8BIT, entries, &pal, nullptr), DD_OK);
    ASSERT_EQ(front->SetPalette(pal), DD_OK);
    FillAll(back, 200);
    ASSERT_EQ(front->Flip(nullptr, DDFLIP_WAIT), DD_OK);
    entries[200] = {10, 20, 30, 0};
    ASSERT_EQ(pal->SetEntries(0, 0, 256, entries), DD_OK);
    ASSERT_EQ(front->Flip(nullptr, DDFLIP_WAIT), DD_OK);
    ASSERT_EQ(capture->frames.size(), 2u);
    EXPECT_EQ(capture->frames[1].content, capture->frames[0].content);
    EXPECT_EQ(capture->frames[0].palette[600], 0);
    EXPECT_EQ(capture->frames[1].palette[600], 10);
    EXPECT_EQ(capture->frames[1].pixels[0], 200);
    front->SetPalette(nullptr);
    pal->Release();
}

// The model tests' random numbers: the same on every run.
struct Lcg {
    uint32_t seed;
    uint32_t operator()(uint32_t n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % n;
    }
};

// A colour fill, on the surface and on its model (rows `width` bytes long).
void FillModelled(IDirectDrawSurface3* s, std::vector<uint8_t>& model, int width, const RECT& r, uint8_t v) {
    DDBLTFX fx{};
    fx.dwSize = sizeof fx;
    fx.dwFillColor = v;
    RECT at = r;
    ASSERT_EQ(s->Blt(&at, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx), DD_OK);
    for (LONG y = r.top; y < r.bottom; ++y)
        for (LONG x = r.left; x < r.right; ++x) model[y * width + x] = v;
}

// Drawn the frame loop's ways, a page under a moving sprite, fills and pokes here and there, copies
// whole in both directions, and every presented frame (and in the end every surface) is what a plain
// model that copies everything whole holds: the copies of only what changed leave nothing stale.
TEST_F(Surfaces, FramesDrawnInPiecesShowWhatWholeCopiesWould) {
    constexpr int W = 640, H = 480;
    IDirectDrawSurface3* pages[2] = {Offscreen(W, H), Offscreen(W, H)};
    IDirectDrawSurface3* sprite = Offscreen(16, 16);
    DDCOLORKEY key{0, 0};
    ASSERT_EQ(sprite->SetColorKey(DDCKEY_SRCBLT, &key), DD_OK);
    std::vector<uint8_t> spritePixels(16 * 16);
    for (int i = 0; i < 16 * 16; ++i) spritePixels[i] = (i % 5 == 0) ? 0 : uint8_t(100 + i % 50);
    for (int i = 0; i < 16 * 16; ++i) Poke(sprite, i % 16, i / 16, spritePixels[i]);
    using Screen = std::vector<uint8_t>;
    Screen model[4] = {Screen(W * H, 0), Screen(W * H, 0), Screen(W * H, 0), Screen(W * H, 0)};
    IDirectDrawSurface3* surfaces[4] = {pages[0], pages[1], back, front};  // model's order
    Lcg next{12345};
    size_t flips = 0;
    for (int step = 0; step < 600; ++step) {
        const uint32_t op = next(10);
        const int k = int(next(2));
        if (op == 0 || op == 1) {  // a small fill on a page or on the back buffer
            const int target = op == 0 ? k : 2;
            RECT r;
            r.left = LONG(next(W - 1));
            r.top = LONG(next(H - 1));
            r.right = r.left + 1 + LONG(next(uint32_t(std::min(60, W - int(r.left)))));
            r.bottom = r.top + 1 + LONG(next(uint32_t(std::min(60, H - int(r.top)))));
            FillModelled(surfaces[target], model[target], W, r, uint8_t(next(256)));
        } else if (op == 2) {  // the sprite, keyed, on the back buffer
            const int x = int(next(W - 16)), y = int(next(H - 16));
            ASSERT_EQ(back->BltFast(DWORD(x), DWORD(y), sprite, nullptr, DDBLTFAST_SRCCOLORKEY), DD_OK);
            for (int i = 0; i < 16 * 16; ++i)
                if (spritePixels[i] != 0)
                    model[2][(y + i / 16) * W + x + i % 16] = spritePixels[i];
        } else if (op == 3 || op == 4) {  // a page copied whole onto the back buffer, either call
            if (op == 3)
                ASSERT_EQ(back->BltFast(0, 0, pages[k], nullptr, DDBLTFAST_WAIT), DD_OK);
            else
                ASSERT_EQ(back->Blt(nullptr, pages[k], nullptr, DDBLT_WAIT, nullptr), DD_OK);
            model[2] = model[k];
        } else if (op == 5) {  // the back buffer saved whole onto a page
            ASSERT_EQ(pages[k]->BltFast(0, 0, back, nullptr, DDBLTFAST_WAIT), DD_OK);
            model[k] = model[2];
        } else if (op == 6 && next(4) == 0) {  // written through a lock
            const int target = int(next(3)), x = int(next(W)), y = int(next(H));
            const uint8_t v = uint8_t(next(256));
            Poke(surfaces[target], x, y, v);
            model[target][y * W + x] = v;
        } else {  // a flip
            ASSERT_EQ(front->Flip(nullptr, DDFLIP_WAIT), DD_OK);
            model[3] = model[2];
            ++flips;
            ASSERT_EQ(capture->frames.size(), flips);
            ASSERT_EQ(capture->frames.back().pixels, model[3]) << "frame " << flips << ", step " << step;
            capture->frames.clear();
            flips = 0;
        }
    }
    for (int i = 0; i < 4; ++i) EXPECT_EQ(Pixels(surfaces[i]), model[i]) << "surface " << i;
    sprite->Release();
    pages[0]->Release();
    pages[1]->Release();
}

// The field's way of drawing: two pages that hold the same map, each drawn on its own (so nothing names
// them as equal), shown in turn; a walker saved under, drawn and erased on the hidden page on its way to
// where the pointer clicked, the map redrawn in bands as it scrolls, the panel below it changed on both,
// marks drawn on the shown page alone, the pointer drawn on the back buffer over the page copied whole
// every frame. Every
// presented frame is what whole copies would show, and once the pages are found alike, the whole
// copies look at what the last frames drew, not at screens.
TEST_F(Surfaces, PagesDrawnApartAndShownInTurnShowWhatWholeCopiesWould) {
    constexpr int W = 640, H = 480, S = 16;
    using Screen = std::vector<uint8_t>;
    IDirectDrawSurface3* pages[2] = {Offscreen(W, H), Offscreen(W, H)};
    IDirectDrawSurface3* under[2] = {Offscreen(S, S), Offscreen(S, S)};
    IDirectDrawSurface3* sprite = Offscreen(S, S);
    DDCOLORKEY key{0, 0};
    ASSERT_EQ(sprite->SetColorKey(DDCKEY_SRCBLT, &key), DD_OK);
    Screen spritePixels(S * S);
    for (int i = 0; i < S * S; ++i) spritePixels[i] = (i % 3 == 0) ? 0 : uint8_t(40 + i % 70);
    for (int i = 0; i < S * S; ++i) Poke(sprite, i % S, i / S, spritePixels[i]);
    Screen model[2] = {Screen(W * H, 0), Screen(W * H, 0)}, underModel[2] = {Screen(S * S), Screen(S * S)};
    Lcg next{777};
    auto fill = [&](int page, const RECT& r, uint8_t v) { FillModelled(pages[page], model[page], W, r, v); };
    // Tiles of 32 x 16 in rows [top, bottom), drawn alike on both pages.
    auto drawMap = [&](int top, int bottom, uint32_t tiles) {
        for (int y = top; y < bottom; y += 16)
            for (int x = 0; x < W; x += 32) {
                const uint8_t v = uint8_t(tiles + x / 32 * 7 + y / 16 * 13);
                for (int p = 0; p < 2; ++p) fill(p, RECT{x, y, x + 32, y + 16}, v);
            }
    };
    auto sprites = [&](IDirectDrawSurface3* to, Screen& m, int x, int y) {
        ASSERT_EQ(to->BltFast(DWORD(x), DWORD(y), sprite, nullptr, DDBLTFAST_SRCCOLORKEY | DDBLTFAST_WAIT),
                  DD_OK);
        for (int i = 0; i < S * S; ++i)
            if (spritePixels[i] != 0)
                m[(y + i / S) * W + x + i % S] = spritePixels[i];
    };
    auto save = [&](int p, int x, int y) {
        RECT r{x, y, x + S, y + S};
        ASSERT_EQ(under[p]->BltFast(0, 0, pages[p], &r, DDBLTFAST_WAIT), DD_OK);
        for (int i = 0; i < S * S; ++i) underModel[p][i] = model[p][(y + i / S) * W + x + i % S];
    };
    auto restore = [&](int p, int x, int y) {
        ASSERT_EQ(pages[p]->BltFast(DWORD(x), DWORD(y), under[p], nullptr, DDBLTFAST_WAIT), DD_OK);
        for (int i = 0; i < S * S; ++i) model[p][(y + i / S) * W + x + i % S] = underModel[p][i];
    };
    drawMap(0, 400, 1);
    int shown = 0, walkerX = 300, walkerY = 200, cursorX = 100, cursorY = 100;
    int drawnAt[2][2] = {{-1, -1}, {-1, -1}};  // where each page has the walker, or -1
    const uint64_t lookedBefore = ddraw::test::PixelsLookedAtByWholeCopies();
    uint64_t lookedAfterFirst = 0;
    constexpr int kFrames = 400;
    for (int frame = 0; frame < kFrames; ++frame) {
        const uint32_t op = next(24);
        if (op < 12) {  // a step: the walker on the hidden page, the pages turned, the old one erased
            const int hidden = shown ^ 1;
            walkerX += std::clamp(cursorX - walkerX, -int(next(9)), int(next(9)));
            walkerY += std::clamp(std::min(cursorY, 400 - S) - walkerY, -int(next(5)), int(next(5)));
            if (drawnAt[hidden][0] >= 0)
                restore(hidden, drawnAt[hidden][0], drawnAt[hidden][1]);
            save(hidden, walkerX, walkerY);
            sprites(pages[hidden], model[hidden], walkerX, walkerY);
            drawnAt[hidden][0] = walkerX;
            drawnAt[hidden][1] = walkerY;
            shown = hidden;
        } else if (op == 12 && next(3) == 0) {  // a scroll: a band of the map drawn anew on both pages
            for (int p = 0; p < 2; ++p)
                if (drawnAt[p][0] >= 0)
                    restore(p, drawnAt[p][0], drawnAt[p][1]);
            drawnAt[0][0] = drawnAt[1][0] = -1;
            const int top = int(next(20)) * 16;
            drawMap(top, std::min(400, top + 16 * (1 + int(next(8)))), next(200));
        } else if (op == 13 && next(3) == 0) {  // the panel below the map changes on both pages
            RECT r{LONG(next(500)), LONG(400 + next(40)), 0, 0};
            r.right = r.left + 1 + LONG(next(140));
            r.bottom = r.top + 1 + LONG(next(40));
            const uint8_t v = uint8_t(next(256));
            fill(0, r, v);
            fill(1, r, v);
        } else if (op == 15) {  // a mark beside the walker on the shown page only
            RECT r{LONG(std::clamp(walkerX + int(next(41)) - 20, 0, W - 8)),
                   LONG(std::clamp(walkerY + int(next(41)) - 20, 0, 400 - 8)), 0, 0};
            r.right = r.left + 1 + LONG(next(8));
            r.bottom = r.top + 1 + LONG(next(8));
            fill(shown, r, uint8_t(next(256)));
        } else if (op == 14) {  // a click somewhere near
            cursorX = std::clamp(walkerX + int(next(241)) - 120, 0, W - S);
            cursorY = std::clamp(walkerY + int(next(121)) - 60, 0, H - S);
        }
        ASSERT_EQ(back->BltFast(0, 0, pages[shown], nullptr, DDBLTFAST_WAIT), DD_OK);
        Screen expected = model[shown];
        sprites(back, expected, cursorX, cursorY);
        ASSERT_EQ(front->Flip(nullptr, DDFLIP_WAIT), DD_OK);
        ASSERT_EQ(capture->frames.size(), 1u);
        ASSERT_EQ(capture->frames.back().pixels, expected) << "frame " << frame;
        capture->frames.clear();
        if (frame == 0)
            lookedAfterFirst = ddraw::test::PixelsLookedAtByWholeCopies();
    }
    for (int p = 0; p < 2; ++p) EXPECT_EQ(Pixels(pages[p]), model[p]) << "page " << p;
    // The first frame finds the back buffer and the page alike by looking at them whole; after it, the
    // two whole copies of a frame look at the boxes the last frames drew in, not at screens (which
    // every turn of the pages would cost if the pages were not found alike).
    EXPECT_GT(lookedAfterFirst - lookedBefore, uint64_t{W * H / 2});
    const uint64_t perFrame = (ddraw::test::PixelsLookedAtByWholeCopies() - lookedAfterFirst) / (kFrames - 1);
    EXPECT_LT(perFrame, uint64_t{W * H / 10});
    for (IDirectDrawSurface3* s : {sprite, under[0], under[1], pages[0], pages[1]}) s->Release();
}

// ---- lost surfaces, injected failures, released objects ---------------------------------------------------

TEST_F(Surfaces, LostSurfacesRefuseDrawingUntilRestoredClear) {
    IDirectDrawSurface3* s = Offscreen(8, 8);
    FillAll(s, 9);
    ddraw::test::LoseAllSurfaces();
    DDSURFACEDESC d = Desc();
    HDC dc = nullptr;
    RECT r{0, 0, 8, 8};
    EXPECT_EQ(s->IsLost(), DDERR_SURFACELOST);
    EXPECT_EQ(s->Lock(nullptr, &d, 0, nullptr), DDERR_SURFACELOST);
    EXPECT_EQ(s->GetDC(&dc), DDERR_SURFACELOST);
    EXPECT_EQ(back->BltFast(0, 0, s, &r, 0), DDERR_SURFACELOST);
    EXPECT_EQ(front->Flip(nullptr, DDFLIP_WAIT), DDERR_SURFACELOST);
    EXPECT_EQ(s->Restore(), DD_OK);
    EXPECT_EQ(s->IsLost(), DD_OK);
    for (uint8_t v : Pixels(s)) ASSERT_EQ(v, 0);
    // Restoring the primary brings back its chain.
    EXPECT_EQ(front->Restore(), DD_OK);
    EXPECT_EQ(back->IsLost(), DD_OK);
    EXPECT_EQ(front->Flip(nullptr, DDFLIP_WAIT), DD_OK);
    // A surface that was not lost keeps its pixels through a restore.
    FillAll(s, 5);
    EXPECT_EQ(s->Restore(), DD_OK);
    EXPECT_EQ(Peek(s, 3, 3), 5);
    s->Release();
}

TEST_F(Surfaces, AnInjectedFailureHitsTheNextCallOnly) {
    IDirectDrawSurface3* s = Offscreen(8, 8);
    FillAll(back, 1);
    RECT r{0, 0, 8, 8};
    ddraw::test::FailNextCall("BltFast", DDERR_SURFACEBUSY);
    EXPECT_EQ(back->BltFast(0, 0, s, &r, 0), DDERR_SURFACEBUSY);
    EXPECT_EQ(Peek(back, 0, 0), 1);
    EXPECT_EQ(back->BltFast(0, 0, s, &r, 0), DD_OK);
    EXPECT_EQ(Peek(back, 0, 0), 0);
    ddraw::test::FailNextCall("CreateSurface", DDERR_OUTOFMEMORY);
    DDSURFACEDESC d = Desc();
    d.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
    d.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN;
    d.dwWidth = d.dwHeight = 4;
    IDirectDrawSurface* made = nullptr;
    EXPECT_EQ(dd->CreateSurface(&d, &made, nullptr), DDERR_OUTOFMEMORY);
    const uint64_t flips = ddraw::test::FlipCount();
    ddraw::test::FailNextCall("Flip", DDERR_SURFACELOST);
    EXPECT_EQ(front->Flip(nullptr, DDFLIP_WAIT), DDERR_SURFACELOST);
    EXPECT_EQ(ddraw::test::FlipCount(), flips);
    s->Release();
}

TEST_F(Surfaces, ReleasedObjectsAnswerInvalidObject) {
    IDirectDrawSurface3* s = Offscreen(8, 8);
    const size_t live = ddraw::test::LiveSurfaceCount();
    EXPECT_EQ(s->AddRef(), 2u);
    EXPECT_EQ(s->Release(), 1u);
    EXPECT_EQ(s->Release(), 0u);
    EXPECT_EQ(ddraw::test::LiveSurfaceCount(), live - 1);
    DDSURFACEDESC d = Desc();
    DDCOLORKEY key{0, 0};
    EXPECT_EQ(s->Lock(nullptr, &d, 0, nullptr), DDERR_INVALIDOBJECT);
    EXPECT_EQ(s->SetColorKey(DDCKEY_SRCBLT, &key), DDERR_INVALIDOBJECT);
    EXPECT_EQ(s->Restore(), DDERR_INVALIDOBJECT);
    RECT r{0, 0, 8, 8};
    EXPECT_EQ(back->BltFast(0, 0, s, &r, 0), DDERR_INVALIDOBJECT);
    EXPECT_EQ(s->Release(), 0u);
}

TEST_F(Surfaces, ReleasingDirectDrawReleasesItsSurfaces) {
    IDirectDrawSurface3* s = Offscreen(8, 8);
    back->Release();
    back = nullptr;
    front->Release();
    front = nullptr;
    EXPECT_EQ(dd->Release(), 0u);
    dd = nullptr;
    EXPECT_EQ(s->IsLost(), DDERR_INVALIDOBJECT);
}

// ---- palette and clipper ---------------------------------------------------------------------------------

// Through a clipper the source is cut with the destination: a copy that runs off the surface is
// clipped, never squeezed into what is left. Source pixel (x, y) holds 10 y + x + 1.
TEST_F(Surfaces, BltThroughAClipperClipsTheSourceWithTheDestination) {
    IDirectDrawClipper* clipper = nullptr;
    ASSERT_EQ(dd->CreateClipper(0, &clipper, nullptr), DD_OK);
    IDirectDrawSurface3* src = Offscreen(4, 4);
    DDSURFACEDESC d = Desc();
    ASSERT_EQ(src->Lock(nullptr, &d, 0, nullptr), DD_OK);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            static_cast<uint8_t*>(d.lpSurface)[y * d.lPitch + x] = uint8_t(10 * y + x + 1);
    src->Unlock(nullptr);
    struct Pixel {
        int x, y;
        uint8_t v;
    };
    struct Case {
        const char* name;
        RECT dest;
        std::vector<Pixel> drawn;  // every other pixel stays 0
    } cases[] = {
        {"PastTheBottomRight", {6, 6, 10, 10}, {{6, 6, 1}, {7, 6, 2}, {6, 7, 11}, {7, 7, 12}}},
        {"PastTheTopLeft", {-2, -3, 2, 1}, {{0, 0, 33}, {1, 0, 34}}},
        {"ScaledAndClipped",
         {4, 6, 12, 14},
         {{4, 6, 1}, {5, 6, 1}, {6, 6, 2}, {7, 6, 2}, {4, 7, 1}, {5, 7, 1}, {6, 7, 2}, {7, 7, 2}}},
        {"Inside", {2, 2, 4, 4}, {{2, 2, 1}, {3, 2, 3}, {2, 3, 21}, {3, 3, 23}}},
    };
    for (const Case& c : cases) {
        IDirectDrawSurface3* dest = Offscreen(8, 8);
        ASSERT_EQ(dest->SetClipper(clipper), DD_OK);
        RECT r = c.dest;
        ASSERT_EQ(dest->Blt(&r, src, nullptr, DDBLT_WAIT, nullptr), DD_OK) << c.name;
        uint8_t want[8][8] = {};
        for (const Pixel& p : c.drawn) want[p.y][p.x] = p.v;
        DDSURFACEDESC out = Desc();
        ASSERT_EQ(dest->Lock(nullptr, &out, 0, nullptr), DD_OK);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                EXPECT_EQ(static_cast<const uint8_t*>(out.lpSurface)[y * out.lPitch + x], want[y][x])
                    << c.name << " at (" << x << ", " << y << ")";
        dest->Unlock(nullptr);
        dest->Release();
    }
    src->Release();
    clipper->Release();
}

TEST_F(Surfaces, PaletteEntriesGetAndSetWithinTheTable) {
    PALETTEENTRY entries[256];
    for (int i = 0; i < 256; ++i) entries[i] = {BYTE(i), BYTE(255 - i), BYTE(i / 2), 0};
    IDirectDrawPalette* pal = nullptr;
    EXPECT_EQ(dd->CreatePalette(0, entries, &pal, nullptr), DDERR_INVALIDPARAMS);
    ASSERT_EQ(dd->CreatePalette(DDPCAPS_8BIT, entries, &pal, nullptr), DD_OK);
    PALETTEENTRY out[256];
    ASSERT_EQ(pal->GetEntries(0, 0, 256, out), DD_OK);
    EXPECT_EQ(std::memcmp(out, entries, sizeof(out)), 0);
    PALETTEENTRY one = {1, 2, 3, 0};
    ASSERT_EQ(pal->SetEntries(0, 255, 1, &one), DD_OK);
    ASSERT_EQ(pal->GetEntries(0, 255, 1, out), DD_OK);
    EXPECT_EQ(out[0].peBlue, 3);
    EXPECT_EQ(pal->SetEntries(0, 255, 2, entries), DDERR_INVALIDPARAMS);
    EXPECT_EQ(pal->GetEntries(0, 0xFFFFFFFF, 2, out), DDERR_INVALIDPARAMS);
    EXPECT_EQ(pal->Release(), 0u);
    EXPECT_EQ(pal->GetEntries(0, 0, 1, out), DDERR_INVALIDOBJECT);
}

TEST_F(Surfaces, ClipperBindsAWindowAndStopsFastCopies) {
    IDirectDrawClipper* clipper = nullptr;
    ASSERT_EQ(dd->CreateClipper(0, &clipper, nullptr), DD_OK);
    ASSERT_EQ(clipper->SetHWnd(0, testing_support::FakeWindow()), DD_OK);
    HWND hwnd = nullptr;
    ASSERT_EQ(clipper->GetHWnd(&hwnd), DD_OK);
    EXPECT_EQ(hwnd, testing_support::FakeWindow());
    IDirectDrawSurface3* dest = Offscreen(8, 8);
    IDirectDrawSurface3* src = Offscreen(4, 4);
    ASSERT_EQ(dest->SetClipper(clipper), DD_OK);
    RECT r{0, 0, 4, 4};
    EXPECT_EQ(dest->BltFast(0, 0, src, &r, 0), DDERR_BLTFASTCANTCLIP);
    RECT past{6, 6, 10, 10};  // clipped to the surface by Blt
    EXPECT_EQ(dest->Blt(&past, src, nullptr, DDBLT_WAIT, nullptr), DD_OK);
    dest->Release();
    src->Release();
    clipper->Release();
}

}  // namespace
