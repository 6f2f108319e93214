// Kept apart from the host holder (host.cpp): choosing a host names the SDL one, and the tools link
// the holder without SDL.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/host/host.h"

namespace host {

std::unique_ptr<Host> MakeSdlHost();
std::unique_ptr<Host> MakeHeadlessHost();

bool InstallFromEnvironment() {
    const char* kind = std::getenv("VELUNOR_HOST");
    // Unset or empty: the window.
    if (!kind || !*kind || std::strcmp(kind, "sdl") == 0) {
        Install(MakeSdlHost());
        return true;
    }
    if (std::strcmp(kind, "headless") == 0) {
        Install(MakeHeadlessHost());
        return true;
    }
    // A misspelt headless run must not quietly open a window (or run invisibly without a display).
    std::fputs("velunor: VELUNOR_HOST must be \"sdl\" or \"headless\"\n", stderr);
    return false;
}

}  // namespace host
