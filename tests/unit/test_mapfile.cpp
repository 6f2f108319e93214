// The map loader and the buffer loader under it: bounded reads, the archive member before the plain
// file, and a missing file that leaves the buffer alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "field/field.h"
#include "filemgr/filemgr.h"
#include "script/script.h"
#include "shell/app.h"
#include "unit/quv_test_util.h"

namespace {

using quvtest::Bytes;

// Fills a file with seed + 7*i, cut to a byte, so files made with different seeds differ and
// neighbouring bytes never repeat.
Bytes Cells(size_t bytes, uint8_t seed) {
    Bytes b(bytes);
    for (size_t i = 0; i < bytes; ++i) b[i] = static_cast<uint8_t>(seed + i * 7);
    return b;
}

// Gives each test a kMapBufferBytes buffer filled with 0x5A and points g_MapBuffer at it.
// g_MapCells starts null and g_LastReadSize at -1, so a test can tell whether a load set either.
class MapFile : public ::testing::Test {
  protected:
    void SetUp() override {
        RegisterShellResources();  // the error reporter's texts
        buffer_ = std::make_unique<MapCell[]>(kMapBufferBytes / sizeof(MapCell));
        std::memset(buffer_.get(), 0x5A, kMapBufferBytes);
        g_MapBuffer = buffer_.get();
        g_MapCells = nullptr;
        g_LastReadSize = -1;
    }
    void TearDown() override {
        // buffer_ is freed only after TearDown returns, so the globals are cleared here to keep a
        // later test from finding g_MapBuffer pointing at it.
        ResetFilemgrState();
        g_MapBuffer = nullptr;
        g_MapCells = nullptr;
    }
    const uint8_t* Bytes0() const { return reinterpret_cast<const uint8_t*>(buffer_.get()); }
    // Looks for the UTF-8 text anywhere in any recorded host line.
    bool Logged(const std::string& utf8) const {
        for (const auto& l : rec_->lines)
            if (l.find(utf8) != std::string::npos)
                return true;
        return false;
    }
    // True when the buffer holds 0x5A from `from` to its end.
    bool UntouchedFrom(size_t from) const {
        for (size_t i = from; i < kMapBufferBytes; ++i)
            if (Bytes0()[i] != 0x5A)
                return false;
        return true;
    }

