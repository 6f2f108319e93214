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
// SIGINT and SIGTERM from now on ask the program to end (once per process).
void InstallStopSignals();
bool StopRequested();
// After a stop signal: closes the main window once, as its close button does. The message loop and
// the headless host's frames call it.
void CloseOnStopSignal();
// Drops every window and message (tests that build more than one application in one process).
void ResetWindowsForTest();

}  // namespace win32
