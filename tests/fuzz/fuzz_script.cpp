// Any bytes as event scripts: a main file, an appended file behind it and a stale tail at the end of
// the buffer, or a lent block of exactly its own size; labels and frames from the input. The
// interpreter must stay inside its buffers and end every frame.
#include <cstring>
#include <vector>

#include "fuzz_common.h"
#include "script/script.h"

namespace {

uint32_t Take16(const uint8_t*& data, size_t& size) {
    if (size < 2)
        return 0;
    uint32_t v = data[0] | (data[1] << 8);
    data += 2;
    size -= 2;
    return v;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::SetUp();
    // Circles end sooner; a circle of file loads would otherwise take seconds a frame here.
    g_InstructionBudget = 2000;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 8)
        return 0;
    uint8_t mode = data[0];
    uint8_t firstLabel = data[1];
    uint8_t secondLabel = data[2];
    data += 3;
    size -= 3;
    uint32_t mainBytes = Take16(data, size);
    uint32_t appendedBytes = Take16(data, size);
    g_EventReturnPtr = static_cast<int32_t>(Take16(data, size)) - 1;

    ResetScriptBuffersForTest();
    std::memset(&g_SaveBlock, 0, sizeof g_SaveBlock);
    std::vector<uint8_t> lent;
    if (mode & 1) {
        // A menu's block: the interpreter sees exactly these bytes and nothing behind them.
        lent.assign(data, data + size);
        g_ScriptBuffer = lent.data();
        g_ScriptBufferSize = static_cast<uint32_t>(lent.size());
        g_ScriptFileSize = mainBytes % (lent.size() + 1);
    } else {
        if (!EnsureScriptBuffer())
            return 0;
        uint8_t* buf = ScriptBufferStorage();
        size_t main = std::min<size_t>(mainBytes, size);
        size_t appended = std::min<size_t>(appendedBytes, size - main);
        size_t tail = size - main - appended;
        std::memcpy(buf, data, main);
        size_t room = kTextBufferBytes - main;
        std::memcpy(buf + main, data + main, std::min(appended, room));
        // Stale bytes of an earlier, longer load lie at the very end of the buffer.
        size_t tailAt = kTextBufferBytes - std::min<size_t>(tail, kTextBufferBytes);
        if (tailAt < main + appended)
            tailAt = main + appended;
        std::memcpy(buf + tailAt, data + main + appended, std::min(tail, kTextBufferBytes - tailAt));
        g_ScriptFileSize = static_cast<uint32_t>(main);
    }
    g_SaveMenuFlags = (mode & 2) ? 0x80 : 0;
    GotoLabel(firstLabel);
    int frames = 1 + ((mode >> 2) & 1);
    for (int f = 0; f < frames; ++f) {
        ScriptTick();
        if (f == 1) {
            g_SaveMenuFlags = 0;
            GotoLabel(secondLabel);
        }
        if (g_ScriptState == 10)
            break;
    }
    (void)LastPictureName();
    ResetScriptBuffersForTest();
    return 0;
}
