// labels: tsan
// The UI thread's clears and restores beside the game thread's drawing, on real threads.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "display/display.h"
#include "platform/ddraw/ddraw_test.h"
#include "unit/test_ddraw_support.h"

namespace {

TEST(DisplayThreads, ClearsAndRestoresRunBesideDrawingAndFlipping) {
    host::Install(testing_support::MakeCaptureHost());
    ASSERT_EQ(SetUpDisplay(testing_support::FakeWindow(), 1, 1, 1, 0, 0), 1);
    const uint64_t before = ddraw::test::FlipCount();
    constexpr int kClears = 30, kFrames = 200;
    std::atomic<bool> stop{false};
    std::thread ui([&] {
        for (int i = 0; i < kClears; ++i) {
            EXPECT_EQ(DDClear(0), 1);
            RestoreAllSurfaces();
        }
        stop = true;
    });
    int drawn = 0;
    for (int frame = 0; frame < kFrames; ++frame) {
        // The game thread makes and drops surfaces while the registry is walked by the restores.
        IDirectDrawSurface3* page = DDCreateSurface(64, 64, 1, 0);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(DDFillSurface(page, RGB(255, 255, 255)), DD_OK);
        RECT r{0, 0, 64, 64};
        if (DDBltToBack(10, 10, page, &r, FALSE) == DD_OK)
            ++drawn;
        EXPECT_EQ(DDFlip(), 1);
        ReleaseDibSurface(page);
    }
    ui.join();
    EXPECT_TRUE(stop);
    EXPECT_EQ(drawn, kFrames);
    EXPECT_EQ(ddraw::test::FlipCount() - before, uint64_t(kFrames + 4 * kClears));
    EXPECT_EQ(SurfaceList, nullptr);
    ShutDownDisplay();
    host::Uninstall();
}

}  // namespace
