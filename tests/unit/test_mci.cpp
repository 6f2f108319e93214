// The MCI CD-audio device over a folder of track files, on the silent (headless) disc.
#include <gtest/gtest.h>
#include <link.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/mci/mci.h"
#include "support/disc_fixture.h"
#include "support/track_files.h"

namespace {

using disctest::DiscTest;

// Remembers each device it opened and closes each one in TearDown without checking the result, so
// an id a test already closed only yields an error code. It then resets the injected failure with
// FailNextCommand(0, 0).
class MciTest : public DiscTest {
  protected:
    void TearDown() override {
        for (MCIDEVICEID id : opened_) mciSendCommandA(id, MCI_CLOSE, MCI_WAIT, 0);
        mci::FailNextCommand(0, 0);
        DiscTest::TearDown();
    }
    // Opens the CD-audio device by type number: with MCI_OPEN_TYPE_ID the number travels in
    // lpstrDeviceType's pointer. The device is shareable by default, and passing 0 for extraFlags
    // asks for exclusive use. Only a successful open records the id.
    MCIERROR Open(MCIDEVICEID* id, DWORD_PTR extraFlags = MCI_OPEN_SHAREABLE) {
        MCI_OPEN_PARMS p{};
        p.lpstrDeviceType = reinterpret_cast<LPCSTR>(static_cast<uintptr_t>(MCI_DEVTYPE_CD_AUDIO));
        MCIERROR err = mciSendCommandA(0, MCI_OPEN, MCI_OPEN_TYPE | MCI_OPEN_TYPE_ID | MCI_WAIT | extraFlags,
                                       reinterpret_cast<DWORD_PTR>(&p));
        if (err == 0) {
            *id = p.wDeviceID;
            opened_.push_back(p.wDeviceID);
        }
        return err;
    }
    // Opens the device and switches it to TMSF time. The checks are EXPECTs because gtest's ASSERT
    // cannot be used in a function that returns a value.
    MCIDEVICEID OpenTmsf() {
        MCIDEVICEID id = 0;
        EXPECT_EQ(Open(&id), 0u);
        MCI_SET_PARMS set{};
        set.dwTimeFormat = MCI_FORMAT_TMSF;
        EXPECT_EQ(
            mciSendCommandA(id, MCI_SET, MCI_SET_TIME_FORMAT | MCI_WAIT, reinterpret_cast<DWORD_PTR>(&set)),
            0u);
        return id;
    }
    // MCI_TRACK is sent only for a nonzero track, so track 0 asks about the whole disc. Given err,
    // the error is handed back instead of expected to be 0; either way the result is dwReturn of a
    // block that starts zeroed.
    DWORD Status(MCIDEVICEID id, DWORD item, DWORD track = 0, MCIERROR* err = nullptr) {
        MCI_STATUS_PARMS p{};
        p.dwItem = item;
        p.dwTrack = track;
        MCIERROR e = mciSendCommandA(id, MCI_STATUS, MCI_STATUS_ITEM | MCI_WAIT | (track ? MCI_TRACK : 0),
                                     reinterpret_cast<DWORD_PTR>(&p));
        if (err)
            *err = e;
        else
            EXPECT_EQ(e, 0u) << "status item " << item;
        return static_cast<DWORD>(p.dwReturn);
    }
    // from and to are TMSF values; a bare track number such as 3 equals MCI_MAKE_TMSF(3, 0, 0, 0),
    // because the track is the low byte. The default flags leave out MCI_WAIT, which this device
    // refuses for play.
    MCIERROR Play(MCIDEVICEID id, DWORD from, DWORD to, DWORD_PTR flags = MCI_FROM | MCI_TO) {
        MCI_PLAY_PARMS p{0, from, to};
        return mciSendCommandA(id, MCI_PLAY, flags, reinterpret_cast<DWORD_PTR>(&p));
    }
    // The log test expects stamps exactly 2000000 µs apart after Advance(2.0), so this sleep moves
    // the scheduler clock the disc plays by, by exactly the given time.
    void Advance(double seconds) { sched::SleepMicros(static_cast<uint64_t>(seconds * 1e6)); }
    std::vector<MCIDEVICEID> opened_;
};

// ---- finding the tracks --------------------------------------------------------------------------

struct FolderCase {
    const char* name;
    const char* folder;
    std::vector<std::pair<std::string, double>> files;  // seconds < 0: a file of junk
    // The expected result of the open; when it is 0, tracks is the expected
    // MCI_STATUS_NUMBER_OF_TRACKS.
    MCIERROR openError;
    DWORD tracks;
};
// Lets gtest print a case by its name instead of its bytes.
void PrintTo(const FolderCase& c, std::ostream* os) {
    *os << c.name;
}

class MciFolderTest : public MciTest, public ::testing::WithParamInterface<FolderCase> {};

// With folder null no music folder is made at all. A refused open must also have an error text
// longer than 10 characters.
TEST_P(MciFolderTest, CountsTheHighestReadableTrack) {
    const FolderCase& c = GetParam();
    if (c.folder) {
        auto music = folder_.Music(c.folder);
        for (const auto& [name, seconds] : c.files) {
            if (seconds < 0)
                ASSERT_TRUE(wavwrite::WriteFile((music / name).string(), "not music at all"));
            else
                disctest::WriteTrack(music / name, seconds);
        }
    }
    MCIDEVICEID id = 0;
    ASSERT_EQ(Open(&id), c.openError);
    if (c.openError == 0) {
        EXPECT_EQ(Status(id, MCI_STATUS_NUMBER_OF_TRACKS), c.tracks);
    } else {
        char text[256];
        EXPECT_TRUE(mciGetErrorStringA(c.openError, text, sizeof text));
        EXPECT_GT(std::strlen(text), 10u);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Folders, MciFolderTest,
    ::testing::Values(
        FolderCase{"NoMusicFolder", nullptr, {}, MCIERR_DEVICE_NOT_READY, 0},
        FolderCase{"EmptyMusicFolder", "Music", {}, MCIERR_DEVICE_NOT_READY, 0},
        FolderCase{"TwoTracks", "Music", {{"Track02.wav", 1}, {"Track03.wav", 1}}, 0, 3},
        FolderCase{"GapsCountToTheHighest", "Music", {{"Track02.wav", 1}, {"Track07.wav", 1}}, 0, 7},
        FolderCase{"LetterCaseIgnored", "Music", {{"track02.WAV", 1}, {"TRACK04.Wav", 1}}, 0, 4},
        FolderCase{"LowerCaseFolder", "music", {{"Track05.wav", 1}}, 0, 5},
        FolderCase{"JunkFileIsNoTrack", "Music", {{"Track02.wav", 1}, {"Track05.ogg", -1}}, 0, 2},
        FolderCase{"OtherNamesIgnored",
                   "Music",
                   {{"Track2.wav", 1}, {"Track002.wav", 1}, {"Track03.txt", 1}, {"Track00.wav", 1}},
                   MCIERR_DEVICE_NOT_READY,
                   0}),
    [](const auto& info) { return std::string(info.param.name); });

// Opening reads the junk Track03.ogg, the highest-numbered file, and logs it exactly once.
TEST_F(MciTest, JunkTrackFileGivesADebugLine) {
    auto music = folder_.Music();
    disctest::WriteTrack(music / "Track02.wav", 1);
    ASSERT_TRUE(wavwrite::WriteFile((music / "Track03.ogg").string(), "junk"));
    MCIDEVICEID id = 0;
    ASSERT_EQ(Open(&id), 0u);
    EXPECT_EQ(host_->Matching("Track03.ogg cannot be read as music").size(), 1u);
}

// Damaged headers in the player's own folder: each file is refused before a decoder divides by its
// channel count, and the disc plays on without it.
TEST_F(MciTest, DamagedTrackHeadersAreSkippedNotDecoded) {
    auto music = folder_.Music();
    disctest::WriteTrack(music / "Track02.wav", 1);
    // Only the channel count is zero, with blockAlign set to 2. The 8-bit copy and the float copy
    // (WAV format tag 3) differ from it only in sample size and tag.
    trackfiles::WavSpec noChannels;
    noChannels.channels = 0;
    noChannels.blockAlign = 2;
    trackfiles::WavSpec noChannels8 = noChannels;
    noChannels8.bits = 8;
    trackfiles::WavSpec noChannelsFloat = noChannels;
    noChannelsFloat.tag = 3;
    noChannelsFloat.bits = 32;
    const std::pair<const char*, std::string> damaged[] = {
        {"Track03.wav", trackfiles::Wav(noChannels)},
        {"Track04.wav", trackfiles::Wav(noChannels8)},
        {"Track05.wav", trackfiles::Wav(noChannelsFloat)},
        {"Track06.ogg", trackfiles::Ogg(trackfiles::VorbisId(0, 44100), 1000)},
        {"Track07.flac", trackfiles::FlacHead(0, 2, 16, 1000)},
    };
    for (const auto& [name, bytes] : damaged) {
        ASSERT_EQ(trackfiles::Wav(noChannels).size(), 52u);
        ASSERT_TRUE(wavwrite::WriteFile((music / name).string(), bytes));
    }
    MCIDEVICEID id = OpenTmsf();
    // All the damaged files lie above Track02, so finding the highest readable track reads each
    // one at open and logs it once with its reason. The count is left at 2, and track 2 still
    // plays.
    EXPECT_EQ(Status(id, MCI_STATUS_NUMBER_OF_TRACKS), 2u);
    EXPECT_EQ(host_->Matching("Track03.wav cannot be read as music: bad channel count").size(), 1u);
    EXPECT_EQ(host_->Matching("Track04.wav cannot be read as music: bad channel count").size(), 1u);
    EXPECT_EQ(host_->Matching("Track05.wav cannot be read as music: bad channel count").size(), 1u);
    EXPECT_EQ(host_->Matching("Track06.ogg cannot be read as music: bad channel count").size(), 1u);
    EXPECT_EQ(host_->Matching("Track07.flac cannot be read as music: bad sample rate").size(), 1u);
    EXPECT_EQ(Play(id, MCI_MAKE_TMSF(2, 0, 0, 0), MCI_MAKE_TMSF(3, 0, 0, 0)), 0u);
}

// The count needs only the highest readable track; a track below it is read when the disc first needs
// it, and a damaged one is reported then, once.
TEST_F(MciTest, TracksBelowTheHighestAreReadWhenFirstNeeded) {
    auto music = folder_.Music();
    disctest::WriteTrack(music / "Track02.wav", 1);
    ASSERT_TRUE(wavwrite::WriteFile((music / "Track03.wav").string(), "junk"));
    disctest::WriteTrack(music / "Track04.wav", 2);
    MCIDEVICEID id = OpenTmsf();
    // Track04 is readable, so the count is 4 without reading Track03, and nothing is logged yet.
    EXPECT_EQ(Status(id, MCI_STATUS_NUMBER_OF_TRACKS), 4u);
    EXPECT_TRUE(host_->Matching("cannot be read as music").empty());
    // Playing from track 3 is the first read of Track03; it fails as MCIERR_FILE_NOT_FOUND and is
    // logged.
    EXPECT_EQ(Play(id, MCI_MAKE_TMSF(3, 0, 0, 0), MCI_MAKE_TMSF(4, 0, 0, 0)), MCIERR_FILE_NOT_FOUND);
    EXPECT_EQ(host_->Matching("Track03.wav cannot be read as music").size(), 1u);
    // The whole disc's length reads the rest; the damaged track counts as none.
    EXPECT_EQ(Status(id, MCI_STATUS_LENGTH), MCI_MAKE_MSF(0, 3, 0));
    // Track02's 1 s and Track04's 2 s make the 3 s. Playing track 3 again fails the same way but
    // adds no second log line.
    EXPECT_EQ(Play(id, MCI_MAKE_TMSF(3, 0, 0, 0), MCI_MAKE_TMSF(4, 0, 0, 0)), MCIERR_FILE_NOT_FOUND);
    EXPECT_EQ(host_->Matching("cannot be read as music").size(), 1u);
}

TEST_F(MciTest, PreferredFormatWinsWhenANumberHasTwoFiles) {
    auto music = folder_.Music();
    disctest::WriteTrack(music / "Track02.wav", 2);
    ASSERT_TRUE(wavwrite::WriteFile((music / "Track02.ogg").string(), "junk"));
    MCIDEVICEID id = OpenTmsf();
    // The unreadable ogg is passed over for the wav of the same number.
    EXPECT_EQ(Status(id, MCI_STATUS_LENGTH, 2), MCI_MAKE_MSF(0, 2, 0));
}

// ---- status ---------------------------------------------------------------------------------------

TEST_F(MciTest, StatusOfAStoppedDisc) {
    // MakeDisc takes track numbers with their lengths in seconds; track 1 gets no file.
    MakeDisc({{2, 2.5}, {3, 61.0}});
    MCIDEVICEID id = OpenTmsf();
    // Track 1 counts although only 2 and 3 have files, so the disc has 3 tracks.
    EXPECT_EQ(Status(id, MCI_STATUS_NUMBER_OF_TRACKS), 3u);
    EXPECT_EQ(Status(id, MCI_STATUS_MEDIA_PRESENT), static_cast<DWORD>(TRUE));
    EXPECT_EQ(Status(id, MCI_STATUS_MODE), MCI_MODE_STOP);
    // 2.5 s = 2 s 37 frames (75 a second, rounded down); 61 s = 1 min 1 s.
    EXPECT_EQ(Status(id, MCI_STATUS_LENGTH, 2), MCI_MAKE_MSF(0, 2, 37));
    EXPECT_EQ(Status(id, MCI_STATUS_LENGTH, 3), MCI_MAKE_MSF(1, 1, 0));
    EXPECT_EQ(Status(id, MCI_STATUS_LENGTH, 1), MCI_MAKE_MSF(0, 0, 0));  // the data track has no file
    // 2 s 37 frames plus 61 s is 63 s 37 frames, which MSF writes as 1:03:37.
    EXPECT_EQ(Status(id, MCI_STATUS_LENGTH), MCI_MAKE_MSF(1, 3, 37));
    EXPECT_EQ(Status(id, MCI_STATUS_POSITION, 3), MCI_MAKE_TMSF(3, 0, 0, 0));
    EXPECT_EQ(Status(id, MCI_STATUS_TIME_FORMAT), MCI_FORMAT_TMSF);
    MCIERROR err = 0;
    // Track 4 is past the last track, and item 0x4000 is one the device refuses as unsupported.
    Status(id, MCI_STATUS_LENGTH, 4, &err);
    EXPECT_EQ(err, MCIERR_OUTOFRANGE);
    Status(id, 0x4000, 0, &err);
    EXPECT_EQ(err, MCIERR_UNSUPPORTED_FUNCTION);
    // Without MCI_STATUS_ITEM the call is refused as missing a parameter; with the flag but no
    // block it is refused for the null block.
    MCI_STATUS_PARMS p{};
    p.dwItem = MCI_STATUS_MODE;
    EXPECT_EQ(mciSendCommandA(id, MCI_STATUS, MCI_WAIT, reinterpret_cast<DWORD_PTR>(&p)),
              MCIERR_MISSING_PARAMETER);
    EXPECT_EQ(mciSendCommandA(id, MCI_STATUS, MCI_STATUS_ITEM, 0), MCIERR_NULL_PARAMETER_BLOCK);
}

// ---- play and the position ------------------------------------------------------------------------

TEST_F(MciTest, PlayedOutTrackReportsTheNextTrackAndStops) {
    // Track 3 plays alone. At 1.5 s the position is 1 s 37 frames (37.5 rounded down); at 3 s the
    // track has played out, the position moves to track 4's start and the disc stops there.
    MakeDisc({{2, 2.0}, {3, 3.0}, {4, 2.0}});
    MCIDEVICEID id = OpenTmsf();
    ASSERT_EQ(Play(id, 3, 4), 0u);
    EXPECT_EQ(Status(id, MCI_STATUS_MODE), MCI_MODE_PLAY);
    EXPECT_EQ(Status(id, MCI_STATUS_POSITION), MCI_MAKE_TMSF(3, 0, 0, 0));
    Advance(1.5);
    EXPECT_EQ(Status(id, MCI_STATUS_POSITION), MCI_MAKE_TMSF(3, 0, 1, 37));
    EXPECT_EQ(Status(id, MCI_STATUS_CURRENT_TRACK), 3u);
    Advance(1.5);
    EXPECT_EQ(Status(id, MCI_STATUS_POSITION), MCI_MAKE_TMSF(4, 0, 0, 0));
    EXPECT_EQ(Status(id, MCI_STATUS_MODE), MCI_MODE_STOP);
    Advance(10);  // stopped: the position stays at the start of the next track
    EXPECT_EQ(Status(id, MCI_STATUS_POSITION), MCI_MAKE_TMSF(4, 0, 0, 0));
}

// A to of 4 is one past the last track and means the end of the disc; the played-out position then
// names track 4, though no file has that number.
TEST_F(MciTest, LastTrackPlaysToTheEndOfTheDisc) {
    MakeDisc({{2, 2.0}, {3, 1.0}});
    MCIDEVICEID id = OpenTmsf();
    ASSERT_EQ(Play(id, 3, 4), 0u);
    Advance(1.0);
    EXPECT_EQ(Status(id, MCI_STATUS_POSITION), MCI_MAKE_TMSF(4, 0, 0, 0));
    EXPECT_EQ(Status(id, MCI_STATUS_MODE), MCI_MODE_STOP);
}

// Track 3 has no file and no length, so 2.5 s after starting at track 2 the position is 0.5 s (37
// frames) into track 4. At 4.5 s the disc has ended at track 5's start.
TEST_F(MciTest, PlayRunsOnAcrossTracksAndSkipsTracksWithoutFiles) {
    MakeDisc({{2, 2.0}, {4, 2.0}});  // no Track03
    MCIDEVICEID id = OpenTmsf();
    ASSERT_EQ(Play(id, 2, 0, MCI_FROM), 0u);  // no "to": the end of the disc
    Advance(2.5);
    EXPECT_EQ(Status(id, MCI_STATUS_POSITION), MCI_MAKE_TMSF(4, 0, 0, 37));
    Advance(2.0);
    EXPECT_EQ(Status(id, MCI_STATUS_POSITION), MCI_MAKE_TMSF(5, 0, 0, 0));
    EXPECT_EQ(Status(id, MCI_STATUS_MODE), MCI_MODE_STOP);
}

// Starting 8 s into the 10 s track 2, the position is 2:00:09:00 one second later, and two seconds
// later track 2 has ended at 3:00:00:00.
TEST_F(MciTest, PlayFromAnOffsetInsideTheTrack) {
    MakeDisc({{2, 10.0}, {3, 1.0}});
    MCIDEVICEID id = OpenTmsf();
    ASSERT_EQ(Play(id, MCI_MAKE_TMSF(2, 0, 8, 0), 3), 0u);
    Advance(1.0);
    EXPECT_EQ(Status(id, MCI_STATUS_POSITION), MCI_MAKE_TMSF(2, 0, 9, 0));
    Advance(1.0);
    EXPECT_EQ(Status(id, MCI_STATUS_POSITION), MCI_MAKE_TMSF(3, 0, 0, 0));
}

struct PlayErrorCase {
    const char* name;
    DWORD from;
    DWORD to;
    MCIERROR error;
};
void PrintTo(const PlayErrorCase& c, std::ostream* os) {
    *os << c.name << " (from " << c.from << " to " << c.to << ")";
}

class MciPlayErrorTest : public MciTest, public ::testing::WithParamInterface<PlayErrorCase> {};

TEST_P(MciPlayErrorTest, RefusedWithAText) {
    MakeDisc({{2, 2.0}, {3, 2.0}});
    MCIDEVICEID id = OpenTmsf();
    const PlayErrorCase& c = GetParam();
    EXPECT_EQ(Play(id, c.from, c.to), c.error);
    char text[256];
    EXPECT_TRUE(mciGetErrorStringA(c.error, text, sizeof text));
    EXPECT_GT(std::strlen(text), 10u);
    EXPECT_EQ(Status(id, MCI_STATUS_MODE), MCI_MODE_STOP);  // nothing plays after a refusal
}

// The tracks are 1 (data, no file), 2 and 3. So 4 is past the last track, a to of 5 is past the
// end that 4 marks, a to at or before from is refused, and 5 s into the 2 s track 2 is outside it.
// From track 255, the next track would wrap the TMSF track byte to 0, and that case is refused as
// out of range.
INSTANTIATE_TEST_SUITE_P(Refusals, MciPlayErrorTest,
                         ::testing::Values(PlayErrorCase{"TrackZero", 0, 1, MCIERR_OUTOFRANGE},
                                           PlayErrorCase{"PastTheLastTrack", 4, 5, MCIERR_OUTOFRANGE},
                                           PlayErrorCase{"DataTrack", 1, 2, MCIERR_FILE_NOT_FOUND},
                                           PlayErrorCase{"ToBeforeFrom", 3, 2, MCIERR_OUTOFRANGE},
                                           PlayErrorCase{"ToEqualsFrom", 3, 3, MCIERR_OUTOFRANGE},
                                           PlayErrorCase{"ToPastTheEnd", 2, 5, MCIERR_OUTOFRANGE},
                                           PlayErrorCase{"TrackPlusOneWraps", 255, 0, MCIERR_OUTOFRANGE},
                                           PlayErrorCase{"OffsetPastTheTrack", MCI_MAKE_TMSF(2, 0, 5, 0), 3,
                                                         MCIERR_OUTOFRANGE}),
                         [](const auto& info) { return std::string(info.param.name); });

// After 1 s of play, pause holds 2:00:01:00 through 5 s. MCI_PLAY with neither MCI_FROM nor MCI_TO
// resumes from the held position: 1 s left in track 2 plus 0.5 s gives 3:00:00:37.
TEST_F(MciTest, PauseHoldsThePositionAndPlayWithoutFromResumes) {
    MakeDisc({{2, 2.0}, {3, 2.0}});
    MCIDEVICEID id = OpenTmsf();
    ASSERT_EQ(Play(id, 2, 3), 0u);
    Advance(1.0);
    ASSERT_EQ(mciSendCommandA(id, MCI_PAUSE, MCI_WAIT, 0), 0u);
    Advance(5.0);
    EXPECT_EQ(Status(id, MCI_STATUS_MODE), MCI_MODE_PAUSE);
    EXPECT_EQ(Status(id, MCI_STATUS_POSITION), MCI_MAKE_TMSF(2, 0, 1, 0));
    MCI_PLAY_PARMS resume{};
    ASSERT_EQ(mciSendCommandA(id, MCI_PLAY, MCI_NOTIFY, reinterpret_cast<DWORD_PTR>(&resume)), 0u);
    EXPECT_EQ(Status(id, MCI_STATUS_MODE), MCI_MODE_PLAY);
    Advance(1.5);  // a resume plays on to the end of the disc
    EXPECT_EQ(Status(id, MCI_STATUS_POSITION), MCI_MAKE_TMSF(3, 0, 0, 37));
}

// Stopping after 2 s of the 5 s track keeps 2:00:02:00 rather than the track's start, and later
// time does not move it.
TEST_F(MciTest, StopKeepsThePosition) {
    MakeDisc({{2, 5.0}});
    MCIDEVICEID id = OpenTmsf();
    ASSERT_EQ(Play(id, 2, 3), 0u);
    Advance(2.0);
    ASSERT_EQ(mciSendCommandA(id, MCI_STOP, MCI_WAIT, 0), 0u);
    Advance(10.0);
    EXPECT_EQ(Status(id, MCI_STATUS_MODE), MCI_MODE_STOP);
    EXPECT_EQ(Status(id, MCI_STATUS_POSITION), MCI_MAKE_TMSF(2, 0, 2, 0));
}

// Opening the door stops the play, reports the disc absent and refuses play until the door is
// closed; asking for open and closed at once is refused.
TEST_F(MciTest, OpenDoorStopsPlayAndRefusesIt) {
    MakeDisc({{2, 5.0}});
    MCIDEVICEID id = OpenTmsf();
    ASSERT_EQ(Play(id, 2, 3), 0u);
    MCI_SET_PARMS set{};
    ASSERT_EQ(mciSendCommandA(id, MCI_SET, MCI_SET_DOOR_OPEN, reinterpret_cast<DWORD_PTR>(&set)), 0u);
    EXPECT_EQ(Status(id, MCI_STATUS_MODE), MCI_MODE_OPEN);
    EXPECT_EQ(Status(id, MCI_STATUS_MEDIA_PRESENT), static_cast<DWORD>(FALSE));
    EXPECT_EQ(Play(id, 2, 3), MCIERR_DEVICE_NOT_READY);
    ASSERT_EQ(mciSendCommandA(id, MCI_SET, MCI_SET_DOOR_CLOSED, reinterpret_cast<DWORD_PTR>(&set)), 0u);
    EXPECT_EQ(Play(id, 2, 3), 0u);
    EXPECT_EQ(mciSendCommandA(id, MCI_SET, MCI_SET_DOOR_OPEN | MCI_SET_DOOR_CLOSED,
                              reinterpret_cast<DWORD_PTR>(&set)),
              MCIERR_FLAGS_NOT_COMPATIBLE);
}

// ---- devices and commands -------------------------------------------------------------------------

TEST_F(MciTest, OpenByNameAndSharing) {
    MakeDisc({{2, 1.0}});
    MCI_OPEN_PARMS byName{};
    byName.lpstrDeviceType = "CDAudio";
    ASSERT_EQ(mciSendCommandA(0, MCI_OPEN, MCI_OPEN_TYPE | MCI_OPEN_SHAREABLE,
                              reinterpret_cast<DWORD_PTR>(&byName)),
              0u);
    opened_.push_back(byName.wDeviceID);
    MCIDEVICEID second = 0, exclusive = 0;
    ASSERT_EQ(Open(&second), 0u);
    EXPECT_NE(second, byName.wDeviceID);
    EXPECT_EQ(Open(&exclusive, 0), MCIERR_MUST_USE_SHAREABLE);
    // Closing one user leaves the disc to the other.
    ASSERT_EQ(mciSendCommandA(byName.wDeviceID, MCI_CLOSE, MCI_WAIT, 0), 0u);
    // 2 tracks: the data track 1 and Track02.
    EXPECT_EQ(Status(second, MCI_STATUS_NUMBER_OF_TRACKS), 2u);
    EXPECT_EQ(mciSendCommandA(byName.wDeviceID, MCI_STOP, MCI_WAIT, 0), MCIERR_INVALID_DEVICE_ID);

    // Only the cdaudio type is known, and without MCI_OPEN_TYPE no type is given at all.
    MCI_OPEN_PARMS other{};
    other.lpstrDeviceType = "waveaudio";
    EXPECT_EQ(mciSendCommandA(0, MCI_OPEN, MCI_OPEN_TYPE, reinterpret_cast<DWORD_PTR>(&other)),
              MCIERR_INVALID_DEVICE_NAME);
    EXPECT_EQ(mciSendCommandA(0, MCI_OPEN, MCI_OPEN_SHAREABLE, reinterpret_cast<DWORD_PTR>(&other)),
              MCIERR_DEVICE_TYPE_REQUIRED);
}

// Only TMSF is accepted as a time format. A set with no flag is missing its parameter, play
// refuses MCI_WAIT, and a play without a block is refused.
TEST_F(MciTest, OnlyTmsfTimeAndKnownCommands) {
    MakeDisc({{2, 1.0}});
    MCIDEVICEID id = OpenTmsf();
    MCI_SET_PARMS set{};
    set.dwTimeFormat = MCI_FORMAT_MSF;
    EXPECT_EQ(mciSendCommandA(id, MCI_SET, MCI_SET_TIME_FORMAT, reinterpret_cast<DWORD_PTR>(&set)),
              MCIERR_BAD_TIME_FORMAT);
    EXPECT_EQ(mciSendCommandA(id, MCI_SET, MCI_WAIT, reinterpret_cast<DWORD_PTR>(&set)),
              MCIERR_MISSING_PARAMETER);
    EXPECT_EQ(mciSendCommandA(id, 0x0807 /* seek */, MCI_WAIT, 0), MCIERR_UNRECOGNIZED_COMMAND);
    EXPECT_EQ(Play(id, 2, 3, MCI_FROM | MCI_TO | MCI_WAIT), MCIERR_UNSUPPORTED_FUNCTION);
    EXPECT_EQ(mciSendCommandA(id, MCI_PLAY, MCI_FROM, 0), MCIERR_NULL_PARAMETER_BLOCK);
}

// The armed failure hits only the next MCI_PLAY: the status in between passes, and the play after
// the failure works.
TEST_F(MciTest, MadeToFailOnceThenWorks) {
    MakeDisc({{2, 1.0}});
    MCIDEVICEID id = OpenTmsf();
    mci::FailNextCommand(MCI_PLAY, MCIERR_HARDWARE);
    EXPECT_EQ(Status(id, MCI_STATUS_MODE), MCI_MODE_STOP);  // other commands are untouched
    EXPECT_EQ(Play(id, 2, 3), MCIERR_HARDWARE);
    EXPECT_EQ(Play(id, 2, 3), 0u);
}

// ---- the log --------------------------------------------------------------------------------------

TEST_F(MciTest, EveryCommandIsLoggedInAStableForm) {
    // t0 and from are taken before the open so the expected lines cover exactly this test's
    // commands. Commands take no scheduler time, so the first three lines carry t0.
    MakeDisc({{2, 2.0}, {3, 2.0}});
    uint64_t t0 = sched::NowMicros();
    size_t from = host_->Size();
    MCIDEVICEID id = OpenTmsf();
    ASSERT_EQ(Play(id, 3, 4), 0u);
    Advance(2.0);
    Status(id, MCI_STATUS_POSITION);
    Status(id, MCI_STATUS_MODE);
    EXPECT_EQ(Play(id, 7, 8), MCIERR_OUTOFRANGE);
    ASSERT_EQ(mciSendCommandA(id, MCI_CLOSE, MCI_WAIT, 0), 0u);
    // The device is already closed, so TearDown has nothing left to close.
    opened_.clear();

    // Formats microseconds as seconds with six digits after the point; for example, 3000042 gives
    // t=3.000042.
    auto stamp = [](uint64_t us) {
        std::string micros = std::to_string(us % 1000000);
        return "t=" + std::to_string(us / 1000000) + "." + std::string(6 - micros.size(), '0') + micros;
    };
    std::string a = stamp(t0), b = stamp(t0 + 2000000);
    std::string d = "#" + std::to_string(id);
    // The open line has no device part, and the others add "#" and the id. Positions print as
    // TT:MM:SS:FF, and the refused play logs its error code. After 2 s, track 3 has played out to
    // 04:00:00:00.
    std::vector<std::string> expected = {
        "mci: " + a + " open cdaudio shareable -> 0 id " + std::to_string(id) + " tracks 3",
        "mci: " + a + " " + d + " set time format tmsf -> 0",
        "mci: " + a + " " + d + " play from 03:00:00:00 to 04:00:00:00 -> 0",
        "mci: " + b + " " + d + " status position -> 0 04:00:00:00",
        "mci: " + b + " " + d + " status mode -> 0 stop",
        "mci: " + b + " " + d + " play from 07:00:00:00 to 08:00:00:00 -> 282",
        "mci: " + b + " " + d + " close -> 0",
    };
    auto lines = host_->Lines();
    ASSERT_GE(lines.size(), from);
    EXPECT_EQ(std::vector<std::string>(lines.begin() + static_cast<long>(from), lines.end()), expected);
}

// ---- loading the decoder --------------------------------------------------------------------------

// Whether a shared library whose file name holds `part` is loaded in this process.
bool LibraryLoaded(const char* part) {
    struct Search {
        const char* part;
        bool found;
    } search{part, false};
    // dl_iterate_phdr takes a plain function pointer, so the lambda captures nothing and reaches
    // its state through the data pointer. Returning 0 keeps the walk going over every loaded
    // object.
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            auto* s = static_cast<Search*>(data);
            if (info->dlpi_name && std::strstr(info->dlpi_name, s->part))
                s->found = true;
            return 0;
        },
        &search);
    return search.found;
}

