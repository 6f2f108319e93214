// labels: asan
#include <dirent.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "display/debug.h"
#include "filemgr/filemgr.h"
#include "filemgr/lzss.h"
#include "memory/memory.h"
#include "memory/memory_test.h"
#include "quv_test_util.h"

namespace {

using namespace quvtest;

// Fixture that counts live memory blocks and open descriptors in SetUp and requires both counts to
// be unchanged at TearDown. ResetFilemgrState and QuvFailAllocations(0) run first, so the counts
// are compared after that reset and with allocation failures turned off.
class ArchiveTest : public ::testing::Test {
  protected:
    void SetUp() override {
        blocks_ = QuvLiveBlocks();
        fds_ = OpenDescriptors();
    }
    void TearDown() override {
        ResetFilemgrState();
        QuvFailAllocations(0);
        EXPECT_EQ(QuvLiveBlocks(), blocks_) << "blocks leaked";
        EXPECT_EQ(OpenDescriptors(), fds_) << "descriptors leaked";
    }
    // Searches the host's recorded lines for `utf8` as a substring, not as a whole line. This lets
    // a test check a message without matching the rest of the line.
    bool Logged(const std::string& utf8) const {
        for (const auto& l : rec_->lines)
            if (l.find(utf8) != std::string::npos)
                return true;
        return false;
    }
    ScratchFolder dir_;
    testhost::ScopedHost rec_;
    size_t blocks_ = 0;
    int fds_ = 0;
};

// Starts with an output buffer as long as the input, then shrinks it to the length LzssEncode
// returns. The result is the packed bytes alone.
Bytes Packed(const Bytes& plain) {
    Bytes out(plain.size());
    out.resize(LzssEncode(plain.data(), out.data(), plain.size()));
    return out;
}

// Byte i is character i % 8 of an eight-character pattern. For example, n = 10 gives one full copy
// followed by the first two characters again. The repetition is what lets the LZSS packer shrink
// it.
Bytes Compressible(size_t n) {
    Bytes b(n);
    for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>("picture "[i % 8]);
    return b;
}

// ---- opening: malformed archives are refused with 4 -------------------------------------------

struct MalformedCase {
    std::string name;
    Bytes file;
};

// Builds one named file per way of breaking the layout the packer test below reads back. That
// layout has an 18-byte signature at 0, a 32-bit count at 256, members from 260, and a directory
// of 276-byte entries at the end.
std::vector<MalformedCase> MalformedArchives() {
    std::vector<MalformedCase> cases;
    RawArchive good;
    good.Add("A.BIN", TextBytes("0123456789"));
    Bytes goodFile = good.Build();

    // 100 bytes stop well before the count at byte 256.
    cases.push_back({"shorter than the header", Bytes(goodFile.begin(), goodFile.begin() + 100)});
    // 258 bytes hold the whole signature area but only half of the four count bytes at 256..259.
    cases.push_back({"header without a count", Bytes(goodFile.begin(), goodFile.begin() + 258)});
    {
        RawArchive a;
        // Byte 18 is the first byte after the 18-byte signature.
        a.header[18] = 'x';
        cases.push_back({"signature not followed by NUL", a.Build()});
    }
    {
        RawArchive a;
        // Flips the low bit of one signature byte, so the signature no longer matches.
        a.header[7] ^= 1;
        cases.push_back({"wrong signature", a.Build()});
    }
    {
        RawArchive a;
        // The count claims one 276-byte entry, but no directory bytes follow it.
        a.countGiven = true;
        a.count = 1;
        cases.push_back({"count without a directory", a.Build()});
    }
    {
        // 276 x 15,561,476 is 80 more than 2^32: in 32 bits the directory would look tiny.
        RawArchive a;
        a.countGiven = true;
        a.count = 15561476;
        // Supplies 200 data bytes after the count. An 80-byte directory, the size the wrapped
        // product suggests, would then appear to fit.
        a.data = Bytes(200, 0);
        cases.push_back({"count that wraps 32 bits", a.Build()});
    }
    {
        RawArchive a;
        a.countGiven = true;
        a.count = 0xFFFFFFFF;
        cases.push_back({"huge count", a.Build()});
    }
    {
        RawArchive a;
        // The 260-character name fills the whole name field. With terminate off, no NUL is left
        // inside it.
        a.Add(std::string(260, 'N'), TextBytes("abc"));
        a.entries[0].terminate = false;
        cases.push_back({"name without NUL", a.Build()});
    }
    // Each value gets its own case, named after the number, so a failure shows which method was
    // accepted.
    for (uint32_t method : {0u, 2u, 3u, 4u, 6u, 7u, 0xFFFFFFFFu}) {
        RawArchive a;
        a.Add("A.BIN", TextBytes("abc"), method);
        cases.push_back({"method " + std::to_string(method), a.Build()});
    }
    {
        RawArchive a;
        // Offset 0 points at the signature.
        a.Add("A.BIN", TextBytes("abc")).offset = 0;
        cases.push_back({"offset inside the header", a.Build()});
    }
    {
        RawArchive a;
        // Offset 259 is the last of the four count bytes at 256..259.
        a.Add("A.BIN", TextBytes("abc")).offset = 259;
        cases.push_back({"offset inside the count", a.Build()});
    }
    {
        RawArchive a;
        auto& e = a.Add("A.BIN", TextBytes("abc"));
        e.size = e.packedSize = 4;  // one byte into the directory
        cases.push_back({"member runs into the directory", a.Build()});
    }
    {
        RawArchive a;
        auto& e = a.Add("A.BIN", TextBytes("abc"));
        // 0xFFFFFF00 + 0x200 = 0x1_0000_0100. In 32 bits this wraps to 0x100, which looks like an
        // offset inside the file.
        e.offset = 0xFFFFFF00u;
        e.size = e.packedSize = 0x200;
        cases.push_back({"offset plus size wraps 32 bits", a.Build()});
    }
    {
        RawArchive a;
        Bytes p = Packed(Compressible(100));
        auto& e = a.Add("A.BIN", p, kMethodPacked, 100);
        // One byte more than the packed stream holds, so the member's claimed extent passes the
        // end of its data.
        e.packedSize = static_cast<uint32_t>(p.size() + 1);
        cases.push_back({"packed member beyond the data", a.Build()});
    }
    {
        RawArchive a;
        // The data is three bytes, but the unpacked size now says two. A stored member must have
        // both sizes equal.
        a.Add("A.BIN", TextBytes("abc")).size = 2;
        cases.push_back({"stored member whose sizes differ", a.Build()});
    }
    {
        RawArchive a;
        a.Add("A.BIN", TextBytes("abc"));
        // The first entry is valid, so this checks that every entry is validated, not only the
        // first.
        a.Add("B.BIN", TextBytes("def")).method = 9;
        cases.push_back({"second entry bad", a.Build()});
    }
    return cases;
}

// Per case, a refused open must leave `out` null and the list empty. It must also release every
// block and descriptor at once, not only by TearDown.
TEST_F(ArchiveTest, MalformedArchivesAreRefusedWithFour) {
    for (const MalformedCase& c : MalformedArchives()) {
        SCOPED_TRACE(c.name);
        WriteFile("bad.quv", c.file);
        Archive* out = nullptr;
        EXPECT_EQ(OpenArchive("bad.quv", &out), kFileBadArchive);
        EXPECT_EQ(out, nullptr);
        EXPECT_EQ(g_ArchiveList, nullptr);
        EXPECT_EQ(QuvLiveBlocks(), blocks_);
        EXPECT_EQ(OpenDescriptors(), fds_);
    }
}

TEST_F(ArchiveTest, WellFormedArchivesOpen) {
    struct Case {
        const char* name;
        RawArchive archive;
        uint32_t count;
    };
    std::vector<Case> cases;
    // An archive with only a header and a count of zero still opens.
    cases.push_back({"empty", RawArchive(), 0});
    {
        RawArchive a;
        a.Add("A.BIN", TextBytes("stored bytes"));
        Bytes plain = Compressible(3000);
        a.Add("B.BIN", Packed(plain), kMethodPacked, static_cast<uint32_t>(plain.size()));
        // A zero-length stored member is allowed.
        a.Add("EMPTY.BIN", {});
        cases.push_back({"stored, packed and empty members", a, 3});
    }
    {
        RawArchive a;
        // These filler bytes sit in the data area, and Add appends the member after them.
        a.data = Bytes(50, 0x77);  // bytes no entry points at
        a.Add("LAST.BIN", TextBytes("ends at the directory"));
        cases.push_back({"unused bytes in the data area", a, 1});
    }
    {
        RawArchive a;
        // 259 characters plus the NUL exactly fill the 260-byte name field.
        a.Add(std::string(259, 'N'), TextBytes("x"));
        cases.push_back({"longest name", a, 1});
    }
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile("good.quv", c.archive.Build());
        Archive* out = nullptr;
        ASSERT_EQ(OpenArchive("good.quv", &out), kFileOk);
        ASSERT_NE(out, nullptr);
        EXPECT_EQ(out->count, c.count);
        // The stored path is the opened name upper-cased, "good.quv" becoming "GOOD.QUV".
        EXPECT_STREQ(out->path, "GOOD.QUV");
        // With a single archive open, it is the head of g_ArchiveList.
        EXPECT_EQ(g_ArchiveList->archive, out);
        for (uint32_t i = 0; i < c.count; ++i) {
            EXPECT_EQ(out->directory[i].name, c.archive.entries[i].name);
            EXPECT_EQ(out->directory[i].offset, c.archive.entries[i].offset);
            EXPECT_EQ(out->directory[i].size, c.archive.entries[i].size);
        }
        // Closing by the lower-case name shows that closing matches names without regard to case.
        EXPECT_EQ(CloseArchive("good.quv"), kFileOk);
    }
}

