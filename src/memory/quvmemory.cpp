/*
 * Implements the checking allocator. It keeps one BlockInfo record per live block, each malloc'd
 * separately and pushed onto g_BlockInfoList. Each public function takes g_QuvLock and calls a
 * helper ending in Locked, and the helpers never lock. QuvResize can therefore call AllocLocked
 * and FreeLocked while already holding the non-recursive mutex. Blocks come from HeapTake with one
 * extra byte for the guard. Any broken condition ends in QuvAssertFail, which prints and aborts.
 * The size cap and the failure counters act only on HeapTake and the cap checks, not on record
 * mallocs or on the realloc in QuvResize.
 */
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "display/debug.h"
#include "memory/memory.h"
#include "memory/memory_test.h"

// TrackBlockLocked pushes onto this head.
BlockInfo* g_BlockInfoList = nullptr;

namespace {

// The surface registry's records live in these blocks and the UI thread walks them beside the game
// thread, so the list is only ever touched under this lock. Nothing waits while holding it.
std::mutex g_QuvLock;
// Caps both AllocLocked and QuvResize. QuvSetMaxBlock can only lower it.
size_t g_MaxBlock = kQuvDefaultMaxBlock;
int g_FailAllocations = 0;
int g_FailAfter = 0;

// The C heap for blocks, failing on request.
void* HeapTake(size_t bytes) {
    // QuvFailAllocations(2, 1) lets the next call succeed, fails the two after it, and then lets
    // every call succeed again.
    if (g_FailAfter > 0) {
        --g_FailAfter;
    } else if (g_FailAllocations > 0) {
        --g_FailAllocations;
        return nullptr;
    }
    return std::malloc(bytes);
}

[[noreturn]] void QuvAssertFail(const char* text, int line) {
    DebugPrint("Assertion failed: %s, file %s, line %d", text, "Quvmemory", line);
    std::abort();
}

// The do/while(0) makes the macro one statement, even after an unbraced if.
#define QUV_ASSERT(cond, text)             \
    do {                                   \
        if (!(cond))                       \
            QuvAssertFail(text, __LINE__); \
    } while (0)

// Compares as integers, so any two addresses can be ordered.
bool PtrLessEq(const uint8_t* a, const uint8_t* b) {
    return reinterpret_cast<uintptr_t>(a) <= reinterpret_cast<uintptr_t>(b);
}

bool Contains(const BlockInfo* pbi, const void* p) {
    uintptr_t start = reinterpret_cast<uintptr_t>(pbi->pb);
    uintptr_t at = reinterpret_cast<uintptr_t>(p);
    // The subtraction is unsigned, and the first test rules out addresses before the block. For a
    // 16-byte block at 1000, 1015 is inside, while 1016 (the guard) is not.
    return at >= start && at - start < pbi->size;
}

// A linear walk from the newest record that accepts pointers into the middle of a block. It never
// returns null: an unknown pointer aborts.
BlockInfo* FindBlockLocked(const void* p) {
    BlockInfo* pbi = g_BlockInfoList;
    while (pbi && !Contains(pbi, p)) pbi = pbi->next;
    QUV_ASSERT(pbi != NULL, "pbi != NULL");
    return pbi;
}

int TrackBlockLocked(void* pbNew, size_t sizeNew) {
    QUV_ASSERT(pbNew != NULL && sizeNew != 0, "pbNew != NULL && sizeNew != 0");
    // Records come straight from malloc, so the cap and the failure counters never hit them. On
    // failure it returns 0 with nothing tracked.
    auto* pbi = static_cast<BlockInfo*>(std::malloc(sizeof(BlockInfo)));
    if (!pbi)
        return 0;
    pbi->pb = static_cast<uint8_t*>(pbNew);
    pbi->size = sizeNew;
    pbi->bReferenced = 0;
    pbi->next = g_BlockInfoList;
    g_BlockInfoList = pbi;
    return 1;
}

void UntrackBlockLocked(void* pb) {
    BlockInfo* prev = nullptr;
    BlockInfo* pbi = g_BlockInfoList;
    // Only an exact start address matches here, unlike FindBlockLocked.
    while (pbi && pbi->pb != pb) {
        prev = pbi;
        pbi = pbi->next;
    }
    QUV_ASSERT(pbi != NULL, "pbi != NULL");
    if (prev)
        prev->next = pbi->next;
    else
        g_BlockInfoList = pbi->next;
    const uint8_t* temp = pbi->pb + pbi->size;
    // The guard is checked before the record goes, so a write one byte past the end aborts here.
    QUV_ASSERT(*temp == bDebugByte, "*temp == bDebugByte");
    std::memset(static_cast<void*>(pbi), kQuvFreeFill, sizeof(BlockInfo));
    std::free(pbi);
}

size_t BlockSizeLocked(const void* pb) {
    BlockInfo* pbi = FindBlockLocked(pb);
    // An interior pointer is found by FindBlockLocked but rejected here. Only start addresses give
    // a size.
    QUV_ASSERT(pb == pbi->pb, "pb == pbi->pb");
    const uint8_t* temp = pbi->pb + pbi->size;
    QUV_ASSERT(*temp == bDebugByte, "*temp == bDebugByte");
    return pbi->size;
}

int AllocLocked(void** pptr, size_t size, bool fill = true) {
    QUV_ASSERT(pptr != NULL && size != 0, "pptr != NULL && size != 0");
    *pptr = nullptr;
    // Because the cap is at most 2^30, size + 1 below cannot wrap. Over the cap, *pptr stays null.
    if (size > g_MaxBlock)
        return 0;
    auto* p = static_cast<uint8_t*>(HeapTake(size + 1));
    if (p) {
        // The guard is written even when the fill is skipped.
        p[size] = bDebugByte;
        if (fill)
            std::memset(p, kQuvNewFill, size);
        // If no record can be had, the block is freed and the caller gets 0.
        if (TrackBlockLocked(p, size)) {
            *pptr = p;
        } else {
            std::free(p);
        }
    }
    return *pptr != nullptr ? 1 : 0;
}

int FreeLocked(void* pb) {
    // The start address and the guard are both verified before any byte is overwritten.
    size_t size = BlockSizeLocked(pb);
    std::memset(pb, kQuvFreeFill, size);
    UntrackBlockLocked(pb);
    std::free(pb);
    return 1;
}

}  // namespace

