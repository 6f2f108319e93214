// The event picker over small schedules: the half-hour slot, both passes, the shared decrement, the
// late forcing, the fallback row, the run counters and the no-event instruction; then the event
// handlers' variants, alone and behind a pick.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "script/schedule.h"
#include "unit/script_test_util.h"

namespace {

// The label the fixture's no-event instruction jumps to. A visit that picks nothing lands here.
constexpr int kNoEvent = 0x01;  // where the fixture's no-event instruction goes
// The label a visit lands on once the day is over: 20:00 on the first map, 18:30 on the second.
constexpr int kDayOver = 0xFD;
constexpr int kCancelled = -2;  // RunEventHandler put the run back on the no-event instruction
// The fixture's op 0x1A stands at offset 2 (behind label 0x10); its no-event instruction ends at 6.
constexpr uint32_t kPickAt = 2;
// End of the no-event instruction. A take records this as g_EventReturnPtr.
constexpr int32_t kReturnAt = 6;

// Sets bit s - 1 for each slot from first to last inclusive. Slots(5, 5) is 0x10, Slots(1, 24) is
// 0xFFFFFF, and first > last gives 0.
uint32_t Slots(int first, int last) {
    uint32_t m = 0;
    for (int s = first; s <= last; ++s) m |= 1u << (s - 1);
    return m;
}

// One schedule cell with its state, lock and 16-bit handler number. Put writes the handler into
// bytes 5 and 6, low byte first.
struct Entry {
    int row, column;
    uint32_t mask;
    uint8_t state, lock;
    uint16_t handler;
};

// Each test runs the picker op from a small script in which every reachable label is followed by
// an end byte, so the stop position names the label reached.
class Picker : public scripttest::ScriptTest {
  protected:
    void SetUp() override {
        ScriptTest::SetUp();
        // Month 4, day 2, 10:00, on which every test then sets its own hour and minute.
        g_Calendar = {4, 2, 10, 0, 1, 0};
        // Op 0x1A with a three-byte no-event instruction that goes to label 0x01, and every label a
        // handler can reach, each an end byte alone, so the label a run ends at says where it went.
        std::string src = "label 0x10\nPickEvent\nOpGotoOffset 0x01, 0\nend\n";
        // 0x00, the no-event label, the day-over label, and the whole 0x97-0xD2 range that the
        // handler test at the end requires of every handler label.
        std::vector<int> labels = {0x00, kNoEvent, kDayOver};
        for (int l = 0x97; l <= 0xD2; ++l) labels.push_back(l);
        for (int l : labels) {
            char line[32];
            // Each label has an end byte directly after it, which is the layout Landed looks for.
            std::snprintf(line, sizeof line, "label 0x%02X\nend\n", l);
            src += line;
        }
        scripttest::LoadMain(scripttest::Asm(src));
    }

    // Writes through the ScheduleEntry reach the table, since later ScheduleAt calls read them
    // back. Bytes not named here are left as they were.
    static void Put(const Entry& e) {
        ScheduleEntry s = ScheduleAt(e.row, e.column);
        s.SetSlotMask(e.mask);
        s.State() = e.state;
        s.Lock() = e.lock;
        s.bytes[5] = static_cast<uint8_t>(e.handler);
        s.bytes[6] = static_cast<uint8_t>(e.handler >> 8);
    }
    // Only the count bits of State, without the flag bits.
    static int Count(int row, int column) { return ScheduleAt(row, column).State() & kScheduleCountMask; }

    // The label the run stands at after it stopped, -1 when it stopped elsewhere.
    static int Landed() {
        // A stop at an end byte whose two preceding bytes are the label marker and a number gives
        // that number. Any other stop gives -1.
        const uint32_t at = g_ScriptRunPos;
        if (at >= 2 && at < g_ScriptBufferSize && g_ScriptBuffer[at] == script::kEndByte &&
            g_ScriptBuffer[at - 2] == script::kLabelMarker)
            return g_ScriptBuffer[at - 1];
        return -1;
    }

