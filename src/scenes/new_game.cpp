// The road from the opening or the title into a game: the list sequence (its timing and music; the
// list animation itself plays nothing), the title card, the start-of-game load screen and the new game.
#include "field/field.h"
#include "graphics/anim.h"
#include "graphics/graphics.h"
#include "scenes/opening.h"
#include "scenes/scenes.h"
#include "script/event_mode.h"
#include "script/script.h"
#include "frame/frame.h"

namespace {

constexpr int kMusicGame = 6;
constexpr int kMusicSilence = 5;
constexpr int kMusicList = 37;
constexpr int kStartLoadScreen = 2;  // g_SaveMenuFlags while the load screen is up

void Countdown(int ticks) {
    g_CountdownTimers[2] = ticks;
}

}  // namespace

void SceneListIntro() {
    PlayMusic(kMusicGame);
    Countdown(60);
    WaitTicks();
    PlayMusic(kMusicSilence);
    g_SceneMode = kSceneListLoad;
}

void SceneListLoad() {
    LoadListFile("PL123.LST");
    PlayMusic(kMusicList);
    FadeOutFast2();
    g_SceneMode = kSceneListStep1;
}

void SceneListStep1() {
    if (g_ListBusy.load() != 0)
        return;
    Countdown(30);
    WaitTicks();
    g_SceneMode = kSceneListStep2;
}

void SceneListStep2() {
    if (g_ListBusy.load() == 0)
        g_SceneMode = kSceneListStep3;
}

void SceneListStep3() {
    if (g_ListBusy.load() == 0)
        g_SceneMode = kSceneListStep4;
}

void SceneListStep4() {
    if (g_ListBusy.load() != 0)
        return;
    Countdown(250);  // waited out by the title card, while the last screen stays
    g_SceneMode = kSceneTitleCard;
}

void SceneTitleCard() {
    g_PictureAtWindow = 0;
    DrawOnHiddenPage();
    ShowPicture("TITLE.BMP");
    RestorePalette();
    WaitTicks();
    SetShownPage(g_DrawPage);
    PlayMusic(kMusicGame);
    Countdown(100);
    g_SceneMode = kSceneAfterTitleCard;
}

void PrepareGameScreen() {
    WaitTicks();  // the title card's 100 ticks
    FadeInFast2();
    Countdown(150);
    DrawOnHiddenPage();
    g_PictureAtWindow = 0;
    ShowPicture("FRAME.BMP");
    DrawOnShownPage();
    ShowPicture("FRAME.BMP");
    g_PictureAtWindow = 1;
    RestorePalette();
    g_WalkerPos = {114, 64};
    g_FieldButtonsOff = 0;
    g_WalkerFlags = 1;
}

void SceneAfterTitleCard() {
    // The opening has just run to its end: straight into a new game. Its own flag tells that, once: a
    // 5 a script left in variable 0 does not.
    if (g_OpeningCompleted) {
        g_OpeningCompleted = 0;
        PrepareGameScreen();
        g_SceneMode = kSceneStartNewGame;
        return;
    }
    g_SceneMode = kSceneStartLoadScreen;
}

void SceneStartLoadScreen() {
    PrepareGameScreen();
    FadeOutFast2();
    PrepareSlotScreen();
    AnimDrawCel(g_ScriptVars[5]);
    g_SaveMenuFlags = kStartLoadScreen;
    g_SceneMode = kSceneStartLoadInput;
}

void SceneStartLoadInput() {
    bool loaded = false;
    if (!LoadSlotInput(&loaded))
        return;
    g_SaveMenuFlags = 0;
    HideCursorSprite();
    if (loaded)
        return;  // the load has entered event mode already
    FadeInFast2();
    g_SceneMode = kSceneStartNewGame;
}

void StartNewGame() {
    g_Calendar.Hour = 10;
    g_Calendar.Minute = 0;
    g_Calendar.Day = 2;
    g_Calendar.Weekday = 1;
    g_Calendar.RedrawFlags = 0xFFFF;
    DrawStatusPanel();
    g_FieldState = kFieldSetUp;
    UseOwnScriptBuffer();
    LoadEventFile("P_MAIN.DAT");
    OpAppendEventFile("P_402.DAT");
    GotoLabel(0x96);
    g_GameMode = kModeEvent;
    g_EventModeState = kEventRunScript;
    g_ScriptState = kScriptRunning;
    WaitTicks();  // what is left of the game frame's 150 ticks
}
