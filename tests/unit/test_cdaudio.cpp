// labels: tsan
// The disc player and its watch thread on the virtual clock and the silent disc.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "cdaudio/cdaudio.h"
#include "support/disc_fixture.h"

namespace {

using disctest::LineTime;

constexpr uint64_t kSecond = 1000000;

class CdAudioTest : public disctest::DiscTest {
  protected:
    void TearDown() override {
        ResetCdAudioState();
        mci::FailNextCommand(0, 0);
        DiscTest::TearDown();
    }
    void Advance(double seconds) { sched::SleepMicros(static_cast<uint64_t>(seconds * 1e6)); }
    // Track 3 lasts 2.5 s, so its end falls between two of the watch thread's checks.
    void StandardDisc() { MakeDisc({{2, 2.0}, {3, 2.5}, {4, 2.0}}); }
    std::vector<std::string> Plays(size_t from = 0) { return host_->Matching(" play ", from); }
    std::vector<std::string> Commands(size_t from = 0) { return host_->Matching("mci: t=", from); }
};

TEST_F(CdAudioTest, PlayedOutTrackIsPlayedAgainWithinASecond) {
    StandardDisc();
    ASSERT_EQ(CDStart(), 1);
    uint64_t t0 = sched::NowMicros();
    size_t from = host_->Size();
    ASSERT_EQ(CDPlay(3), 0);
    Advance(8.0);
    auto plays = Plays(from);
    ASSERT_GE(plays.size(), 3u);
    uint64_t start = t0;
    for (const std::string& line : plays) {
        // Always track 3 from its start to the start of track 4.
        EXPECT_NE(line.find("play from 03:00:00:00 to 04:00:00:00 -> 0"), std::string::npos) << line;
        uint64_t at = LineTime(line);
        if (at == t0)
            continue;
        uint64_t end = start + 2500000;  // when the previous play ran out
        EXPECT_GE(at, end) << line;
        EXPECT_LE(at, end + kSecond) << line;
        start = at;
    }
}

TEST_F(CdAudioTest, StopEndsTheReplaysAndTheWatchIssuesNoCommands) {
    StandardDisc();
    ASSERT_EQ(CDStart(), 1);
    ASSERT_EQ(CDPlay(3), 0);
    Advance(1.2);
    ASSERT_EQ(CDStop(), 0);
    size_t from = host_->Size();
    Advance(10.0);
    EXPECT_TRUE(Commands(from).empty()) << Commands(from).front();
    ASSERT_EQ(CDIsOnTrack(), 1);  // no current track counts as on track
}

TEST_F(CdAudioTest, SecondStartLeavesOneDeviceAndOneWatchThread) {
    StandardDisc();
    ASSERT_EQ(CDStart(), 1);
    size_t from = host_->Size();
    ASSERT_EQ(CDStart(), 1);
    // The first device was closed before the second opened.
    auto lines = Commands(from);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_NE(lines[lines.size() - 3].find(" close -> 0"), std::string::npos) << lines[lines.size() - 3];
    EXPECT_NE(lines[lines.size() - 2].find("open cdaudio shareable -> 0"), std::string::npos);
    ASSERT_EQ(CDPlay(3), 0);
    size_t watched = host_->Size();
    Advance(2.2);  // checks at once, at +1 s and at +2 s, before the track runs out; two threads: six
    EXPECT_EQ(host_->Matching("status position", watched).size(), 3u);
    ASSERT_EQ(CDEnd(), 1);
    EXPECT_EQ(host_->Matching("open cdaudio").size() - host_->Matching(" close -> 0").size(), 0u);
}

TEST_F(CdAudioTest, EndDuringReplaysReturnsAtOnce) {
    StandardDisc();
    ASSERT_EQ(CDStart(), 1);
    ASSERT_EQ(CDPlay(3), 0);
    Advance(3.0);  // the instant of the check that replays track 3
    uint64_t virtualBefore = sched::NowMicros();
    auto wallBefore = std::chrono::steady_clock::now();
    EXPECT_EQ(CDEnd(), 1);
    auto wall = std::chrono::steady_clock::now() - wallBefore;
    EXPECT_LT(sched::NowMicros() - virtualBefore, kSecond);  // woken, not left to sleep out its second
    EXPECT_LT(wall, std::chrono::seconds(1));
    // It stopped the track and closed the device.
    auto lines = Commands();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_NE(lines[lines.size() - 2].find(" stop -> 0"), std::string::npos) << lines[lines.size() - 2];
    EXPECT_NE(lines.back().find(" close -> 0"), std::string::npos) << lines.back();
    // Ended: later calls do nothing.
    size_t from = host_->Size();
    EXPECT_EQ(CDEnd(), 1);
    EXPECT_EQ(CDPlay(3), 0);
    Advance(5.0);
    EXPECT_EQ(host_->Size(), from);
}

TEST_F(CdAudioTest, EndWhileTheWatchThreadIsInItsReplayStep) {
    StandardDisc();
    ASSERT_EQ(CDStart(), 1);
    ASSERT_EQ(CDPlay(3), 0);
    Advance(2.9);
    // The watch thread's check at +3 s takes half a second inside the player lock, and the exit
    // comes in the middle of it.
    bool held = false;
    host_->onLog = [&](const std::string& line) {
        if (!held && line.find("status position -> 0 04:") != std::string::npos) {
            held = true;
            sched::SleepMicros(kSecond / 2);
        }
    };
    Advance(0.2);
    ASSERT_TRUE(held);
    uint64_t virtualBefore = sched::NowMicros();
    auto wallBefore = std::chrono::steady_clock::now();
    EXPECT_EQ(CDEnd(), 1);
    auto wall = std::chrono::steady_clock::now() - wallBefore;
    host_->onLog = nullptr;
    EXPECT_LE(sched::NowMicros() - virtualBefore, kSecond / 2);  // only the rest of that one step
    EXPECT_LT(wall, std::chrono::seconds(1));
    // The step finished its replay before the exit stopped and closed the device.
    auto lines = Commands();
    ASSERT_GE(lines.size(), 3u);
    EXPECT_NE(lines[lines.size() - 3].find(" play from 03:00:00:00"), std::string::npos)
        << lines[lines.size() - 3];
    EXPECT_NE(lines[lines.size() - 2].find(" stop -> 0"), std::string::npos) << lines[lines.size() - 2];
    EXPECT_NE(lines.back().find(" close -> 0"), std::string::npos) << lines.back();
}

TEST_F(CdAudioTest, NoMusicFolderGivesOneBoxAndSilence) {
    EXPECT_EQ(CDStart(), 0);
    auto boxes = host_->Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "CD-ROM ERROR");
    EXPECT_EQ(boxes[0].type, MB_ICONWARNING | MB_OK);
    char text[256];
    ASSERT_TRUE(mciGetErrorStringA(MCIERR_DEVICE_NOT_READY, text, sizeof text));
    EXPECT_EQ(boxes[0].text, text);
    EXPECT_EQ(host_->Matching("box: CD-ROM ERROR: ").size(), 1u);  // logged
    // Every later call does nothing and writes nothing.
    size_t from = host_->Size();
    BYTE count = 77;
    int playing = 5;
    EXPECT_EQ(CDGetTrackCount(&count), 0);
    EXPECT_EQ(count, 77);
    EXPECT_EQ(CDIsPlaying(&playing), 0);
    EXPECT_EQ(playing, 5);
    EXPECT_EQ(CDPlay(3), 0);
    Advance(5.0);
    EXPECT_EQ(host_->Size(), from);
    EXPECT_EQ(host_->Boxes().size(), 1u);
}

