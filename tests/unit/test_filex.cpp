// labels: asan
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <climits>
#include <filesystem>
#include <string>
#include <vector>

#include "filemgr/filemgr.h"
#include "filemgr/filemgr_test.h"
#include "filemgr/lzss.h"
#include "memory/memory.h"
#include "memory/memory_test.h"
#include "quv_test_util.h"

namespace {

using namespace quvtest;

// Cycles through the sixteen hex-digit characters, with each run of 64 bytes shifted up by 0, 1 or
// 2, so the data repeats enough to pack. For example, byte 70 is '6' + 1 = '7'.
Bytes Content(size_t n) {
    Bytes b(n);
    for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>("0123456789abcdef"[i % 16] + (i / 64) % 3);
    return b;
}

// Encodes into a buffer as large as the input, then trims it to the length LzssEncode returns.
Bytes Packed(const Bytes& plain) {
    Bytes out(plain.size());
    out.resize(LzssEncode(plain.data(), out.data(), plain.size()));
    return out;
}

// Each test starts from a reset file manager and records the live memory blocks and open
// descriptors. Teardown clears any forced allocation failure, then checks that both counts are
// back where they started.
class FilexTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetFilemgrState();
        blocks_ = QuvLiveBlocks();
        fds_ = OpenDescriptors();
    }
    void TearDown() override {
        ResetFilemgrState();
        QuvFailAllocations(0);
        EXPECT_EQ(QuvLiveBlocks(), blocks_) << "blocks leaked";
        EXPECT_EQ(OpenDescriptors(), fds_) << "descriptors leaked";
    }
    // An archive with a stored and a packed copy of the same 100 bytes, and a plain file of them.
    void MakeThreeKinds() {
        // Builds kinds.quv with STORED.BIN as raw bytes and PACKED.BIN packed with its plain size
        // 100 given. It writes plain.bin beside it and opens the archive; the packed copy must be
        // smaller than the data.
        RawArchive a;
        a.Add("STORED.BIN", data_);
        Bytes p = Packed(data_);
        ASSERT_LT(p.size(), data_.size());
        a.Add("PACKED.BIN", p, kMethodPacked, static_cast<uint32_t>(data_.size()));
        WriteFile("kinds.quv", a.Build());
        WriteFile("plain.bin", data_);
        ASSERT_EQ(OpenArchive("kinds.quv"), kFileOk);
    }
    // True when any recorded log line contains the UTF-8 text.
    bool Logged(const std::string& utf8) const {
        for (const auto& l : rec_->lines)
            if (l.find(utf8) != std::string::npos)
                return true;
        return false;
    }

    ScratchFolder dir_;
    testhost::ScopedHost rec_;
    // The same 100 bytes back every kind, so each read can be compared with them.
    Bytes data_ = Content(100);
    size_t blocks_ = 0;
    int fds_ = 0;
};

// Lower-case names, so every open also goes through the case matching.
const char* const kKinds[] = {"stored.bin", "packed.bin", "plain.bin"};

TEST_F(FilexTest, OpenFillsTheRecordForEachKind) {
    MakeThreeKinds();
    struct Want {
        const char* name;
        int flags;
        int64_t base;
    };
    // The members lie at 260 and 360 in the archive, 100 apart by the stored member's size. The
    // plain file has base 0 and is the only kind whose record owns its descriptor.
    for (Want w : {Want{"Stored.Bin", kFlagsStored, 260}, Want{"PACKED.BIN", kFlagsPacked, 360},
                   Want{"plain.bin", kFlagsPlain, 0}}) {
        FilexHandle h;
        ASSERT_EQ(FilexOpen(w.name, &h, kOpenReadOnly), kFileOk) << w.name;
        EXPECT_EQ(h.flags, w.flags) << w.name;
        EXPECT_EQ(h.size, 100) << w.name;
        EXPECT_EQ(h.base, w.base) << w.name;
        EXPECT_EQ(h.position, 0) << w.name;
        EXPECT_EQ(h.ownsFd, w.flags == kFlagsPlain) << w.name;
        // Close clears the flags and sets the descriptor to -1.
        FilexClose(&h);
        EXPECT_EQ(h.flags, 0);
        EXPECT_EQ(h.fd, -1);
    }
}

