// Any message file, any entry number, any pattern of button presses: the typewriter's search and steps
// never read outside the bytes, never leave the window's lines, and every text comes to an end.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "fuzz_common.h"
#include "script/script.h"
#include "shell/shell.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::SetUp();
    return 0;
}

// data: entry number (2 bytes, low first), button pattern, mode flags, then the message file.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4)
        return 0;
    const uint32_t number = data[0] | data[1] << 8;
    const uint8_t buttons = data[2];
    // Exactly as long as the file, so a read past it is caught.
    std::vector<uint8_t> file(data + 4, data + size);
    ResetScriptState();
    for (auto& c : g_CountdownTimers) c = 0;
    g_MessageFlags = data[3];
    g_MessageBuffer = file.empty() ? nullptr : file.data();
    g_MessageBufferSize = static_cast<uint32_t>(file.size());
    g_TextNumber = number;
    // The slowest byte is a page break in automatic mode: 64 ticks for three bytes.
    const size_t budget = 70 * (std::min<size_t>(file.size(), 4096) + 16);
    for (size_t step = 0; step < budget && g_TextNumber != 0; ++step) {
        g_LeftButton = (buttons >> (step % 8)) & 1;
        g_RightButton = (buttons >> ((step + 3) % 8)) & (step & 1);
        MessageTick();
        for (auto& c : g_CountdownTimers) DecrementIfNonzero(c);
        if (g_MessageState < 0 || g_MessageState >= kMessageStateCount || g_TextColumn >= kMessageLineChars ||
            g_LineStart < (g_MessageState == kMessageStart ? 0 : kMessageFirstLine) ||
            g_LineStart > kMessageLastLine)
            std::abort();
    }
    // With a click every eight steps, every text ends within its budget.
    if (buttons != 0 && g_TextNumber != 0 && file.size() <= 4096)
        std::abort();
    g_LeftButton = g_RightButton = 0;
    ResetScriptState();
    return 0;
}
