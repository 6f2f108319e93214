/*
 * Passes each frame's start and end straight to the current host.
 */
#include "platform/win32/frame_hooks.h"

#include "platform/host/host.h"

void HostFrameBegin() {
    host::Current().FrameBegin();
}
void HostFrameEnd() {
    host::Current().FrameEnd();
}
