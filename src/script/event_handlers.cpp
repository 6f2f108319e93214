// The event handlers: one handler run over a table of rows, each row a label table and the variant
// that bends it (the hour picks the selector, a jump that also unlocks entries, a story flag that
// cancels the event).
#include "display/debug.h"
#include "script/schedule.h"
#include "script/script.h"

namespace {

constexpr uint32_t kNoEventBytes = 3;

// Back onto the no-event instruction, which then runs as though nothing had been picked. What the
// picker booked stays booked.
void CancelEvent(uint32_t& pos) {
    pos -= kNoEventBytes;
}

uint32_t HourSelector(const EventHandler& h) {
    const bool later = g_Calendar.Hour >= h.hour;
    return later ? 1u - h.selectorBefore : h.selectorBefore;
}

void Unlock(const EventHandler& h) {
    for (int r = h.firstRow; r <= h.lastRow && r < kScheduleRows; ++r)
        --ScheduleAt(r, h.column).Lock();  // 0 wraps to 255, as the byte does
}

}  // namespace

bool GotoEventByTable(uint32_t selector, const EventHandler& handler) {
    const uint32_t index = selector % 65536;
    if (index >= handler.labelCount)
        return false;
    GotoLabel(handler.labels[index]);
    return true;
}

void RunEventHandler(uint32_t number, uint32_t selector, uint32_t& pos) {
    if (number >= kEventHandlerCount || EventHandlerTable[number].variant == EventVariant::Empty) {
        DebugPrint("event handler %u does not exist, no event", number);
        CancelEvent(pos);
        return;
    }
    const EventHandler& h = EventHandlerTable[number];
    switch (h.variant) {
        case EventVariant::ByHour:
            selector = HourSelector(h);
            break;
        case EventVariant::Cancelling:
            if (g_SaveBlock.StoryFlags[h.flagWord] & 1) {
                CancelEvent(pos);
                return;
            }
            break;
        default:
            break;
    }
    if (!GotoEventByTable(selector, h)) {
        // A count raised past the handler's labels (sub-op 0x01 can do it) has no event to run.
        DebugPrint("event handler %u has no label for selector %u, no event", number, selector);
        CancelEvent(pos);
        return;
    }
    if (h.variant == EventVariant::Unlocking)
        Unlock(h);
}