TEST_F(FilexTest, ReadsStopAtTheEndAndMoveByWhatTheyDeliver) {
    MakeThreeKinds();
    for (const char* name : kKinds) {
        SCOPED_TRACE(name);
        FilexHandle h;
        ASSERT_EQ(FilexOpen(name, &h, kOpenReadOnly), kFileOk);
        Bytes buf(200, 0x5A);
        EXPECT_EQ(FilexRead(&h, buf.data(), 30), 30);
        EXPECT_EQ(Bytes(buf.begin(), buf.begin() + 30), Bytes(data_.begin(), data_.begin() + 30));
        EXPECT_EQ(h.position, 30);
        // Nothing at all for a count of 0 or less.
        EXPECT_EQ(FilexRead(&h, buf.data(), 0), 0);
        EXPECT_EQ(FilexRead(&h, buf.data(), -20), 0);
        EXPECT_EQ(h.position, 30);
        // 10 bytes asked at size - 4: 4 delivered, the position at the end, the buffer untouched after.
        FilexSeek(&h, -4, 2);
        std::fill(buf.begin(), buf.end(), 0x5A);
        EXPECT_EQ(FilexRead(&h, buf.data(), 10), 4);
        EXPECT_EQ(Bytes(buf.begin(), buf.begin() + 4), Bytes(data_.end() - 4, data_.end()));
        EXPECT_EQ(buf[4], 0x5A);
        EXPECT_EQ(h.position, 100);
        EXPECT_EQ(FilexRead(&h, buf.data(), 10), 0);
        // Pieces read one after another give the whole.
        FilexSeek(&h, 0, 0);
        Bytes whole;
        // 7+13+1+50+29 = 100, so the last piece of 10 gets 0 bytes and adds nothing.
        for (int piece : {7, 13, 1, 50, 29, 10}) {
            Bytes part(static_cast<size_t>(piece));
            int got = FilexRead(&h, part.data(), piece);
            whole.insert(whole.end(), part.begin(), part.begin() + got);
        }
        EXPECT_EQ(whole, data_);
        FilexClose(&h);
    }
}

TEST_F(FilexTest, SeeksAreClamped) {
    MakeThreeKinds();
    struct Case {
        int64_t start;
        int64_t offset;
        int whence;
        int64_t expected;
    };
    // Whence 0, 1 and 2 count from the start, the position and the end; other values leave the
    // position as it is. Results clamp to 0..100, even for offsets that would overflow: 90 +
    // INT64_MAX gives 100, and 50 - 60 gives 0.
    const Case cases[] = {
        {0, -4, 2, 96},          {0, -1000, 2, 0},      {0, 500, 0, 100},     {0, 42, 0, 42},
        {50, 10, 1, 60},         {50, -60, 1, 0},       {50, 3, 7, 50},       {50, 3, -1, 50},
        {90, INT64_MAX, 1, 100}, {90, INT64_MIN, 1, 0}, {0, INT64_MIN, 2, 0},
    };
    for (const char* name : kKinds) {
        FilexHandle h;
        ASSERT_EQ(FilexOpen(name, &h, kOpenReadOnly), kFileOk);
        for (const Case& c : cases) {
            // Each case first seeks to its start from the beginning.
            FilexSeek(&h, c.start, 0);
            EXPECT_EQ(FilexSeek(&h, c.offset, c.whence), c.expected)
                << name << " " << c.start << " " << c.offset << " " << c.whence;
            EXPECT_EQ(h.position, c.expected);
        }
        FilexClose(&h);
    }
}

TEST_F(FilexTest, MemberNamesMatchAfterUpperCasingOnly) {
    MakeThreeKinds();
    struct Case {
        const char* name;
        FileResult result;
    };
    // Names that differ only in case are accepted. A leading or trailing space, or a missing
    // extension, fails.
    for (Case c : {Case{"stored.bin", kFileOk}, Case{"STORED.BIN", kFileOk}, Case{"sToReD.bIn", kFileOk},
                   Case{" STORED.BIN", kFileCannotOpen}, Case{"STORED.BIN ", kFileCannotOpen},
                   Case{"STORED", kFileCannotOpen}}) {
        FilexHandle h;
        EXPECT_EQ(FilexOpen(c.name, &h, kOpenReadOnly), c.result) << c.name;
        if (c.result == kFileOk) {
            EXPECT_EQ(h.flags, kFlagsStored) << c.name;
        }
        FilexClose(&h);
    }
}