TEST_F(ArchiveTest, MissingFileCannotBeOpened) {
    // A missing file gives kFileCannotOpen and logs the name as it was passed.
    EXPECT_EQ(OpenArchive("qor1.quv"), kFileCannotOpen);
    EXPECT_TRUE(Logged("無法開啟 qor1.quv"));
    // A folder carrying the archive's name is treated like a missing file.
    std::filesystem::create_directory("folder.quv");
    EXPECT_EQ(OpenArchive("folder.quv"), kFileCannotOpen);
    EXPECT_EQ(g_ArchiveList, nullptr);
}

TEST_F(ArchiveTest, WrongSignatureIsRefusedSilently) {
    // 400 bytes are enough for the header and the count, so only the signature check can reject
    // the file. Unlike the missing-file case, nothing is logged.
    WriteFile("text.quv", Bytes(400, 'z'));
    EXPECT_EQ(OpenArchive("text.quv"), kFileBadArchive);
    EXPECT_TRUE(rec_->lines.empty());
}

TEST_F(ArchiveTest, UpperCaseFileOnDiskIsFoundByItsLowerCaseName) {
    // The file exists on disk only under the upper-case name.
    WriteFile("QOR1.QUV", RawArchive().Build());
    EXPECT_EQ(OpenArchive("qor1.quv"), kFileOk);
    EXPECT_EQ(CloseArchive("QOR1.QUV"), kFileOk);
}

