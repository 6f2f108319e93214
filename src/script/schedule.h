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
