// The gallery and the music room. Both are left by a right click, back to the title menu. A button
// still held from the screen before (the title menu's click, a replay's right click) does nothing
// here until it has been let go once; after that a held button repeats, as the music room's steps
// are meant to.
#include "display/state_list.h"
#include "scenes/gallery.h"

#include <string>

#include "display/debug.h"
#include "field/field.h"
#include "graphics/anim.h"
#include "graphics/graphics.h"
#include "platform/win32/codepage.h"
#include "scenes/scenes.h"
#include "script/menu.h"
#include "script/script.h"
#include "frame/frame.h"

const char* const GalleryScripts[kGalleryPortraitCount] = {
    "GR_YUMA.DAT", "GR_SAE.DAT", "GR_QOR.DAT",  "GR_HITO.DAT", "GR_MAKI.DAT", "GR_SAKI.DAT",
    "GR_DOMI.DAT", "GR_SAO.DAT", "GR_RUMI.DAT", "GR_RINA.DAT", "GR_KAO.DAT",
};
const char* const kGalleryEndingScript = "P_414.DAT";

const int32_t MusicRoomIds[kMusicRoomTracks + 1] = {0, 0, 31, 9, 38, 29, 2, 8, 30, 13, 32, 39, 43};

const MusicRoomButton MusicRoomButtons[3] = {
    {142, 173, 0x2C9C},
    {192, 223, 0x3C3C},
    {242, 273, 0x4BDC},
};

namespace {

constexpr int kCountdown = 2;
constexpr int kMusicLeave = 6;
constexpr int kMusicPortraits = 25;
constexpr int kMusicEnding = 1;
constexpr PackedPos kMusicCaptionPos = 0x3E8A;
constexpr int kButtonLeft = 480, kButtonRight = 623;

#define VELUNOR_GALLERY_LOCALS(X) X(bool, g_ButtonLatch, , false)
VELUNOR_GALLERY_LOCALS(VELUNOR_STATE_DEFINE)

// From now on a button counts only once both have been seen up.
void ArmLatch() {
    g_ButtonLatch = true;
}

bool ButtonsFree() {
    if (g_ButtonLatch) {
        if (g_LeftButton.load() || g_RightButton.load())
            return false;
        g_ButtonLatch = false;
    }
    return true;
}

uint32_t& Word0() {
    return g_SaveBlock.StoryFlags[0];
}

void LeaveToTitle() {
    g_SceneMode = kSceneTitleMenuBuild;
}

// Loads an event file where the script buffer starts; false (with a debug line) when it did not open.
bool LoadReplay(const char* name) {
    g_LastReadSize = -1;
    LoadEventFile(name);
    return g_LastReadSize >= 0;
}

}  // namespace

// ---- the gallery ------------------------------------------------------------------------------------

void GalleryOpen() {
    PlayMusic(kMusicLeave);
    Word0() |= kFlagGalleryOpen;
    ClearPage(g_ShownPage);
    if (!ChoiceOpenBuiltin(GalleryMenu)) {
        // The menu was refused: nothing to choose from, back to the title.
        ChoiceCloseBuiltin();
        Word0() &= ~kFlagGalleryOpen;
        LeaveToTitle();
        return;
    }
    ShowCursorSprite();
    FadeOutFast2();
    ArmLatch();
    g_GalleryState = kGalleryMenu;
}

void GalleryMenuInput() {
    if (!ButtonsFree())
        return;
    int value = 0;
    if (ChoiceHitTest(&value)) {
        if (value != kGalleryPortraitsEnter && value != kGalleryEndingStart)
            return;
        HideCursorSprite();
        FadeInFast2();
        ChoiceCloseBuiltin();  // the page under the menu comes back
        g_GalleryState = static_cast<GalleryState>(value);
        return;
    }
    if (g_RightButton.load()) {
        HideCursorSprite();
        Word0() &= ~kFlagGalleryOpen;
        g_GalleryState = kGalleryOpen;
        ChoiceCloseBuiltin();
        LeaveToTitle();
    }
}

void GalleryPortraitsEnter() {
    AnimResetAll();
    PlayMusic(kMusicPortraits);
    ShowCursorSprite();
    g_LitPlate = kNoPlate;
    ArmLatch();
    g_GalleryState = kGalleryPortraits;
}

void GalleryPortraitInput() {
    if (!ButtonsFree())
        return;
    if (g_RightButton.load()) {
        HideCursorSprite();
        FadeInFast2();
        g_GalleryState = kGalleryOpen;
        return;
    }
    const int i = HotspotHover();
    if (!g_LeftButton.load() || i < 0 || i >= kGalleryPortraitCount)
        return;
    if (!LoadReplay(GalleryScripts[i])) {
        ArmLatch();  // the portrait screen stays; the click is spent
        return;
    }
    GotoLabel(i);
    if (ScriptFaulted()) {
        ArmLatch();
        return;
    }
    HideCursorSprite();
    FadeInFast2();
    ClearPage(0);
    ClearPage(1);
    g_GalleryState = kGalleryRunScript;
}

