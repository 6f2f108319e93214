// Shared pieces of the game-graphics tests: the game's screen set up over the software DirectDraw in a
// scratch working folder, with a "Mouse.BMP" whose palette gives every index its own colour, the pages
// made from it, and helpers that write BMP files and read and write page pixels.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "display/display.h"
#include "graphics/graphics.h"
#include "memory/memory.h"
#include "memory/memory_test.h"
#include "script/script.h"
#include "shell/app.h"
#include "shell/shell.h"
#include "unit/quv_test_util.h"
#include "unit/test_ddraw_support.h"

namespace pagestest {

using quvtest::Bytes;

// Index 0 black, 255 white, every other index a colour of its own (its red is the index).
inline PALETTEENTRY TestColour(int i) {
    if (i == 0)
        return {0, 0, 0, 0};
    if (i == 255)
        return {255, 255, 255, 0};
    return {static_cast<BYTE>(i), static_cast<BYTE>((i * 37 + 11) & 0xFF),
            static_cast<BYTE>((200 - i) & 0xFF), 0};
}

inline void Put16(Bytes& b, uint32_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}
inline void Put32(Bytes& b, uint32_t v) {
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}

// A BMP file: `rows` are the pixel rows as stored (bottom row first), `rowBytes` each.
struct BmpSpec {
    int32_t width = 0;
    int32_t height = 0;
    uint16_t bitCount = 8;
    int tableEntries = 256;
    int32_t offBitsDelta = 0;  // added to the true offset of the rows
};

inline Bytes BmpBytes(const BmpSpec& s, const Bytes& rows) {
    Bytes b;
    const uint32_t off = static_cast<uint32_t>(14 + 40 + 4 * s.tableEntries + s.offBitsDelta);
    b.push_back('B');
    b.push_back('M');
    Put32(b, static_cast<uint32_t>(off + rows.size()));
    Put32(b, 0);
    Put32(b, off);
    Put32(b, 40);
    Put32(b, static_cast<uint32_t>(s.width));
    Put32(b, static_cast<uint32_t>(s.height));
    Put16(b, 1);
    Put16(b, s.bitCount);
    Put32(b, 0);
    Put32(b, static_cast<uint32_t>(rows.size()));
    Put32(b, 2835);
    Put32(b, 2835);
    Put32(b, s.tableEntries == 256 ? 0 : static_cast<uint32_t>(s.tableEntries));
    Put32(b, 0);
    for (int i = 0; i < s.tableEntries; ++i) {
        PALETTEENTRY c = TestColour(i);
        b.push_back(c.peBlue);
        b.push_back(c.peGreen);
        b.push_back(c.peRed);
        b.push_back(0);
    }
    b.insert(b.end(), rows.begin(), rows.end());
    return b;
}

// An 8-bit picture from its pixels given top row first (w x h indexes).
inline Bytes Bmp8(int w, int h, const std::vector<uint8_t>& topDown) {
    const int stride = (w + 3) & ~3;
    Bytes rows(static_cast<size_t>(stride) * h, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) rows[static_cast<size_t>(h - 1 - y) * stride + x] = topDown[y * w + x];
    BmpSpec s;
    s.width = w;
    s.height = h;
    return BmpBytes(s, rows);
}

// A pattern that tells every pixel of a picture from its neighbours: index (x + 3y) mod 250 + 2, so it
// never uses 0, 1 or 255.
inline std::vector<uint8_t> Pattern(int w, int h) {
    std::vector<uint8_t> p(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            p[static_cast<size_t>(y) * w + x] = static_cast<uint8_t>((x + 3 * y) % 250 + 2);
    return p;
}

// A surface's pixels, width bytes a row.
struct Pixels {
    DWORD width = 0, height = 0;
    std::vector<uint8_t> data;
    uint8_t at(int x, int y) const { return data[static_cast<size_t>(y) * width + x]; }
};

inline Pixels Read(IDirectDrawSurface3* s) {
    Pixels p;
    DDSURFACEDESC d{};
    d.dwSize = sizeof d;
    EXPECT_EQ(s->Lock(nullptr, &d, DDLOCK_WAIT, nullptr), DD_OK);
    p.width = d.dwWidth;
    p.height = d.dwHeight;
    p.data.resize(static_cast<size_t>(d.dwWidth) * d.dwHeight);
    for (DWORD y = 0; y < d.dwHeight; ++y)
        std::memcpy(p.data.data() + y * d.dwWidth, static_cast<uint8_t*>(d.lpSurface) + y * d.lPitch,
                    d.dwWidth);
    s->Unlock(nullptr);
    return p;
}
inline Pixels Read(CFxSurface* s) {
    return Read(s->GetSurface());
}

inline void FillWith(CFxSurface* s, uint8_t v) {
    DDSURFACEDESC d{};
    d.dwSize = sizeof d;
    ASSERT_EQ(s->GetSurface()->Lock(nullptr, &d, DDLOCK_WAIT, nullptr), DD_OK);
    for (DWORD y = 0; y < d.dwHeight; ++y)
        std::memset(static_cast<uint8_t*>(d.lpSurface) + y * d.lPitch, v, d.dwWidth);
    s->GetSurface()->Unlock(nullptr);
}

// Every pixel of a page gets (x * 7 + y * 13) mod 200 + 20 plus `salt`.
inline void PaintPattern(CFxSurface* s, int salt) {
    DDSURFACEDESC d{};
    d.dwSize = sizeof d;
    ASSERT_EQ(s->GetSurface()->Lock(nullptr, &d, DDLOCK_WAIT, nullptr), DD_OK);
    for (DWORD y = 0; y < d.dwHeight; ++y)
        for (DWORD x = 0; x < d.dwWidth; ++x)
            static_cast<uint8_t*>(d.lpSurface)[y * d.lPitch + x] =
                static_cast<uint8_t>((x * 7 + y * 13) % 200 + 20 + salt);
    s->GetSurface()->Unlock(nullptr);
}

// The game's screen and its pages in a scratch working folder.
class GameScreen : public ::testing::Test {
  protected:
    void SetUp() override {
        RegisterShellResources();
        auto h = testing_support::MakeCaptureHost();
        capture = h.get();
        host::Install(std::move(h));
        ddraw::test::ClearFailures();
        ResetGameState();
        g_GameRunning = 1;
        blocks_ = QuvLiveBlocks();
        std::vector<uint8_t> arrow(16 * 16, 0);
        for (int i = 0; i < 16; ++i) arrow[i * 16] = 255;
        quvtest::WriteFile("Mouse.BMP", Bmp8(16, 16, arrow));
        ASSERT_EQ(SetUpDisplay(testing_support::FakeWindow(), 1, 1, 1, 0, 0), 1);
        ASSERT_EQ(CreatePages(), 1);
        capture->lines.clear();
        capture->frames.clear();
    }
    void TearDown() override {
        ResetGameState();
        while (SurfaceList) ReleaseDibSurface(SurfaceList->surface);
        ShutDownDisplay();
        ddraw::test::ClearFailures();
        host::Uninstall();
        EXPECT_EQ(QuvLiveBlocks(), blocks_) << "blocks leaked";
    }

    bool Logged(const std::string& utf8) const {
        for (const auto& l : capture->lines)
            if (l.find(utf8) != std::string::npos)
                return true;
        return false;
    }
    int CountLogged(const std::string& utf8) const {
        int n = 0;
        for (const auto& l : capture->lines)
            if (l.find(utf8) != std::string::npos)
                ++n;
        return n;
    }
    size_t Flips() const { return capture->frames.size(); }

    quvtest::ScratchFolder dir_;
    testhost::FakeHost* capture = nullptr;
    size_t blocks_ = 0;
};

}  // namespace pagestest
