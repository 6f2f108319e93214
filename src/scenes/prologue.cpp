// The prologue: five centred lines on a black screen, "PRO.BMP", then the chain of cut-scenes in the
// game frame, each a picture with an optional animation and a typed message, two spoken captions and a
// fade to black, until the opening script takes over (mode 49). Scene modes 4-48, one step a frame;
// most steps wait until the typewriter has finished the previous text, then change the picture, start
// the next text and store the next mode.
#include <string>

#include "display/debug.h"
#include "field/field.h"
#include "graphics/anim.h"
#include "graphics/graphics.h"
#include "platform/win32/codepage.h"
#include "scenes/opening.h"
#include "scenes/scenes.h"
#include "script/event_mode.h"
#include "script/script.h"
#include "frame/frame.h"

// The caption instructions, run here on built-in operand blocks.
void OpCaption(uint32_t& pos);
// Mode 29 runs this on a three-byte block, and mode 24 runs OpCaption on a two-byte one.
void OpCaptionCard(uint32_t& pos);

namespace {

// The two pictures of the OP05 animation, kept only between modes 22 and 23.
CCelPicture* g_Op05Cels = nullptr;
// Both pictures are owned here and are null when not loaded. LoadOp05Animation creates them, and
// PlayOp05Animation, ResetPrologueLocals and the next load free them, so a prologue left between
// modes 22 and 23 keeps nothing allocated.
CPicture* g_Op05Last = nullptr;

// Timer 2 is the prologue's step clock. Modes poll it through CountdownDone, and WaitFor sets it
// and then blocks on it.
TickCountdown& Countdown() {
    return g_CountdownTimers[2];
}

bool CountdownDone() {
    return Countdown().load() == 0;
}

// Sets the ticks first so the WaitTicks call right after covers them; the save notice uses the
// same pairing.
void WaitFor(int32_t ticks) {
    Countdown() = ticks;
    WaitTicks();
}

// One animation of the table into variable `var`, played.
void StartAnim(int var, int a) {
    // The animation number a runs from 1 to 15, and sheet a-1 pairs with PrologueAnims[a-1].
    // OP03A_AN and OP300_AN each fill two rows, read with different cel positions. For example,
    // StartAnim(0, 5) loads OP03_AN.BMP with the fifth descriptor.
    static const char* const kSheets[kPrologueAnimCount] = {
        "OP01D_AN.BMP", "OP01C_AN.BMP", "OP02_AN.BMP",  "OP02A_AN.BMP", "OP03_AN.BMP",
        "OP03A_AN.BMP", "OP03A_AN.BMP", "OP07_AN.BMP",  "OP07A_AN.BMP", "OP09_AN.BMP",
        "OP10_AN.BMP",  "OP10A_AN.BMP", "OP300_AN.BMP", "OP300_AN.BMP", "OP300_A2.BMP",
    };
    // The handle lands in the script variable so later stop and flag calls can reach this
    // animation.
    g_ScriptVars[var] = AnimLoad(kSheets[a - 1], &PrologueAnims[a - 1]);
    AnimPlay(g_ScriptVars[var]);
}

void Pal() {
    RestorePalette();
}

// The picture prepared on the hidden page replaces the window on the shown page.
void Swap() {
    // The clear comes before the copy so no part of the old window remains under the new picture.
    ClearWindowOnShownPage();
    CopyWindowHiddenToShown();
}

// The window shows the hidden page's picture with the palette set first.
void SwapWithPalette() {
    // Setting the palette between the clear and the copy makes the new picture appear in its own
    // colours.
    ClearWindowOnShownPage();
    Pal();
    CopyWindowHiddenToShown();
}

// Only stores the message number; the typing is done by the code that reads g_TextNumber.
void Text(uint32_t n) {
    g_TextNumber = n;
}

// The prologue's modes follow one another in the table.
void Next() {
    // Relies on the modes being consecutive enum values. Modes 38 and 39 set their successor by
    // name because modes 40 to 42 are skipped.
    g_SceneMode = static_cast<SceneMode>(g_SceneMode + 1);
}

// A text step: nothing while the typewriter is busy (or, where given, the idle strip goes on).
bool Idle(bool stripWhileBusy = false) {
    // Callers return while this is false, so each mode runs once per frame until the text is done
    // and then makes exactly one change. Modes 13 and 15 also keep the idle strip moving on every
    // busy frame.
    if (IsMessageIdle())
        return true;
    if (stripWhileBusy)
        OpeningIdleWait();
    return false;
}

// Modes 44 to 46 each wait for bit 0 to clear and then set it again, so each list step waits for
// the one before it.
bool ListIdle() {
    return g_ListBusy.load() == 0;
}

// Deleting null does nothing, and the pointers are nulled after deletion, so any of the three
// callers may run this at any time.
void DeleteOp05Pictures() {
    delete g_Op05Cels;
    g_Op05Cels = nullptr;
    delete g_Op05Last;
    g_Op05Last = nullptr;
}

}  // namespace