// While the archive is open its member is served even though a folder file has the same name. Once
// the archive is closed, the folder file is found.
TEST_F(FilexTest, MemberHidesAPlainFileOfTheSameName) {
    RawArchive a;
    a.Add("FLAG1", TextBytes("from the archive"));
    WriteFile("a.quv", a.Build());
    WriteFile("FLAG1", TextBytes("from the folder!"));
    ASSERT_EQ(OpenArchive("a.quv"), kFileOk);
    FilexHandle h;
    ASSERT_EQ(FilexOpen("flag1", &h, kOpenReadOnly), kFileOk);
    Bytes buf(16);
    ASSERT_EQ(FilexRead(&h, buf.data(), 16), 16);
    EXPECT_EQ(buf, TextBytes("from the archive"));
    FilexClose(&h);
    ASSERT_EQ(CloseArchive("a.quv"), kFileOk);
    ASSERT_EQ(FilexOpen("flag1", &h, kOpenReadOnly), kFileOk);
    ASSERT_EQ(FilexRead(&h, buf.data(), 16), 16);
    EXPECT_EQ(buf, TextBytes("from the folder!"));
    FilexClose(&h);
}

TEST_F(FilexTest, PackedMemberDeliversOnlyDecodedBytes) {
    // The stream announces 40 bytes but the directory claims more (as much as it may).
    Bytes short40(data_.begin(), data_.begin() + 40);
    const Bytes packed = Packed(short40);
    // The largest output the packed bytes could produce, claimed in the directory although the
    // stream holds only 40 bytes.
    const auto claimed = static_cast<uint32_t>(LzssLargestOutput(packed.size()));
    ASSERT_GT(claimed, 41u);
    RawArchive a;
    a.Add("SHORT.BIN", packed, kMethodPacked, claimed);
    WriteFile("s.quv", a.Build());
    ASSERT_EQ(OpenArchive("s.quv"), kFileOk);
    FilexHandle h;
    ASSERT_EQ(FilexOpen("short.bin", &h, kOpenReadOnly), kFileOk);
    Bytes buf(100, 0x5A);
    EXPECT_EQ(FilexRead(&h, buf.data(), 100), 40);
    EXPECT_EQ(Bytes(buf.begin(), buf.begin() + 40), short40);
    EXPECT_EQ(buf[40], 0x5A) << "no filler behind the decoded bytes";
    EXPECT_EQ(h.position, 40);
    EXPECT_EQ(FilexRead(&h, buf.data(), 100), 0);
    EXPECT_EQ(h.position, 40);
    EXPECT_EQ(FilexReadInPlace(&h, 1), nullptr) << "the directory's size leaves room, the stream does not";
    EXPECT_EQ(h.position, 40);
    // The decoded block behind the stream's bytes reads as any new block does.
    for (uint32_t i = 40; i < claimed; ++i) ASSERT_EQ(h.plain[i], kQuvNewFill) << i;
    FilexClose(&h);
}

// A packed member's bytes are read where they lie in its decoded copy. Every other kind, and a read
// past what is left, gets null with nothing read, so FilexRead serves the caller as before.
TEST_F(FilexTest, ReadInPlaceServesPackedMembersOnlyAndNothingPastTheirEnd) {
    MakeThreeKinds();
    for (const std::string name : kKinds) {
        FilexHandle h;
        ASSERT_EQ(FilexOpen(name.c_str(), &h, kOpenReadOnly), kFileOk) << name;
        ASSERT_EQ(FilexSeek(&h, 10, SEEK_SET), 10);
        EXPECT_EQ(FilexReadInPlace(&h, 91), nullptr) << name << ": one byte more than is left";
        EXPECT_EQ(h.position, 10) << name;
        const uint8_t* at = FilexReadInPlace(&h, 90);
        if (name == "packed.bin") {
            ASSERT_NE(at, nullptr);
            EXPECT_EQ(Bytes(at, at + 90), Bytes(data_.begin() + 10, data_.end()));
            EXPECT_EQ(h.position, 100);
        } else {
            EXPECT_EQ(at, nullptr) << name;
            EXPECT_EQ(h.position, 10) << name;
        }
        FilexClose(&h);
    }
}

// Each pass fails one allocation: the read returns 0 and leaves the position at 0. The read works
// again once failures are off.
TEST_F(FilexTest, PackedReadWithoutMemoryLeavesThePosition) {
    MakeThreeKinds();
    FilexHandle h;
    ASSERT_EQ(FilexOpen("packed.bin", &h, kOpenReadOnly), kFileOk);
    Bytes buf(100);
    for (int after : {0, 1}) {
        QuvFailAllocations(1, after);  // the packed block, then the decoded one
        EXPECT_EQ(FilexRead(&h, buf.data(), 10), 0);
        EXPECT_EQ(h.position, 0);
    }
    QuvFailAllocations(0);
    EXPECT_EQ(FilexRead(&h, buf.data(), 10), 10);
    FilexClose(&h);
}

