#include <string>

#include "platform/host/host.h"
#include "platform/win32/codepage.h"
#include "platform/win32/win32.h"

BOOL IsDebuggerPresent() {
    return host::Current().DebugHeard() ? TRUE : FALSE;
}

void OutputDebugStringA(LPCSTR text) {
    // Most lines go nowhere (no log, no debugger watching): their conversion would be wasted.
    if (!text || !IsDebuggerPresent())
        return;
    host::Current().Debug(codepage::Cp950ToUtf8(text));
}