void GalleryRunScript() {
    ScriptTick();
}

void GalleryEndingStart() {
    g_LastReadSize = -1;
    OpAppendEventFile(kGalleryEndingScript);
    const bool loaded = g_LastReadSize >= 0;
    if (loaded)
        GotoLabel(kGalleryEndingLabel);
    if (!loaded || ScriptFaulted()) {
        DebugPrint("gallery: the endings cannot be replayed, back to the gallery menu");
        g_GalleryState = kGalleryOpen;
        return;
    }
    PlayMusic(kMusicEnding);
    g_GalleryState = kGalleryRunScript;
}

const GalleryStep GalleryStateTable[kGalleryStateCount] = {
#define VELUNOR_GALLERY_STEP(state, step) step,
    VELUNOR_GALLERY_STATES(VELUNOR_GALLERY_STEP)
#undef VELUNOR_GALLERY_STEP
};

void GalleryTick() {
    const int32_t s = g_GalleryState;
    if (s < 0 || s >= kGalleryStateCount) {
        DebugPrint("gallery: state %d does not exist, back to the gallery menu", s);
        g_GalleryState = kGalleryOpen;
        return;
    }
    GalleryStateTable[s]();
}

// ---- the music room ---------------------------------------------------------------------------------

void MusicRoomOpen() {
    ClearPage(g_DrawPage);
    DrawOnHiddenPage();
    ClearPage(g_DrawPage);
    RestorePalette();
    WorkGrabPlayArea(1);
    DrawOnShownPage();
    Word0() |= kFlagMusicRoomOpen;
    for (int r = 0; r < 3; ++r) HotspotPlateDraw(HotspotPlateLookup(r));
    static const std::string caption = codepage::Utf8ToCp950("音樂");
    DrawTextAt(caption.c_str(), kMusicCaptionPos, 5, 0);
    g_MusicRoomTrack = 1;
    ShowMusicNumber(g_MusicRoomTrack);
    FadeOutFast2();
    ShowCursorSprite();
    ArmLatch();
    g_MusicRoomState = kMusicRoomInput;
}

void MusicRoomButtonPress(int32_t) {
    // The press shows nothing of its own; the pause paces a held button.
    g_CountdownTimers[kCountdown] = 6;
    WaitTicks();
}

void MusicRoomPrevious() {
    MusicRoomButtonPress(MusicRoomButtons[0].plate);
    if (g_MusicRoomTrack <= 1)
        return;
    --g_MusicRoomTrack;
    ShowMusicNumber(g_MusicRoomTrack);
}

void MusicRoomNext() {
    MusicRoomButtonPress(MusicRoomButtons[2].plate);
    if (g_MusicRoomTrack >= kMusicRoomTracks)
        return;
    ++g_MusicRoomTrack;
    ShowMusicNumber(g_MusicRoomTrack);
}

void MusicRoomPlay() {
    MusicRoomButtonPress(MusicRoomButtons[1].plate);
    // Music 6 first, so a track that already plays starts again from its beginning.
    PlayMusic(kMusicLeave);
    g_CountdownTimers[kCountdown] = 60;
    WaitTicks();
    const int32_t t = g_MusicRoomTrack >= 1 && g_MusicRoomTrack <= kMusicRoomTracks ? g_MusicRoomTrack : 1;
    PlayMusic(MusicRoomIds[t]);
}

void MusicRoomInput() {
    if (!ButtonsFree())
        return;
    if (g_RightButton.load()) {
        PlayMusic(kMusicLeave);
        g_CountdownTimers[kCountdown] = 60;  // the title menu's build waits it out
        HideCursorSprite();
        Word0() &= ~kFlagMusicRoomOpen;
        g_MusicRoomState = kMusicRoomOpen;
        LeaveToTitle();
        return;
    }
    if (!g_LeftButton.load())
        return;
    const int32_t x = g_PointerX.load(), y = g_PointerY.load();
    if (x < kButtonLeft || x > kButtonRight)
        return;
    static void (*const kActions[3])() = {MusicRoomPrevious, MusicRoomPlay, MusicRoomNext};
    for (int b = 0; b < 3; ++b)
        if (y >= MusicRoomButtons[b].top && y <= MusicRoomButtons[b].bottom) {
            kActions[b]();
            return;
        }
}

const GalleryStep MusicRoomStateTable[kMusicRoomStateCount] = {
#define VELUNOR_MUSIC_ROOM_STEP(state, step) step,
    VELUNOR_MUSIC_ROOM_STATES(VELUNOR_MUSIC_ROOM_STEP)
#undef VELUNOR_MUSIC_ROOM_STEP
};

void MusicRoomTick() {
    const int32_t s = g_MusicRoomState;
    if (s < 0 || s >= kMusicRoomStateCount) {
        g_MusicRoomState = kMusicRoomOpen;
        return;
    }
    MusicRoomStateTable[s]();
}

void ResetGalleryLocals() {
    VELUNOR_GALLERY_LOCALS(VELUNOR_STATE_RESET)
}