TEST_F(FilexTest, PackedMemberCutShortReadsNothingFromBeyondIt) {
    // A member whose stream is cut: it decodes to its bytes and then 0xFF, from inside the member only.
    // It claims as much as its 12 bytes could ever produce, the most a member may claim.
    Bytes p = Packed(data_);
    Bytes cut(p.begin(), p.begin() + 12);
    const auto claimed = static_cast<uint32_t>(LzssLargestOutput(cut.size()));
    RawArchive a;
    a.Add("CUT.BIN", cut, kMethodPacked, claimed);
    a.Add("NEXT.BIN", Bytes(50, 0x00));
    WriteFile("c.quv", a.Build());
    ASSERT_EQ(OpenArchive("c.quv"), kFileOk);
    FilexHandle h;
    ASSERT_EQ(FilexOpen("cut.bin", &h, kOpenReadOnly), kFileOk);
    // buf is exactly the claimed size; the read asks for 100 and must deliver exactly that many.
    Bytes buf(claimed);
    ASSERT_EQ(FilexRead(&h, buf.data(), 100), static_cast<int>(claimed));
    Bytes expect(claimed);
    // The expected bytes come from decoding only the 12 cut bytes, so any byte taken from NEXT.BIN
    // would differ.
    ASSERT_EQ(LzssDecode(cut.data(), expect.data(), cut.size(), claimed), claimed);
    EXPECT_EQ(buf, expect) << "the next member's bytes are not part of this one";
    EXPECT_EQ(buf.back(), 0xFF);
    FilexClose(&h);
}

// The size a packed member claims is believed only as far as its packed bytes can expand and one
// block can hold: an edited size is refused at open, before anything is allocated or filled.
TEST_F(FilexTest, PackedMemberClaimingMoreThanItsBytesCanHoldIsRefused) {
    const Bytes p = Packed(data_);
    const auto most = static_cast<uint32_t>(LzssLargestOutput(p.size()));
    struct Case {
        const char* name;
        uint32_t claimed;
        size_t maxBlock;
        bool opens;
    } cases[] = {
        {"ASMUCHASITCAN.BIN", most, kQuvDefaultMaxBlock, true},
        {"ONEBYTEMORE.BIN", most + 1, kQuvDefaultMaxBlock, false},
        {"AGIGABYTE.BIN", 0x40000000u, kQuvDefaultMaxBlock, false},
        {"MORETHANABLOCK.BIN", 100, 99, false},
    };
    RawArchive a;
    for (const Case& c : cases) a.Add(c.name, p, kMethodPacked, c.claimed);
    WriteFile("sizes.quv", a.Build());
    ASSERT_EQ(OpenArchive("sizes.quv"), kFileOk);
    for (const Case& c : cases) {
        // The limit is set per case, so MORETHANABLOCK.BIN, claiming 100 against a limit of 99, is
        // refused. The limit is restored after the loop.
        QuvSetMaxBlock(c.maxBlock);
        // Live blocks must be the same after a refused open, so nothing was allocated.
        size_t before = QuvLiveBlocks();
        FilexHandle h;
        EXPECT_EQ(FilexOpen(c.name, &h, kOpenReadOnly) == kFileOk, c.opens) << c.name;
        // A refused member logs "member NAME refused"; an accepted one logs nothing of the kind.
        EXPECT_EQ(Logged(std::string("member ") + c.name + " refused"), !c.opens) << c.name;
        EXPECT_EQ(QuvLiveBlocks(), before) << c.name;
        FilexClose(&h);
    }
    QuvSetMaxBlock(kQuvDefaultMaxBlock);
}