TEST_F(CdAudioTest, NotStartedCallsReturnZeroAndLeaveTheirOutputs) {
    StandardDisc();
    BYTE a = 11, b = 12, c = 13;
    int i = 14;
    EXPECT_EQ(CDPlay(3), 0);
    EXPECT_EQ(CDGetTrackCount(&a), 0);
    EXPECT_EQ(CDGetPosition(&a, &b, &c), 0);
    EXPECT_EQ(CDGetDiscLength(&a, &b), 0);
    EXPECT_EQ(CDGetTrackLength(3, &a, &b), 0);
    EXPECT_EQ(CDIsMediaPresent(&i), 0);
    EXPECT_EQ(CDIsOnTrack(), 0);
    EXPECT_EQ(a, 11);
    EXPECT_EQ(b, 12);
    EXPECT_EQ(c, 13);
    EXPECT_EQ(i, 14);
    EXPECT_TRUE(Commands().empty());
}

TEST_F(CdAudioTest, QueriesReadTheDisc) {
    MakeDisc({{2, 2.0}, {3, 61.5}, {4, 2.0}});
    ASSERT_EQ(CDStart(), 1);
    BYTE count = 0, track = 0, minutes = 0, seconds = 0;
    int present = 0, playing = 1;
    EXPECT_EQ(CDGetTrackCount(&count), 0);
    EXPECT_EQ(count, 4);
    EXPECT_EQ(CDIsMediaPresent(&present), 0);
    EXPECT_EQ(present, 1);
    EXPECT_EQ(CDIsPlaying(&playing), 0);
    EXPECT_EQ(playing, 0);
    EXPECT_EQ(CDGetTrackLength(3, &minutes, &seconds), 0);
    EXPECT_EQ(minutes, 1);
    EXPECT_EQ(seconds, 1);
    EXPECT_EQ(CDGetDiscLength(&minutes, &seconds), 0);
    EXPECT_EQ(minutes, 1);
    EXPECT_EQ(seconds, 5);
    ASSERT_EQ(CDPlay(3), 0);
    Advance(12.4);
    EXPECT_EQ(CDIsPlaying(&playing), 0);
    EXPECT_EQ(playing, 1);
    EXPECT_EQ(CDGetPosition(&track, &minutes, &seconds), 0);
    EXPECT_EQ(track, 3);
    EXPECT_EQ(minutes, 0);
    EXPECT_EQ(seconds, 12);
    EXPECT_EQ(CDPause(), 0);
    EXPECT_EQ(CDIsPlaying(&playing), 0);
    EXPECT_EQ(playing, 0);
    EXPECT_EQ(CDResume(), 0);
    EXPECT_EQ(CDIsPlaying(&playing), 0);
    EXPECT_EQ(playing, 1);
    EXPECT_TRUE(host_->Boxes().empty());
}