struct DecoderCase {
    const char* name;
    const char* file;
    std::string bytes;
    // Whether opening with this file should bring in SDL2 and its mixer.
    bool decoderLoaded;
};
void PrintTo(const DecoderCase& c, std::ostream* os) {
    *os << c.name;
}

class MciDecoderTest : public MciTest, public ::testing::WithParamInterface<DecoderCase> {};

// The silent disc reads lengths from the tracks' own headers; SDL and its mixer (and the libraries
// they bring) are loaded only for a track whose length only a decoder knows.
// A library once loaded stays for the life of the process, and an earlier test (or an earlier run of
// this one) may have loaded it: the disc is opened in a freshly started copy of this program, which
// reports what it found loaded.
TEST_P(MciDecoderTest, SdlIsLoadedOnlyWhenADecoderMustMeasureATrack) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const DecoderCase& c = GetParam();
    const auto child = [&] {
        // The broad "libSDL2" match catches either library loaded before the open; after the open,
        // "libSDL2-2.0" and "libSDL2_mixer" tell the core library and the mixer apart.
        if (LibraryLoaded("libSDL2")) {
            std::fprintf(stderr, "loaded before the disc was opened\n");
            folder_.ExitChild(1);
        }
        auto music = folder_.Music();
        // Track02 gives the disc a readable track below the case's own Track03 file.
        disctest::WriteTrack(music / "Track02.wav", 1);
        MCIDEVICEID id = 0;
        if (!wavwrite::WriteFile((music / c.file).string(), c.bytes) || Open(&id) != 0) {
            std::fprintf(stderr, "the disc did not open\n");
            folder_.ExitChild(1);
        }
        std::fprintf(stderr, "sdl %d mixer %d\n", LibraryLoaded("libSDL2-2.0") ? 1 : 0,
                     LibraryLoaded("libSDL2_mixer") ? 1 : 0);
        folder_.ExitChild(0);
    };
    // The child's stderr must match the expected report, and it must exit with code 0.
    EXPECT_EXIT(child(), ::testing::ExitedWithCode(0), c.decoderLoaded ? "sdl 1 mixer 1" : "sdl 0 mixer 0");
}