int QuvAlloc(void** pptr, size_t size) {
    std::lock_guard<std::mutex> lock(g_QuvLock);
    return AllocLocked(pptr, size);
}

int QuvAllocToOverwrite(void** pptr, size_t size) {
    std::lock_guard<std::mutex> lock(g_QuvLock);
    return AllocLocked(pptr, size, false);
}

int QuvFree(void* pb) {
    std::lock_guard<std::mutex> lock(g_QuvLock);
    return FreeLocked(pb);
}

size_t QuvBlockSize(const void* pb) {
    std::lock_guard<std::mutex> lock(g_QuvLock);
    return BlockSizeLocked(pb);
}

int QuvTrackBlock(void* pbNew, size_t sizeNew) {
    std::lock_guard<std::mutex> lock(g_QuvLock);
    return TrackBlockLocked(pbNew, sizeNew);
}

void QuvUntrackBlock(void* pb) {
    std::lock_guard<std::mutex> lock(g_QuvLock);
    UntrackBlockLocked(pb);
}

BlockInfo* QuvFindBlock(const void* p) {
    std::lock_guard<std::mutex> lock(g_QuvLock);
    return FindBlockLocked(p);
}

// Only the record changes. The guard byte has to be at pbNew + sizeNew already, or later checks
// abort.
void QuvRetrackBlock(void* pbOld, void* pbNew, size_t sizeNew) {
    std::lock_guard<std::mutex> lock(g_QuvLock);
    QUV_ASSERT(pbNew != NULL && sizeNew != 0, "pbNew != NULL && sizeNew != 0");
    BlockInfo* pbi = FindBlockLocked(pbOld);
    QUV_ASSERT(pbOld == pbi->pb, "pbOld == pbi->pb");
    pbi->pb = static_cast<uint8_t*>(pbNew);
    pbi->size = sizeNew;
}

int QuvResize(void** ppb, size_t sizeNew) {
    std::lock_guard<std::mutex> lock(g_QuvLock);
    QUV_ASSERT(ppb != NULL && sizeNew != 0, "ppb != NULL && sizeNew != 0");
    size_t sizeOld = BlockSizeLocked(*ppb);
    // Over the cap, 0 is returned and the block is left untouched.
    if (sizeNew > g_MaxBlock)
        return 0;
    auto* pb = static_cast<uint8_t*>(*ppb);
    // When shrinking, the dropped tail is filled first. For 100 to 60 bytes, bytes 60 to 99 are
    // filled.
    if (sizeNew < sizeOld)
        std::memset(pb + sizeNew, kQuvNewFill, sizeOld - sizeNew);
    if (sizeNew > sizeOld) {
        // A growing block moves, so stale pointers into it show up at once.
        void* pNew = nullptr;
        // The copy covers sizeOld bytes, and the rest keeps AllocLocked's fill. If the allocation
        // fails, the code falls through to realloc in place.
        if (AllocLocked(&pNew, sizeNew)) {
            std::memcpy(pNew, pb, sizeOld);
            FreeLocked(pb);
            *ppb = pb = static_cast<uint8_t*>(pNew);
            return 1;
        }
    }
    // Shrinking, or growing in place when no new block could be had. The record is found before the
    // heap moves the block, so the old address is never used once it is gone.
    BlockInfo* pbi = FindBlockLocked(pb);
    size_t sizeHave = pbi->size;
    // If realloc fails, the old block and its record are unchanged and 0 is returned.
    auto* result = static_cast<uint8_t*>(std::realloc(pb, sizeNew + 1));
    if (!result)
        return 0;
    if (sizeNew > sizeHave)
        std::memset(result + sizeHave, kQuvNewFill, sizeNew - sizeHave);
    result[sizeNew] = bDebugByte;
    pbi->pb = result;
    pbi->size = sizeNew;
    *ppb = result;
    return 1;
}