    quvtest::ScratchFolder dir_;
    testhost::ScopedHost rec_;
    std::unique_ptr<MapCell[]> buffer_;
};

// Each table entry is written under its table name and read whole: g_MapCells points at the
// buffer, the count is kMapFileBytes and the bytes after it keep their filler. Each pass
// overwrites the previous file's bytes in full, so no reset is needed.
TEST_F(MapFile, EachNumberReadsItsOwnFileAndPointsTheCellsAtTheBuffer) {
    for (int n = 0; n < kMapFileCount; ++n) {
        Bytes cells = Cells(kMapFileBytes, static_cast<uint8_t>(n * 40));
        quvtest::WriteFile(MapFileTable[n], cells);
        LoadMapFile(n);
        EXPECT_EQ(g_MapCells, g_MapBuffer);
        EXPECT_EQ(g_LastReadSize, static_cast<int>(kMapFileBytes)) << n;
        EXPECT_EQ(std::memcmp(Bytes0(), cells.data(), cells.size()), 0) << n;
        EXPECT_TRUE(UntouchedFrom(kMapFileBytes)) << n;
    }
    EXPECT_STREQ(MapFileTable[0], "qor1_1.map");
    EXPECT_STREQ(MapFileTable[1], "qor1_2.map");
    EXPECT_STREQ(MapFileTable[2], "qor1_3.map");
}

// Cells are read low byte first, so 0x05,0x80 make 0x8005 and 0xFF,0xC3 make 0xC3FF; kMapTileMask
// takes out the tile, and the flags are tested apart from it.
TEST_F(MapFile, CellsReadLittleEndianWithTheirFlags) {
    Bytes cells(kMapFileBytes, 0);
    cells[0] = 0x05;  // tile 5, passable
    cells[1] = 0x80;
    cells[2] = 0xFF;  // tile 0x3FF, entrance and passable
    cells[3] = 0xC3;
    quvtest::WriteFile("qor1_1.map", cells);
    LoadMapFile(0);
    EXPECT_EQ(g_MapCells[0] & kMapTileMask, 5);
    EXPECT_EQ(g_MapCells[0] & kMapPassable, kMapPassable);
    EXPECT_EQ(g_MapCells[0] & kMapEntrance, 0);
    EXPECT_EQ(g_MapCells[1] & kMapTileMask, 0x3FF);
    EXPECT_EQ(g_MapCells[1] & (kMapEntrance | kMapPassable), kMapEntrance | kMapPassable);
}

// Each case refills the buffer and checks that min(file size, kMapReadLimit) bytes were copied and
// nothing after them. A 20000-byte file stops at the limit, a 3000-byte one at 3000, and an empty
// one copies nothing and reports 0.
TEST_F(MapFile, AnOversizedFileIsReadOnlyToTheLimitAndAShortOneOnlyAsFarAsItGoes) {
    struct Case {
        size_t fileBytes;
        size_t expectRead;
    } cases[] = {{20000, kMapReadLimit}, {kMapReadLimit, kMapReadLimit}, {3000, 3000}, {0, 0}};
    for (const Case& c : cases) {
        std::memset(buffer_.get(), 0x5A, kMapBufferBytes);
        Bytes cells = Cells(c.fileBytes, 3);
        quvtest::WriteFile("qor1_2.map", cells);
        LoadMapFile(1);
        EXPECT_EQ(g_LastReadSize, static_cast<int>(c.expectRead)) << c.fileBytes;
        EXPECT_TRUE(std::equal(cells.begin(), cells.begin() + static_cast<ptrdiff_t>(c.expectRead), Bytes0()))
            << c.fileBytes;
        EXPECT_TRUE(UntouchedFrom(c.expectRead)) << c.fileBytes;
    }
}

// The first load sets g_LastReadSize to 100. The failed load after it must keep that count, leave
// every byte of the refilled buffer, and still point g_MapCells at the buffer.
TEST_F(MapFile, AMissingFileIsReportedAndLeavesTheBufferAndTheLastCountAsTheyWere) {
    quvtest::WriteFile("qor1_2.map", Cells(100, 9));
    LoadMapFile(1);
    ASSERT_EQ(g_LastReadSize, 100);
    std::memset(buffer_.get(), 0x5A, kMapBufferBytes);
    LoadMapFile(0);
    EXPECT_TRUE(UntouchedFrom(0));
    EXPECT_EQ(g_MapCells, g_MapBuffer);  // set all the same
    EXPECT_EQ(g_LastReadSize, 100);
    EXPECT_TRUE(Logged("載入 qor1_1.map 時失敗"));
    EXPECT_TRUE(Logged("開啟檔案失敗"));  // ReportError(1)
}

// The plain qor1_1.map holds other bytes than the member, so matching the member shows the archive
// is tried first; the upper-case member name still matches the lower-case table name.
TEST_F(MapFile, TheArchiveMemberHidesAPlainFileOfTheSameName) {
    Bytes member = Cells(kMapFileBytes, 77);
    quvtest::RawArchive a;
    a.Add("QOR1_1.MAP", member);
    quvtest::WriteFile("maps.quv", a.Build());
    ASSERT_EQ(OpenArchive("maps.quv"), kFileOk);
    quvtest::WriteFile("qor1_1.map", Cells(kMapFileBytes, 1));
    LoadMapFile(0);
    EXPECT_EQ(std::memcmp(Bytes0(), member.data(), member.size()), 0);
}

// -1, 3 and 1000 fall outside the three-name table, so nothing is read and the count keeps the
// fixture's -1. With g_MapBuffer null, entry 0 is not read although its file exists, and
// g_MapCells stays null.
TEST_F(MapFile, NumbersOutsideTheTableAndAMissingBufferLoadNothing) {
    quvtest::WriteFile("qor1_1.map", Cells(kMapFileBytes, 1));
    for (int n : {-1, 3, 1000}) {
        LoadMapFile(n);
        EXPECT_TRUE(UntouchedFrom(0)) << n;
        EXPECT_EQ(g_LastReadSize, -1) << n;
    }
    g_MapBuffer = nullptr;
    LoadMapFile(0);
    EXPECT_EQ(g_MapCells, nullptr);
    EXPECT_EQ(g_LastReadSize, -1);
}

// LoadFileToBuffer copies min(file size, max) bytes and reads nothing for a max of 0 or below. The
// 0xEE filler past the count shows nothing beyond it is written; for example, max 499 on the
// 500-byte file stops one byte short.
TEST(FileBuffer, ReadsAtMostMaxAndIgnoresANonPositiveLimit) {
    quvtest::ScratchFolder dir;
    testhost::ScopedHost rec;
    quvtest::WriteFile("data.bin", Cells(500, 0));
    uint8_t buf[600];
    struct Case {
        int max;
        int expect;
    } cases[] = {{600, 500}, {500, 500}, {499, 499}, {1, 1}, {0, 0}, {-5, 0}};
    for (const Case& c : cases) {
        std::memset(buf, 0xEE, sizeof buf);
        LoadFileToBuffer("data.bin", buf, c.max);
        EXPECT_EQ(g_LastReadSize, c.expect) << c.max;
        for (int i = c.expect; i < 600; ++i) ASSERT_EQ(buf[i], 0xEE) << c.max << " at " << i;
    }
}

}  // namespace
