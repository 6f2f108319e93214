// Shared between the message queue and the hosts: how a host waits for posted messages.
#pragma once

#include <cstdint>

#include "platform/win32/win32.h"

namespace win32 {

// Waits until a message is posted (or the quit flag is set), at most until the clock deadline.
bool WaitForPostedMessage(uint64_t deadlineMicros);
// The first top-level window: the frame the hosts deliver input and activation to.
HWND MainWindow();
// Where the hosts deliver mouse and key messages: the window with the focus (the view), else the
// main window.
HWND InputWindow();
// The host records which virtual keys are down, for GetKeyState.
void SetKeyDown(int vk, bool down);
// Drops every window and message (tests that build more than one application in one process).
void ResetWindowsForTest();

}  // namespace win32
