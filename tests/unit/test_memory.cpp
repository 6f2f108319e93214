// labels: asan tsan
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "memory/memory.h"
#include "memory/memory_test.h"

namespace {

// Death-test patterns are regular expressions; the assertion texts hold their special characters.
std::string Literal(const std::string& text) {
    // Puts a backslash before each regular-expression metacharacter, so "*temp == bDebugByte"
    // becomes "\*temp == bDebugByte" and the star matches itself rather than repeating the
    // preceding item.
    std::string out;
    for (char c : text) {
        if (std::strchr("\\^$.|?*+()[]{}", c))
            out += '\\';
        out += c;
    }
    return out;
}

// The death output must contain the condition's text exactly, followed somewhere later by
// "Quvmemory"; ".*" lets any text sit between the two.
std::string Stops(const char* text) {
    return Literal(text) + ".*Quvmemory";
}

// Compares the live-block count before and after each test, and puts back the block limit and the
// failure injection so a test that changes them does not affect the next one.
class QuvMemory : public ::testing::Test {
  protected:
    void SetUp() override { base_ = QuvLiveBlocks(); }
    void TearDown() override {
        QuvSetMaxBlock(kQuvDefaultMaxBlock);
        QuvFailAllocations(0);
        // Compares with the count taken in SetUp rather than with zero, so blocks that were
        // already live before the test do not count as a leak.
        EXPECT_EQ(QuvLiveBlocks(), base_) << "a test leaked a block";
    }
    size_t base_ = 0;
};

TEST_F(QuvMemory, NewBlockIsFilledAndGuarded) {
    uint8_t* p = nullptr;
    // QuvAlloc returns 1 on success and stores the new block's start through the out pointer.
    ASSERT_EQ(QuvAlloc(&p, 4), 1);
    ASSERT_NE(p, nullptr);
    // Reads one byte past the 4-byte block: the four payload bytes hold the 0xA3 fill and the
    // fifth byte holds the 0xE3 guard.
    EXPECT_EQ(std::vector<uint8_t>(p, p + 5), (std::vector<uint8_t>{0xA3, 0xA3, 0xA3, 0xA3, 0xE3}));
    EXPECT_EQ(QuvBlockSize(p), 4u);
    // A pointer into the middle of the block (p + 3) still finds the block's record, whose pb is
    // the block's start.
    EXPECT_EQ(QuvFindBlock(p + 3)->pb, p);
    EXPECT_EQ(QuvFree(p), 1);
}

TEST_F(QuvMemory, NewestBlockIsFirstInTheList) {
    void* a = nullptr;
    void* b = nullptr;
    QuvAlloc(&a, 8);
    QuvAlloc(&b, 8);
    // Each new block goes to the head of g_BlockInfoList; freeing a, the second node, leaves b at
    // the head.
    EXPECT_EQ(g_BlockInfoList->pb, b);
    EXPECT_EQ(g_BlockInfoList->next->pb, a);
    QuvFree(a);
    EXPECT_EQ(g_BlockInfoList->pb, b);
    QuvFree(b);
}

TEST_F(QuvMemory, OversizedRequestsFailWithoutWrapping) {
    // Starts non-null so the test shows that a failed allocation writes nullptr back.
    void* p = reinterpret_cast<void*>(1);
    // For SIZE_MAX, size + 1 for the guard byte does not fit in size_t, so these sizes must be
    // refused rather than turned into a small request; the third size is one byte over the default
    // limit.
    for (size_t size : {SIZE_MAX, SIZE_MAX - 1, kQuvDefaultMaxBlock + 1}) {
        EXPECT_EQ(QuvAlloc(&p, size), 0) << size;
        EXPECT_EQ(p, nullptr);
    }
}

TEST_F(QuvMemory, ExhaustedHeapGivesZeroAndNull) {
    // Only the next allocation fails: the second call at 76 succeeds, so the injected count is
    // used up by one failure.
    QuvFailAllocations(1);
    void* p = reinterpret_cast<void*>(1);
    EXPECT_EQ(QuvAlloc(&p, 16), 0);
    EXPECT_EQ(p, nullptr);
    EXPECT_EQ(QuvAlloc(&p, 16), 1);
    QuvFree(p);
}

TEST_F(QuvMemory, ShrinkRefillsTheTailAndMovesTheGuard) {
    uint8_t* p = nullptr;
    ASSERT_EQ(QuvAlloc(&p, 10), 1);
    std::memset(p, 0x11, 10);
    // Shrinking from 10 to 4 bytes keeps the first four 0x11 bytes, and the old payload byte at
    // index 4 becomes the guard.
    ASSERT_EQ(QuvResize(&p, 4), 1);
    EXPECT_EQ(QuvBlockSize(p), 4u);
    EXPECT_EQ(std::vector<uint8_t>(p, p + 5), (std::vector<uint8_t>{0x11, 0x11, 0x11, 0x11, 0xE3}));
    QuvFree(p);
}

TEST_F(QuvMemory, GrowMovesKeepsAndFills) {
    uint8_t* p = nullptr;
    ASSERT_EQ(QuvAlloc(&p, 4), 1);
    std::memcpy(p, "\x01\x02\x03\x04", 4);
    uint8_t* old = p;
    // Growing moves the block (p != old), copies the 4 old bytes, fills bytes 4 to 9 with 0xA3 and
    // places the guard at index 10.
    ASSERT_EQ(QuvResize(&p, 10), 1);
    EXPECT_NE(p, old);
    EXPECT_EQ(QuvBlockSize(p), 10u);
    std::vector<uint8_t> want = {1, 2, 3, 4, 0xA3, 0xA3, 0xA3, 0xA3, 0xA3, 0xA3, 0xE3};
    EXPECT_EQ(std::vector<uint8_t>(p, p + 11), want);
    QuvFree(p);
}

TEST_F(QuvMemory, GrowInPlaceWhenNoNewBlockStillFillsTheNewBytes) {
    uint8_t* p = nullptr;
    ASSERT_EQ(QuvAlloc(&p, 4), 1);
    std::memcpy(p, "\x01\x02\x03\x04", 4);
    QuvFailAllocations(1);  // the moving copy cannot be had; the heap grows the block instead
    // The resize succeeds even though the allocation fails; the 296 added bytes (indices 4 to 299)
    // still get the fill, and the guard moves to index 300.
    ASSERT_EQ(QuvResize(&p, 300), 1);
    EXPECT_EQ(QuvBlockSize(p), 300u);
    EXPECT_EQ(std::memcmp(p, "\x01\x02\x03\x04", 4), 0);
    for (size_t i = 4; i < 300; ++i) ASSERT_EQ(p[i], 0xA3) << i;
    EXPECT_EQ(p[300], 0xE3);
    QuvFree(p);
}

TEST_F(QuvMemory, OversizedResizeLeavesTheBlock) {
    uint8_t* p = nullptr;
    ASSERT_EQ(QuvAlloc(&p, 4), 1);
    uint8_t* old = p;
    // A refused resize returns 0 and leaves both the pointer and the recorded size unchanged, so
    // the caller still owns the old block and must free it.
    EXPECT_EQ(QuvResize(&p, SIZE_MAX), 0);
    EXPECT_EQ(p, old);
    EXPECT_EQ(QuvBlockSize(p), 4u);
    QuvFree(p);
}

TEST_F(QuvMemory, CheckRangeAcceptsRangesInsideOneBlock) {
    uint8_t* p = nullptr;
    ASSERT_EQ(QuvAlloc(&p, 16), 1);
    // The range end is allowed to equal the block end: the whole block, the last byte alone, and a
    // tail ending exactly at p + 16 all pass.
    EXPECT_EQ(QuvCheckRange(p, 16), 1);
    EXPECT_EQ(QuvCheckRange(p + 15, 1), 1);
    EXPECT_EQ(QuvCheckRange(p + 4, 12), 1);
    QuvFree(p);
}

TEST_F(QuvMemory, ProbeFindsTheLargestBlockToWithinTwoBytes) {
    // With an odd limit of 3,000,001, the probe's answer has to land between 2,999,999 and
    // 3,000,001 inclusive.
    QuvSetMaxBlock(3'000'001);
    size_t got = QuvProbeFree();
    EXPECT_LE(got, 3'000'001u);
    EXPECT_GE(got, 3'000'001u - 2);
}

TEST_F(QuvMemory, MarksCoverEveryBlock) {
    uint8_t* a = nullptr;
    uint8_t* b = nullptr;
    QuvAlloc(&a, 8);
    QuvAlloc(&b, 8);
    QuvClearMarks();
    // A pointer to the last byte (a + 7) marks block a; b stays unmarked, and QuvClearMarks sets
    // the flag back to 0.
    QuvMarkBlock(a + 7);
    EXPECT_EQ(QuvFindBlock(a)->bReferenced, 1);
    EXPECT_EQ(QuvFindBlock(b)->bReferenced, 0);
    QuvClearMarks();
    EXPECT_EQ(QuvFindBlock(a)->bReferenced, 0);
    QuvFree(a);
    QuvFree(b);
}

TEST_F(QuvMemory, ManyThreadsShareTheList) {
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([] {
            for (int i = 0; i < 2000; ++i) {
                uint8_t* p = nullptr;
                // A failing ASSERT here returns only from the lambda, not from the test.
                ASSERT_EQ(QuvAlloc(&p, 1 + static_cast<size_t>(i % 64)), 1);
                ASSERT_EQ(QuvResize(&p, 100), 1);
                QuvFree(p);
            }
        });
    for (auto& t : threads) t.join();
}

// ---- misuse stops the program with the broken condition's text --------------------------------

// Re-executed children, not plain forks: the sanitizer builds run a thread of their own.
class QuvMemoryDeath : public QuvMemory {
  protected:
    void SetUp() override {
        // With the "threadsafe" style, gtest re-runs the test binary for each death statement, and
        // the child repeats this test up to the statement before it dies.
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        QuvMemory::SetUp();
    }
};

TEST_F(QuvMemoryDeath, ZeroSizeOrNoOutPointer) {
    void* p = nullptr;
    // Each misuse dies only in the child, so the parent's p stays null and needs no free.
    EXPECT_DEATH(QuvAlloc(&p, 0), Stops("pptr != NULL && size != 0"));
    EXPECT_DEATH(QuvAlloc(static_cast<void**>(nullptr), 4), Stops("pptr != NULL && size != 0"));
    EXPECT_DEATH(QuvResize(&p, 0), Stops("ppb != NULL && sizeNew != 0"));
    EXPECT_DEATH(QuvTrackBlock(nullptr, 4), Stops("pbNew != NULL && sizeNew != 0"));
}

TEST_F(QuvMemoryDeath, WritingPastTheBlockIsFoundAtItsRelease) {
    // The write to p[8] goes unnoticed until QuvFree checks the guard byte; the allocation happens
    // inside the child, so the parent has nothing to free.
    EXPECT_DEATH(
        {
            uint8_t* p = nullptr;
            QuvAlloc(&p, 8);
            p[8] = 0;
            QuvFree(p);
        },
        Stops("*temp == bDebugByte"));
}

TEST_F(QuvMemoryDeath, PointersThatAreNotABlockStart) {
    uint8_t* p = nullptr;
    QuvAlloc(&p, 8);
    // p + 1 lies inside a block but is not its start; &local and nullptr lie in no block at all.
    EXPECT_DEATH(QuvFree(p + 1), Stops("pb == pbi->pb"));
    int local = 0;
    EXPECT_DEATH(QuvFree(&local), Stops("pbi != NULL"));
    EXPECT_DEATH(QuvFree(nullptr), Stops("pbi != NULL"));
    EXPECT_DEATH(QuvUntrackBlock(&local), Stops("pbi != NULL"));
    EXPECT_DEATH(QuvRetrackBlock(p + 2, p, 8), Stops("pbOld == pbi->pb"));
    // The deaths happened only in the children, so the parent's block is still live and must be
    // freed here.
    QuvFree(p);
}

TEST_F(QuvMemoryDeath, UnmarkedBlockFailsTheReferenceCheck) {
    uint8_t* a = nullptr;
    uint8_t* b = nullptr;
    QuvAlloc(&a, 8);
    QuvAlloc(&b, 8);
    QuvClearMarks();
    QuvMarkBlock(a);
    // Only a is marked, so the check stops at b.
    EXPECT_DEATH(QuvCheckMarks(), Stops("pbi->bReferenced"));
    QuvMarkBlock(b);
    QuvCheckMarks();  // every block marked: no stop
    // Breaking b's guard byte makes QuvCheckMarks stop on the guard instead, so it checks guards
    // too; the byte is put back before the frees, because QuvFree also checks it.
    b[8] = 0;
    EXPECT_DEATH(QuvCheckMarks(), Stops("*temp == bDebugByte"));
    b[8] = bDebugByte;
    QuvFree(a);
    QuvFree(b);
}

TEST_F(QuvMemoryDeath, RangesBeyondTheirBlock) {
    uint8_t* p = nullptr;
    QuvAlloc(&p, 16);
    EXPECT_DEATH(QuvCheckRange(p, 0), Stops("pb != NULL && size != 0"));
    // p + 8 plus 9 bytes ends at p + 17, one byte past the 16-byte block.
    EXPECT_DEATH(QuvCheckRange(p + 8, 9), Stops("bPtrLessEq( pb + size , pbi->pb + pbi->size)"));
    EXPECT_DEATH(QuvCheckRange(p + 1, SIZE_MAX), Stops("bPtrLessEq( pb + size , pbi->pb + pbi->size)"));
    // With the guard broken, both QuvCheckRange and QuvBlockSize stop on it.
    p[16] = 0;
    EXPECT_DEATH(QuvCheckRange(p, 4), Stops("*temp == bDebugByte"));
    EXPECT_DEATH(QuvBlockSize(p), Stops("*temp == bDebugByte"));
    p[16] = bDebugByte;
    QuvFree(p);
}

}  // namespace
