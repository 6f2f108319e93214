#include <string>

#include "platform/host/host.h"
#include "platform/win32/codepage.h"
#include "platform/win32/win32.h"

void OutputDebugStringA(LPCSTR text) {
    if (!text)
        return;
    host::Current().Debug(codepage::Cp950ToUtf8(text));
}
