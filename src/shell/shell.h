// The application shell: the game thread and its frame loop, which steps every subsystem. The state it
// shares with them (input, countdowns, presentation, the error reporter) is the frame services'.
#pragma once

#include "frame/frame.h"
#include "platform/win32/win32.h"

extern HWND g_MainWnd;
// The data archive's record as start-up receives it (nothing reads it afterwards: it is closed by name).
struct Archive;
extern Archive* g_DataArchive;

// ---- the game thread ----------------------------------------------------------------------------
int StartGameThread(HWND mainWnd);
void StopGameThread();
void GameMain();

// Points every interface a lower layer declares for what it needs of a higher one at the higher
// layer's own routines and state; the application runs it as it starts, before anything else.
void InstallLayerLinks();

// ---- the state ----------------------------------------------------------------------------------

// The shell's globals back to their initial values (shell_state.cpp lists them): the default shell
// calls, no window, no data archive.
void ResetShellState();
// Every folder's state back to its initial values, from the top down: the shell's, the scene modes',
// the field's, the interpreter's, graphics', the frame services', the file manager's (every archive
// closed) and the disc player's. The links the shell installed stay.
void ResetGameState();