// One decode per open: later reads come from the decoded bytes, so a change to the archive file
// under an open member shows only when it is opened again.
TEST_F(FilexTest, PackedMemberIsDecodedOncePerOpen) {
    MakeThreeKinds();
    FilexHandle h;
    ASSERT_EQ(FilexOpen("packed.bin", &h, kOpenReadOnly), kFileOk);
    Bytes first(10), rest(90);
    ASSERT_EQ(FilexRead(&h, first.data(), 10), 10);
    {
        // Rewrites the archive behind the open handle: the packed member starts at 360, its first
        // 4 bytes are kept and the rest are zeroed.
        int fd = ::open("kinds.quv", O_WRONLY);
        ASSERT_GE(fd, 0);
        // The packed member starts behind the 100 stored bytes; its size field stays, its tokens go.
        Bytes zeros(static_cast<size_t>(h.packedSize) - 4, 0);
        EXPECT_EQ(::pwrite(fd, zeros.data(), zeros.size(), 360 + 4), static_cast<ssize_t>(zeros.size()));
        ::close(fd);
    }
    // The rest still matches the original because the decoded copy was made at open.
    ASSERT_EQ(FilexRead(&h, rest.data(), 90), 90);
    EXPECT_EQ(Bytes(data_.begin() + 10, data_.end()), rest);
    FilexClose(&h);
    // Close frees the decoded copy and clears the pointer.
    EXPECT_EQ(h.plain, nullptr);

    ASSERT_EQ(FilexOpen("packed.bin", &h, kOpenReadOnly), kFileOk);
    Bytes again(100);
    ASSERT_EQ(FilexRead(&h, again.data(), 100), 100);
    // The reopen decodes the zeroed tokens, so the bytes now differ.
    EXPECT_NE(again, data_) << "a new open decodes the bytes as they are now";
    FilexClose(&h);
}

TEST_F(FilexTest, WritesIntoMembersStayInsideThem) {
    MakeThreeKinds();
    FilexHandle h;
    ASSERT_EQ(FilexOpen("packed.bin", &h, kOpenReadWrite), kFileOk);
    // A packed member takes no writes, even when opened read-write.
    EXPECT_EQ(FilexWrite(&h, "xx", 2), 0);
    FilexClose(&h);
    ASSERT_EQ(FilexOpen("stored.bin", &h, kOpenReadWrite), kFileOk);
    FilexSeek(&h, 98, 0);
    // At 98 only 2 of the 5 bytes fit before the member's end. The size stays 100 and further
    // writes return 0.
    EXPECT_EQ(FilexWrite(&h, "WXYZ!", 5), 2);
    EXPECT_EQ(h.position, 100);
    EXPECT_EQ(h.size, 100);
    EXPECT_EQ(FilexWrite(&h, "more", 4), 0);
    FilexClose(&h);
    CloseAllArchives();
    Bytes f = ReadFile("kinds.quv");
    EXPECT_EQ(f[260 + 98], 'W');
    EXPECT_EQ(f[260 + 99], 'X');
    // Byte 360, just past the stored member, still holds the packed member's first byte.
    EXPECT_EQ(f[260 + 100], Packed(data_)[0]) << "the next member is untouched";
}

TEST_F(FilexTest, PlainWritesGrowTheSizeToTheirEnd) {
    FilexHandle h;
    ASSERT_EQ(FilexCreate("save.dat", &h, kOpenBinary | kOpenCreate), kFileOk);
    // A plain file grows only when a write passes its end. Ten bytes, then "ab" at 0 keeps the
    // size 10, and "XY" at the end makes it 12; zero and negative counts write nothing.
    EXPECT_EQ(FilexWrite(&h, "0123456789", 10), 10);
    EXPECT_EQ(h.size, 10);
    FilexSeek(&h, 0, 0);
    EXPECT_EQ(FilexWrite(&h, "ab", 2), 2);
    EXPECT_EQ(h.size, 10) << "rewriting the start does not grow the file";
    EXPECT_EQ(h.position, 2);
    FilexSeek(&h, 0, 2);
    EXPECT_EQ(FilexWrite(&h, "XY", 2), 2);
    EXPECT_EQ(h.size, 12);
    EXPECT_EQ(FilexWrite(&h, "", 0), 0);
    EXPECT_EQ(FilexWrite(&h, "zz", -3), 0);
    EXPECT_EQ(h.size, 12);
    FilexClose(&h);
    EXPECT_EQ(ReadFile("save.dat"), TextBytes("ab23456789XY"));
}

