// labels: tsan
// The disc player on the real clock with real threads: the watch thread beside a game thread that
// keeps calling in, and the audible disc on SDL's dummy audio driver.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "cdaudio/cdaudio.h"
#include "support/disc_fixture.h"

namespace {

using namespace std::chrono_literals;

class CdAudioThreadsTest : public ::testing::Test {
  protected:
    void Install(bool headless, double seconds) {
        auto h = std::make_unique<testhost::FakeHost>(disctest::DiscHostOptions(headless));
        host_ = h.get();
        host::Install(std::move(h));
        auto music = folder_.Music();
        disctest::WriteTrack(music / "Track02.wav", seconds);
        disctest::WriteTrack(music / "Track03.wav", seconds);
    }
    void TearDown() override {
        CDEnd();
        host::Uninstall();
    }
    disctest::GameFolder folder_;
    testhost::FakeHost* host_ = nullptr;
};

TEST_F(CdAudioThreadsTest, WatchThreadBesideABusyGameThread) {
    Install(true, 0.3);
    ASSERT_EQ(CDStart(), 1);
    std::atomic<bool> stop{false};
    std::thread game([&] {
        int i = 0;
        while (!stop.load()) {
            BYTE count = 0;
            CDGetTrackCount(&count);
            if (++i % 50 == 0)
                CDStop();
            CDPlay(2 + (i & 1));
            std::this_thread::sleep_for(2ms);
        }
        CDPlay(2);
    });
    std::this_thread::sleep_for(300ms);
    stop.store(true);
    game.join();
    // Track 2 (0.3 s) runs out; the watch thread's next check, within a second, plays it again.
    size_t from = host_->Size();
    std::this_thread::sleep_for(1300ms);
    EXPECT_FALSE(host_->Matching("play from 02:00:00:00 to 03:00:00:00 -> 0", from).empty());
    auto before = std::chrono::steady_clock::now();
    EXPECT_EQ(CDEnd(), 1);
    EXPECT_LT(std::chrono::steady_clock::now() - before, 1s);
    EXPECT_TRUE(host_->Boxes().empty());
}

TEST_F(CdAudioThreadsTest, AudibleDiscOnTheDummyDriver) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    Install(false, 0.6);
    ASSERT_EQ(CDStart(), 1);
    ASSERT_EQ(CDPlay(2), 0);
    // Runs out at 0.6 s, played again by the check at 1 s, so still playing at 1.3 s.
    std::this_thread::sleep_for(1300ms);
    int playing = 0;
    EXPECT_EQ(CDIsPlaying(&playing), 0);
    EXPECT_EQ(playing, 1);
    EXPECT_EQ(CDPause(), 0);
    EXPECT_EQ(CDResume(), 0);
    EXPECT_EQ(CDStop(), 0);
    auto before = std::chrono::steady_clock::now();
    EXPECT_EQ(CDEnd(), 1);
    EXPECT_LT(std::chrono::steady_clock::now() - before, 1s);
    EXPECT_TRUE(host_->Boxes().empty());
}

}  // namespace