// WAV and Ogg lengths come from their headers, so neither loads SDL; the MP3 length needs the
// decoder, which brings in both libraries.
INSTANTIATE_TEST_SUITE_P(
    Tracks, MciDecoderTest,
    ::testing::Values(DecoderCase{"WavHeadersGiveTheLength", "Track03.wav",
                                  wavwrite::Wav(wavwrite::Tones({440.0}, 0.5, 22050), 22050), false},
                      DecoderCase{"OggHeadersGiveTheLength", "Track03.ogg",
                                  trackfiles::Ogg(trackfiles::VorbisId(2, 44100), 44100), false},
                      DecoderCase{"Mp3NeedsTheDecoder", "Track03.mp3", trackfiles::Mp3(false), true}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- error texts ----------------------------------------------------------------------------------

TEST(MciErrorText, CutToTheBufferAndFalseForUnknownCodes) {
    char text[256];
    ASSERT_TRUE(mciGetErrorStringA(MCIERR_OUTOFRANGE, text, sizeof text));
    std::string full = text;
    char small[8];
    std::memset(small, 'x', sizeof small);
    ASSERT_TRUE(mciGetErrorStringA(MCIERR_OUTOFRANGE, small, sizeof small));
    EXPECT_EQ(std::string(small), full.substr(0, 7));
    std::strcpy(text, "old");
    EXPECT_FALSE(mciGetErrorStringA(999, text, sizeof text));
    EXPECT_STREQ(text, "");
    EXPECT_FALSE(mciGetErrorStringA(MCIERR_OUTOFRANGE, text, 0));
    EXPECT_FALSE(mciGetErrorStringA(MCIERR_OUTOFRANGE, nullptr, 10));
}

}  // namespace