// The three strings are converted once, on the first call, and live to program end, so the
// returned pointers stay valid. Every other mode gets an empty literal.
const char* PrologueCaption(int mode) {
    static const std::string kOp05 = codepage::Utf8ToCp950("孔！鏘！");
    static const std::string kHead = codepage::Utf8ToCp950("啊！我的頭…………誰可以………");
    static const std::string kCry = codepage::Utf8ToCp950("哇哇！！");
    switch (mode) {
        case 23:
            return kOp05.c_str();
        case 43:
            return kHead.c_str();
        case 44:
            return kCry.c_str();
        default:
            return "";
    }
}

// ---- shared routines ----------------------------------------------------------------------------

void TypeCenteredLine(uint32_t entry, int w) {
    // On a missing entry the line is skipped: it is logged, the number is reset, and the palette
    // and the page are left untouched.
    g_TextNumber = entry;
    if (!FindMessage()) {
        DebugPrint("TypeCenteredLine: no entry %04X in the message file", entry);
        g_TextNumber = 0;
        return;
    }
    // w is half the line's width in columns, so the start moves w columns left of 0x3B88. For
    // example, w = 8 gives 0x3B80.
    g_LineStart = g_TextCursor = 0x3B88 - w;
    g_TextColumn = 0;
    RestorePaletteI();
    // A page break or a timed end has no place in a single line: either ends it, as the end does.
    g_MessageState = kMessageStart;
    do {
        WaitTicks();
        // The countdown is set after the wait, so every character after the first is typed 8 ticks
        // after the one before.
        Countdown() = 8;
        MessageTypeChar();
    } while (g_MessageState != kMessageEndWait && g_MessageState != kMessagePageWait &&
             g_MessageState != kMessageTimedEnd);
    // The finished line stays up for 60 ticks before the page is cleared.
    WaitFor(60);
    ClearPage(g_ShownPage);
    FadeInFast2();
    // The state and the number are reset so the next line, or the first prologue text, starts from
    // scratch.
    g_MessageState = kMessageStart;
    g_TextNumber = 0;
}

// Modes 6 and 14 call this with the first and second prologue layers. Each strip takes its start
// from OpeningStripPositions, in the order of its index.
void LayoutOpeningFrame(const LayerDesc* record) {
    LayerLoad(0, record);
    ScrollStripInit(0, 2, kOpeningStripCount);
    for (int k = 0; k < kOpeningStripCount; ++k) ScrollStripSetPos(k, OpeningStripPositions[k]);
}

void ShowOp03Scene() {
    DrawOnHiddenPage();
    // Animation 5 (OP03_AN) starts in variable 0 before the picture is drawn on the hidden page.
    // Modes 21 and 23 both use this.
    StartAnim(0, 5);
    ShowPicture("OP03.BMP");
}

void DrawCaptionBothPages(const char* text) {
    DrawOnHiddenPage();
    // The text is drawn at the same spot on both pages, so it stays visible whichever page a later
    // flip shows.
    DrawTextAt(text, 0x654E, 255, 0);
    DrawOnShownPage();
    DrawTextAt(text, 0x654E, 255, 0);
}