TEST_F(FilexTest, CreateWithoutTruncateKeepsTheOldBytes) {
    WriteFile("FLAG2", TextBytes("0123456789"));
    FilexHandle h;
    // Opened with 0x8100, the record reports size 0 yet the old bytes stay, so "ab" overwrites
    // only the first two. With the truncate flag the file is emptied.
    ASSERT_EQ(FilexCreate("FLAG2", &h, 0x8100), kFileOk);
    EXPECT_EQ(h.size, 0);
    EXPECT_EQ(FilexWrite(&h, "ab", 2), 2);
    FilexClose(&h);
    EXPECT_EQ(ReadFile("FLAG2"), TextBytes("ab23456789"));
    ASSERT_EQ(FilexCreate("FLAG2", &h, kOpenBinary | kOpenCreate | kOpenTruncate), kFileOk);
    FilexClose(&h);
    EXPECT_EQ(ReadFile("FLAG2").size(), 0u);
}

TEST_F(FilexTest, CreatedFileGetsTheNameAsWrittenAndFindsAnExistingOne) {
    FilexHandle h;
    // A new file keeps the case it was given. An existing file is matched regardless of case and
    // reused, so "N" turns "old" into "Nld".
    ASSERT_EQ(FilexCreate("NewSave.Dat", &h, 0x8100), kFileOk);
    FilexWrite(&h, "n", 1);
    FilexClose(&h);
    EXPECT_TRUE(std::filesystem::exists("NewSave.Dat"));
    WriteFile("flag3", TextBytes("old"));
    ASSERT_EQ(FilexCreate("FLAG3", &h, 0x8100), kFileOk);
    FilexWrite(&h, "N", 1);
    FilexClose(&h);
    EXPECT_EQ(ReadFile("flag3"), TextBytes("Nld"));
    int named = 0;
    // Counts entries named either way, to be sure no second file was made.
    for (const auto& e : std::filesystem::directory_iterator("."))
        named += e.path().filename() == "flag3" || e.path().filename() == "FLAG3";
    EXPECT_EQ(named, 1) << "no second file beside the one found";
}

TEST_F(FilexTest, PlainNamesStayInsideTheWorkingFolder) {
    WriteFile("MOUSE.BMP", TextBytes("m"));
    WriteFile("qor1_1.map", TextBytes("q"));
    WriteFile("Sub/Inner/file.txt", TextBytes("s"));
    WriteFile("plain", TextBytes("p"));
    std::filesystem::create_directory("adir");
    struct Case {
        const char* name;
        FileResult result;
    };
    // Backslashes, paths that differ only in case, "." parts and doubled slashes are all accepted.
    // Absolute paths, drive letters, any "..", even one that stays inside, the empty name, a
    // directory and a missing file all fail.
    const Case cases[] = {
        {"Mouse.BMP", kFileOk},
        {"QOR1_1.MAP", kFileOk},
        {"sub\\inner\\FILE.TXT", kFileOk},
        {"SUB/INNER/file.txt", kFileOk},
        {"./plain", kFileOk},
        {"sub//inner/./file.txt", kFileOk},
        {"/etc/passwd", kFileCannotOpen},
        {"\\etc\\passwd", kFileCannotOpen},
        {"../plain", kFileCannotOpen},
        {"sub/../plain", kFileCannotOpen},
        {"..\\plain", kFileCannotOpen},
        {"C:\\plain", kFileCannotOpen},
        {"", kFileCannotOpen},
        {"adir", kFileCannotOpen},
        {"missing.bin", kFileCannotOpen},
    };
    for (const Case& c : cases) {
        FilexHandle h;
        EXPECT_EQ(FilexOpen(c.name, &h, kOpenReadOnly), c.result) << c.name;
        if (c.result == kFileOk) {
            char b = 0;
            // Reading one byte shows the name reached the actual file.
            EXPECT_EQ(FilexRead(&h, &b, 1), 1) << c.name;
        }
        FilexClose(&h);
    }
    FilexHandle h;
    // Creating outside the folder fails too and leaves no file behind.
    EXPECT_EQ(FilexCreate("../escape.dat", &h, 0x8100), kFileCannotCreate);
    EXPECT_EQ(FilexCreate("/tmp/escape.dat", &h, 0x8100), kFileCannotCreate);
    EXPECT_FALSE(std::filesystem::exists("../escape.dat"));
}

