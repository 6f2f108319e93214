// The event picker of op 0x1A: two passes over the area's row, then the late forcing and the fallback
// row. It draws nothing and never waits; the run goes on in the same frame, at the picked event's
// label or on the no-event instruction behind the opcode.
#include "display/debug.h"
#include "display/state_list.h"
#include "script/menu.h"
#include "script/schedule.h"
#include "script/script.h"

namespace {

constexpr int kNoEventBytes = 3;      // the instruction behind op 0x1A that runs when nothing is picked
constexpr int kAreaRows = 21;         // rows 0-20 belong to places; only they force or fall back
constexpr int kSharedRows = 31;       // every row but the fallback row
constexpr int kSharedRowsSecond = 9;  // the second town's places
constexpr uint8_t kLastSlot = 24;     // 19:30-19:59
constexpr uint8_t kKindBits = 0xF0;   // CountUp, Shared, Priority, NoLateForce
constexpr uint8_t kMaxCount = 15;

// g_PickSlot: the slot of the PickEvent under way, which FallbackPick uses.
#define VELUNOR_PICKER_LOCALS(X) X(uint8_t, g_PickSlot, , 0)
VELUNOR_PICKER_LOCALS(VELUNOR_STATE_DEFINE)

bool SecondMap() {
    return (g_SaveBlock.StoryFlags[0] & kFlagSecondMap) != 0;
}

int CountOf(const ScheduleEntry& e) {
    return e.State() & kScheduleCountMask;
}

bool Eligible(const ScheduleEntry& e, uint8_t slot) {
    return IsAvailableNow(e, slot) && CountOf(e) > 0 && e.Lock() == 0;
}

// A plain take: one count off; the selector is the count before.
uint32_t TakePlain(const ScheduleEntry& e) {
    const uint32_t before = static_cast<uint32_t>(CountOf(e));
    e.State() = static_cast<uint8_t>((e.State() & ~kScheduleCountMask) | (before - 1));
    return before;
}

uint32_t TakeShared(const ScheduleEntry& e, int column) {
    const uint32_t before = static_cast<uint32_t>(CountOf(e));
    DecrementShared(column);
    return before;
}

uint32_t TakeCountUp(const ScheduleEntry& e) {
    const int count = CountOf(e);
    if (count < kMaxCount)
        e.State() = static_cast<uint8_t>((e.State() & ~kScheduleCountMask) | (count + 1));
    return 0;
}

void NoEvent() {
    ++g_NoEventRun;
    g_EventRun = 0;
}

void TakeEvent(const ScheduleEntry& e, uint32_t selector, uint32_t& pos) {
    ++g_EventRun;
    g_NoEventRun = 0;
    pos += kNoEventBytes;
    g_EventReturnPtr = static_cast<int32_t>(pos);
    RunEventHandler(e.Handler(), selector, pos);
}

// First pass: plain entries that are free, and Priority entries whatever their Lock, in entry order.
bool FirstPass(int row, uint8_t slot, SchedulePick* pick) {
    for (int c = 0; c < kScheduleColumns; ++c) {
        const ScheduleEntry e = ScheduleAt(row, c);
        if (!IsAvailableNow(e, slot) || CountOf(e) == 0)
            continue;
        if (e.State() & kKindBits) {
            if (!(e.State() & kSchedulePriority))
                continue;
            *pick = {row, c, TakeShared(e, c)};
            return true;
        }
        if (e.Lock() == 0) {
            *pick = {row, c, TakePlain(e)};
            return true;
        }
    }
    return false;
}

// Second pass: the first free entry from the start entry on decides; a Shared one may still decline.
bool SecondPass(int row, uint8_t slot, SchedulePick* pick) {
    const int start = PickStartEntry();
    for (int i = 0; i < kScheduleColumns; ++i) {
        const int c = (start + i) % kScheduleColumns;
        const ScheduleEntry e = ScheduleAt(row, c);
        if (!Eligible(e, slot))
            continue;
        if (e.State() & kScheduleShared) {
            if (g_Calendar.Hour >= 18 || g_SharedLatch != 0 || g_NoEventRun >= 2 || CoinFlip()) {
                *pick = {row, c, TakeShared(e, c)};
                return true;
            }
            return false;
        }
        *pick = {row, c, (e.State() & kScheduleCountUp) ? TakeCountUp(e) : TakePlain(e)};
        return true;
    }
    return false;
}

bool LateAndFallback(SchedulePick* pick) {
    if (SecondMap())
        return false;
    if (g_Calendar.Hour >= 18 && ForceLateEvent(pick))
        return true;
    if (g_EventRun >= 2)
        return false;
    if (!FallbackPick(pick))
        return false;
    pick->selector = TakePlain(ScheduleAt(pick->row, pick->column));
    return true;
}

}  // namespace

