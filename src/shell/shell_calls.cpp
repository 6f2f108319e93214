// The shell's calls into the other subsystems. Entries marked "not built yet" are the least body that
// keeps the start-up, frame loop and shut-down runnable until their subsystem lands.
#include "shell/shell_calls.h"

#include "cdaudio/cdaudio.h"
#include "display/display.h"
#include "filemgr/filemgr.h"
#include "graphics/anim.h"
#include "platform/win32/win32.h"
#include "shell/shell.h"

namespace {

int Succeeds() {
    return 1;
}
void Nothing() {}
void NothingWith(int) {}

}  // namespace

ShellCalls DefaultShellCalls() {
    ShellCalls c{};
    // Disc audio.
    c.CDStart = CDStart;
    c.CDEnd = [] { CDEnd(); };
    // The data archive.
    c.OpenArchive = [](const char* name) { return static_cast<int>(OpenArchive(name, &g_DataArchive)); };
    c.CloseArchive = [](const char* name) { return static_cast<int>(CloseArchive(name)); };
    // The display.
    c.SetUpDisplay = SetUpDisplay;
    c.ShutDownDisplay = [] { ShutDownDisplay(); };
    c.DDClear = [](int colour) { return static_cast<int>(DDClear(static_cast<COLORREF>(colour))); };
    c.DDFlip = DDFlip;
    c.RestoreAllSurfaces = RestoreAllSurfaces;
    // Graphics (not built yet).
    c.CreatePages = Succeeds;
    c.CreateLayers = Succeeds;
    c.CreateTextPlane = Succeeds;
    c.LoadSharedImages = Succeeds;
    c.AnimReleaseAll = Nothing;
    c.FreeWalkSequenceImages = Nothing;
    c.FreeLayerPictures = Nothing;
    c.FreeMessageBuffers = Nothing;
    c.FreeSharedImages = [] { StopTickTimer(); };  // the shared pictures' release stops the tick first
    c.FreeTextPlane = Nothing;
    c.FreeLayers = Nothing;
    c.FreePages = Nothing;
    c.ClearPage = NothingWith;
    c.PlayMusic = NothingWith;
    c.PresentShownPage = Nothing;
    c.DrawCursorSprite = [](int, int) {};
    // Per-frame steps (not built yet).
    c.AnimStep = Nothing;
    c.ClearStepFlag = Nothing;
    c.MessageTick = Nothing;
    c.SyncWalkerPages = Nothing;
    c.SaveLoadMenuTick = Nothing;
    c.SceneModeTick = Nothing;
    c.FieldModeTick = Nothing;
    c.EventModeTick = Nothing;
    return c;
}

ShellCalls g_ShellCalls = DefaultShellCalls();