// What is no regular file is taken as missing, with a line, and never waited for: a FIFO nobody
// writes to would hold open() for ever.
TEST_F(FilexTest, WhatIsNoRegularFileIsRefusedWithoutWaitingForIt) {
    ASSERT_EQ(mkfifo("FIFO1", 0600), 0);
    std::filesystem::create_directory("FOLDER1");
    std::filesystem::create_symlink("/dev/zero", "DEVICE1");
    std::filesystem::create_symlink("FIFO1", "LINK1");
    // A FIFO, a directory, a symlink to a device and a symlink to the FIFO are each refused,
    // read-only and read-write. The integer-handle open refuses them as well, and each gets a log
    // line.
    for (const char* name : {"FIFO1", "FOLDER1", "DEVICE1", "LINK1"}) {
        for (int flags : {kOpenReadOnly, kOpenReadWrite}) {
            FilexHandle h;
            EXPECT_EQ(FilexOpen(name, &h, flags), kFileCannotOpen) << name << " " << flags;
            FilexClose(&h);
        }
        EXPECT_EQ(FhOpen(name, kOpenReadOnly), -1) << name;
        EXPECT_TRUE(Logged(std::string(name) + " is not a regular file; taken as missing")) << name;
    }
    // The archive too.
    EXPECT_EQ(OpenArchive("FIFO1"), kFileCannotOpen);
    EXPECT_TRUE(Logged("archive FIFO1 is not a regular file"));
}

TEST_F(FilexTest, ClosingAMemberLeavesTheArchiveOpen) {
    MakeThreeKinds();
    FilexHandle h;
    ASSERT_EQ(FilexOpen("stored.bin", &h, kOpenReadOnly), kFileOk);
    FilexClose(&h);
    FilexClose(&h);  // twice: nothing more happens
    // A packed member then opens and reads in full, so the archive stayed open.
    ASSERT_EQ(FilexOpen("packed.bin", &h, kOpenReadOnly), kFileOk);
    Bytes buf(100);
    EXPECT_EQ(FilexRead(&h, buf.data(), 100), 100);
    EXPECT_EQ(buf, data_);
    FilexClose(&h);
}

TEST_F(FilexTest, NullHandleIsASoftCheck) {
    // Every entry point returns its failure value, and each of the six calls writes one log line
    // with the same message.
    EXPECT_EQ(FilexOpen("x", nullptr, 0), kFileCannotOpen);
    EXPECT_EQ(FilexCreate("x", nullptr, 0), kFileCannotCreate);
    EXPECT_EQ(FilexRead(nullptr, nullptr, 4), 0);
    EXPECT_EQ(FilexWrite(nullptr, "x", 1), 0);
    EXPECT_EQ(FilexSeek(nullptr, 1, 0), 0);
    EXPECT_EQ(FilexClose(nullptr), 0);
    ASSERT_EQ(rec_->lines.size(), 6u);
    for (const auto& l : rec_->lines)
        EXPECT_NE(l.find("\t:\thandle 指標為 NULL\r\n"), std::string::npos) << l;
}

TEST_F(FilexTest, ClosedRecordDoesNothing) {
    // A default-constructed handle counts as closed: read, write and seek all return 0.
    FilexHandle h;
    char b[4];
    EXPECT_EQ(FilexRead(&h, b, 4), 0);
    EXPECT_EQ(FilexWrite(&h, b, 4), 0);
    EXPECT_EQ(FilexSeek(&h, 3, 0), 0);
}

// ---- integer handles --------------------------------------------------------------------------

TEST_F(FilexTest, HandleNumbersCountUpAndAreNotReused) {
    MakeThreeKinds();
    // Numbers count up from 0, and a closed number is not handed out again while higher ones
    // remain.
    EXPECT_EQ(FhOpen("stored.bin", kOpenReadOnly), 0);
    EXPECT_EQ(FhOpen("packed.bin", kOpenReadOnly), 1);
    // Closing returns the slot's number. A second close of the now empty slot returns 0, and a
    // number outside the table returns -1.
    EXPECT_EQ(FhClose(0), 0);
    EXPECT_EQ(FhOpen("missing", kOpenReadOnly), -1);
    EXPECT_EQ(FhOpen("plain.bin", kOpenReadOnly), 2) << "a failed open takes no number";
    EXPECT_EQ(FhClose(2), 2);
    EXPECT_EQ(FhClose(2), 0);
    EXPECT_EQ(FhClose(70000), -1);
    EXPECT_EQ(FhClose(-1), -1);
    char b[8];
    // Handle 1 is packed.bin. After reading 8 bytes, a seek to 2 before the end gives 98, so the
    // next read of 8 gets only 2.
    EXPECT_EQ(FhRead(1, b, 8), 8);
    EXPECT_EQ(FhSeek(1, -2, 2), 98);
    EXPECT_EQ(FhRead(1, b, 8), 2);
    // Closed, out-of-range or negative numbers give -1 for read, write and seek alike.
    EXPECT_EQ(FhRead(2, b, 8), -1);
    EXPECT_EQ(FhRead(65536, b, 8), -1);
    EXPECT_EQ(FhWrite(-5, b, 8), -1);
    EXPECT_EQ(FhSeek(9, 0, 0), -1);
}

