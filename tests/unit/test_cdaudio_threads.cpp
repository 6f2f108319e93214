// labels: tsan
// The disc player on the real clock with real threads: the watch thread beside a game thread that
// keeps calling in, and the audible disc on SDL's dummy audio driver. The tests wait for what the
// watch thread logs, not for a stretch of wall-clock time, so a loaded machine only makes them slower.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <vector>
#include <cstdio>
#include <fstream>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>

#include "cdaudio/cdaudio.h"
#include "support/disc_fixture.h"

namespace {

using namespace std::chrono_literals;

class CdAudioThreadsTest : public ::testing::Test {
  protected:
    void Install(bool headless, double seconds) {
        testhost::Options options = disctest::DiscHostOptions(headless);
        options.commandsLogged = true;  // the waits below watch the device's log
        auto h = std::make_unique<testhost::FakeHost>(options);
        host_ = h.get();
        // Set before any thread of the player runs: each logged line wakes WaitForLine.
        host_->onLog = [this](const std::string&) {
            std::lock_guard<std::mutex> lock(waitLock_);
            logged_.notify_all();
        };
        host::Install(std::move(h));
        auto music = folder_.Music();
        disctest::WriteTrack(music / "Track02.wav", seconds);
        disctest::WriteTrack(music / "Track03.wav", seconds);
    }
    void TearDown() override {
        ResetCdAudioState();
        host::Uninstall();
    }
    // Waits until a line containing `part` has been logged at or after line `from`. The limit only keeps
    // a broken player from hanging the run; a sound one logs the line about a second after it is due.
    bool WaitForLine(const std::string& part, size_t from) {
        std::unique_lock<std::mutex> lock(waitLock_);
        return logged_.wait_for(lock, 60s, [&] { return !host_->Matching(part, from).empty(); });
    }
    disctest::GameFolder folder_;
    testhost::FakeHost* host_ = nullptr;
    std::mutex waitLock_;
    std::condition_variable logged_;
};

TEST_F(CdAudioThreadsTest, WatchThreadBesideABusyGameThread) {
    Install(true, 0.3);
    ASSERT_EQ(CDStart(), 1);
    // A fixed number of rounds, paced so the watch thread's checks fall between them.
    std::thread game([&] {
        for (int i = 1; i <= 150; ++i) {
            BYTE count = 0;
            CDGetTrackCount(&count);
            if (i % 50 == 0)
                CDStop();
            CDPlay(2 + (i & 1));
            std::this_thread::sleep_for(2ms);
        }
        CDPlay(2);
    });
    game.join();
    // Track 2 (0.3 s) runs out; the watch thread's next check plays it again.
    size_t from = host_->Size();
    EXPECT_TRUE(WaitForLine("play from 02:00:00:00 to 03:00:00:00 -> 0", from));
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
    // Runs out at 0.6 s and is played again by the watch thread's check, after which it plays on.
    size_t from = host_->Size();
    ASSERT_TRUE(WaitForLine("play from 02:00:00:00 to 03:00:00:00 -> 0", from));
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

// An audio driver that comes up but whose device will not open: one box, silence, and SDL's audio is
// taken down (off the caller's way) before the next start brings it up again on a driver that plays.
TEST_F(CdAudioThreadsTest, AudibleDiscWithoutADeviceThenWithOne) {
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", "/nonexistent-velunor/audio.raw", 1);
    Install(false, 0.6);
    EXPECT_EQ(CDStart(), 0);
    ASSERT_EQ(host_->Boxes().size(), 1u);
    EXPECT_EQ(host_->Boxes()[0].caption, "CD-ROM ERROR");
    EXPECT_NE(host_->Boxes()[0].text.find("No audio device could be opened"), std::string::npos)
        << host_->Boxes()[0].text;
    EXPECT_EQ(host_->Matching("mci: no audio device: ").size(), 1u);
    BYTE count = 77;
    EXPECT_EQ(CDGetTrackCount(&count), 0);
    EXPECT_EQ(count, 77);

    setenv("SDL_AUDIODRIVER", "dummy", 1);
    unsetenv("SDL_DISKAUDIOFILE");
    ASSERT_EQ(CDStart(), 1);
    EXPECT_EQ(CDGetTrackCount(&count), 0);
    EXPECT_EQ(count, 3);
    ASSERT_EQ(CDPlay(2), 0);
    int playing = 0;
    EXPECT_EQ(CDIsPlaying(&playing), 0);
    EXPECT_EQ(playing, 1);
    EXPECT_EQ(CDEnd(), 1);
    EXPECT_EQ(host_->Boxes().size(), 1u);
}

// A device that opens for SDL alone, but a mixer that cannot be had after all (here its library is a
// file that is no library): the first play says so with the one box a failed open gives, and the disc
// then keeps its time silently, as without a device. In a fresh copy of this program, whose library
// path leads to that file.
TEST_F(CdAudioThreadsTest, AMixerThatFailsAfterTheOpenIsToldOnceAndTheDiscPlaysOnSilently) {
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP()
        << "under ThreadSanitizer the mixer library is linked at start, so no file can stand in for it";
#endif
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::filesystem::path junk = folder_.Music().parent_path() / "lib";
    std::filesystem::create_directories(junk);
    for (const char* name : {"libSDL2_mixer-2.0.so.0", "libSDL2_mixer.so"})
        std::ofstream(junk / name) << "not a library";
    const char* was = std::getenv("LD_LIBRARY_PATH");
    const std::string saved = was ? was : "";
    setenv("LD_LIBRARY_PATH", junk.c_str(), 1);
    const auto child = [&] {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        Install(false, 5);
        const auto fail = [this](const char* what) {
            std::fprintf(stderr, "%s\n", what);
            folder_.ExitChild(1);
        };
        if (CDStart() != 1)
            fail("the disc did not open");
        CDPlay(2);
        std::vector<testhost::Box> boxes = host_->Boxes();
        if (boxes.size() != 1 || boxes[0].text.find("No audio device could be opened") == std::string::npos)
            fail("the first play did not show the no-device box");
        if (CDPlay(3) != 0 || host_->Boxes().size() != 1)
            fail("a later play did not go on silently");
        int playing = 0;
        if (CDIsPlaying(&playing) != 0 || playing != 1)
            fail("the silent disc is not playing");
        CDEnd();
        std::fprintf(stderr, "told once, then silent\n");
        folder_.ExitChild(0);
    };
    EXPECT_EXIT(child(), ::testing::ExitedWithCode(0), "told once, then silent");
    if (was)
        setenv("LD_LIBRARY_PATH", saved.c_str(), 1);
    else
        unsetenv("LD_LIBRARY_PATH");
}

}  // namespace
