// Shared pieces of the surface-class tests: the game's display (640 x 480 x 8 on the 3-3-2 palette),
// the debug lines it wrote, and access to surface bytes.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "display/display.h"
#include "memory/memory.h"
#include "memory/memory_test.h"
#include "platform/ddraw/ddraw_test.h"
#include "unit/test_ddraw_support.h"

namespace fx_test {

class GameDisplay : public ::testing::Test {
  protected:
    void SetUp() override {
        auto h = testing_support::MakeCaptureHost();
        capture = h.get();
        host::Install(std::move(h));
        ddraw::test::ClearFailures();
        nBackBuffers = 0;
        ASSERT_EQ(SetUpDisplay(testing_support::FakeWindow(), 1, 1, 1, 0, 0), 1);
        palette = DDPaletteFromBitmap(nullptr);
        ASSERT_NE(palette, nullptr);
        DDSetPalette(lpFrontBuffer, palette);
        palette->GetEntries(0, 0, 256, entries);
        capture->lines.clear();
        blocksBefore = QuvLiveBlocks();
    }
    void TearDown() override {
        while (SurfaceList) ReleaseDibSurface(SurfaceList->surface);
        if (palette)
            palette->Release();
        ShutDownDisplay();
        ddraw::test::ClearFailures();
        host::Uninstall();
    }

    std::vector<std::string> Lines() const {
        std::vector<std::string> out;
        for (std::string l : capture->lines) {
            while (!l.empty() && (l.back() == '\n' || l.back() == '\r')) l.pop_back();
            out.push_back(l);
        }
        return out;
    }
    // Lines that end with the soft check's message (the line is "file\tline\t:\tmessage").
    int SoftChecks(const std::string& message) const {
        int n = 0;
        for (const auto& l : Lines())
            if (l.size() >= message.size() + 3 &&
                l.compare(l.size() - message.size() - 3, std::string::npos, "\t:\t" + message) == 0)
                ++n;
        return n;
    }
    static std::vector<uint8_t> Pixels(IDirectDrawSurface* s) {
        return testing_support::ScreenFixture::Pixels(s);
    }
    static void FillIndex(IDirectDrawSurface* s, uint8_t v) { testing_support::ScreenFixture::FillAll(s, v); }
    static void Poke(IDirectDrawSurface* s, int x, int y, uint8_t v) {
        testing_support::ScreenFixture::Poke(s, x, y, v);
    }
    COLORREF ColorOf(int index) const {
        return RGB(entries[index].peRed, entries[index].peGreen, entries[index].peBlue);
    }
    // The entry nearest a colour by least squared distance, lowest index among equals, found here on
    // its own so the display's match is checked rather than reused.
    int Nearest(int r, int g, int b) const {
        int best = 0, bestD = 1 << 30;
        for (int i = 0; i < 256; ++i) {
            const int dr = entries[i].peRed - r, dg = entries[i].peGreen - g, db = entries[i].peBlue - b;
            const int d = dr * dr + dg * dg + db * db;
            if (d < bestD) {
                bestD = d;
                best = i;
            }
        }
        return best;
    }

    testhost::FakeHost* capture = nullptr;
    IDirectDrawPalette* palette = nullptr;
    PALETTEENTRY entries[256]{};
    size_t blocksBefore = 0;
};

}  // namespace fx_test
