// Any schedule table and picker state: the area, the clock, variable 7, the run counters, the latch and
// the map flag from the input, then the table's bytes. A few visits in a row run op 0x1A; the picker
// must stay inside the table and the script, and every visit must end at a label or on the no-event
// instruction.
#include <algorithm>
#include <cstring>

#include "fuzz_common.h"
#include "script/schedule.h"
#include "script/script.h"

namespace {

// Label 0x10: op 0x1A with its no-event instruction (a jump to label 0x01), then a few event labels.
const uint8_t kScript[] = {0xFE, 0x10, 0x1A, 0x37, 0x01, 0x00, 0xFF, 0xFE, 0x01, 0xFF, 0xFE,
                           0xFD, 0xFF, 0xFE, 0x00, 0xFF, 0xFE, 0x97, 0xFF, 0xFE, 0xC9, 0xFF};
constexpr size_t kHead = 9;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::SetUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < kHead)
        return 0;
    ResetScriptState();
    if (!EnsureScriptBuffer())
        return 0;
    std::memcpy(ScriptBufferStorage(), kScript, sizeof kScript);
    g_ScriptFileSize = sizeof kScript;
    g_SaveBlock.StoryFlags[0] = data[7] & kFlagSecondMap;
    g_SaveBlock.StoryFlags[7] = data[8] & 1;
    g_SaveBlock.StoryFlags[12] = (data[8] >> 1) & 1;
    g_CurrentArea = static_cast<int8_t>(data[0]);
    g_Calendar.Hour = data[1] % 24;
    g_Calendar.Minute = data[2] % 60;
    g_ScriptVars[7] = data[3];
    g_EventRun = data[4];
    g_NoEventRun = data[5];
    g_SharedLatch = data[6];
    std::memcpy(g_ScheduleTable, data + kHead, std::min(size - kHead, sizeof g_ScheduleTable));
    for (int visit = 0; visit < 4; ++visit) {
        g_ScriptPc = 2;
        RunScript();
        g_Calendar.Minute = (g_Calendar.Minute + 25) % 60;
        g_ScriptVars[7] += 3;
    }
    return 0;
}