    // Op 0x1A of area `area` at hour:minute, run as the interpreter runs it.
    static int Visit(int area, int hour, int minute) {
        g_CurrentArea = area;
        g_Calendar.Hour = hour;
        g_Calendar.Minute = minute;
        // Starts the run at the picker op, so the no-event instruction follows it just as it does
        // in the script.
        g_ScriptPc = kPickAt;
        RunScript();
        return Landed();
    }
};

// ---- the slot and the entry tests -------------------------------------------------------------------

TEST_F(Picker, TheHalfHourSlotAndTheMaskBitItTests) {
    // Slot 1 starts at 8:00 and each half hour adds one. 12:30 is 4 × 2 + 1 + 1 = 10, and 20:00 is
    // 25. Before 8:00 the cases give 7:10 slot 1 and 7:40 slot 2.
    struct Case {
        int hour, minute;
        int slot;
    } cases[] = {
        {8, 0, 1}, {8, 29, 1}, {8, 30, 2}, {12, 30, 10}, {19, 45, 24}, {7, 40, 2}, {7, 10, 1}, {20, 0, 25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.hour << ":" << c.minute);
        g_Calendar.Hour = c.hour;
        g_Calendar.Minute = c.minute;
        EXPECT_EQ(CurrentHalfHour(), c.slot);
        ScheduleEntry e = ScheduleAt(0, 0);
        // For slots 1-24 only that slot's bit passes. Slot 25 has no bit, so even a full day's
        // mask fails.
        if (c.slot <= 24) {
            e.SetSlotMask(Slots(c.slot, c.slot));
            EXPECT_TRUE(IsAvailableNow(e, CurrentHalfHour()));
            e.SetSlotMask(Slots(1, 24) & ~Slots(c.slot, c.slot));
        } else {
            e.SetSlotMask(Slots(1, 24));
        }
        EXPECT_FALSE(IsAvailableNow(e, CurrentHalfHour()));
    }
    ScheduleEntry e = ScheduleAt(0, 0);
    // Slots 0 and 25 are outside 1-24 and fail with all 24 bits set.
    e.SetSlotMask(0xFFFFFF);
    EXPECT_FALSE(IsAvailableNow(e, 0));
    EXPECT_FALSE(IsAvailableNow(e, 25));
}

// 18:30 is slot 22. Bits for slots 1-22 count and 23 and up do not. At 21:00, past slot 24, every
// bit counts.
TEST_F(Picker, WasAvailableTodayLooksAtTheSlotsUpToNow) {
    struct Case {
        uint32_t mask;
        int hour, minute;
        bool want;
    } cases[] = {
        {Slots(5, 5), 18, 30, true},    // 10:00 seen at 18:30
        {Slots(22, 22), 18, 30, true},  // the current half hour counts
        {Slots(23, 23), 18, 30, false},
        {Slots(21, 21), 18, 30, true},
        {Slots(24, 24), 18, 30, false},  // later in the evening
        {Slots(24, 24), 21, 0, true},    // after the last slot every bit counts
        {0, 19, 45, false},
    };
    for (const Case& c : cases) {
        g_Calendar.Hour = c.hour;
        g_Calendar.Minute = c.minute;
        ScheduleEntry e = ScheduleAt(3, 3);
        e.SetSlotMask(c.mask);
        EXPECT_EQ(WasAvailableToday(e), c.want) << std::hex << c.mask << std::dec << " at " << c.hour;
    }
}

// In these cases the coin is up exactly when variable 7 is odd. Values 14, 15, 16 and -1 give
// start entries 0, 1, 0 and 1.
TEST_F(Picker, TheStartEntryAndTheCoinComeFromVariableSeven) {
    struct Case {
        int32_t var7;
        int start;
        bool coin;
    } cases[] = {{0, 0, false}, {5, 5, true},   {13, 13, true}, {14, 0, false},
                 {15, 1, true}, {16, 0, false}, {-1, 1, true}};
    for (const Case& c : cases) {
        g_ScriptVars[7] = c.var7;
        EXPECT_EQ(PickStartEntry(), c.start) << c.var7;
        EXPECT_EQ(CoinFlip(), c.coin) << c.var7;
    }
}

// ---- one visit over a table of schedules --------------------------------------------------------------

struct VisitCase {
    const char* what;
    std::vector<Entry> entries;
    int area, hour, minute;
    int32_t var7;
    // Run counters and the shared latch as they stand when the visit begins.
    uint8_t eventRun, noEventRun, latch;
    // When set, kFlagSecondMap is set in StoryFlags[0] before the visit.
    bool secondMap;
    int label;                 // where the run went
    std::vector<Entry> after;  // entries whose State and Lock the visit left so (mask and handler unused)
};

// Lets gtest name a failing case by its description instead of dumping the struct's bytes.
void PrintTo(const VisitCase& c, std::ostream* os) {
    *os << c.what;
}

class PickerVisit : public Picker, public testing::WithParamInterface<VisitCase> {};

constexpr uint8_t kPlain1 = 0x01, kPlain2 = 0x02;
// Shared state with counts of 1 and 2.
constexpr uint8_t kShared1 = kScheduleShared | 1, kShared2 = kScheduleShared | 2;
constexpr uint8_t kPriority2 = kSchedulePriority | 2;
constexpr uint8_t kNoLate1 = kScheduleNoLateForce | 1;  // kept out of the first pass, plain later
const uint32_t k10 = Slots(5, 5);                       // 10:00-10:29
// Every slot from 8:00 to 19:59.
const uint32_t kAllDay = Slots(1, 24);

const VisitCase kVisits[] = {
    {"a Priority entry with Lock 3 is taken in the first pass, its count kept",
     {{2, 4, k10, kPriority2, 3, 7}},
     2,
     10,
     0,
     0,
     0,
     0,
     0,
     false,
     0x9F,
     {{2, 4, 0, kPriority2, 3, 0}}},
    {"a plain entry with Lock 3 is not taken",
     {{2, 4, k10, kPlain2, 3, 0}},
     2,
     10,
     0,
     0,
     0,
     0,
     0,
     false,
     kNoEvent,
     {{2, 4, 0, kPlain2, 3, 0}}},
    {"Priority entry 3 before plain entry 5",
     {{2, 5, k10, kPlain1, 0, 0}, {2, 3, k10, kPriority2, 0, 7}},
     2,
     10,
     0,
     5,
     0,
     0,
     0,
     false,
     0x9F,
     {{2, 5, 0, kPlain1, 0, 0}}},
    {"a plain entry hands over its count and loses one",
     {{2, 0, k10, 3, 0, 126}},
     2,
     10,
     5,
     0,
     0,
     0,
     0,
     false,
     0xC7,
     {{2, 0, 0, 2, 0, 0}}},
    {"an entry outside its half hour is not taken",
     {{2, 0, Slots(6, 24), kPlain1, 0, 0}},
     2,
     10,
     29,
     0,
     0,
     0,
     0,
     false,
     kNoEvent,
     {}},
    {"the second pass begins at entry 5 for variable 7 = 5",
     {{2, 0, k10, kNoLate1, 0, 0}, {2, 1, k10, kNoLate1, 0, 1}, {2, 5, k10, kNoLate1, 0, 2}},
     2,
     10,
     0,
     5,
     0,
     0,
     0,
     false,
     0xA2,
     {{2, 5, 0, kScheduleNoLateForce, 0, 0}}},
    {"... at entry 0 for 14",
     {{2, 0, k10, kNoLate1, 0, 0}, {2, 1, k10, kNoLate1, 0, 1}, {2, 5, k10, kNoLate1, 0, 2}},
     2,
     10,
     0,
     14,
     0,
     0,
     0,
     false,
     0x97,
     {}},
    {"... at entry 1 for 15",
     {{2, 0, k10, kShared1, 0, 0}, {2, 1, k10, kNoLate1, 0, 1}, {2, 5, k10, kNoLate1, 0, 2}},
     2,
     10,
     0,
     15,
     0,
     0,
     0,
     false,
     0x9E,
     {}},
    {"the second pass wraps from entry 13 to entry 0",
     {{2, 2, k10, kNoLate1, 0, 4}},
     2,
     10,
     0,
     12,
     0,
     0,
     0,
     false,
     0xAE,
     {}},
    {"a locked or used-up entry is no candidate",
     {{2, 1, k10, kNoLate1, 2, 0}, {2, 2, k10, kScheduleNoLateForce, 0, 1}, {2, 3, k10, kNoLate1, 0, 2}},
     2,
     10,
     0,
     1,
     0,
     0,
     0,
     false,
     0xA2,
     {}},
    {"before 18:00, no latch, no misses, no coin: a Shared candidate ends the pass without a pick",
     {{2, 1, k10, kShared1, 0, 0}, {2, 2, k10, kNoLate1, 0, 1}},
     2,
     10,
     0,
     0,
     0,
     0,
     0,
     false,
     kNoEvent,
     {{2, 1, 0, kShared1, 0, 0}, {2, 2, 0, kNoLate1, 0, 0}}},
    {"... the coin takes it",
     {{2, 1, k10, kShared1, 0, 0}, {2, 2, k10, kNoLate1, 0, 1}},
     2,
     10,
     0,
     1,
     0,
     0,
     0,
     false,
     0x97,
     {{2, 1, 0, kScheduleShared, 0, 0}}},
    {"... the latch takes it", {{2, 1, k10, kShared1, 0, 0}}, 2, 10, 0, 0, 0, 0, 0xFF, false, 0x97, {}},
    {"... two misses in a row take it", {{2, 1, k10, kShared1, 0, 0}}, 2, 10, 0, 0, 0, 2, 0, false, 0x97, {}},
    {"... one miss does not", {{2, 1, k10, kShared1, 0, 0}}, 2, 10, 0, 0, 0, 1, 0, false, kNoEvent, {}},
    {"... from 18:00 it is taken",
     {{2, 1, Slots(21, 21), kShared1, 0, 0}},
     2,
     18,
     0,
     0,
     0,
     0,
     0,
     false,
     0x97,
     {}},
    {"a count-up entry hands over selector 0 and counts up",
     {{2, 0, k10, kScheduleCountUp | 4, 0, 126}},
     2,
     10,
     0,
     0,
     0,
     0,
     0,
     false,
     0x00,
     {{2, 0, 0, kScheduleCountUp | 5, 0, 0}}},
    {"a count-up entry at 15 stays at 15",
     {{2, 0, k10, kScheduleCountUp | 15, 0, 0}},
     2,
     10,
     0,
     0,
     0,
     0,
     0,
     false,
     0x00,
     {{2, 0, 0, kScheduleCountUp | 15, 0, 0}}},
    {"a shared pick in column 4 lowers every Shared entry of the column, available or locked or not",
     {{2, 4, k10, kShared2, 0, 126},
      {9, 4, 0, kShared1, 7, 0},
      {30, 4, 0, kShared1, 0, 0},
      {31, 4, 0, kShared1, 0, 0},
      {5, 4, 0, kPlain1, 0, 0},
      {6, 5, 0, kShared1, 0, 0}},
     2,
     10,
     0,
     1,
     0,
     0,
     0,
     false,
     0xC8,
     {{2, 4, 0, kShared1, 0, 0},
      {9, 4, 0, kScheduleShared, 7, 0},
      {30, 4, 0, kScheduleShared, 0, 0},
      {31, 4, 0, kShared1, 0, 0},
      {5, 4, 0, kPlain1, 0, 0},
      {6, 5, 0, kShared1, 0, 0}}},
    {"on the second map the shared decrement covers rows 0-8 only",
     {{2, 4, k10, kShared2, 0, 126}, {8, 4, 0, kShared1, 0, 0}, {9, 4, 0, kShared1, 0, 0}},
     2,
     10,
     0,
     1,
     0,
     0,
     0,
     true,
     0xC8,
     {{8, 4, 0, kScheduleShared, 0, 0}, {9, 4, 0, kShared1, 0, 0}}},
    {"at 18:30 an empty row forces another area's Shared entry seen today, booked as shared",
     {{5, 4, k10, kShared1 | kScheduleNoLateForce, 0, 0},
      {7, 4, k10, kShared2, 0, 126},
      {9, 4, 0, kShared1, 3, 0},
      {7, 2, Slots(23, 23), kShared1, 0, 0}},
     2,
     18,
     30,
     0,
     0,
     0,
     0,
     false,
     0xC8,
     {{5, 4, 0, kScheduleShared | kScheduleNoLateForce, 0, 0},
      {7, 4, 0, kShared1, 0, 0},
      {9, 4, 0, kScheduleShared, 3, 0},
      {7, 2, 0, kShared1, 0, 0}}},
    {"late forcing passes over an entry not yet seen today",
     {{7, 2, Slots(23, 23), kShared1, 0, 0}},
     2,
     18,
     30,
     0,
     0,
     0,
     0,
     false,
     kNoEvent,
     {{7, 2, 0, kShared1, 0, 0}}},
    {"late forcing finds nothing from area 21 on",
     {{7, 4, k10, kShared2, 0, 126}},
     21,
     18,
     30,
     0,
     0,
     0,
     0,
     false,
     kNoEvent,
     {{7, 4, 0, kShared2, 0, 0}}},
    {"the second map forces nothing late",
     {{3, 4, k10, kShared2, 0, 126}},
     2,
     19,
     10,
     0,
     0,
     2,
     0,
     true,
     kNoEvent,
     {}},
    {"the second map at 19:10 picks from the row as usual",
     {{2, 0, Slots(23, 23), kPlain1, 0, 0}},
     2,
     19,
     10,
     0,
     0,
     0,
     0,
     true,
     0x97,
     {}},
    {"the second map has no fallback",
     {{31, 0, kAllDay, kPlain1, 0, 0}},
     2,
     10,
     0,
     0,
     0,
     2,
     0,
     true,
     kNoEvent,
     {}},
    {"after two misses the fallback candidate is taken as plain, Shared or not",
     {{31, 3, k10, kShared2, 0, 126}},
     2,
     10,
     0,
     2,
     0,
     2,
     0,
     false,
     0xC8,
     {{31, 3, 0, kShared1, 0, 0}}},
    {"the fallback scan begins at the start entry and its candidate may decline",
     {{31, 3, k10, kPlain1, 0, 0}, {31, 5, k10, kPlain1, 0, 1}},
     2,
     10,
     0,
     4,
     0,
     0,
     0,
     false,
     kNoEvent,
     {{31, 3, 0, kPlain1, 0, 0}, {31, 5, 0, kPlain1, 0, 0}}},
    {"... and the coin takes it",
     {{31, 3, k10, kPlain1, 0, 0}, {31, 5, k10, kPlain1, 0, 1}},
     2,
     10,
     0,
     5,
     0,
     0,
     0,
     false,
     0x9E,
     {{31, 3, 0, kPlain1, 0, 0}, {31, 5, 0, 0, 0, 0}}},
    {"after two events in a row the fallback row is not consulted",
     {{31, 0, kAllDay, kPlain1, 0, 0}},
     2,
     10,
     0,
     1,
     2,
     0,
     0,
     false,
     kNoEvent,
     {{31, 0, 0, kPlain1, 0, 0}}},
    {"rows 21-30 pick in their passes",
     {{25, 6, k10, kPlain1, 0, 2}},
     25,
     10,
     0,
     0,
     0,
     0,
     0,
     false,
     0xA2,
     {}},
    {"rows 21-30 have no fallback",
     {{31, 0, kAllDay, kPlain1, 0, 0}},
     25,
     10,
     0,
     0,
     0,
     2,
     0,
     false,
     kNoEvent,
     {}},
    {"the first map's day is over at 20:00",
     {{2, 0, kAllDay, kPlain1, 0, 0}},
     2,
     20,
     0,
     0,
     0,
     0,
     0,
     false,
     kDayOver,
     {{2, 0, 0, kPlain1, 0, 0}}},
    {"the second map's day is over at 18:30",
     {{2, 0, kAllDay, kPlain1, 0, 0}},
     2,
     18,
     30,
     0,
     0,
     0,
     0,
     true,
     kDayOver,
     {{2, 0, 0, kPlain1, 0, 0}}},
};

TEST_P(PickerVisit, TakesTheEntryTheRulesName) {
    const VisitCase& c = GetParam();
    // Entries go in first, then the counters are set directly, so each case starts from its own
    // run lengths.
    for (const Entry& e : c.entries) Put(e);
    g_ScriptVars[7] = c.var7;
    g_EventRun = c.eventRun;
    g_NoEventRun = c.noEventRun;
    g_SharedLatch = c.latch;
    if (c.secondMap)
        g_SaveBlock.StoryFlags[0] |= kFlagSecondMap;
    EXPECT_EQ(Visit(c.area, c.hour, c.minute), c.label);
    for (const Entry& e : c.after) {
        SCOPED_TRACE(testing::Message() << "row " << e.row << " column " << e.column);
        // Only State and Lock are compared. The mask and handler given in `after` are ignored.
        EXPECT_EQ(ScheduleAt(e.row, e.column).State(), e.state);
        EXPECT_EQ(ScheduleAt(e.row, e.column).Lock(), e.lock);
    }
    // The run counters: a take starts a run of events, no event a run of misses, the day's end neither.
    if (c.label == kDayOver) {
        EXPECT_EQ(g_EventRun, c.eventRun);
        EXPECT_EQ(g_NoEventRun, c.noEventRun);
        // Without a take, the return pointer stays at -1.
        EXPECT_EQ(g_EventReturnPtr, -1);
    } else if (c.label == kNoEvent) {
        EXPECT_EQ(g_EventRun, 0);
        EXPECT_EQ(g_NoEventRun, c.noEventRun + 1);
        EXPECT_EQ(g_EventReturnPtr, -1);
    } else {
        EXPECT_EQ(g_EventRun, c.eventRun + 1);
        EXPECT_EQ(g_NoEventRun, 0);
        // A take points the return at the end of the no-event instruction, kReturnAt.
        EXPECT_EQ(g_EventReturnPtr, kReturnAt);
    }
}

INSTANTIATE_TEST_SUITE_P(Schedules, PickerVisit, testing::ValuesIn(kVisits));

// ---- visits in a row ----------------------------------------------------------------------------------

TEST_F(Picker, APlainEntryRunsItsLabelsBackwardsThenStops) {
    // Each take hands the current count to handler 126 as its selector, then lowers it. Count 3
    // gives 0xC7, 2 gives 0xC8 and 1 gives 0xC9, and at 0 nothing is taken.
    Put({4, 2, kAllDay, 3, 0, 126});
    std::vector<int> got;
    for (int i = 0; i < 4; ++i) got.push_back(Visit(4, 9 + i, 0));
    EXPECT_EQ(got, (std::vector<int>{0xC7, 0xC8, 0xC9, kNoEvent}));
    EXPECT_EQ(Count(4, 2), 0);
}

TEST_F(Picker, APriorityEntryWithoutSharedIsTakenAtEveryVisitInItsHalfHours) {
    // Slots 3-6 are 9:00-10:59. The entry is taken at 9 and at 10 without losing its count of 2,
    // and not from 11:00 on.
    Put({4, 2, Slots(3, 6), kPriority2, 0, 7});
    std::vector<int> got;
    for (int hour : {9, 10, 10, 11, 12}) got.push_back(Visit(4, hour, 0));
    EXPECT_EQ(got, (std::vector<int>{0x9F, 0x9F, 0x9F, kNoEvent, kNoEvent}));
    EXPECT_EQ(Count(4, 2), 2);
}

TEST_F(Picker, TheRunCountersFollowTheVisitsAndWrap) {
    // Two events in a row shut the fallback row out; a miss opens it again.
    Put({4, 0, k10, 2, 0, 7});
    Put({31, 0, kAllDay, kPlain2, 0, 7});
    g_ScriptVars[7] = 1;  // the coin is up
    struct Step {
        int area;
        int label;
        uint8_t eventRun, noEventRun;
    } steps[] = {
        {4, 0x9F, 1, 0}, {4, 0xA0, 2, 0},     {5, kNoEvent, 0, 1}, {5, 0x9F, 1, 0},
        {5, 0xA0, 2, 0}, {5, kNoEvent, 0, 1}, {5, kNoEvent, 0, 2},
    };
    for (const Step& s : steps) {
        EXPECT_EQ(Visit(s.area, 10, 0), s.label);
        EXPECT_EQ(g_EventRun, s.eventRun);
        EXPECT_EQ(g_NoEventRun, s.noEventRun);
    }
    // The miss counter is at its 8-bit top. One more miss brings it back to 0.
    g_NoEventRun = 255;
    EXPECT_EQ(Visit(5, 10, 0), kNoEvent);
    EXPECT_EQ(g_NoEventRun, 0);
    EXPECT_EQ(g_EventRun, 0);
}

// The coin is up and two misses have already happened, so every route to a pick is open, yet an
// empty table still picks nothing.
TEST_F(Picker, AnEmptyTableRunsTheNoEventInstructionEverywhere) {
    g_ScriptVars[7] = 1;
    g_NoEventRun = 2;
    for (int area : {0, 20, 21, 30, 31})
        for (int hour : {8, 12, 18, 19}) EXPECT_EQ(Visit(area, hour, 0), kNoEvent) << area << " " << hour;
}

TEST_F(Picker, AnAreaWithoutARowGetsNoEventAndADebugLine) {
    // A fallback entry that would be taken after two misses. It keeps its count of 2, so the
    // picker does not reach it for these areas.
    Put({31, 0, kAllDay, kPlain2, 0, 1});
    g_NoEventRun = 2;
    for (int area : {32, 200, -1}) {
        EXPECT_EQ(Visit(area, 10, 0), kNoEvent) << area;
        EXPECT_EQ(Count(31, 0), 2);
    }
    EXPECT_EQ(Logged("area 32 has no schedule row"), 1u);
    EXPECT_EQ(Logged("area 200 has no schedule row"), 1u);
}

TEST_F(Picker, ATakeWhoseHandlerCancelsStillBooksThePick) {
    struct Case {
        const char* what;
        uint8_t state;
        uint16_t handler;
        const char* logged;
    } cases[] = {
        {"handler 130 with its story flag set", 3, 130, nullptr},
        {"handler 115 names nothing", 3, 115, "event handler 115 does not exist"},
        {"handler 116 names nothing", 3, 116, "event handler 116 does not exist"},
        {"handler 188 names nothing", 3, 188, "event handler 188 does not exist"},
        {"handler 0x1234 names nothing", 3, 0x1234, "event handler 4660 does not exist"},
        {"a count past handler 7's three labels", 5, 7, "event handler 7 has no label for selector 5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from an empty table. Word 7 bit 1 makes handler 130 cancel, as the flag
        // test below shows.
        std::memset(g_ScheduleTable, 0, sizeof g_ScheduleTable);
        g_SaveBlock.StoryFlags[7] = 1;
        g_EventRun = 0;
        g_NoEventRun = 4;
        g_EventReturnPtr = -1;
        Put({6, 1, k10, c.state, 0, c.handler});
        EXPECT_EQ(Visit(6, 10, 0), kNoEvent);
        // The count still drops by one even though the handler sent the run back to the no-event
        // instruction.
        EXPECT_EQ(Count(6, 1), c.state - 1);
        EXPECT_EQ(g_EventRun, 1);
        EXPECT_EQ(g_NoEventRun, 0);
        EXPECT_EQ(g_EventReturnPtr, kReturnAt);
        if (c.logged) {
            EXPECT_EQ(Logged(c.logged), 1u);
        }
    }
}

// ---- the handlers alone -------------------------------------------------------------------------------

struct HandlerCase {
    uint32_t handler, selector;
    int hour, minute;
    int label;  // or kCancelled
};

TEST_F(Picker, EachHandlerJumpsToItsSelectorsLabelOrCancels) {
    const HandlerCase cases[] = {
        {7, 1, 10, 0, 0xA0},
        {7, 2, 10, 0, 0x9F},
        {7, 3, 10, 0, 0xC9},
        {7, 4, 10, 0, kCancelled},
        {7, 0, 10, 0, 0x00},
        {0, 0, 10, 0, 0x00},
        {0, 1, 10, 0, 0x97},
        {126, 4, 10, 0, 0xC6},
        {126, 1, 10, 0, 0xC9},
        {187, 1, 10, 0, 0xB1},
        {76, 3, 10, 0, 0xA2},
        {151, 3, 10, 0, 0xBD},
        // Hour-selected: the picker's selector does not matter.
        {19, 3, 17, 59, 0x99},
        {19, 0, 18, 0, 0x9A},
        {5, 0, 17, 59, 0xB7},
        {5, 9, 18, 0, 0xBD},
        {25, 1, 16, 59, 0xA6},
        {25, 0, 17, 0, 0xA8},
        {41, 7, 16, 30, 0xA5},
        {41, 0, 17, 0, 0xA7},
        // Numbers without a handler.
        {115, 1, 10, 0, kCancelled},
        {116, 1, 10, 0, kCancelled},
        {188, 1, 10, 0, kCancelled},
        {65535, 1, 10, 0, kCancelled},
    };
    for (const HandlerCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "handler " << c.handler << " selector " << c.selector << " at "
                                        << c.hour << ":" << c.minute);
        g_Calendar.Hour = c.hour;
        g_Calendar.Minute = c.minute;
        // A mark to show that a cancel leaves the run position alone.
        g_ScriptRunPos = 0x40;
        // In-out position. A cancel sets it to kPickAt + 1, which is back on the no-event
        // instruction that follows the op byte.
        uint32_t pos = kReturnAt;
        RunEventHandler(c.handler, c.selector, pos);
        if (c.label == kCancelled) {
            EXPECT_EQ(pos, kPickAt + 1);
            EXPECT_EQ(g_ScriptRunPos, 0x40u);
        } else {
            // A jump leaves the run position just past the label number, with the marker before
            // it.
            EXPECT_EQ(g_ScriptBuffer[g_ScriptRunPos - 1], c.label);
            EXPECT_EQ(g_ScriptBuffer[g_ScriptRunPos - 2], script::kLabelMarker);
        }
    }
}

// Handler 130 cancels only while bit 0x1 of word 7 is set; bit 0x2 alone or word 12 does not.
// Handler 158 cancels only on bit 0x1 of word 12.
TEST_F(Picker, CancellingHandlersCancelOnlyWhileTheirFlagBitIsSet) {
    struct Case {
        uint32_t handler;
        int word;
        uint32_t bits;
        int label;
    } cases[] = {
        {130, 7, 0x1, kCancelled},  {130, 7, 0x3, kCancelled}, {130, 7, 0x2, 0xA9}, {130, 12, 0x1, 0xA9},
        {158, 12, 0x1, kCancelled}, {158, 12, 0x0, 0xC3},      {158, 7, 0x1, 0xC3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "handler " << c.handler << " word " << c.word << " bits " << c.bits);
        // The whole save block is cleared, so only the flag word under test is set.
        std::memset(&g_SaveBlock, 0, sizeof g_SaveBlock);
        g_SaveBlock.StoryFlags[c.word] = c.bits;
        uint32_t pos = kReturnAt;
        RunEventHandler(c.handler, 1, pos);
        if (c.label == kCancelled) {
            EXPECT_EQ(pos, kPickAt + 1);
        } else {
            EXPECT_EQ(g_ScriptBuffer[g_ScriptRunPos - 1], c.label);
        }
    }
}

TEST_F(Picker, UnlockingHandlersLowerTheirLocksAfterTheJump) {
    struct Lock {
        int row, column;
        uint8_t before, after;
    };
    struct Case {
        uint32_t handler;
        int label;
        std::vector<Lock> locks;
    } cases[] = {
        {11, 0x9B, {{4, 9, 1, 0}, {7, 9, 0, 255}, {30, 9, 2, 1}, {31, 9, 1, 1}, {4, 8, 1, 1}}},
        {31, 0xA3, {{0, 6, 1, 0}, {30, 6, 1, 0}, {31, 6, 1, 0}, {31, 5, 1, 1}}},
        {86, 0x9E, {{3, 1, 1, 0}, {31, 1, 1, 1}}},
        {49, 0xA3, {{12, 7, 5, 4}, {31, 7, 5, 5}}},
        {65, 0xAB, {{20, 5, 1, 0}, {31, 5, 1, 1}}},
        {28, 0xA0, {{30, 5, 1, 0}, {29, 5, 1, 1}, {31, 5, 1, 1}}},
        {64, 0xBD, {{16, 3, 1, 0}, {15, 3, 1, 1}, {16, 4, 1, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "handler " << c.handler);
        // Cleared per case, so a lock a case does not list cannot affect it.
        std::memset(g_ScheduleTable, 0, sizeof g_ScheduleTable);
        for (const Lock& l : c.locks) ScheduleAt(l.row, l.column).Lock() = l.before;
        uint32_t pos = kReturnAt;
        RunEventHandler(c.handler, 1, pos);
        EXPECT_EQ(g_ScriptBuffer[g_ScriptRunPos - 1], c.label);
        // Each named lock is lowered by one and wraps in 8 bits, so 0 becomes 255. Entries outside
        // the handler's rows and column keep their lock.
        for (const Lock& l : c.locks)
            EXPECT_EQ(ScheduleAt(l.row, l.column).Lock(), l.after)
                << "row " << l.row << " column " << l.column;
    }
}

TEST_F(Picker, AnUnlockIsInForceForTheEventItStarts) {
    // Handler 86 unlocks column 1 of every area row as its event begins: the entry behind it is picked
    // at the next visit.
    Put({4, 0, k10, kPlain1, 0, 86});
    Put({4, 1, k10, kPlain1, 1, 0});
    // The first visit takes entry 0 through handler 86 (0x9E) and clears entry 1's lock.
    EXPECT_EQ(Visit(4, 10, 0), 0x9E);
    EXPECT_EQ(ScheduleAt(4, 1).Lock(), 0);
    // 10:10 is still slot 5. Entry 0's count is now 0, so entry 1 is taken through handler 0 with
    // selector 1, giving 0x97.
    EXPECT_EQ(Visit(4, 10, 10), 0x97);
}

TEST(EventHandlerTable, EveryHandlerHasItsLabelsInTheEventRange) {
    int handlers = 0;
    for (int n = 0; n < kEventHandlerCount; ++n) {
        const EventHandler& h = EventHandlerTable[n];
        SCOPED_TRACE(n);
        if (h.variant == EventVariant::Empty) {
            // Only numbers 115 and 116 may be empty.
            EXPECT_TRUE(n == 115 || n == 116);
            continue;
        }
        ++handlers;
        const bool byHour = h.variant == EventVariant::ByHour;
        // Exactly handlers 5, 19, 25 and 41 pick by hour.
        EXPECT_EQ(byHour, n == 5 || n == 19 || n == 25 || n == 41);
        if (!byHour) {
            // For handlers not picked by hour, selector 0 jumps to label 0x00.
            EXPECT_EQ(h.labels[0], 0x00);
        }
        EXPECT_GE(h.labelCount, 2);
        EXPECT_LE(h.labelCount, kEventLabelSlots);
        for (int i = byHour ? 0 : 1; i < h.labelCount; ++i) {
            // Every other label must lie in 0x97-0xD2, the range the picker fixture defines, so
            // any jump lands on a label there.
            EXPECT_GE(h.labels[i], 0x97);
            EXPECT_LE(h.labels[i], 0xD2);
        }
    }
    EXPECT_EQ(handlers, 186);
}

}  // namespace
