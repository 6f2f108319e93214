// The logo and the title menu: the logo picture for 100 ticks, then the picture buttons of the title
// menu (which ones depends on the unlock file), a click on one of them, and the mode it leads to.
#include "field/field.h"
#include "graphics/graphics.h"
#include "scenes/scenes.h"
#include "script/menu.h"
#include "script/script.h"
#include "frame/frame.h"

namespace {

constexpr int kLogoTicks = 100;
constexpr int kMusicTitle = 5;   // silence
constexpr int kMusicChosen = 4;  // silence too

}  // namespace

void SceneLogo() {
    // The field's on-screen buttons stay off until a game starts.
    g_FieldButtonsOff = 0xFF;
    g_PictureFlags = 0;
    DrawOnShownPage();
    FadeOutFast2();
    ShowPicture("GMF.BMP");
    FadeInFast2();
    RestorePalette();
    // Clicks are not read while the logo shows.
    g_CountdownTimers[2] = kLogoTicks;
    WaitTicks();
    FadeOutFast2();
    g_SceneMode = kSceneTitleMenuBuild;
}

void SceneTitleMenuBuild() {
    WaitTicks();  // a countdown an earlier step left running
    DrawOnShownPage();
    // The buttons are made afresh each time, so a rebuild after the unlock file has grown shows the
    // new items in their places rather than a second copy of the first.
    ClearChoicePictures();
    AddChoicePicture("MENUE2.BMP");
    int n = 1;
    const int handle = OpenDataFile(kUnlockFileName);
    if (handle != -1) {
        uint8_t byte = 0;
        if (ReadDataFile(handle, &byte, 1) == 1)
            g_UnlockFlags = byte;
        CloseDataFile(handle);
        ScanSaveSlots();
        AddChoicePicture("MENUE3.BMP");
        n = 2;
        if (g_UnlockFlags & 0x01) {
            AddChoicePicture("MENUE4.BMP");
            AddChoicePicture("MENUE5.BMP");
            n = 4;
        }
    }
    ClearPage(g_DrawPage);
    DrawChoiceBox(n, "MENUE1.BMP");
    FadeInFast2();
    PlayMusic(kMusicTitle);
    ShowCursorSprite();
    g_PictureFlags = 0;
    g_SceneMode = kSceneTitleMenuInput;
}

void SceneTitleMenuInput() {
    if (HitTestChoice() == -1)
        return;
    PlayMusic(kMusicChosen);
    HideCursorSprite();
    g_SceneMode = kSceneTitleMenuDispatch;
}

void SceneTitleMenuDispatch() {
    const int32_t i = g_PictureChoice;
    // Only a hit leads here; without one the menu waits for a click again.
    g_SceneMode = i >= 0 && i < kTitleItems ? TitleItemModes[i] : kSceneTitleMenuInput;
}