TEST_F(ArchiveTest, OutOfMemoryAtEachStepIsThree) {
    RawArchive a;
    a.Add("A.BIN", TextBytes("abc"));
    WriteFile("a.quv", a.Build());
    // The record, the directory and the list node, in that order.
    for (int step = 0; step < 3; ++step) {
        SCOPED_TRACE(step);
        rec_->lines.clear();
        // Each pass fails a different one of the three allocations. Each must give
        // kFileOutOfMemory, the out-of-memory log line, an empty list and no leaked blocks.
        QuvFailAllocations(1, step);
        EXPECT_EQ(OpenArchive("a.quv"), kFileOutOfMemory);
        EXPECT_TRUE(Logged("記憶體不足"));
        EXPECT_EQ(g_ArchiveList, nullptr);
        EXPECT_EQ(QuvLiveBlocks(), blocks_);
    }
    QuvFailAllocations(0);
    // With failures off again, the same file opens, so the earlier refusals came from the failed
    // allocations alone.
    EXPECT_EQ(OpenArchive("a.quv"), kFileOk);
}

TEST_F(ArchiveTest, SamePathTwiceMakesTwoEntriesAndCloseTakesTheFirst) {
    WriteFile("twice.quv", RawArchive().Build());
    Archive* first = nullptr;
    Archive* second = nullptr;
    ASSERT_EQ(OpenArchive("twice.quv", &first), kFileOk);
    // The second name differs only in case, yet it adds a second record instead of reusing the
    // first.
    ASSERT_EQ(OpenArchive("Twice.Quv", &second), kFileOk);
    ASSERT_NE(first, second);
    ASSERT_NE(g_ArchiveList->next, nullptr);
    // The list is doubly linked: the second node points back to the head.
    EXPECT_EQ(g_ArchiveList->next->prev, g_ArchiveList);
    // Close removes the record opened first. The remaining one becomes the head with no previous
    // node.
    EXPECT_EQ(CloseArchive("TWICE.QUV"), kFileOk);
    ASSERT_NE(g_ArchiveList, nullptr);
    EXPECT_EQ(g_ArchiveList->archive, second);
    EXPECT_EQ(g_ArchiveList->prev, nullptr);
}

