// labels: asan
// The script file buffers and their loaders, the save record and the unlock file, the release of the
// text buffers, music selection, and the demo's event scripts read from its archive.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "cdaudio/cdaudio.h"
#include "filemgr/filemgr.h"
#include "script_test_util.h"
#include "support/disc_fixture.h"

namespace {

using scripttest::Asm;
using scripttest::Bytes;

// Byte i is (seed + 7·i) cut to 8 bits, so seed 5 gives 5, 12, 19, … and wraps past 255. Because 7
// and 256 share no factor, any 256 bytes in a row are all different, so a copy made at the wrong
// offset shows up as a mismatch.
Bytes Pattern(size_t n, uint8_t seed) {
    Bytes b(n);
    for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(seed + i * 7);
    return b;
}

class ScriptFiles : public scripttest::ScriptTest {};

// ---- loaders ----------------------------------------------------------------------------------------

TEST_F(ScriptFiles, BuffersStartZeroedAndAShorterLoadLeavesTheOldTailBehind) {
    // The long file is 300 'L' bytes and the short one is 100 'S' bytes. The short one is loaded
    // over the long one further down to show what a load leaves in place.
    quvtest::WriteFile("LONG.MSG", Bytes(300, 'L'));
    quvtest::WriteFile("SHORT.MSG", Bytes(100, 'S'));
    LoadMessageFile("SHORT.MSG");
    ASSERT_NE(g_MessageBuffer, nullptr);
    // The buffer's size stays at the fixed kTextBufferBytes, not the file length, so the text
    // after the file's bytes must be zero.
    EXPECT_EQ(g_MessageBufferSize, kTextBufferBytes);
    // On the first load into a new buffer, everything past the 100 bytes read has to be zero.
    for (uint32_t i = 100; i < kTextBufferBytes; ++i) ASSERT_EQ(g_MessageBuffer[i], 0) << i;
    LoadMessageFile("LONG.MSG");
    // After 300 'L' bytes and then 100 'S' bytes, bytes 0–99 are 'S' and bytes 100–299 are still
    // 'L'. Byte 300 is still zero from the first zeroing, because a load copies over the front and
    // never clears what follows.
    LoadMessageFile("SHORT.MSG");
    EXPECT_EQ(g_MessageBuffer[99], 'S');
    EXPECT_EQ(g_MessageBuffer[100], 'L');
    EXPECT_EQ(g_MessageBuffer[299], 'L');
    EXPECT_EQ(g_MessageBuffer[300], 0);
    // SHORT.MSG was loaded twice, and each message load logs one line, so the count is 2.
    EXPECT_EQ(Logged("載入 SHORT.MSG "), 2u);

    quvtest::WriteFile("A.LST", Bytes(10, 'A'));
    LoadListFile("A.LST");
    ASSERT_NE(g_ListBuffer, nullptr);
    EXPECT_EQ(g_ListBuffer[9], 'A');
    EXPECT_EQ(g_ListBuffer[10], 0);
    EXPECT_EQ(Logged("A.LST"), 0u);  // the list loader writes no line of its own
}

// Each row gives a loader, a file length and the count it should report. The schedule loader stops
// at 3136 bytes, the event and message loaders stop at 65535, and a list file of exactly 65535
// bytes is read whole.
TEST_F(ScriptFiles, EachLoaderReadsAtMostItsBuffer) {
    struct Case {
        const char* what;
        size_t fileBytes;
        void (*load)(const char*);
        int expect;
    } cases[] = {
        {"schedule of 4,000 bytes", 4000, LoadScheduleFile, 3136},
        {"schedule of 100 bytes", 100, LoadScheduleFile, 100},
        {"event file of 70,000 bytes", 70000, LoadEventFile, 65535},
        {"message file of 70,000 bytes", 70000, LoadMessageFile, 65535},
        {"list file of 65,535 bytes", 65535, LoadListFile, 65535},
    };
    for (const Case& c : cases) {
        Bytes file = Pattern(c.fileBytes, 5);
        quvtest::WriteFile("F.DAT", file);
        LoadEventFile("none");  // leaves g_LastReadSize alone
        // -1 can never be a real read count, so a loader that doesn't set g_LastReadSize fails the
        // check below.
        g_LastReadSize = -1;
        c.load("F.DAT");
        EXPECT_EQ(g_LastReadSize, c.expect) << c.what;
    }
    // The schedule loader ran twice, with 4000 bytes and then 100. The bytes after the first 100
    // must still be those of the 4000-byte pattern.
    EXPECT_EQ(g_ScheduleTable[99], Pattern(100, 5)[99]);
    EXPECT_EQ(g_ScheduleTable[100], Pattern(4000, 5)[100]);  // the 4,000-byte file's bytes stay behind
    // The event file of 70,000 bytes set the script size to 65535. The later message and list
    // loads don't change it.
    EXPECT_EQ(g_ScriptFileSize, 65535u);
}

TEST_F(ScriptFiles, AnEventFileThatDoesNotOpenKeepsTheBufferAndTheMainSize) {
    Bytes main = Asm("label 1\nOpCountA\nend\n");
    quvtest::WriteFile("P_MAIN.DAT", main);
    LoadEventFile("P_MAIN.DAT");
    ASSERT_EQ(g_ScriptFileSize, main.size());
    quvtest::WriteFile("OTHER.BIN", Pattern(500, 1));
    // A failed event load that took its size from the last read would now give 500, not the main
    // file's size.
    LoadScheduleFile("OTHER.BIN");  // the last successful read is now 500 bytes
    LoadEventFile("MISSING.DAT");
    // The script size and the buffer contents are checked together: neither may change when the
    // open fails.
    EXPECT_EQ(g_ScriptFileSize, main.size());
    EXPECT_EQ(std::memcmp(g_ScriptBuffer, main.data(), main.size()), 0);
    // One failed open writes three lines: the announcement, the failure naming the file, and the
    // text of ReportError(1).
    EXPECT_EQ(Logged("載入事件檔 MISSING.DAT "), 1u);
    EXPECT_EQ(Logged("載入 MISSING.DAT 時失敗"), 1u);
    EXPECT_EQ(Logged("開啟檔案失敗"), 1u);  // ReportError(1)
}

TEST_F(ScriptFiles, ALentScriptBlockIsNeverWrittenByALoad) {
    quvtest::WriteFile("P_MAIN.DAT", Pattern(50, 3));
    // The block is const static storage. A load that wrote through g_ScriptBuffer here would write
    // into read-only memory.
    static const uint8_t block[] = {226, 190, 2, 5};
    // The owned storage must exist before the pointer is lent, so the storage check below has
    // something to read.
    ASSERT_TRUE(EnsureScriptBuffer());
    // g_ScriptBuffer now points away from ScriptBufferStorage(). The loader has to notice this and
    // refuse rather than overwrite either buffer.
    g_ScriptBuffer = block;
    g_ScriptBufferSize = sizeof block;
    LoadEventFile("P_MAIN.DAT");
    EXPECT_EQ(block[0], 226);
    // The owned storage is still zero, so the refused load did not fall back to writing there.
    EXPECT_EQ(ScriptBufferStorage()[0], 0);
    EXPECT_EQ(Logged("lent to a menu"), 1u);
}

// ---- the save record ----------------------------------------------------------------------------

TEST_F(ScriptFiles, ASaveRoundTripGivesTheSame76BytesAndLeavesTheMonthOut) {
    // Flag i becomes 0x100·i + 0x11, so flag 3 is 0x311. Every flag then has a distinct value, and
    // a word written to the wrong offset is caught.
    for (int i = 0; i < 15; ++i) g_SaveBlock.StoryFlags[i] = 0x0100u * static_cast<uint32_t>(i) + 0x11;
    g_SaveBlock.StoryFlags[0] = 0xC00A;
    // The second to fifth calendar fields (5, 14, 30, 3) are the ones the record keeps, at offsets
    // 60, 64, 68 and 72.
    g_Calendar = {4, 5, 14, 30, 3, 0};
    ASSERT_TRUE(WriteSaveBlock("FLAG3"));
    Bytes file = quvtest::ReadFile("FLAG3");
    ASSERT_EQ(file.size(), 76u);
    // The record has 15 little-endian 32-bit story flags at bytes 0–59, then four 32-bit clock
    // values at 60–75, for 76 bytes in all.
    Bytes expect(76, 0);
    quvtest::PutLE32(expect, 0, 0xC00A);
    for (int i = 1; i < 15; ++i) quvtest::PutLE32(expect, 4 * static_cast<size_t>(i), 0x0100u * i + 0x11);
    quvtest::PutLE32(expect, 60, 5);
    quvtest::PutLE32(expect, 64, 14);
    quvtest::PutLE32(expect, 68, 30);
    quvtest::PutLE32(expect, 72, 3);
    EXPECT_EQ(file, expect);

    // The read must restore the whole block byte for byte, so the written copy is kept and the
    // global is wiped first.
    SaveBlock written = g_SaveBlock;
    std::memset(&g_SaveBlock, 0, sizeof g_SaveBlock);
    ASSERT_TRUE(ReadSaveBlock("FLAG3"));
    EXPECT_EQ(std::memcmp(&g_SaveBlock, &written, sizeof written), 0);

    g_Calendar.Month = 9;  // not part of the record
    ASSERT_TRUE(WriteSaveBlock("FLAG3"));
    EXPECT_EQ(quvtest::ReadFile("FLAG3"), expect);
    EXPECT_TRUE(std::filesystem::is_regular_file("FLAG3"));
    // Only FLAG3 should remain in the folder. A regular file besides it would be a temporary left
    // behind by the writes.
    size_t files = 0;
    for (auto& e : std::filesystem::directory_iterator(".")) files += e.is_regular_file() ? 1 : 0;
    EXPECT_EQ(files, 1u);  // no temporary file is left behind
}

// A read succeeds only for a file of at least 76 bytes whose clock is in range: day 2–14, hour
// 0–23, minute 0–59 and weekday 0–6. Bytes past 76 are ignored.
TEST_F(ScriptFiles, ReadSaveBlockTakesOnlyAWholeRecordWithAGamesClock) {
    struct Case {
        const char* what;
        int bytes;  // file length; -1 no file
        int day, hour, minute, weekday;
        bool loads;
    } cases[] = {
        {"no file", -1, 5, 10, 0, 1, false},
        {"empty file", 0, 5, 10, 0, 1, false},
        {"75 bytes", 75, 5, 10, 0, 1, false},
        {"day 1", 76, 1, 10, 0, 1, false},
        {"day 15", 76, 15, 10, 0, 1, false},
        {"hour 24", 76, 5, 24, 0, 1, false},
        {"hour -1", 76, 5, -1, 0, 1, false},
        {"minute 60", 76, 5, 10, 60, 1, false},
        {"weekday 7", 76, 5, 10, 0, 7, false},
        {"weekday -1 (0xFFFFFFFF)", 76, 5, 10, 0, -1, false},
        {"earliest clock", 76, 2, 0, 0, 0, true},
        {"latest clock", 76, 14, 23, 59, 6, true},
        {"trailing bytes after a whole record", 80, 7, 8, 30, 2, true},
    };
    for (const Case& c : cases) {
        std::filesystem::remove("FLAG4");
        if (c.bytes >= 0) {
            Bytes b(static_cast<size_t>(c.bytes), 0);
            // Shorter files stay all zero, so they fail on length alone before any clock check.
            if (c.bytes >= 76) {
                // 0x1234 in flag 0 is the sign that a load really copied the file.
                quvtest::PutLE32(b, 0, 0x1234);
                quvtest::PutLE32(b, 60, static_cast<uint32_t>(c.day));
                quvtest::PutLE32(b, 64, static_cast<uint32_t>(c.hour));
                quvtest::PutLE32(b, 68, static_cast<uint32_t>(c.minute));
                quvtest::PutLE32(b, 72, static_cast<uint32_t>(c.weekday));
            }
            quvtest::WriteFile("FLAG4", b);
        }
        // The 0x5A fill lets the memcmp below catch any field that a rejected read wrote before
        // giving up.
        std::memset(&g_SaveBlock, 0x5A, sizeof g_SaveBlock);
        SaveBlock before = g_SaveBlock;
        EXPECT_EQ(ReadSaveBlock("FLAG4"), c.loads) << c.what;
        if (c.loads) {
            EXPECT_EQ(g_SaveBlock.StoryFlags[0], 0x1234u) << c.what;
            EXPECT_EQ(g_SaveBlock.SavedDay, c.day) << c.what;
            EXPECT_EQ(g_SaveBlock.SavedWeekday, c.weekday) << c.what;
        } else {
            // A rejected file must leave every byte of the block as it was, not just the clock.
            EXPECT_EQ(std::memcmp(&g_SaveBlock, &before, sizeof before), 0) << c.what;
        }
    }
}

TEST_F(ScriptFiles, TheUnlockFileHoldsOneByteWhateverWasThereBefore) {
    // The old file is four bytes long. The write has to truncate or replace it, not just overwrite
    // the first byte.
    quvtest::WriteFile("FLAG0", Bytes{0x00, 0x07, 0x07, 0x07});
    g_UnlockFlags = 0x01;
    ASSERT_TRUE(WriteUnlockFile());
    EXPECT_EQ(quvtest::ReadFile("FLAG0"), Bytes{0x01});
}

TEST_F(ScriptFiles, AnExistingSaveFileIsReplacedInTheLetterCaseItHas) {
    // The file already exists in lower case, and the save below asks for "FLAG2".
    quvtest::WriteFile("flag2", Bytes(76, 0));
    g_Calendar = {4, 3, 9, 0, 2, 0};
    ASSERT_TRUE(WriteSaveBlock("FLAG2"));
    EXPECT_EQ(quvtest::ReadFile("flag2")[60], 3);
    // This passes when no separate upper-case FLAG2 was created, whether the file system tells
    // letter case apart or not.
    EXPECT_FALSE(std::filesystem::exists("FLAG2") && !std::filesystem::equivalent("FLAG2", "flag2"));
}

TEST_F(ScriptFiles, AWriteThatFailsHalfWayKeepsTheOldFileAndSaysSo) {
    // The old save and unlock files hold known bytes, so a failed write that touched them would
    // show.
    Bytes old = Pattern(76, 9);
    quvtest::WriteFile("FLAG1", old);
    quvtest::WriteFile("FLAG0", Bytes{0x04});
    g_Calendar = {4, 6, 10, 0, 4, 0};
    bool saved = true, unlocked = true;
    {
        scripttest::FileSizeLimit limit(40);  // the record stops after 40 of its 76 bytes
        saved = WriteSaveBlock("FLAG1");
        // With a limit of 0, even the unlock file's single byte cannot be written, which the false
        // result checked below depends on.
        scripttest::FileSizeLimit none(0);
        g_UnlockFlags = 0x05;
        unlocked = WriteUnlockFile();
    }
    EXPECT_FALSE(saved);
    EXPECT_FALSE(unlocked);
    // Both old files are byte for byte unchanged after the failed writes.
    EXPECT_EQ(quvtest::ReadFile("FLAG1"), old);
    EXPECT_EQ(quvtest::ReadFile("FLAG0"), Bytes{0x04});
    EXPECT_EQ(Logged("檔案建立失敗"), 2u);  // ReportError(3), once each
    size_t files = 0;
    for (auto& e : std::filesystem::directory_iterator(".")) files += e.is_regular_file() ? 1 : 0;
    // Only FLAG1 and FLAG0 remain; each failed write removed its own partial temporary.
    EXPECT_EQ(files, 2u);  // the half-written new files are gone
    // Without the limit the same calls succeed.
    EXPECT_TRUE(WriteSaveBlock("FLAG1"));
    EXPECT_EQ(quvtest::ReadFile("FLAG1")[60], 6);
}

// A run killed in the middle of a save leaves its temporary file (the save file's name, ".new", the
// process and a serial); the next save into the folder removes those of processes that no longer
// run, whichever slot they were for, and nothing else.
TEST_F(ScriptFiles, ASaveRemovesTheTemporaryFilesOfKilledSavesAndNothingElse) {
    // The child exits at once and is reaped, so its pid names a process that no longer runs.
    pid_t child = fork();
    if (child == 0)
        _exit(0);
    ASSERT_GT(child, 0);
    ASSERT_EQ(waitpid(child, nullptr, 0), child);
    const std::string dead = std::to_string(child), live = std::to_string(getpid());
    // These cover slots 0 to 3 and a lower-case name, with serials 0, 7, 12 and 3. All belong to
    // the dead pid, and all should go.
    const std::vector<std::string> removed = {"FLAG3.new" + dead + "-0", "flag1.new" + dead + "-7",
                                              "FLAG0.new" + dead + "-12", "FLAG2.new" + dead + "-3"};
    // Each kept name differs from the removed pattern in exactly one respect: a live pid, a base
    // name that is no save file, slot 6, a missing or non-numeric serial, a different suffix,
    // trailing text, or a leading character.
    const std::vector<std::string> kept = {
        "FLAG1.new" + live + "-0",      // a game still running in this folder
        "notes.new" + dead + "-0",      // not a save file's
        "FLAG6.new" + dead + "-0",      // no slot of the game's
        "FLAG1.new" + dead,             // not the game's naming
        "FLAG1.new" + dead + "-x",      //
        "FLAG1.new-0",                  //
        "FLAG1.old" + dead + "-0",      //
        "FLAG1.new" + dead + "-0.bak",  //
        "xFLAG1.new" + dead + "-0",     //
    };
    for (const std::string& n : removed) quvtest::WriteFile(n, Bytes(76, 1));
    for (const std::string& n : kept) quvtest::WriteFile(n, Bytes(76, 2));
    // Of the right name but no regular file: left alone.
    const std::string folder = "FLAG4.new" + dead + "-0", link = "FLAG5.new" + dead + "-0";
    std::filesystem::create_directory(folder);
    quvtest::WriteFile("target", Bytes(3, 3));
    // Neither the link nor its target may be deleted, so the sweep has to skip symlinks instead of
    // following them.
    std::filesystem::create_symlink("target", link);

    g_Calendar = {4, 5, 9, 0, 2, 0};
    // The sweep happens as part of this ordinary save, not through any separate call.
    ASSERT_TRUE(WriteSaveBlock("FLAG2"));
    for (const std::string& n : removed) {
        EXPECT_FALSE(std::filesystem::exists(n)) << n;
        // Each removed temporary gets its own log line naming it.
        EXPECT_EQ(Logged("removed " + n + ", left over from a save that never ended"), 1u) << n;
    }
    for (const std::string& n : kept) EXPECT_EQ(quvtest::ReadFile(n), Bytes(76, 2)) << n;
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(quvtest::ReadFile("target"), Bytes(3, 3));
    EXPECT_EQ(quvtest::ReadFile("FLAG2")[60], 5);
}

TEST_F(ScriptFiles, ASaveUnderARefusedNameFailsAndIsReported) {
    // Both a name that climbs to the parent folder and an absolute path are refused. Each refusal
    // logs the ReportError(3) text, so the count is 2.
    EXPECT_FALSE(WriteSaveBlock("../FLAG1"));
    EXPECT_FALSE(WriteSaveBlock("/tmp/FLAG1x"));
    EXPECT_EQ(Logged("檔案建立失敗"), 2u);
}

// ---- release ----------------------------------------------------------------------------------

TEST_F(ScriptFiles, FreeingTheTextBuffersLeavesALentBuiltInTextAlone) {
    quvtest::WriteFile("A.MSG", Bytes(10, 'a'));
    quvtest::WriteFile("A.LST", Bytes(10, 'l'));
    LoadMessageFile("A.MSG");
    LoadListFile("A.LST");
    // The menu text is const static data, so freeing or writing through g_MessageBuffer while it
    // is lent would be an error.
    static const uint8_t menuText[] = "22fast\r\nslow\r\n";
    g_MessageBuffer = menuText;  // the walk-speed menu is open
    g_MessageBufferSize = sizeof menuText;
    // The owned message storage and the list buffer are released, while the lent g_MessageBuffer
    // is kept as it is.
    FreeMessageBuffers();
    EXPECT_EQ(MessageBufferStorage(), nullptr);
    EXPECT_EQ(g_ListBuffer, nullptr);
    EXPECT_EQ(g_MessageBuffer, menuText);
    // A second free with nothing left to release keeps the lent pointer too.
    FreeMessageBuffers();  // twice does nothing
    EXPECT_EQ(g_MessageBuffer, menuText);

    // With no lent text, the free does clear g_MessageBuffer and its size after releasing the
    // loaded buffer.
    g_MessageBuffer = nullptr;
    LoadMessageFile("A.MSG");
    FreeMessageBuffers();
    EXPECT_EQ(g_MessageBuffer, nullptr);
    EXPECT_EQ(g_MessageBufferSize, 0u);
}

// ---- the demo's scripts -------------------------------------------------------------------------

TEST_F(ScriptFiles, TheDemoDaysScriptRunsFromTheArchiveBehindItsMainFile) {
    ASSERT_EQ(OpenArchive(VELUNOR_BIN_DIR "/demo/qor1.quv"), kFileOk);
    LoadEventFile("P_MAIN.DAT");
    uint32_t mainSize = g_ScriptFileSize;
    ASSERT_GT(mainSize, 0u);
    // The appended file is not counted in g_ScriptFileSize, which stays at the main file's size.
    OpAppendEventFile("P_402.DAT");
    EXPECT_EQ(g_ScriptFileSize, mainSize);
    // Label 0x96 (150) is in the appended file, so reaching it shows that labels are looked up
    // past the main file.
    GotoLabel(0x96);
    ASSERT_FALSE(ScriptFaulted());
    ScriptTick();
    EXPECT_EQ(g_ScriptState, kScriptWaitText);  // the first text of the day
    ASSERT_NE(g_MessageBuffer, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(g_MessageBuffer), 7), "$0100\r\n");
    // Going by the index used two lines down, the schedule rows are 31 bytes long: row 98, byte 3
    // is 98·31 + 3 = 3041.
    EXPECT_EQ(g_ScheduleTable[0], 0xFF);  // row 0, entry 0: slots 1-8
    EXPECT_EQ(g_ScheduleTable[5], 1);     // handler 1
    EXPECT_EQ(g_ScheduleTable[98 * 31 + 3], 0x02);
    ASSERT_NE(g_ListBuffer, nullptr);
    // Six frames step through the first choice, the look-around text and the choice again, and
    // none may fault.
    for (int frame = 0; frame < 6; ++frame) ScriptTick();  // the choice, "look around", the choice again
    EXPECT_FALSE(ScriptFaulted());
    // Labels 0 to 20 each begin with a text wait and must run two more frames without a fault.
    for (int area = 0; area <= 20; ++area) {
        GotoLabel(area);
        ASSERT_FALSE(ScriptFaulted()) << area;
        ScriptTick();
        EXPECT_EQ(g_ScriptState, kScriptWaitText) << area;
        ScriptTick();
        ScriptTick();
        EXPECT_FALSE(ScriptFaulted()) << area;
    }
}