void LoadOp05Animation() {
    // Stops variable 0's animation and frees any pictures left from an earlier load before new
    // ones are made.
    AnimStopVar0();
    DeleteOp05Pictures();
    g_Op05Cels = new (std::nothrow) CCelPicture("OP05_AN1.BMP", -1);
    if (g_Op05Cels) {
        // Cels are numbered 0 to 3 in the order they are added. PlayOp05Animation draws cels 0 to
        // 2 at x 256 and cel 3 at x 176.
        g_Op05Cels->AddCel(0, 0, 128, 304);
        g_Op05Cels->AddCel(128, 0, 256, 304);
        g_Op05Cels->AddCel(256, 0, 384, 304);
        g_Op05Cels->AddCel(384, 0, 640, 304);
    } else {
        // On a failed allocation the error is reported and the pointer stays null.
        // PlayOp05Animation checks each pointer, so only its waits remain.
        ReportError(kErrOutOfMemory);
    }
    g_Op05Last = new (std::nothrow) CPicture("OP05_AN2.BMP");
    if (!g_Op05Last)
        ReportError(kErrOutOfMemory);
    // The hidden page starts as a copy of the shown one, and OP05.BMP is drawn over it. Mode 22
    // then copies its window to the shown page.
    CopyShownToHidden();
    DrawOnHiddenPage();
    ShowPicture("OP05.BMP");
}

void PlayOp05Animation() {
    // Five draws, each followed by 5 ticks, so the animation lasts about 25 ticks before the
    // pictures are freed.
    for (int cel = 0; cel < 3; ++cel) {
        if (g_Op05Cels)
            g_Op05Cels->BltCel(256, 0, cel);
        WaitFor(5);
    }
    if (g_Op05Cels)
        g_Op05Cels->BltCel(176, 0, 3);
    WaitFor(5);
    if (g_Op05Last)
        g_Op05Last->PageBlt(176, 0);
    WaitFor(5);
    DeleteOp05Pictures();
}

// ---- the modes ----------------------------------------------------------------------------------

void SceneOpeningStart() {
    // The whole of mode 4 runs in one blocking call, typing entries 1 to 5 of START.MSG. For
    // example, entry 3 is centred with a half width of 9.
    ClearPage(g_ShownPage);
    LoadMessageFile("START.MSG");
    static const int kHalfWidths[5] = {8, 12, 9, 6, 15};
    for (int i = 0; i < 5; ++i) TypeCenteredLine(static_cast<uint32_t>(i + 1), kHalfWidths[i]);
    // From here on, text numbers refer to OP01.MSG.
    LoadMessageFile("OP01.MSG");
    g_PictureFlags = 0;
    // The 60 ticks start before PRO.BMP is drawn, so its loading time counts toward them.
    Countdown() = 60;
    ShowPicture("PRO.BMP");
    RestorePalette();
    WaitTicks();
    FadeOutFast2();
    // Goes straight to mode 5.
    g_SceneMode = kScenePrologue05;
}

void ScenePrologue05() {
    WaitTicks();
    ClearPage(g_DrawPage);
    ShowPicture("T01A.BMP");
    FadeInFast2();
    Pal();
    FadeOutFast2();
    Next();
}

void ScenePrologue06() {
    // Auto-advance stays on until mode 15 clears the message mode.
    SetMessageMode(kMessageAutoAdvance);
    WaitTicks();
    FadeInFast2();
    // FRAME.BMP is drawn with the window flag off and OP01.BMP with it on.
    g_PictureAtWindow = 0;
    ShowPicture("FRAME.BMP");
    g_PictureAtWindow = 1;
    ShowPicture("OP01.BMP");
    g_Calendar.RedrawFlags = 0x1F;
    DrawStatusPanel();
    WorkGrabPlayArea(2);
    Pal();
    DrawOnHiddenPage();
    LayoutOpeningFrame(&PrologueLayers[0]);
    DrawOnShownPage();
    WaitFor(120);
    // Variable 4 is 0 until mode 8 sets it to 1 once the first text has finished.
    g_ScriptVars[4] = 0;
    PlayMusic(25);
    g_ListBusy |= 1;
    Next();
}

void ScenePrologue07() {
    if (!CountdownDone())
        return;
    Text(0x0001);
    Next();
}

// Waits for both the countdown and the first text before going on.
void ScenePrologue08() {
    if (!CountdownDone() || !IsMessageIdle())
        return;
    g_ScriptVars[4] = 1;
    Next();
}

void ScenePrologue09() {
    if (!CountdownDone())
        return;
    // A three-tick pause before the message area is cleared for text 0x0101.
    WaitFor(3);
    ClearMessageArea();
    Text(0x0101);
    Next();
}

void ScenePrologue10() {
    if (Idle())
        Next();
}

void ScenePrologue11() {
    WaitTicks();
    // Set after the wait, so the next step waits one more tick.
    Countdown() = 1;
    Next();
}

