/*
 * Shows a debug line in a message box, even when no debugger is attached.
 */
#include "display/debug.h"

void DebugBoxV(const char* format, const DebugArg* args, size_t count) {
    std::string line = FormatDebugLine(format ? format : "", args, count);
    MessageBoxA(nullptr, line.c_str(), "Message", MB_OK);
}
