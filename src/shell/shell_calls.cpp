// The shell's calls into the other subsystems.
#include "shell/shell_calls.h"

#include "cdaudio/cdaudio.h"
#include "display/display.h"
#include "field/field.h"
#include "filemgr/filemgr.h"
#include "graphics/anim.h"
#include "graphics/graphics.h"
#include "platform/win32/win32.h"
#include "script/event_mode.h"
#include "scenes/scenes.h"
#include "script/script.h"
#include "shell/shell.h"

// Starts from value-initialised members, which are all null, and assigns every member of
// ShellCalls below.
ShellCalls DefaultShellCalls() {
    ShellCalls c{};
    // Disc audio.
    c.CDStart = CDStart;
    // A captureless lambda converts to the plain function pointer that the table holds, so the
    // lambda can adapt the call to the member's void() type.
    c.CDEnd = [] { CDEnd(); };
    // The data archive.
    c.OpenArchive = [](const char* name) { return OpenArchive(name, &g_DataArchive); };
    c.CloseArchive = CloseArchive;
    // The display.
    c.SetUpDisplay = SetUpDisplay;
    c.ShutDownDisplay = [] { ShutDownDisplay(); };
    c.DDClear = DDClear;
    c.DDFlip = DDFlip;
    c.RestoreAllSurfaces = RestoreAllSurfaces;
    // Graphics.
    c.CreatePages = CreatePages;
    c.CreateLayers = CreateLayers;
    c.CreateTextPlane = CreateTextPlane;
    c.LoadSharedImages = LoadSharedImages;
    c.AnimReleaseAll = AnimReleaseAll;
    c.FreeWalkSequenceImages = FreeWalkSequenceImages;
    c.FreeLayerPictures = FreeLayerPictures;
    c.FreeMessageBuffers = FreeMessageBuffers;
    c.FreeSharedImages = FreeSharedImages;  // stops the tick first
    c.FreeTextPlane = FreeTextPlane;
    c.FreeLayers = FreeLayers;
    c.FreePages = FreePages;
    c.ClearPage = ClearPage;
    c.PlayMusic = PlayMusic;
    // Reached through the frame hooks that InstallLayerLinks points at this table, so a recorder
    // placed here also sees presentation.
    c.PresentShownPage = PresentShownPage;
    c.DrawCursorSprite = DrawCursorSprite;
    // Per-frame steps.
    c.AnimStep = AnimStep;
    c.ClearStepFlag = ClearStepFlag;
    c.MessageTick = MessageTick;
    c.SyncWalkerPages = SyncWalkerPages;
    c.SceneModeTick = SceneModeTick;
    c.FieldModeTick = FieldModeTick;
    c.EventModeTick = EventModeTick;
    c.SaveLoadMenuTick = SaveLoadMenuTick;
    return c;
}