// ---- failures -------------------------------------------------------------------------------------

struct BoxCase {
    const char* name;
    MCIERROR error;
    const char* text;  // null: the device's own text for the error
};
void PrintTo(const BoxCase& c, std::ostream* os) {
    *os << c.name << " (error " << c.error << ")";
}

class CdAudioBoxTest : public CdAudioTest, public ::testing::WithParamInterface<BoxCase> {};

TEST_P(CdAudioBoxTest, FailedPlayShowsTheErrorTextAndKeepsTheOldTrack) {
    const BoxCase& c = GetParam();
    StandardDisc();
    ASSERT_EQ(CDStart(), 1);
    ASSERT_EQ(CDPlay(2), 0);
    mci::FailNextCommand(MCI_PLAY, c.error);
    EXPECT_EQ(CDPlay(3), static_cast<int>(c.error));
    auto boxes = host_->Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "CD-ROM ERROR");
    char text[256] = {};
    if (!c.text) {
        ASSERT_TRUE(mciGetErrorStringA(c.error, text, sizeof text));
    }
    EXPECT_EQ(boxes[0].text, c.text ? c.text : text);
    // Track 2 is still the current one: it is played again once it runs out.
    size_t from = host_->Size();
    Advance(3.0);
    auto plays = Plays(from);
    ASSERT_EQ(plays.size(), 1u);
    EXPECT_NE(plays[0].find("play from 02:00:00:00 to 03:00:00:00 -> 0"), std::string::npos) << plays[0];
}

INSTANTIATE_TEST_SUITE_P(Texts, CdAudioBoxTest,
                         ::testing::Values(BoxCase{"DeviceText", MCIERR_HARDWARE, nullptr},
                                           BoxCase{"NoText", 999, "Unknow Error"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CdAudioTest, ReplayThatFailsDropsTheTrackAfterOneBox) {
    StandardDisc();
    ASSERT_EQ(CDStart(), 1);
    ASSERT_EQ(CDPlay(3), 0);
    Advance(2.6);  // run out; the next check replays
    mci::FailNextCommand(MCI_PLAY, MCIERR_HARDWARE);
    Advance(1.0);
    EXPECT_EQ(host_->Boxes().size(), 1u);
    size_t from = host_->Size();
    Advance(10.0);
    EXPECT_TRUE(Commands(from).empty()) << Commands(from).front();
    EXPECT_EQ(host_->Boxes().size(), 1u);
}

TEST_F(CdAudioTest, FailedTimeFormatClosesTheDevice) {
    StandardDisc();
    mci::FailNextCommand(MCI_SET, MCIERR_HARDWARE);
    EXPECT_EQ(CDStart(), 0);
    EXPECT_EQ(host_->Boxes().size(), 1u);
    EXPECT_EQ(g_CdAudio.bOpen, 0);
    auto lines = Commands();
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines.back().find(" close -> 0"), std::string::npos) << lines.back();
    // Nobody holds the disc any more: it may be opened unshared.
    MCI_OPEN_PARMS p{};
    p.lpstrDeviceType = "cdaudio";
    ASSERT_EQ(mciSendCommandA(0, MCI_OPEN, MCI_OPEN_TYPE, reinterpret_cast<DWORD_PTR>(&p)), 0u);
    EXPECT_EQ(mciSendCommandA(p.wDeviceID, MCI_CLOSE, MCI_WAIT, 0), 0u);
}

TEST_F(CdAudioTest, BoxIsShownWithThePlayerUnlocked) {
    StandardDisc();
    ASSERT_EQ(CDStart(), 1);
    int answered = -1;
    // While the box is up, another thread's call into the player goes through.
    host_->onBox = [&] {
        sched::Thread other([&] {
            int playing = -1;
            answered = CDIsPlaying(&playing) == 0 ? playing : -2;
        });
        other.Join();
    };
    ASSERT_EQ(CDPlay(1), static_cast<int>(MCIERR_FILE_NOT_FOUND));  // the data track has no file
    host_->onBox = nullptr;
    EXPECT_EQ(answered, 0);
    EXPECT_EQ(host_->Boxes().size(), 1u);
}

TEST_F(CdAudioTest, WatchThreadBoxIsShownWithThePlayerUnlocked) {
    StandardDisc();
    ASSERT_EQ(CDStart(), 1);
    ASSERT_EQ(CDPlay(3), 0);
    Advance(2.6);
    int answered = -1;
    host_->onBox = [&] {
        // On the watch thread: the game thread's calls are not held back by the box.
        sched::Thread game([&] {
            BYTE count = 0;
            answered = CDGetTrackCount(&count) == 0 ? count : -2;
        });
        game.Join();
    };
    mci::FailNextCommand(MCI_PLAY, MCIERR_HARDWARE);
    Advance(1.0);
    host_->onBox = nullptr;
    EXPECT_EQ(answered, 4);
}

}  // namespace
