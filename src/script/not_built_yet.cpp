// Not built yet: the least bodies of the pieces not_built_yet.h names, so the field runs before they
// land. The menu draws nothing and is never clicked (a right click closes it). The text context is
// saved and put back in full, since a menu that lent its block and never gave the buffers back would
// leave the next event loading into the block.
#include "script/not_built_yet.h"

#include "script/script.h"

int32_t g_TextNumber = 0;
uint32_t g_MessageOffset = 0;
int32_t g_CharDelay = 0;
int32_t g_DefaultCharDelay = 0;
uint8_t g_CostumeFlags = 0;

bool SaveLoadIconClicked() {
    return false;
}

void MenuSetGrabbed(int) {}
void ChoiceReadHeader() {}
void ChoiceReadAnchor(uint32_t& pos, int* x, int* y) {
    *x = 0;
    *y = 0;
    pos += 2;
}
void ChoiceLayoutAndDraw(int, int, uint32_t&) {}
bool ChoiceHitTest(uint8_t*) {
    return false;
}
void MenuRestoreUnder() {}

namespace {
struct TextContext {
    const uint8_t* message;
    uint32_t messageSize;
    uint32_t messageOffset;
    const uint8_t* script;
    uint32_t scriptSize;
    uint32_t pc;
    int32_t state;
};
TextContext g_SavedContext = {};
}  // namespace

void PushTextContext() {
    g_SavedContext = {g_MessageBuffer,    g_MessageBufferSize, g_MessageOffset,     g_ScriptBuffer,
                      g_ScriptBufferSize, g_ScriptPc,          g_ScriptState.load()};
}

void PopTextContext() {
    const TextContext& c = g_SavedContext;
    g_MessageBuffer = c.message;
    g_MessageBufferSize = c.messageSize;
    g_MessageOffset = c.messageOffset;
    g_ScriptBuffer = c.script;
    g_ScriptBufferSize = c.scriptSize;
    g_ScriptPc = c.pc;
    g_ScriptState = c.state;
}
