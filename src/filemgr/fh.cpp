/*
 * Maps small integer handles onto FilexHandle records, which a table owns through unique_ptr and
 * which grows only as numbers are handed out. Numbers go out in order from 0 until kFhSlots have
 * been used; after that, the lowest empty slot is reused. A failed open takes no slot, and a close
 * empties the slot so that its number can come back.
 */
#include <memory>
#include <vector>

#include "filemgr/filemgr.h"
#include "filemgr/filemgr_test.h"

namespace {

// The slots handed out so far (at most kFhSlots): a short table is all most runs touch, and all
// there is to go through at exit.
std::vector<std::unique_ptr<FilexHandle>> g_FhTable;
int g_FhNext = 0;

FilexHandle* Slot(int number) {
    if (number < 0 || static_cast<size_t>(number) >= g_FhTable.size())
        return nullptr;
    return g_FhTable[static_cast<size_t>(number)].get();
}

using OpenFn = FileResult (*)(const char*, FilexHandle*, int);

// FhNewSlot only proposes a number. The slot is filled, and the counter moved on, only after the
// open succeeds, so a failure leaves the table unchanged.
int OpenInto(const char* name, int flags, OpenFn open) {
    int number = FhNewSlot();
    if (number < 0)
        return -1;
    auto record = std::make_unique<FilexHandle>();
    if (open(name, record.get(), flags | kOpenBinary) != kFileOk)
        return -1;
    if (g_FhTable.size() <= static_cast<size_t>(number))
        g_FhTable.resize(static_cast<size_t>(number) + 1);
    g_FhTable[static_cast<size_t>(number)] = std::move(record);
    // A reused number lies below g_FhNext and leaves the counter alone.
    if (number == g_FhNext)
        ++g_FhNext;
    return number;
}

}  // namespace

int FhNewSlot() {
    // Numbers are not reused until every one has been handed out once.
    if (g_FhNext < kFhSlots)
        return g_FhNext;
    // Once every number has been handed out, a linear scan finds the lowest freed slot; the result
    // is -1 when every slot is open.
    for (size_t i = 0; i < g_FhTable.size(); ++i)
        if (!g_FhTable[i])
            return static_cast<int>(i);
    return -1;
}

int FhOpen(const char* name, int flags) {
    if (flags & kOpenCreate)
        return FhCreate(name, flags);
    return OpenInto(name, flags, FilexOpen);
}

int FhCreate(const char* name, int flags) {
    return OpenInto(name, flags, FilexCreate);
}

// An out-of-range number gives -1, a never-used or already closed slot gives 0, and a closed
// handle gives its own number, so closing handle 0 also returns 0.
int FhClose(int number) {
    if (number < 0 || number >= kFhSlots)
        return -1;
    if (static_cast<size_t>(number) >= g_FhTable.size())
        return 0;
    auto& slot = g_FhTable[static_cast<size_t>(number)];
    if (!slot)
        return 0;
    FilexClose(slot.get());
    slot.reset();
    return number;
}

int FhRead(int number, void* buffer, int count) {
    FilexHandle* h = Slot(number);
    return h ? FilexRead(h, buffer, count) : -1;
}

int FhWrite(int number, const void* buffer, int count) {
    FilexHandle* h = Slot(number);
    return h ? FilexWrite(h, buffer, count) : -1;
}

int64_t FhSeek(int number, int64_t offset, int whence) {
    FilexHandle* h = Slot(number);
    return h ? FilexSeek(h, offset, whence) : -1;
}

// Each slot is closed through FhClose, which releases its file and decoded buffer before the table
// is cleared.
void FhResetTable() {
    for (size_t i = 0; i < g_FhTable.size(); ++i) FhClose(static_cast<int>(i));
    g_FhTable.clear();
    g_FhNext = 0;
}
