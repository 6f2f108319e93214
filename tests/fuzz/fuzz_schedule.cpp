// Any bytes as the files the script loaders bring into their buffers, found by name as stored members,
// packed members or plain files: the schedule file, then a few visits that pick from it with op 0x1A;
// a list file; an event file with a day's file appended behind it; a message file. A loader never writes more
// than its buffer holds nor more than the file gives, a short file leaves the rest of the buffer as it was,
// the sizes it reports are what it read, and every pick stays inside the table and ends at a label or on the
// no-event instruction.
#include <algorithm>
#include <cstring>

#include "fuzz_files.h"
#include "script/schedule.h"
#include "script/script.h"

namespace {

constexpr const char* kTarget = "schedule";
constexpr uint8_t kStale = 0xC5;

// Label 0x10: op 0x1A with its no-event instruction (a jump to label 0x01), then a few event labels.
const uint8_t kScript[] = {0xFE, 0x10, 0x1A, 0x37, 0x01, 0x00, 0xFF, 0xFE, 0x01, 0xFF, 0xFE,
                           0xFD, 0xFF, 0xFE, 0x00, 0xFF, 0xFE, 0x97, 0xFF, 0xFE, 0xC9, 0xFF};

bool Holds(const uint8_t* at, const fuzz::Bytes& file, size_t n) {
    return n == 0 || std::memcmp(at, file.data(), n) == 0;
}

bool AllAre(const uint8_t* from, const uint8_t* to, uint8_t v) {
    static const std::vector<uint8_t> same[2] = {std::vector<uint8_t>(kTextBufferBytes, kStale),
                                                 std::vector<uint8_t>(kTextBufferBytes, 0)};
    const std::vector<uint8_t>& ref = same[v == kStale ? 0 : 1];
    return v == ref[0] && std::memcmp(from, ref.data(), static_cast<size_t>(to - from)) == 0;
}

// The buffers stay made from one input to the next, as they do in the game; only what the loaders
// look at is put back.
bool FreshScriptBuffer() {
    if (!EnsureScriptBuffer())
        return false;
    g_ScriptBuffer = ScriptBufferStorage();
    g_ScriptBufferSize = kTextBufferBytes;
    g_ScriptFileSize = 0;
    g_ScriptPc = 0;
    g_ScriptRunPos = 0;
    g_ScriptState = kScriptRunning;
    g_EventReturnPtr = -1;
    return true;
}

void Schedule(const fuzz::Bytes& file, const uint8_t* head) {
    if (!FreshScriptBuffer())
        return;
    // A fresh buffer, as a game's first load finds it: labels are looked for in the whole buffer, so
    // an earlier input's bytes behind the script would make this one's picks depend on it.
    std::memset(ScriptBufferStorage(), 0, kTextBufferBytes);
    std::memcpy(ScriptBufferStorage(), kScript, sizeof kScript);
    g_ScriptFileSize = sizeof kScript;
    std::memset(g_ScheduleTable, kStale, sizeof g_ScheduleTable);
    LoadScheduleFile("P_SCHED.DAT");
    const size_t n = std::min(file.size(), sizeof g_ScheduleTable);
    fuzz::Check(Holds(g_ScheduleTable, file, n) &&
                    AllAre(g_ScheduleTable + n, g_ScheduleTable + sizeof g_ScheduleTable, kStale),
                kTarget, "the schedule table is not the file's bytes and the old ones behind them");
    std::memset(&g_SaveBlock, 0, sizeof g_SaveBlock);
    g_SaveBlock.StoryFlags[0] = head[0] & kFlagSecondMap;
    g_SaveBlock.StoryFlags[7] = head[0] & 1;
    g_SaveBlock.StoryFlags[12] = (head[0] >> 2) & 1;
    g_CurrentArea = static_cast<int8_t>(head[1]);
    g_Calendar.Hour = head[2] % 24;
    g_Calendar.Minute = head[3] % 60;
    g_ScriptVars[7] = head[4];
    g_EventRun = g_NoEventRun = g_SharedLatch = 0;
    for (int visit = 0; visit < 4; ++visit) {
        g_ScriptPc = 2;
        RunScript();
        fuzz::Check(g_ScriptPc <= g_ScriptBufferSize, kTarget, "a pick left the script buffer");
        g_Calendar.Minute = (g_Calendar.Minute + 25) % 60;
        g_ScriptVars[7] += 3;
    }
}

void List(const fuzz::Bytes& file) {
    if (g_ListBuffer)
        std::memset(g_ListBuffer, kStale, kTextBufferBytes);
    const bool fresh = !g_ListBuffer;
    LoadListFile("PL123.LST");
    if (!g_ListBuffer)
        return;
    const size_t n = std::min<size_t>(file.size(), kTextBufferBytes);
    fuzz::Check(Holds(g_ListBuffer, file, n) &&
                    AllAre(g_ListBuffer + n, g_ListBuffer + kTextBufferBytes, fresh ? 0 : kStale),
                kTarget, "the list buffer is not the file and the bytes that were there behind it");
}

void Events(const fuzz::Bytes& main, const fuzz::Bytes& day) {
    if (!FreshScriptBuffer())
        return;
    uint8_t* buf = ScriptBufferStorage();
    std::memset(buf, kStale, kTextBufferBytes);
    LoadEventFile("P_MAIN.DAT");
    const size_t m = std::min<size_t>(main.size(), kTextBufferBytes);
    fuzz::Check(g_ScriptFileSize == m && Holds(buf, main, m), kTarget,
                "the main event file's size is not what was read");
    OpAppendEventFile("P_402.DAT");
    const size_t d = std::min<size_t>(day.size(), kTextBufferBytes - m);
    fuzz::Check(g_ScriptFileSize == m && g_ScriptBuffer == buf && g_ScriptBufferSize == kTextBufferBytes,
                kTarget, "an appended file changed the main file's size or the buffer");
    fuzz::Check(
        Holds(buf, main, m) && Holds(buf + m, day, d) && AllAre(buf + m + d, buf + kTextBufferBytes, kStale),
        kTarget, "the appended file is not right behind the main file");
    // A second main file replaces the first whole.
    LoadEventFile("P_402.DAT");
    fuzz::Check(g_ScriptFileSize == std::min<size_t>(day.size(), kTextBufferBytes), kTarget,
                "a reload's size is not its own");
}

// The message file as the typewriter finds it: in the loaders' buffer, the whole buffer searchable,
// the bytes of an earlier, longer file behind a short one.
void Messages(const fuzz::Bytes& file) {
    if (uint8_t* storage = MessageBufferStorage())
        std::memset(storage, kStale, kTextBufferBytes);
    const bool fresh = !MessageBufferStorage();
    g_MessageBuffer = nullptr;
    LoadMessageFile("P_MAIN.MSG");
    const uint8_t* buf = MessageBufferStorage();
    if (!buf)
        return;
    const size_t n = std::min<size_t>(file.size(), kTextBufferBytes);
    fuzz::Check(g_MessageBuffer == buf && g_MessageBufferSize == kTextBufferBytes && Holds(buf, file, n) &&
                    AllAre(buf + n, buf + kTextBufferBytes, fresh ? 0 : kStale),
                kTarget, "the message buffer is not the file and the bytes that were there behind it");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::SetUp();
    return 0;
}

// Input: where the files lie, the picker's state {flags, area, hour, minute, variable 7}, then the
// pieces behind 16-bit lengths: the schedule file, the list file, the main and the day's event files.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 6)
        return 0;
    fuzz::Pieces in(data, size);
    const fuzz::Where where = fuzz::WhereFrom(in.Byte());
    uint8_t head[5];
    for (uint8_t& b : head) b = in.Byte();
    const fuzz::Bytes schedule = in.Next(), list = in.Next(), main = in.Next(), day = in.Rest();
    {
        fuzz::Stage stage(
            {{"P_SCHED.DAT", schedule}, {"PL123.LST", list}, {"P_MAIN.DAT", main}, {"P_402.DAT", day}},
            where);
        Schedule(schedule, head);
        List(list);
        Events(main, day);
    }
    {
        // The same bytes as the message file.
        fuzz::Stage stage({{"P_MAIN.MSG", main}}, where);
        Messages(main);
    }
    return 0;
}
