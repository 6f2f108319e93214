// Shared pieces of the DirectDraw, GDI and display tests: a host that keeps the frames it is given, and
// a set-up of a 640 x 480 x 8 screen with a flip chain.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/ddraw/ddraw.h"
#include "platform/ddraw/ddraw_test.h"
#include "platform/host/host.h"
#include "support/fake_host.h"

namespace testing_support {

// The fake host that keeps every presented frame.
inline std::unique_ptr<testhost::FakeHost> MakeCaptureHost() {
    // The caller passes ownership to host::Install and keeps only the raw pointer; keepFrames is
    // what later lets a test count and inspect `capture->frames`.
    return std::make_unique<testhost::FakeHost>(testhost::Options{.keepFrames = true});
}

// A fixed, non-null handle built from an integer, not a created window; the tests only hand it on
// to SetCooperativeLevel and SetUpDisplay.
inline HWND FakeWindow() {
    return reinterpret_cast<HWND>(static_cast<uintptr_t>(0x1234));
}

// The game's screen: emulation driver, exclusive full screen, 640 x 480 x 8, a primary with
// `backBuffers` back buffers.
class ScreenFixture : public ::testing::Test {
  protected:
    // The host must be installed before the first DirectDraw call, and leftover injected failures
    // are cleared first. Any failed ASSERT returns from SetUp at once and leaves the later
    // pointers null, which is why TearDown tests each one.
    void SetUp() override {
        auto h = MakeCaptureHost();
        capture = h.get();
        host::Install(std::move(h));
        ddraw::test::ClearFailures();
        IDirectDraw* dd1 = nullptr;
        ASSERT_EQ(DirectDrawCreate(DDCREATE_EMULATIONONLY, &dd1, nullptr), DD_OK);
        // Only the IDirectDraw2 reference is kept in `dd`; the first interface is released
        // straight after.
        ASSERT_EQ(dd1->QueryInterface(IID_IDirectDraw2, reinterpret_cast<void**>(&dd)), DD_OK);
        dd1->Release();
        ASSERT_EQ(dd->SetCooperativeLevel(FakeWindow(), 0x55), DD_OK);
        ASSERT_EQ(dd->SetDisplayMode(640, 480, 8, 0, 0), DD_OK);
        DDSURFACEDESC d = Desc();
        d.dwFlags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
        d.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX;
        // dwBackBufferCount is read only because DDSD_BACKBUFFERCOUNT is set in dwFlags.
        d.dwBackBufferCount = 2;
        IDirectDrawSurface* s = nullptr;
        ASSERT_EQ(dd->CreateSurface(&d, &s, nullptr), DD_OK);
        ASSERT_EQ(s->QueryInterface(IID_IDirectDrawSurface3, reinterpret_cast<void**>(&front)), DD_OK);
        s->Release();
        DDSCAPS caps{DDSCAPS_BACKBUFFER};
        // Asking for DDSCAPS_BACKBUFFER returns the back buffer attached to the primary; the
        // IDirectDrawSurface3 pointer is cast to fit the older signature.
        ASSERT_EQ(front->GetAttachedSurface(&caps, reinterpret_cast<IDirectDrawSurface**>(&back)), DD_OK);
    }
    // Failures are cleared before the releases so that a failure a test queued but never used
    // cannot hit them. References are dropped in the reverse order of creation, and the host is
    // removed last.
    void TearDown() override {
        ddraw::test::ClearFailures();
        if (back)
            back->Release();
        if (front)
            front->Release();
        if (dd)
            dd->Release();
        host::Uninstall();
    }

  public:
    // Zeroes every field and sets dwSize, which DirectDraw calls check; every descriptor in these
    // tests starts here.
    static DDSURFACEDESC Desc() {
        DDSURFACEDESC d;
        std::memset(&d, 0, sizeof(d));
        d.dwSize = sizeof(d);
        return d;
    }
    // Uses EXPECT rather than ASSERT because the helper returns a value; on failure it returns
    // null.
    IDirectDrawSurface3* Offscreen(DWORD w, DWORD h) {
        DDSURFACEDESC d = Desc();
        d.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
        d.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY;
        d.dwWidth = w;
        d.dwHeight = h;
        IDirectDrawSurface* s = nullptr;
        EXPECT_EQ(dd->CreateSurface(&d, &s, nullptr), DD_OK);
        return static_cast<IDirectDrawSurface3*>(s);
    }
    // The surface's bytes, row by row, width bytes each (pitch padding left out).
    static std::vector<uint8_t> Pixels(IDirectDrawSurface* s) {
        DDSURFACEDESC d = Desc();
        EXPECT_EQ(s->Lock(nullptr, &d, DDLOCK_WAIT, nullptr), DD_OK);
        // lPitch can be wider than dwWidth, so each row is copied on its own. A 4 x 4 surface with
        // a pitch of 8 gives 16 bytes, not 32.
        std::vector<uint8_t> out(static_cast<size_t>(d.dwWidth) * d.dwHeight);
        for (DWORD y = 0; y < d.dwHeight; ++y)
            std::memcpy(out.data() + y * d.dwWidth, static_cast<uint8_t*>(d.lpSurface) + y * d.lPitch,
                        d.dwWidth);
        s->Unlock(nullptr);
        return out;
    }
    // Addresses y * lPitch + x with no bounds check, so x and y must lie inside the surface; Peek
    // below reads the same way.
    static void Poke(IDirectDrawSurface* s, int x, int y, uint8_t v) {
        DDSURFACEDESC d = Desc();
        ASSERT_EQ(s->Lock(nullptr, &d, DDLOCK_WAIT, nullptr), DD_OK);
        static_cast<uint8_t*>(d.lpSurface)[y * d.lPitch + x] = v;
        s->Unlock(nullptr);
    }
    static uint8_t Peek(IDirectDrawSurface* s, int x, int y) {
        DDSURFACEDESC d = Desc();
        EXPECT_EQ(s->Lock(nullptr, &d, DDLOCK_WAIT, nullptr), DD_OK);
        uint8_t v = static_cast<uint8_t*>(d.lpSurface)[y * d.lPitch + x];
        s->Unlock(nullptr);
        return v;
    }
    // A colour fill of the whole surface; `v` is written as a raw palette index.
    static void FillAll(IDirectDrawSurface* s, uint8_t v) {
        DDBLTFX fx;
        std::memset(&fx, 0, sizeof(fx));
        fx.dwSize = sizeof(fx);
        fx.dwFillColor = v;
        ASSERT_EQ(s->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx), DD_OK);
    }

  protected:
    // Filled in SetUp; borrowed from the host that host::Install owns.
    testhost::FakeHost* capture = nullptr;
    IDirectDraw2* dd = nullptr;
    IDirectDrawSurface3* front = nullptr;
    IDirectDrawSurface3* back = nullptr;
};

}  // namespace testing_support
