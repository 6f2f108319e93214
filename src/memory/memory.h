// The checking allocator: every block is recorded, carries a guard byte behind its last byte and is
// filled with a known pattern when handed out and when released. Misuse stops the program with an
// assertion naming the broken condition.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr uint8_t bDebugByte = 0xE3;    // the guard byte behind every block
constexpr uint8_t kQuvNewFill = 0xA3;   // memory a block gains
constexpr uint8_t kQuvFreeFill = 0xA5;  // memory being released

// No single block may be larger than this, so a size plus its guard byte never wraps around.
constexpr size_t kQuvDefaultMaxBlock = size_t{1} << 30;
// The largest block QuvAlloc hands out (kQuvDefaultMaxBlock unless a test lowered it); larger requests
// fail as an exhausted heap would.
size_t QuvMaxBlock();

struct BlockInfo {
    BlockInfo* next;  // the next older record
    uint8_t* pb;      // first byte of the block
    size_t size;      // bytes the caller asked for, guard byte not counted
    int bReferenced;  // mark of the reference check
};

// Newest record first.
extern BlockInfo* g_BlockInfoList;

int QuvAlloc(void** pptr, size_t size);
// QuvAlloc for a caller that writes every byte of the block at once (a read or a decode into it): the
// block is taken without the new-memory fill, which would only be overwritten. The caller fills what
// it did not write with kQuvNewFill, so the block reads as QuvAlloc's would.
int QuvAllocToOverwrite(void** pptr, size_t size);
int QuvFree(void* pb);
int QuvResize(void** ppb, size_t sizeNew);
size_t QuvBlockSize(const void* pb);
void QuvClearMarks();
void QuvMarkBlock(const void* p);
void QuvCheckMarks();
int QuvCheckRange(const void* pb, size_t size);
size_t QuvProbeFree();
int QuvTrackBlock(void* pbNew, size_t sizeNew);
void QuvUntrackBlock(void* pb);
void QuvRetrackBlock(void* pbOld, void* pbNew, size_t sizeNew);
BlockInfo* QuvFindBlock(const void* p);

template <class T>
int QuvAlloc(T** pptr, size_t size) {
    void* p = nullptr;
    int ok = QuvAlloc(pptr ? &p : nullptr, size);
    if (pptr)
        *pptr = static_cast<T*>(p);
    return ok;
}

template <class T>
int QuvAllocToOverwrite(T** pptr, size_t size) {
    void* p = nullptr;
    int ok = QuvAllocToOverwrite(pptr ? &p : nullptr, size);
    if (pptr)
        *pptr = static_cast<T*>(p);
    return ok;
}

template <class T>
int QuvResize(T** ppb, size_t sizeNew) {
    if (!ppb)
        return QuvResize(static_cast<void**>(nullptr), sizeNew);
    void* p = *ppb;
    int ok = QuvResize(&p, sizeNew);
    *ppb = static_cast<T*>(p);
    return ok;
}
