// The field mode: the set-up of the town map, the per-frame walk step with its two buttons, the
// walk-speed menu and the town-map picker.
#include "field/field.h"
#include "script/event_mode.h"
#include "script/menu.h"
#include "script/script.h"
#include "script/script.h"
#include "frame/frame.h"

namespace {

constexpr int32_t kFlagNoFieldIdle = 0x1000;  // also: the field set-up plays no music
constexpr int kStripTop = 336;
constexpr int kStripBottom = 352;  // exclusive
constexpr int kSpeedButtonRight = 32;
constexpr int kMapButtonLeft = 608;
constexpr int kIdleDelay = 50;

bool InStrip(int y) {
    return y >= kStripTop && y < kStripBottom;
}

// A press that a button, the menu or the picker acted on counts once: the latch holds until both
// buttons are up.
void UpdateInputLatch() {
    if (!g_LeftButton.load() && !g_RightButton.load())
        g_FieldInputLatch = 0;
}

bool SecondMap() {
    return (g_SaveBlock.StoryFlags[0] & kFlagSecondMap) != 0;
}

// The character picture of each party bit.
int PartyPicture(int bit) {
    switch (bit) {
        case 1:
            if (g_CostumeFlags & 0x02)
                return 13;
            if (g_CostumeFlags & 0x04)
                return 14;
            if (g_CostumeFlags & 0x08)
                return 15;
            if (g_CostumeFlags & 0x10)
                return 16;
            return 1;
        case 2:
            return (g_CostumeFlags & 0x01) ? 11 : 2;
        case 11:
            return 12;
        default:
            return bit;
    }
}

void CloseWalkSpeedMenu() {
    ChoiceCloseBuiltin();
    g_FieldState = kFieldWalk;
    ShowCursorSprite();
    g_FieldInputLatch = 1;
}

void (*const FieldStateTable[kFieldStateCount])() = {
#define VELUNOR_FIELD_STEP(state, step) step,
    VELUNOR_FIELD_STATES(VELUNOR_FIELD_STEP)
#undef VELUNOR_FIELD_STEP
};

}  // namespace

void FieldModeTick() {
    UpdateInputLatch();
    if (g_FieldState < 0 || g_FieldState >= kFieldStateCount)
        g_FieldState = kFieldWalk;
    FieldStateTable[g_FieldState]();
}

void EraseWalkerIfShown() {
    if (g_ShownParty) {
        g_WalkerFlags &= ~kMarkerKeep;
        EraseWalker();
    }
}

void SetUpField() {
    g_CharDelay = g_DefaultCharDelay;
    DrawOnHiddenPage();
    for (int bit = 0; bit < 12; ++bit)
        if (g_WalkerFlags & (1 << bit))
            SelectFaceImage(PartyPicture(bit));
    SelectMapSet(SecondMap() ? 1 : 0);
    g_PictureFlags = 0;
    CopyShownToHidden();
    ClearWindowOnShownPage();
    if (!(g_SaveBlock.StoryFlags[0] & kFlagNoFieldIdle)) {
        if (!(g_FieldMusic & 0x80))
            PlayMusic(g_FieldMusic == 0 ? 15 : g_FieldMusic);
    }
    g_FieldMusic = 0;
    DrawOnHiddenPage();
    EraseWalkerIfShown();
    ComputeScroll();
    DrawMapView(kMapPitch);
    FlipPages();
    DrawMapView(kMapPitch);
    g_CountdownTimers[1] = kIdleDelay;
    g_WalkerFlags |= kMarkerKeep | kMarkerRedraw;
    if (!g_FieldButtonsOff)
        ShowCursorSprite();
    SyncWalkerPages();
    RestorePaletteJ();
    FadeOutFast1();
    g_FieldState = kFieldWalk;
}

