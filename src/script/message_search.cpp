// The entry search over the loaded message file.
#include "script/message_search.h"

#include "script/script.h"

std::atomic<int32_t> g_TextNumber{0};
uint32_t g_MessageOffset = 0;
int32_t g_LineStart = 0;
uint8_t g_TextColumn = 0;

bool FindMessage() {
    const uint32_t want = static_cast<uint32_t>(g_TextNumber.load()) & 0xFFFF;
    if (want == 0 || !g_MessageBuffer)
        return false;
    const uint8_t* b = g_MessageBuffer;
    const uint32_t size = g_MessageBufferSize;
    const uint32_t window = size < kMessageSearchBytes ? size : kMessageSearchBytes;
    for (uint32_t i = 0; i < window; ++i) {
        if (b[i] != '$')
            continue;
        // The key and the line end after it may lie past the window, never past the data.
        if (static_cast<uint64_t>(i) + 7 > size)
            return false;
        const uint32_t key =
            (b[i + 1] & 0x0Fu) << 12 | (b[i + 2] & 0x0Fu) << 8 | (b[i + 3] & 0x0Fu) << 4 | (b[i + 4] & 0x0Fu);
        if (key == want) {
            g_MessageOffset = i + 7;
            g_LineStart = kMessageFirstLine;
            g_TextColumn = 0;
            return true;
        }
        i += 4;  // the key characters are consumed
    }
    return false;
}