TEST_F(ArchiveTest, CloseResults) {
    // With nothing open, close reports kFileNoArchiveOpen.
    EXPECT_EQ(CloseArchive("QOR1.QUV"), kFileNoArchiveOpen);
    WriteFile("qor1.quv", RawArchive().Build());
    WriteFile("other.quv", RawArchive().Build());
    ASSERT_EQ(OpenArchive("qor1.quv"), kFileOk);
    ASSERT_EQ(OpenArchive("other.quv"), kFileOk);
    // When some archive is open but not this one, close reports kFileArchiveNotOpen instead.
    EXPECT_EQ(CloseArchive("missing.quv"), kFileArchiveNotOpen);
    EXPECT_EQ(CloseArchive("OTHER.QUV"), kFileOk);  // the last node
    EXPECT_EQ(CloseArchive("QOR1.QUV"), kFileOk);
    EXPECT_EQ(g_ArchiveList, nullptr);
    EXPECT_EQ(CloseArchive("QOR1.QUV"), kFileNoArchiveOpen);
}

// ---- packing ----------------------------------------------------------------------------------

const char* const* List(std::vector<const char*>& names) {
    // Appends the null terminator the packer expects and returns the vector's storage. The caller
    // must keep `names` alive and unchanged while the pointer is used.
    names.push_back(nullptr);
    return names.data();
}