void FieldTick() {
    UpdateInputLatch();
    const int px = g_PointerX.load(), py = g_PointerY.load();
    // The buttons belong to the field itself, not to the walks that scripts run through this step.
    if (g_GameMode.load() == kModeField && !g_FieldButtonsOff && !g_Walking && !g_FieldInputLatch &&
        g_LeftButton.load() && InStrip(py)) {
        if (px <= kSpeedButtonRight) {
            OpenWalkSpeedMenu();
            g_FieldState = kFieldWalkSpeedMenu;
            g_FieldInputLatch = 1;
            RefreshMapView();
            return;
        }
        if (px >= kMapButtonLeft) {
            FadeInFast1();
            g_LitPlate = kNoPlate;
            g_FieldState = kFieldEnterMapPicker;
            g_FieldInputLatch = 1;
            RefreshMapView();
            return;
        }
    }
    const FootCell foot = MapCellAt(g_WalkerPos.x, g_WalkerPos.y);
    if ((foot.cell | foot.right) & kMapEntrance) {
        HideCursorSprite();
        g_Walking = 0;
        g_GameMode = kModeEvent;
        g_EventModeState = kEventEnterArea;
    } else if (g_CountdownTimers[0].load() != 0) {
    } else if (g_Walking) {
        ContinueWalk();
        g_CountdownTimers[1] = kIdleDelay;
    } else if (g_LeftButton.load()) {
        if (!g_FieldInputLatch) {
            DragWalk();
            g_CountdownTimers[1] = kIdleDelay;
        }
    } else if (g_RightButton.load()) {
        if (!g_FieldInputLatch)
            SetClickTarget();
    } else if (!(g_SaveBlock.StoryFlags[0] & kFlagNoFieldIdle)) {
        WalkerIdleTick();
    }
    RefreshMapView();
}

void OpenWalkSpeedMenu() {
    g_LitPlate = kNoPlate;
    HideCursorSprite();
    uint32_t none = 0;
    OpResetRotation(none);
    // The menu lends its text and block to the message and script buffers and gives them back at close.
    ChoiceOpenBuiltin(WalkSpeedMenu);
}

void WalkSpeedMenuInput() {
    UpdateInputLatch();
    if (g_FieldInputLatch)
        return;
    int value = 0;
    if (ChoiceHitTest(&value)) {
        g_WalkSpeed = value;
        CloseWalkSpeedMenu();
    } else if (g_RightButton.load() || SaveLoadIconClicked()) {
        CloseWalkSpeedMenu();
    }
}

void EnterMapPicker() {
    g_ShownParty = 0;
    g_WalkerFlags &= kPartyMask;
    g_PictureFlags = 0;
    DrawMapOverview(SecondMap() ? 1 : 0);
    DrawOnShownPage();
    FadeOutFast1();
    g_FieldState = kFieldMapPicker;
}

void MapPickerInput() {
    UpdateInputLatch();
    // The place under the pointer shows its name.
    HotspotHoverList(HotspotTownList(), HotspotTownPlateLookup);
    if (g_FieldInputLatch)
        return;
    if (g_RightButton.load()) {
        LeaveMapPicker();
        return;
    }
    if (!g_LeftButton.load())
        return;
    if (g_IconPointerX.load() >= kMapButtonLeft && InStrip(g_IconPointerY.load())) {
        LeaveMapPicker();
        return;
    }
    // The town's places, whatever list a slot screen left chosen.
    const int i = HotspotHitTestList(HotspotTownList());
    MapPos target;
    if (i < 0 || !WalkPositionFor(i, &target))
        return;
    g_WalkTarget = target;
    StartWalk();
    LeaveMapPicker();
}

void LeaveMapPicker() {
    // The overview covers more than the map window, which is all the map's renders draw again: the
    // page it was drawn on takes back the screen around the window (and any lit plate with it) from
    // the other page, which has held the field all along.
    g_LitPlate = kNoPlate;
    FreePlateSaveUnder();
    FlipPages();
    CopyShownToHidden();
    FlipPages();
    DrawOnShownPage();
    FadeInFast1();
    InvalidateDrawnOrigins();
    ComputeScroll();
    DrawMapView(kMapPitch);
    g_CountdownTimers[1] = kIdleDelay;
    g_WalkerFlags |= kMarkerKeep | kMarkerRedraw;
    ShowCursorSprite();
    SyncWalkerPages();
    FadeOutFast1();
    g_FieldState = kFieldWalk;
    g_FieldInputLatch = 1;
}
