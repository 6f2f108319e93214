// Not built yet: the choice menus' hover and click test and the put-back under the menu window, and
// the event-mode entry's state. Until the menus land a choice takes its first item at once: the item
// labels begin where the run stopped.
#include "script/script.h"

int32_t g_EventModeState = 1;

bool ChoiceHitTest(uint8_t* value) {
    if (!g_ScriptBuffer || g_ScriptPc >= g_ScriptBufferSize) {
        ScriptError(g_ScriptPc, "choice without its item labels");
        g_ScriptState = 0;
        return false;
    }
    *value = g_ScriptBuffer[g_ScriptPc];
    return true;
}

void MenuRestoreUnder() {}
