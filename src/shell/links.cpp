// The arrows that point up: each lower layer declares what it needs of a higher one, and here, at
// start-up, the shell points those interfaces at the higher layers' own routines and state.
#include "field/field.h"
#include "graphics/anim.h"
#include "scenes/scenes.h"
#include "script/script.h"
#include "shell/shell.h"
#include "shell/shell_calls.h"

void InstallLayerLinks() {
    // Presentation goes through the shell's call table, so a test's recorder there sees it too.
    g_FrameHooks.PresentShownPage = [] { g_ShellCalls.PresentShownPage(); };
    g_FrameHooks.DrawCursorSprite = [](int x, int y) { g_ShellCalls.DrawCursorSprite(x, y); };
    g_FrameHooks.Flip = [] { return g_ShellCalls.DDFlip(); };
    g_FrameHooks.Clear = [](COLORREF colour) { return g_ShellCalls.DDClear(colour); };
    g_FrameHooks.MessageTick = [] { g_ShellCalls.MessageTick(); };
    g_FrameHooks.TickChannels = [] {
        bool counting = false;
        for (int ch = 0; ch < kAnimChannelCount; ++ch) counting = AnimTickCountdown(ch) || counting;
        return counting;
    };

    // The event scripts reach the field and the scenes.
    ScriptLinks& s = g_ScriptLinks;
    s.FieldTick = FieldTick;
    s.WalkSequenceTick = WalkSequenceTick;
    s.SelectMapSet = SelectMapSet;
    s.ResetField = ResetField;
    s.WalkSequenceInit = WalkSequenceInit;
    s.SetWalkTargetFromValue = SetWalkTargetFromValue;
    s.SetWalkTargetFromRecord = SetWalkTargetFromRecord;
    s.WalkPositionValue = WalkPositionValue;
    s.WalkPositionRecord = WalkPositionRecord;
    s.InvalidateDrawnOrigins = InvalidateDrawnOrigins;
    s.DrawMapView = DrawMapView;
    s.NudgeViewOriginRight = NudgeViewOriginRight;
    s.walkerPos = &g_WalkerPos;
    s.walkerFlags = &g_WalkerFlags;
    s.shownParty = &g_ShownParty;
    s.walking = &g_Walking;
    s.walkSpeed = &g_WalkSpeed;
    s.fieldState = &g_FieldState;
    s.fieldButtonsOff = &g_FieldButtonsOff;
    s.fieldMusic = &g_FieldMusic;
    s.facingHistory = g_FacingHistory;
    s.walkSequenceState = &g_WalkSequenceState;
    s.galleryState = &g_GalleryState;
    s.saveLoadState = &g_SaveLoadState;

    // Graphics reads the scripts' state and loads the field's first map.
    GraphicsLinks& g = g_GraphicsLinks;
    g.calendar = &g_Calendar;
    g.messageFlags = &g_MessageFlags;
    g.scriptVars = g_ScriptVars;
    g.LoadMapFile = LoadMapFile;
}