void ScenePrologue12() {
    // Variables 5 and 6 are zeroed before the idle strip starts, and mode 14 zeroes them again
    // after the layer changes.
    g_ScriptVars[5] = g_ScriptVars[6] = 0;
    OpeningIdleAnimate();
    Pal();
    Pal();
    Text(0x0201);
    Next();
}

void ScenePrologue13() {
    if (!Idle(true))
        return;
    DrawOnHiddenPage();
    StartAnim(0, 1);
    ShowPicture("OP01D.BMP");
    Swap();
    Text(0x0301);
    Next();
}

void ScenePrologue14() {
    if (!Idle())
        return;
    // Stops mode 13's animation before returning to OP01.BMP with the second layer.
    AnimStopVar0();
    DrawOnHiddenPage();
    ShowPicture("OP01.BMP");
    LayoutOpeningFrame(&PrologueLayers[1]);
    g_ScriptVars[5] = g_ScriptVars[6] = 0;
    DrawOnShownPage();
    Swap();
    Text(0x0002);
    g_ListBusy |= 1;
    Next();
}

void ScenePrologue15() {
    if (!Idle(true))
        return;
    DrawOnHiddenPage();
    StartAnim(0, 2);
    ShowPicture("OP01C.BMP");
    Swap();
    // Clears the message mode flags set in mode 6, auto-advance among them.
    SetMessageMode(0);
    Text(0x0003);
    Next();
}

namespace {

// Modes 16 and 17: the previous animation stops, the next picture with its own.
void NextPictureWithAnim(int anim, const char* picture, uint32_t text) {
    if (!Idle())
        return;
    AnimStopVar0();
    DrawOnHiddenPage();
    StartAnim(0, anim);
    ShowPicture(picture);
    Swap();
    Text(text);
    Next();
}

// Modes 26, 30, 32 and 33: the same, with the palette set between the clear and the copy.
void NextPictureWithAnimPal(bool stopFirst, int anim, const char* picture, uint32_t text) {
    if (!Idle())
        return;
    if (stopFirst)
        AnimStopVar0();
    DrawOnHiddenPage();
    StartAnim(0, anim);
    ShowPicture(picture);
    SwapWithPalette();
    Text(text);
    Next();
}

// Modes 18, 25, 28 and 36: the window cleared, the next text.
void ClearedWindowText(bool stop0, bool stop1, uint32_t text) {
    // Mode 25 stops both variables because mode 24 started animations in variables 0 and 1.
    if (!Idle())
        return;
    if (stop0)
        AnimStopVar0();
    if (stop1)
        AnimStopVar1();
    ClearWindowOnShownPage();
    Text(text);
    Next();
}

}  // namespace

void ScenePrologue16() {
    NextPictureWithAnim(3, "OP02.BMP", 0x0004);
}

void ScenePrologue17() {
    NextPictureWithAnim(4, "OP02A.BMP", 0x0005);
}

void ScenePrologue18() {
    ClearedWindowText(true, false, 0x0105);
}

void ScenePrologue19() {
    if (!Idle())
        return;
    g_WalkerFlags = 0;
    // The field is set up on the hidden page with map set 0 and the walker at (114, 60).
    DrawOnHiddenPage();
    SelectMapSet(0);
    g_WalkerPos = {114, 60};
    InvalidateDrawnOrigins();
    g_FieldMusic = 0x80;
    SetUpField();
    Text(0x0006);
    Next();
}

void ScenePrologue20() {
    if (!Idle())
        return;
    DrawOnHiddenPage();
    ShowPicture("OP05.BMP");
    FadeInFast1();
    DrawOnShownPage();
    // The draw page is the shown page here, so the window is cleared there before the hidden
    // OP05.BMP is copied over it.
    ClearWindowOnDrawPage();
    Pal();
    CopyWindowHiddenToShown();
    Text(0x0007);
    Next();
}

void ScenePrologue21() {
    if (!Idle())
        return;
    ShowOp03Scene();
    SwapWithPalette();
    Text(0x0008);
    Next();
}

void ScenePrologue22() {
    if (!Idle())
        return;
    LoadOp05Animation();
    ClearWindowOnShownPage();
    Pal();
    Pal();
    CopyWindowHiddenToShown();
    Text(0x0009);
    Next();
}