TEST_F(ArchiveTest, PackedArchiveLayout) {
    Bytes text = Compressible(5000);
    Bytes noise(300);
    // The multipliers scatter the byte values, so this input does not shrink when packed.
    for (size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<uint8_t>(i * 97 + (i >> 3) * 31);
    WriteFile("Text.txt", text);
    WriteFile("noise.bin", noise);
    WriteFile("empty.dat", {});
    std::vector<const char*> names = {"Text.txt", "noise.bin", "empty.dat"};
    PackTotals totals;
    ASSERT_EQ(PackArchiveFiles("out.quv", List(names), &totals), kFileOk);
    Bytes f = ReadFile("out.quv");
    // The file needs at least the 260-byte header and count plus three 276-byte directory entries.
    ASSERT_GE(f.size(), 260u + 3 * 276);
    EXPECT_EQ(std::memcmp(f.data(), ArchiveSignature, 18), 0);
    // Bytes from the end of the signature up to 254 are zero.
    for (size_t i = 18; i < 255; ++i) ASSERT_EQ(f[i], 0) << i;
    EXPECT_EQ(f[255], 0xA3);
    // Byte 256 is the low byte of the little-endian count, here 3.
    EXPECT_EQ(f[256], 3);
    // The directory is the last 3 × 276 = 828 bytes of the file.
    size_t dir = f.size() - 3 * 276;
    // Reads the little-endian 32-bit field at byte `at` of directory entry `entry`. Offsets 260,
    // 264, 268 and 272 hold the method, the unpacked size, the packed size and the offset.
    auto field = [&](size_t entry, size_t at) {
        const uint8_t* p = &f[dir + entry * 276 + at];
        return static_cast<uint32_t>(p[0] | p[1] << 8 | p[2] << 16 | p[3] << 24);
    };
    EXPECT_STREQ(reinterpret_cast<const char*>(&f[dir]), "TEXT.TXT");
    // "TEXT.TXT" is eight characters with its NUL at byte 8. Byte 9 shows what fills the rest of
    // the name field.
    EXPECT_EQ(f[dir + 9], 0xA3) << "bytes after the name's NUL";
    EXPECT_EQ(field(0, 260), kMethodPacked);
    EXPECT_EQ(field(0, 264), text.size());
    EXPECT_LT(field(0, 268), text.size());
    EXPECT_EQ(field(0, 272), 260u) << "the first member starts behind the count";
    EXPECT_EQ(field(1, 260), kMethodStored) << "noise does not shrink";
    EXPECT_EQ(field(1, 264), noise.size());
    EXPECT_EQ(field(1, 268), noise.size());
    // The second member starts right after the first member's packed bytes.
    EXPECT_EQ(field(1, 272), 260 + field(0, 268));
    EXPECT_EQ(field(2, 260), kMethodStored);
    EXPECT_EQ(field(2, 264), 0u);
    EXPECT_EQ(field(2, 268), 0u);
    EXPECT_EQ(field(2, 272) + field(2, 268), dir) << "the directory follows the last member";
    // The empty third member adds no bytes. Everything between the packed text and the directory
    // is therefore the noise, stored unchanged.
    EXPECT_EQ(Bytes(f.begin() + 260 + field(0, 268), f.begin() + static_cast<long>(dir)), noise);
    EXPECT_EQ(totals.input, text.size() + noise.size());
    // The output total counts packed sizes: the packed text plus the stored noise at full size.
    EXPECT_EQ(totals.output, field(0, 268) + noise.size());
    EXPECT_EQ(OpenArchive("out.quv"), kFileOk);
}

TEST_F(ArchiveTest, PackingIsTheSameEveryRun) {
    // Every byte of the two files is compared, filler bytes included, so the packer must write the
    // same bytes on each run.
    WriteFile("a.bin", Compressible(20000));
    WriteFile("b.bin", TextBytes("short"));
    std::vector<const char*> names = {"a.bin", "b.bin"};
    ASSERT_EQ(PackArchiveFiles("one.quv", List(names)), kFileOk);
    // Drops the null that List appended, so the next List call yields the same two names.
    names.pop_back();
    ASSERT_EQ(PackArchiveFiles("two.quv", List(names)), kFileOk);
    EXPECT_EQ(ReadFile("one.quv"), ReadFile("two.quv"));
}

TEST_F(ArchiveTest, EmptyListPacksAValidEmptyArchive) {
    // The list ends at an empty name instead of a null pointer.
    const char* const names[] = {""};
    ASSERT_EQ(PackArchiveFiles("empty.quv", names), kFileOk);
    // 260 bytes is the header and count alone, with no directory.
    EXPECT_EQ(ReadFile("empty.quv").size(), 260u);
    Archive* a = nullptr;
    ASSERT_EQ(OpenArchive("empty.quv", &a), kFileOk);
    EXPECT_EQ(a->count, 0u);
}

TEST_F(ArchiveTest, FolderMemberMatchesOnlyItsOwnPath) {
    WriteFile("bmp/Mouse.BMP", TextBytes("BM picture bytes"));
    const char* const names[] = {"bmp\\Mouse.BMP", nullptr};
    ASSERT_EQ(PackArchiveFiles("q.quv", names), kFileOk);
    std::filesystem::remove_all("bmp");  // only the archive can answer now
    Archive* a = nullptr;
    ASSERT_EQ(OpenArchive("q.quv", &a), kFileOk);
    // The stored name keeps its backslash and is upper-cased.
    EXPECT_STREQ(a->directory[0].name, "BMP\\MOUSE.BMP");
    struct Lookup {
        const char* name;
        FileResult result;
    };
    // Lookups through the open archive ignore case. A slash instead of the backslash, a bare name
    // or an extra space all fail to match.
    for (Lookup l : {Lookup{"bmp\\Mouse.BMP", kFileOk}, Lookup{"BMP\\MOUSE.BMP", kFileOk},
                     Lookup{"Bmp\\mOUSE.bmp", kFileOk}, Lookup{"Mouse.BMP", kFileCannotOpen},
                     Lookup{"bmp/Mouse.BMP", kFileCannotOpen}, Lookup{"bmp\\ Mouse.BMP", kFileCannotOpen}}) {
        FilexHandle h;
        EXPECT_EQ(FilexOpen(l.name, &h, kOpenReadOnly), l.result) << l.name;
        FilexClose(&h);
    }
}

TEST_F(ArchiveTest, PackerRefusesNamesThatCannotBeEntries) {
    WriteFile("keep.quv", RawArchive().Build());
    std::string longName(260, 'n');
    const char* const names[] = {longName.c_str(), nullptr};
    // A 260-character name leaves no room for the NUL. The existing file is not touched.
    EXPECT_EQ(PackArchiveFiles("keep.quv", names), kFileCannotOpen);
    EXPECT_EQ(ReadFile("keep.quv"), RawArchive().Build()) << "the old archive is left alone";

    // 259 characters, in folders so no single part is too long for the file system.
    std::string path = std::string(200, 'd') + "/" + std::string(58, 'f');
    ASSERT_EQ(path.size(), 259u);
    WriteFile(path, TextBytes("fits"));
    const char* const fits[] = {path.c_str(), nullptr};
    // 259 characters, one below the name field's size, are accepted.
    EXPECT_EQ(PackArchiveFiles("long.quv", fits), kFileOk);
}

TEST_F(ArchiveTest, MissingMemberLeavesNoArchive) {
    WriteFile("a.bin", TextBytes("here"));
    const char* const names[] = {"a.bin", "nothere.bin", nullptr};
    EXPECT_EQ(PackArchiveFiles("broken.quv", names), kFileCannotOpen);
    // The logged name is upper-cased, unlike the name in the open-archive message.
    EXPECT_TRUE(Logged("無法開啟 NOTHERE.BIN"));
    // A failed member leaves no output file behind.
    EXPECT_FALSE(std::filesystem::exists("broken.quv"));
}

TEST_F(ArchiveTest, UncreatableArchiveIsOne) {
    WriteFile("a.bin", TextBytes("here"));
    const char* const names[] = {"a.bin", nullptr};
    EXPECT_EQ(PackArchiveFiles("no/such/folder/x.quv", names), kFileCannotCreate);
    EXPECT_TRUE(Logged("無法建立 no/such/folder/x.quv"));
}

TEST_F(ArchiveTest, PackerOutOfMemoryIsThree) {
    WriteFile("a.bin", Compressible(1000));
    const char* const names[] = {"a.bin", nullptr};
    QuvFailAllocations(1);
    // A single failed allocation aborts the packer with kFileOutOfMemory and no output file.
    EXPECT_EQ(PackArchiveFiles("oom.quv", names), kFileOutOfMemory);
    EXPECT_TRUE(Logged("記憶體不足"));
    EXPECT_FALSE(std::filesystem::exists("oom.quv"));
}

TEST_F(ArchiveTest, PackArchiveShowsItsTotals) {
    WriteFile("a.bin", Compressible(1000));
    const char* const names[] = {"a.bin", nullptr};
    ASSERT_EQ(PackArchive("box.quv", names), kFileOk);
    ASSERT_EQ(rec_->boxes.size(), 1u);
    Bytes f = ReadFile("box.quv");
    // Subtracting the header and count (260) and one directory entry (276) leaves the single
    // member's packed size.
    std::string packed = std::to_string(f.size() - 260 - 276);
    EXPECT_EQ(rec_->boxes[0].text, "\r  Input byte: 1000, Output tuple: " + packed);
    EXPECT_EQ(rec_->boxes[0].caption, "LZW");
}

// ---- the packer tool and the demo archive -----------------------------------------------------

TEST_F(ArchiveTest, ToolPacksMembersByTheirUpperCasedNames) {
    WriteFile("pics/Title.BMP", Compressible(4000));
    WriteFile("qor1_1.map", TextBytes("map"));
    std::string cmd =
        std::string(VELUNOR_BIN_DIR) + "/quvpack tool.quv 'pics\\Title.BMP' qor1_1.map > out.txt";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    Bytes out = ReadFile("out.txt");
    // 4003 is the 4000 picture bytes plus the 3 bytes of "map".
    EXPECT_NE(std::string(out.begin(), out.end()).find("Input byte: 4003, Output tuple: "),
              std::string::npos);
    Archive* a = nullptr;
    ASSERT_EQ(OpenArchive("tool.quv", &a), kFileOk);
    ASSERT_EQ(a->count, 2u);
    EXPECT_STREQ(a->directory[0].name, "PICS\\TITLE.BMP");
    EXPECT_STREQ(a->directory[1].name, "QOR1_1.MAP");
    // A missing member must make the tool exit nonzero. Its error text is discarded.
    std::string bad = std::string(VELUNOR_BIN_DIR) + "/quvpack bad.quv missing.bin 2> /dev/null";
    EXPECT_NE(std::system(bad.c_str()), 0);
}

TEST_F(ArchiveTest, DemoArchiveHoldsTheMousePicture) {
    std::string path = std::string(VELUNOR_BIN_DIR) + "/demo/qor1.quv";
    ASSERT_EQ(OpenArchive(path.c_str()), kFileOk) << "the build writes " << path;
    FilexHandle h;
    // The bare member name is found through the open archive.
    ASSERT_EQ(FilexOpen("Mouse.BMP", &h, kOpenReadOnly), kFileOk);
    // The file must hold at least the 14-byte file header, the 40-byte info header and a 1024-byte
    // palette of 256 four-byte entries.
    ASSERT_GE(h.size, 14 + 40 + 1024);
    Bytes bmp(static_cast<size_t>(h.size));
    ASSERT_EQ(FilexRead(&h, bmp.data(), static_cast<int>(bmp.size())), h.size);
    FilexClose(&h);
    auto le = [&](size_t at) { return bmp[at] | bmp[at + 1] << 8 | bmp[at + 2] << 16 | bmp[at + 3] << 24; };
    EXPECT_EQ(bmp[0], 'B');
    EXPECT_EQ(bmp[1], 'M');
    // In the BMP info header, the width is at byte 18 and the height at 22.
    int width = le(18), height = le(22);
    EXPECT_GT(width, 0);
    EXPECT_LE(width, 20);
    EXPECT_GT(height, 0);
    EXPECT_LE(height, 20);
    EXPECT_EQ(bmp[28], 8) << "8 bits per pixel";
    const uint8_t* palette = &bmp[14 + 40];
    EXPECT_EQ(Bytes(palette, palette + 3), Bytes(3, 0)) << "index 0 is black";
    EXPECT_EQ(Bytes(palette + 255 * 4, palette + 255 * 4 + 3), Bytes(3, 0xFF)) << "index 255 is white";
    // The pixel data offset at byte 10, plus rows padded to four bytes (width 13 gives 16 bytes
    // per row) times the height, must equal the file size.
    EXPECT_EQ(static_cast<size_t>(le(10)) + static_cast<size_t>(((width + 3) & ~3) * height), bmp.size());
    EXPECT_EQ(CloseArchive(path.c_str()), kFileOk);
}

}  // namespace