// ---- music --------------------------------------------------------------------------------------

class Music : public disctest::DiscTest {
  protected:
    void SetUp() override {
        DiscTest::SetUp();
        // The script state is reset on both sides of each test, so g_CurrentTrack from one test
        // never carries into the next.
        ResetScriptState();
    }
    void TearDown() override {
        // The CD-audio state is reset before the disc fixture is torn down.
        ResetCdAudioState();
        ResetScriptState();
        DiscTest::TearDown();
    }
    // Eleven tracks, as a disc that holds music up to track 11.
    void ElevenTracks() {
        // The tracks are numbered 2 to 11, each 1.0 long. CDStart returns 1 once it finds them.
        std::vector<std::pair<int, double>> t;
        for (int n = 2; n <= 11; ++n) t.push_back({n, 1.0});
        MakeDisc(t);
        ASSERT_EQ(CDStart(), 1);
    }
    // Counts the host's logged lines containing `part`, from index `from` on, so each step sees
    // only its own output.
    size_t Count(const std::string& part, size_t from) { return host_->Matching(part, from).size(); }
};

TEST_F(Music, OnlyAChangeOfTrackRestartsPlay) {
    ElevenTracks();
    struct Step {
        int music;
        int track;  // g_CurrentTrack afterwards
        size_t stops, plays;
        const char* playLine;
    } steps[] = {
        {0, 2, 1, 1, "play from 02:00:00:00"},
        {1, 2, 0, 0, nullptr},  // the same track: the music goes on
        {4, -1, 1, 0, nullptr},
        {5, -1, 0, 0, nullptr},   // silence again: nothing to do
        {39, 12, 1, 0, nullptr},  // beyond the disc's 11 tracks: stopped, nothing plays
        {43, 12, 0, 0, nullptr},
        {-1, 12, 0, 0, nullptr},  // no such music numbers
        {44, 12, 0, 0, nullptr},
        {13, 10, 1, 1, "play from 10:00:00:00"},
    };
    for (const Step& s : steps) {
        // Recording the log size first means each step counts only the lines its own PlayMusic
        // call produced.
        size_t from = host_->Size();
        PlayMusic(s.music);
        EXPECT_EQ(g_CurrentTrack, s.track) << s.music;
        EXPECT_EQ(Count(" stop -> 0", from), s.stops) << s.music;
        EXPECT_EQ(Count(" play ", from), s.plays) << s.music;
        if (s.playLine) {
            EXPECT_EQ(Count(s.playLine, from), 1u) << s.music;
        }
    }
}

TEST_F(Music, WithoutADiscNothingPlaysAndTheTrackIsStillRemembered) {
    PlayMusic(8);
    // With no disc, the chosen track is still recorded, though nothing is sent to the drive.
    EXPECT_EQ(g_CurrentTrack, 8);
    EXPECT_EQ(Count("mci:", 0), 0u);
    EXPECT_EQ(MusicTrackTable[0], 2);
    EXPECT_EQ(MusicTrackTable[43], 12);
    int silent = 0;
    // The two negative entries are the silences at music 4 and 5 in the previous test.
    for (int8_t t : MusicTrackTable) silent += t < 0;
    EXPECT_EQ(silent, 2);
}

}  // namespace