void ScenePrologue23() {
    if (!Idle())
        return;
    // Blocks for the whole cel sequence before the caption and the return to OP03.
    PlayOp05Animation();
    // The scene's own sound word, whatever caption a gallery replay left in the caption line.
    ShowCaptionFlash(PrologueCaption(23));
    ShowOp03Scene();
    // ShowOp03Scene left drawing on the hidden page, so the message window is cleared there first
    // and then on the shown page.
    ClearMessageWindow();
    DrawOnShownPage();
    ClearMessageWindow();
    SwapWithPalette();
    Text(0x0011);
    Next();
}

void ScenePrologue24() {
    if (!Idle())
        return;
    AnimStopVar0();
    DrawOnHiddenPage();
    ShowPicture("OP03A.BMP");
    Swap();
    DrawOnShownPage();
    static const uint8_t kCaption[] = {0x12, 0x00};
    RunOnLentBlock(OpCaption, kCaption, sizeof kCaption);
    DrawOnHiddenPage();
    // Both animations use OP03A_AN, one in variable 0 and one in variable 1.
    StartAnim(0, 6);
    StartAnim(1, 7);
    Text(0x0112);
    Next();
}

void ScenePrologue25() {
    ClearedWindowText(true, true, 0x0013);
}

void ScenePrologue26() {
    // No stop is needed here because mode 25 has already stopped variable 0. Mode 27 stops this
    // animation.
    NextPictureWithAnimPal(false, 8, "OP07.BMP", 0x0014);
}

void ScenePrologue27() {
    NextPictureWithAnimPal(true, 9, "OP07A.BMP", 0x0015);
}

void ScenePrologue28() {
    ClearedWindowText(true, false, 0x0016);
}

void ScenePrologue29() {
    if (!Idle())
        return;
    CopyShownToHidden();
    DrawOnHiddenPage();
    ShowPicture("OP07B.BMP");
    WaitFor(1);
    // A one-tick wait, then the whole hidden page with OP07B.BMP becomes the shown page.
    FlipPages();
    static const uint8_t kCard[] = {0x00, 0x17, 0x00};
    RunOnLentBlock(OpCaptionCard, kCard, sizeof kCard);
    Text(0x0017);
    Next();
}

void ScenePrologue30() {
    // Mode 28 has already stopped variable 0, so no stop is needed here.
    NextPictureWithAnimPal(false, 10, "OP09.BMP", 0x0018);
}

void ScenePrologue31() {
    if (!Idle())
        return;
    AnimStopVar0();
    // From text 0x0019 on, numbers refer to OP11.MSG.
    LoadMessageFile("OP11.MSG");
    ClearWindowOnShownPage();
    Text(0x0019);
    Next();
}

void ScenePrologue32() {
    // Mode 31 has already stopped variable 0, so no stop is needed here. Mode 33 stops this
    // animation.
    NextPictureWithAnimPal(false, 11, "OP10.BMP", 0x0020);
}

void ScenePrologue33() {
    NextPictureWithAnimPal(true, 12, "OP10A.BMP", 0x0021);
}

void ScenePrologue34() {
    if (!Idle())
        return;
    AnimStopVar0();
    PlayMusic(6);
    CopyShownToHidden();
    DrawOnHiddenPage();
    ShowPicture("OP11A.BMP");
    WorkGrabPlayArea(1);
    Text(0x0022);
    Next();
}

void ScenePrologue35() {
    if (!Idle())
        return;
    ListHookA();
    Text(0x0023);
    Next();
}

void ScenePrologue36() {
    ClearedWindowText(false, false, 0x0024);
}

void ScenePrologue37() {
    if (!Idle())
        return;
    PlayMusic(10);
    CopyShownToHidden();
    DrawOnHiddenPage();
    ShowPicture("OP300.BMP");
    Pal();
    WorkGrabPlayArea(0);
    // The third layer, FLASH_.BMP, is loaded and blitted full screen before the window swap.
    LayerLoad(0, &PrologueLayers[2]);
    BlitFullScreen(0);
    ClearWindowOnShownPage();
    Pal();
    Pal();
    CopyWindowHiddenToShown();
    DrawOnHiddenPage();
    // Records which page is shown before the layer is drawn on the other page. Mode 38 uses this
    // record.
    g_ScriptVars[1] = g_ShownPage;
    LayerDraw(0, 0);
    SetMessageMode(kMessageAutoAdvance | kMessageBothPages);
    // Variable 0 is the read position in FlipDelays for mode 38.
    g_ScriptVars[0] = 0;  // the place in FlipDelays
    Text(0x0025);
    Next();
}