TEST_F(FilexTest, OpenWithCreateFlagCreates) {
    // The create flag makes the file. As the first number in a fresh state it is 0, and FhCreate
    // then gets 1 because numbers are not reused.
    int n = FhOpen("made.dat", kOpenCreate | kOpenReadWrite);
    ASSERT_EQ(n, 0);
    EXPECT_EQ(FhWrite(n, "abc", 3), 3);
    EXPECT_EQ(FhClose(n), 0);
    EXPECT_EQ(ReadFile("made.dat"), TextBytes("abc"));
    EXPECT_EQ(FhCreate("made2.dat", kOpenCreate), 1);
}

TEST_F(FilexTest, AfterEveryNumberTheLowestEmptySlotIsReused) {
    MakeThreeKinds();
    // Fills every slot, after which none is free. From then on an open takes the lowest free slot,
    // so 7 comes before 500.
    for (int i = 0; i < kFhSlots; ++i) ASSERT_EQ(FhOpen("stored.bin", kOpenReadOnly), i);
    EXPECT_EQ(FhNewSlot(), -1);
    EXPECT_EQ(FhOpen("stored.bin", kOpenReadOnly), -1);
    FhClose(500);
    FhClose(7);
    EXPECT_EQ(FhOpen("stored.bin", kOpenReadOnly), 7);
    EXPECT_EQ(FhOpen("stored.bin", kOpenReadOnly), 500);
    EXPECT_EQ(FhOpen("stored.bin", kOpenReadOnly), -1);
}

// A regular file is read and written blocking, with the flags it was opened with, and its length comes
// with it; what is no regular file has no length and stays non-blocking.
TEST_F(FilexTest, ARegularFileOpensBlockingWithItsFlagsAndItsLength) {
    struct Case {
        int crt;
        int statusFlags;
    };
    // Only the append flag shows in a regular file's status flags; non-blocking is never left set
    // on one.
    const Case cases[] = {{kOpenReadOnly, 0}, {kOpenWriteOnly | kOpenAppend, O_APPEND}, {kOpenReadWrite, 0}};
    WriteFile("plain.bin", data_);
    for (const Case& c : cases) {
        int64_t length = -2;
        // The third argument receives the file's length for a regular file.
        const int fd = crt::Open("plain.bin", c.crt, &length);
        ASSERT_GE(fd, 0) << c.crt;
        EXPECT_EQ(length, static_cast<int64_t>(std::filesystem::file_size("plain.bin"))) << c.crt;
        EXPECT_EQ(fcntl(fd, F_GETFL) & (O_NONBLOCK | O_APPEND), c.statusFlags) << c.crt;
        crt::Close(fd);
    }
    ASSERT_EQ(mkfifo("FIFO2", 0600), 0);
    int64_t length = -2;
    const int fd = crt::Open("FIFO2", kOpenReadOnly, &length);
    ASSERT_GE(fd, 0);
    // A FIFO gets length -1 and stays non-blocking.
    EXPECT_EQ(length, -1);
    EXPECT_NE(fcntl(fd, F_GETFL) & O_NONBLOCK, 0);
    crt::Close(fd);
}

// Each C-runtime flag combination maps to the POSIX open flags; the binary and text flags add
// nothing.
TEST(OpenFlags, CRuntimeFlagsBecomePosixFlags) {
    struct Case {
        int crt;
        int posix;
    };
    const Case cases[] = {
        {kOpenReadOnly | kOpenBinary, O_RDONLY},
        {kOpenWriteOnly, O_WRONLY},
        {kOpenReadWrite | kOpenText, O_RDWR},
        {kOpenBinary | kOpenCreate, O_RDONLY | O_CREAT},
        {0x8302, O_RDWR | O_CREAT | O_TRUNC},
        {kOpenAppend | kOpenWriteOnly, O_WRONLY | O_APPEND},
        {kOpenExclusive | kOpenCreate | kOpenReadWrite, O_RDWR | O_CREAT | O_EXCL},
    };
    for (const Case& c : cases) EXPECT_EQ(crt::TranslateOpenFlags(c.crt), c.posix) << std::hex << c.crt;
}

}  // namespace
