// The shell's globals, each with its initial value, the reset that puts them back, and the reset of the
// whole game, folder by folder from the top down.
#include "cdaudio/cdaudio.h"
#include "display/state_list.h"
#include "field/field.h"
#include "filemgr/filemgr.h"
#include "graphics/graphics.h"
#include "scenes/scenes.h"
#include "script/script.h"
#include "shell/shell.h"
#include "shell/shell_calls.h"

#define VELUNOR_SHELL_GLOBALS(X)          \
    X(HWND, g_MainWnd, , nullptr)         \
    X(Archive*, g_DataArchive, , nullptr) \
    X(ShellCalls, g_ShellCalls, , DefaultShellCalls())

VELUNOR_SHELL_GLOBALS(VELUNOR_STATE_DEFINE)

void ResetShellState() {
    VELUNOR_SHELL_GLOBALS(VELUNOR_STATE_RESET)
}

void ResetGameState() {
    ResetShellState();
    ResetScenesState();
    ResetFieldState();
    ResetScriptState();
    ResetGraphicsState();
    ResetFrameState();
    ResetFilemgrState();
    ResetCdAudioState();
}
