// Kept apart from the host holder (host.cpp): choosing a host names the SDL one, and the tools link
// the holder without SDL.
#include <cstdlib>
#include <cstring>

#include "platform/host/host.h"

namespace host {

std::unique_ptr<Host> MakeSdlHost();
std::unique_ptr<Host> MakeHeadlessHost();

void InstallFromEnvironment() {
    const char* kind = std::getenv("VELUNOR_HOST");
    if (kind && std::strcmp(kind, "headless") == 0)
        Install(MakeHeadlessHost());
    else
        Install(MakeSdlHost());
}

}  // namespace host
