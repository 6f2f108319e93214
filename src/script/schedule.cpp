/*
 * Finds a schedule entry inside g_ScheduleTable by row and column, and turns the calendar clock
 * into the picker's half-hour slot.
 */
#include "script/schedule.h"

#include "script/script.h"

ScheduleEntry ScheduleAt(int row, int column) {
    return ScheduleEntry{g_ScheduleTable + row * kScheduleRowBytes + column * kScheduleEntryBytes};
}

uint8_t CurrentHalfHour() {
    const int hour = g_Calendar.Hour > 8 ? g_Calendar.Hour : 8;
    // For example, 13:45 gives 1 + 2*5 + 1 = 12, and 7:10 counts as hour 8 and gives 1.
    return static_cast<uint8_t>(1 + 2 * (hour - 8) + (g_Calendar.Minute >= 30 ? 1 : 0));
}