// The reference check runs in order: QuvClearMarks, then QuvMarkBlock for each pointer still in
// use, then QuvCheckMarks.
void QuvClearMarks() {
    std::lock_guard<std::mutex> lock(g_QuvLock);
    for (BlockInfo* pbi = g_BlockInfoList; pbi; pbi = pbi->next) pbi->bReferenced = 0;
}

void QuvMarkBlock(const void* p) {
    std::lock_guard<std::mutex> lock(g_QuvLock);
    // Accepts interior pointers. A pointer outside every block aborts.
    FindBlockLocked(p)->bReferenced = 1;
}

void QuvCheckMarks() {
    std::lock_guard<std::mutex> lock(g_QuvLock);
    for (BlockInfo* pbi = g_BlockInfoList; pbi; pbi = pbi->next) {
        QUV_ASSERT(pbi->pb != NULL && pbi->size != 0, "pbi->pb != NULL && pbi->size != 0");
        const uint8_t* temp = pbi->pb + pbi->size;
        QUV_ASSERT(*temp == bDebugByte, "*temp == bDebugByte");
        // Every live block must have been marked since the last clear, and every guard must be
        // intact.
        QUV_ASSERT(pbi->bReferenced, "pbi->bReferenced");
    }
}

// pb may point inside a block. For a 16-byte block with pb at offset 10, a size of 6 passes and 7
// aborts. Returns 1 or does not return.
int QuvCheckRange(const void* pbIn, size_t size) {
    std::lock_guard<std::mutex> lock(g_QuvLock);
    const auto* pb = static_cast<const uint8_t*>(pbIn);
    QUV_ASSERT(pb != NULL && size != 0, "pb != NULL && size != 0");
    BlockInfo* pbi = FindBlockLocked(pb);
    const uint8_t* temp = pbi->pb + pbi->size;
    QUV_ASSERT(*temp == bDebugByte, "*temp == bDebugByte");
    // Compared as offsets inside the block, so a huge size cannot wrap the end pointer around.
    size_t offset = static_cast<size_t>(pb - pbi->pb);
    QUV_ASSERT(size <= pbi->size - offset && PtrLessEq(pb, pbi->pb + pbi->size),
               "bPtrLessEq( pb + size , pbi->pb + pbi->size)");
    return 1;
}

// Steps up 1 MiB at a time while allocation succeeds, halving the step after each failure, and
// stops at a failure with step 2. Each probe is freed at once. The result is also bounded by
// g_MaxBlock and uses up pending forced failures.
size_t QuvProbeFree() {
    size_t step = 1048576;
    size_t size = 1048576;
    for (;;) {
        void* p = nullptr;
        if (QuvAlloc(&p, size)) {
            QuvFree(p);
            size += step;
        } else {
            size -= step;
            if (step == 2)
                return size;
            step /= 2;
            size += step;
        }
    }
}

void QuvFailAllocations(int count, int after) {
    std::lock_guard<std::mutex> lock(g_QuvLock);
    g_FailAllocations = count;
    // A count of zero or less also clears the delay, cancelling any pending failures.
    g_FailAfter = count > 0 ? after : 0;
}

void QuvSetMaxBlock(size_t bytes) {
    std::lock_guard<std::mutex> lock(g_QuvLock);
    // Clamped so that it can never rise above the default.
    g_MaxBlock = bytes < kQuvDefaultMaxBlock ? bytes : kQuvDefaultMaxBlock;
}

size_t QuvMaxBlock() {
    std::lock_guard<std::mutex> lock(g_QuvLock);
    return g_MaxBlock;
}

size_t QuvLiveBlocks() {
    std::lock_guard<std::mutex> lock(g_QuvLock);
    size_t n = 0;
    for (BlockInfo* pbi = g_BlockInfoList; pbi; pbi = pbi->next) ++n;
    return n;
}
