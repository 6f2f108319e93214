// The event schedule: 32 rows of 14 seven-byte entries, as the schedule file holds them, and the
// picker's own state.
#pragma once

#include <cstdint>

constexpr int kScheduleRows = 32;
constexpr int kScheduleColumns = 14;
constexpr int kScheduleEntryBytes = 7;
constexpr int kScheduleRowBytes = kScheduleColumns * kScheduleEntryBytes;  // 98
constexpr int kScheduleFallbackRow = 31;

// The bits of an entry's State byte.
constexpr uint8_t kScheduleCountMask = 0x0F;
constexpr uint8_t kScheduleCountUp = 0x10;
constexpr uint8_t kScheduleShared = 0x20;
constexpr uint8_t kSchedulePriority = 0x40;
constexpr uint8_t kScheduleNoLateForce = 0x80;

// One entry in place in g_ScheduleTable (row 0-31, column 0-13; the caller checks them).
struct ScheduleEntry {
    uint8_t* bytes;
    uint32_t SlotMask() const { return bytes[0] | bytes[1] << 8 | static_cast<uint32_t>(bytes[2]) << 16; }
    void SetSlotMask(uint32_t m) {
        bytes[0] = static_cast<uint8_t>(m);
        bytes[1] = static_cast<uint8_t>(m >> 8);
        bytes[2] = static_cast<uint8_t>(m >> 16);
    }
    uint8_t& State() const { return bytes[3]; }
    uint8_t& Lock() const { return bytes[4]; }
    uint16_t Handler() const { return static_cast<uint16_t>(bytes[5] | bytes[6] << 8); }
};
ScheduleEntry ScheduleAt(int row, int column);

// The half hour of the day: 1 for 8:00-8:29 ... 24 for 19:30-19:59, 25 or more from 20:00; before 8:00
// the hour counts as 8 while the minutes still count. Kept in 8 bits.
uint8_t CurrentHalfHour();

// The picker's state: zero at program start, never saved.
extern uint8_t g_EventRun;
extern uint8_t g_NoEventRun;
extern uint8_t g_SharedLatch;

// ---- the event picker (op 0x1A) ---------------------------------------------------------------------

// Takes an event for the current area and half hour, or none. The three bytes behind the opcode are the
// no-event instruction: a take moves the run past them (into g_EventReturnPtr) and on to the event's
// label; no event leaves the run on them. Past the day's end the run is at label 0xFD.
void PickEvent(uint32_t& pos);

// Whether the entry's mask holds the slot (1-24; false for any other).
bool IsAvailableNow(const ScheduleEntry& entry, uint8_t slot);
// Whether the entry's mask holds any slot of the day before the current one.
bool WasAvailableToday(const ScheduleEntry& entry);
// Bit 0 of script variable 7: the picker's only source of variation.
bool CoinFlip();
// (variable 7 mod 16) mod 14: where the second pass and the fallback scan begin.
int PickStartEntry();
// One count off every Shared entry with a count in the column, over the rows the current map uses.
void DecrementShared(int column);

// An entry a picker step found, and the selector it hands the entry's handler.
struct SchedulePick {
    int row = -1;
    int column = -1;
    uint32_t selector = 0;
};
// After 18:00: the first Shared entry of rows 0-20 that could still have run today; it is booked
// (DecrementShared) before it is returned.
bool ForceLateEvent(SchedulePick* found);
// The fallback row's candidate from the start entry on, taken only after a run of misses or on the
// coin; the caller books it as a plain pick. Uses the slot of the PickEvent that calls it.
bool FallbackPick(SchedulePick* found);

// ---- the event handlers -----------------------------------------------------------------------------

// Every handler is one row of this table: its labels by selector and the variant that bends it.
enum class EventVariant : uint8_t {
    Empty,       // the number names no handler: the pick is cancelled
    Plain,       // the selector's label
    ByHour,      // the selector comes from the hour, not the picker
    Unlocking,   // the selector's label, then one Lock off each entry of a range
    Cancelling,  // while a story-flag bit is set, the no-event instruction runs instead
};

constexpr int kEventHandlerCount = 188;
constexpr int kEventLabelSlots = 5;  // selector 0 and up to four more

struct EventHandler {
    EventVariant variant;
    uint8_t labelCount;  // labels held, entry 0 included
    uint8_t labels[kEventLabelSlots];
    uint8_t hour;            // ByHour: the first hour that takes the later selector
    uint8_t selectorBefore;  // ByHour: the selector before that hour (the other one after it)
    uint8_t firstRow;        // Unlocking: rows firstRow-lastRow of one column
    uint8_t lastRow;
    uint8_t column;
    uint8_t flagWord;  // Cancelling: bit 0 of this story-flag word cancels
};
extern const EventHandler EventHandlerTable[kEventHandlerCount];

// Jumps to the selector's label of the handler; false (nothing moved) when the handler has no label
// for that selector.
bool GotoEventByTable(uint32_t selector, const EventHandler& handler);
// Runs handler `number` for a picked entry. `pos` stands behind the no-event instruction; a cancel
// puts it back on that instruction.
void RunEventHandler(uint32_t number, uint32_t selector, uint32_t& pos);