bool IsAvailableNow(const ScheduleEntry& entry, uint8_t slot) {
    if (slot < 1 || slot > kLastSlot)
        return false;
    return (entry.SlotMask() >> (slot - 1)) & 1;
}

bool WasAvailableToday(const ScheduleEntry& entry) {
    const uint8_t slot = CurrentHalfHour();
    const int bits = slot > kLastSlot ? kLastSlot : slot;
    const uint32_t earlier = bits == 0 ? 0 : (1u << bits) - 1;
    return (entry.SlotMask() & earlier) != 0;
}

bool CoinFlip() {
    return (g_ScriptVars[7] & 1) != 0;
}

int PickStartEntry() {
    return static_cast<int>(static_cast<uint32_t>(g_ScriptVars[7]) % 16 % kScheduleColumns);
}

void DecrementShared(int column) {
    const int rows = SecondMap() ? kSharedRowsSecond : kSharedRows;
    for (int r = 0; r < rows; ++r) {
        const ScheduleEntry e = ScheduleAt(r, column);
        if ((e.State() & kScheduleShared) && CountOf(e) > 0)
            --e.State();  // the count is the low nibble and above zero: no borrow from the flags
    }
}

bool ForceLateEvent(SchedulePick* found) {
    if (g_CurrentArea >= kAreaRows)
        return false;
    for (int r = 0; r < kAreaRows; ++r) {
        for (int c = 0; c < kScheduleColumns; ++c) {
            const ScheduleEntry e = ScheduleAt(r, c);
            if (!(e.State() & kScheduleShared) || (e.State() & kScheduleNoLateForce))
                continue;
            if (CountOf(e) == 0 || e.Lock() != 0 || !WasAvailableToday(e))
                continue;
            *found = {r, c, TakeShared(e, c)};
            return true;
        }
    }
    return false;
}

bool FallbackPick(SchedulePick* found) {
    if (g_CurrentArea >= kAreaRows)
        return false;
    const int start = PickStartEntry();
    for (int i = 0; i < kScheduleColumns; ++i) {
        const int c = (start + i) % kScheduleColumns;
        if (!Eligible(ScheduleAt(kScheduleFallbackRow, c), g_PickSlot))
            continue;
        if (g_NoEventRun >= 2 || CoinFlip()) {
            *found = {kScheduleFallbackRow, c, 0};
            return true;
        }
        return false;
    }
    return false;
}

void PickEvent(uint32_t& pos) {
    if (EndOfDayCheck())
        return;  // at label 0xFD; no counter changes
    const uint8_t slot = CurrentHalfHour();
    g_PickSlot = slot;
    const int32_t row = g_CurrentArea;
    if (row < 0 || row >= kScheduleRows) {
        // An area number that only op 0x39 can set has no row: the place gets no event.
        DebugPrint("event picker: area %d has no schedule row, no event", row);
        NoEvent();
        return;
    }
    SchedulePick pick;
    if (FirstPass(row, slot, &pick) || SecondPass(row, slot, &pick) || LateAndFallback(&pick)) {
        TakeEvent(ScheduleAt(pick.row, pick.column), pick.selector, pos);
        return;
    }
    NoEvent();
}

void ResetPickerLocals() {
    VELUNOR_PICKER_LOCALS(VELUNOR_STATE_RESET)
}