void ScenePrologue38() {
    // While the text types, the pages flip on the FlipDelays schedule. For example, position 0
    // waits 5 ticks and moves to 1, and position 12 holds 0xFF and restarts at 0 with 5 ticks.
    if (!IsMessageIdle()) {
        if (!CountdownDone())
            return;
        // An index out of the list starts it again, as its end mark does.
        int32_t at = g_ScriptVars[0];
        if (at < 0 || at >= kFlipDelayCount || FlipDelays[at] == 0xFF)
            at = 0;
        g_ScriptVars[0] = at + 1;
        Countdown() = FlipDelays[at];
        FlipPages();
        return;
    }
    // The page with the flash layer stays shown.
    if (g_ShownPage == g_ScriptVars[1])
        FlipPages();
    DrawOnHiddenPage();
    StartAnim(0, 13);
    // This overwrites the page number that variable 1 held with the handle of the second OP300_AN
    // row. Variable 2 gets the OP300_A2 row.
    g_ScriptVars[1] = AnimLoad("OP300_AN.BMP", &PrologueAnims[13]);
    g_ScriptVars[2] = AnimLoad("OP300_A2.BMP", &PrologueAnims[14]);
    AnimStop(g_ScriptVars[2]);
    AnimStopVar1();
    // Goes straight to mode 39.
    g_SceneMode = kScenePrologue39;
}

void ScenePrologue39() {
    // Clears the flags and the countdown of the animation started in variable 0, then goes on to
    // mode 43.
    AnimSetFlags(g_ScriptVars[0], 0);
    AnimSetCountdown(g_ScriptVars[0], 0);
    g_SceneMode = kScenePrologue43;
}

void ScenePrologue43() {
    // Loads the list and starts it; modes 44 to 46 follow its progress through g_ListBusy.
    LoadListFile("PL5_3.LST");
    ListHookB();
    Pal();
    CopyShownToHidden();
    ClearWindowOnShownPage();
    CopyWindowHiddenToShown();
    DrawCaptionBothPages(PrologueCaption(43));
    Next();
}

void ScenePrologue44() {
    if (!ListIdle())
        return;
    g_ListBusy |= 1;
    DrawCaptionBothPages(PrologueCaption(44));
    Next();
}

void ScenePrologue45() {
    if (!ListIdle())
        return;
    g_ListBusy |= 1;
    DrawOnShownPage();
    ClearMessageWindow();
    DrawOnHiddenPage();
    ClearMessageWindow();
    Next();
}

void ScenePrologue46() {
    if (!ListIdle())
        return;
    // Blocks for 120 ticks before the last text.
    WaitFor(120);
    Text(0x0027);
    Next();
}

void ScenePrologue47() {
    if (!Idle())
        return;
    // The 120 ticks are set before the pages are cleared, so the WaitTicks call below covers them.
    Countdown() = 120;
    DrawOnHiddenPage();
    ClearPage(g_DrawPage);
    WaitTicks();
    FadeInFast2();
    ClearPage(0);
    ClearPage(1);
    Pal();
    // Variable 0 becomes a counter of 16 that mode 48 lowers.
    g_ScriptVars[0] = 16;
    PlayMusic(6);
    Next();
}

void ScenePrologue48() {
    // Every time timer 4 runs out it is reloaded with 12 and variable 0 drops by one, until it
    // reaches zero.
    if (g_ScriptVars[0] != 0 && g_CountdownTimers[4].load() == 0) {
        g_CountdownTimers[4] = 12;
        --g_ScriptVars[0];
    }
    if (!CountdownDone())
        return;
    // Shows the other page, clears the page now drawn on, and shows that page, so the screen ends
    // blank.
    SetShownPage(g_ShownPage ^ 1);
    DrawOnHiddenPage();
    ClearPage(g_DrawPage);
    SetShownPage(g_DrawPage);
    WaitFor(150);
    // The opening script loads on its first run, in mode 49.
    g_OpeningScriptState = kOpeningLoad;
    g_SceneMode = kSceneOpeningScript;
}

void ResetPrologueLocals() {
    // Frees the OP05 pictures if the prologue was left between modes 22 and 23.
    DeleteOp05Pictures();
}
