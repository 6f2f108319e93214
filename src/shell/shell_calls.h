// The shell's test seam, and only that: every call the shell makes into the other subsystems, in one
// table, so that the tests of the start-up, frame-loop and shut-down orders can put recorders in its
// place. No other subsystem calls through it; they call each other directly.
#pragma once

#include "filemgr/filemgr.h"
#include "platform/win32/win32.h"

struct ShellCalls {
    // Disc audio.
    int (*CDStart)();
    void (*CDEnd)();
    // The data archive.
    FileResult (*OpenArchive)(const char* name);
    FileResult (*CloseArchive)(const char* name);
    // The display.
    int (*SetUpDisplay)(HWND wnd, int config, int driver, int systemMemory, int destKey, int stretch);
    void (*ShutDownDisplay)();
    HRESULT (*DDClear)(COLORREF colour);
    int (*DDFlip)();
    void (*RestoreAllSurfaces)();
    // Graphics objects made and released by the game thread and the exit operation.
    int (*CreatePages)();
    int (*CreateLayers)();
    int (*CreateTextPlane)();
    int (*LoadSharedImages)();
    void (*AnimReleaseAll)();
    void (*FreeWalkSequenceImages)();
    void (*FreeLayerPictures)();
    void (*FreeMessageBuffers)();
    void (*FreeSharedImages)();
    void (*FreeTextPlane)();
    void (*FreeLayers)();
    void (*FreePages)();
    void (*ClearPage)(int page);
    void (*PlayMusic)(int music);
    // Presentation: the shown page to the back buffer, and the cursor picture onto it.
    void (*PresentShownPage)();
    void (*DrawCursorSprite)(int x, int y);
    // The frame loop's per-frame steps.
    void (*AnimStep)();
    void (*ClearStepFlag)();
    void (*MessageTick)();
    void (*SyncWalkerPages)();
    void (*SaveLoadMenuTick)();
    void (*SceneModeTick)();
    void (*FieldModeTick)();
    void (*EventModeTick)();
};

extern ShellCalls g_ShellCalls;
// The table as the program links it.
ShellCalls DefaultShellCalls();
