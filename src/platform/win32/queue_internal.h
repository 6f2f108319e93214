// Shared between the message queue and the hosts: how a host waits for posted messages.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/win32/win32.h"

namespace win32 {

// Waits until a message is posted (or the quit flag is set, or WakeUiThread is called), at most until
// the clock deadline.
bool WaitForPostedMessage(uint64_t deadlineMicros);
// Any thread, the stop-signal watcher's too: ends the UI thread's wait for messages, and the host's
// own wait for its events through the wake-up it set (none: only the message wait ends).
void WakeUiThread();
// A host whose PumpEvents sleeps in a wait of its own sets how to end that wait from another thread,
// and clears it (an empty function) before it goes; the call never runs after the clear returns.
void SetUiWakeUp(std::function<void()> wakeUp);
// The first top-level window: the frame the hosts deliver input and activation to.
HWND MainWindow();
// Where the hosts deliver mouse and key messages: the window with the focus (the view), else the
// main window.
HWND InputWindow();
// The host records which virtual keys are down, for GetKeyState.
void SetKeyDown(int vk, bool down);
// SIGINT, SIGTERM and SIGHUP from now on ask the program to end (once per process); if it has not
// ended a few seconds later, or a second one comes, the process ends at once with 128 + the signal.
void InstallStopSignals();
bool StopRequested();
// After a stop signal: closes the main window once, as its close button does. The message loop and
// the headless host's frames call it.
void CloseOnStopSignal();
// Drops every window and message (tests that build more than one application in one process).
void ResetWindowsForTest();

}  // namespace win32
