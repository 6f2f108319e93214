// labels: asan
// The field mode: its set-up, the two buttons and what a held press may do, the walk-speed menu,
// the town-map picker, and the hand-over to the event mode at an entrance.
#include "script/event_mode.h"
#include "script/menu.h"
#include "unit/field_fixture.h"
#include "unit/test_pages_support.h"

namespace {

// Combines the game-screen and field-map fixtures. SetUp prepares the field, puts the walker at
// (60,40) and runs one mode tick. That tick moves the set-up state to the walk state with the
// marker drawn, which every test starts from.
class Field : public pagestest::GameScreen, public fieldtest::FieldMap {
  protected:
    void SetUp() override {
        GameScreen::SetUp();
        PrepareField();
        g_GameRunning = 0;  // no tick here: the marker's one-tick wait returns at once
        g_FieldState = kFieldSetUp;
        g_WalkerPos = {60, 40};
        FieldModeTick();  // the set-up
        ASSERT_EQ(g_FieldState, kFieldWalk);
        MarkerDrawn();
    }
    void TearDown() override {
        ReleaseField();
        GameScreen::TearDown();
    }
    // Writes the same point to both the pointer and the icon pointer, then sets one button.
    // Release clears both buttons, so a case can model a fresh click after a held one.
    void Press(bool left, int x, int y) {
        g_PointerX = g_IconPointerX = x;
        g_PointerY = g_IconPointerY = y;
        (left ? g_LeftButton : g_RightButton) = 1;
    }
    void Release() { g_LeftButton = g_RightButton = 0; }
};

TEST_F(Field, TheSetUpShowsTheMapOnBothPagesAndPlaysTheFieldMusicOnce) {
    // Both drawn origins match the view origin, so the set-up drew the map on both pages.
    EXPECT_EQ(g_DrawnOrigin[0].x, g_ViewOrigin.x);
    EXPECT_EQ(g_DrawnOrigin[1].x, g_ViewOrigin.x);
    EXPECT_EQ(g_CurrentTrack, MusicTrackTable[15]);
    EXPECT_TRUE(g_WalkerFlags & kMarkerKeep);
    EXPECT_TRUE(g_WalkerFlags & kMarkerDrawn);
    EXPECT_EQ(g_CountdownTimers[1].load(), 50);
    struct Case {
        uint8_t music;
        int track;
    } cases[] = {{0x80, -1}, {0, MusicTrackTable[15]}, {13, MusicTrackTable[13]}, {0xFF, -1}};
    // The music byte decides the track: 0x80 and 0xFF start none, 0 plays table entry 15, and 13
    // plays entry 13. g_FieldMusic is cleared after every set-up, so the music plays once.
    for (const Case& c : cases) {
        g_CurrentTrack = -1;
        g_FieldMusic = c.music;
        // Invalidated so SetUpField redraws both pages, as on a real entry.
        InvalidateDrawnOrigins();
        SetUpField();
        EXPECT_EQ(g_CurrentTrack, c.track) << int(c.music);
        EXPECT_EQ(g_FieldMusic, 0);
    }
    // With story flag word 0x1000, not even the default track is started.
    g_SaveBlock.StoryFlags[0] = 0x1000;
    g_CurrentTrack = -1;
    SetUpField();
    EXPECT_EQ(g_CurrentTrack, -1);
}

TEST_F(Field, TheSpeedButtonOpensTheMenuOnlyInTheFieldWithButtonsOnAndNoWalk) {
    struct Case {
        GameMode mode;
        uint8_t buttonsOff;
        int32_t walking;
        int x;
        FieldState state;
    } cases[] = {{kModeField, 0, 0, 20, kFieldWalkSpeedMenu},
                 {kModeField, 0, 0, 32, kFieldWalkSpeedMenu},
                 {kModeField, 0, 0, 33, kFieldWalk},
                 {kModeField, 1, 0, 20, kFieldWalk},
                 {kModeField, 0, 1, 20, kFieldWalk},
                 {kModeEvent, 0, 0, 20, kFieldWalk},
                 {kModeField, 0, 0, 608, kFieldEnterMapPicker},
                 {kModeField, 0, 0, 600, kFieldWalk}};
    // The strip sits at y 340. x 20 and 32 open the speed menu but 33 does not, so the menu button
    // ends at 32; x 608 starts the map picker but 600 does not. Buttons off, a walk in progress,
    // or the event mode keep the state at walk.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.mode) + " " + std::to_string(c.buttonsOff) + " " +
                     std::to_string(c.walking) + " x " + std::to_string(c.x));
        Release();
        // The latch is cleared so each case's press counts as new rather than held.
        g_FieldInputLatch = 0;
        g_FieldState = kFieldWalk;
        g_GameMode = c.mode;
        g_FieldButtonsOff = c.buttonsOff;
        g_Walking = c.walking;
        g_WalkTarget = {60, 40};
        PlaceAt(60, 40);
        Press(true, c.x, 340);
        FieldTick();
        EXPECT_EQ(g_FieldState, c.state);
        // A press on the strip that opens nothing takes no step either.
        EXPECT_EQ(g_WalkerPos.x, 60);
        EXPECT_EQ(g_WalkerPos.y, 40);
        if (c.state == 4) {
            Release();
            WalkSpeedMenuInput();
            Press(false, 300, 200);
            WalkSpeedMenuInput();
            EXPECT_EQ(g_FieldState, kFieldWalk);
        }
    }
}

TEST_F(Field, AHeldPressOpensOnceAndARightClickThatClosesStartsNoWalk) {
    // The left press that opens the menu is kept held over the next three ticks and must not be
    // read as a click inside the menu.
    Press(true, 20, 340);
    FieldModeTick();
    ASSERT_EQ(g_FieldState, kFieldWalkSpeedMenu);
    // Still held: the menu stays and takes no click.
    for (int i = 0; i < 3; ++i) FieldModeTick();
    EXPECT_EQ(g_FieldState, kFieldWalkSpeedMenu);
    Release();
    FieldModeTick();
    EXPECT_EQ(g_FieldState, kFieldWalkSpeedMenu);
    const int32_t speed = g_WalkSpeed;
    Press(false, 300, 100);  // closes, keeps the speed
    FieldModeTick();
    EXPECT_EQ(g_FieldState, kFieldWalk);
    EXPECT_EQ(g_WalkSpeed, speed);
    // The same right press goes on into the field: no walk starts from it.
    for (int i = 0; i < 3; ++i) FieldModeTick();
    EXPECT_EQ(g_Walking, 0);
    EXPECT_EQ(g_WalkerPos.x, 60);
    // A new right click does.
    Release();
    // One tick with no button lets the field see the release, so the next right press counts as a
    // new one.
    FieldModeTick();
    Press(false, 300, 100);
    FieldModeTick();
    EXPECT_NE(g_Walking, 0);
}

TEST_F(Field, ThePickerClosesOnTheExitIconOrARightClickAndRedrawsBothPagesInFull) {
    // Both ways out of the picker are tried: the exit icon at (620,340), then a right click.
    for (bool right : {false, true}) {
        SCOPED_TRACE(right);
        Release();
        FieldModeTick();
        Press(true, 620, 340);
        FieldModeTick();
        ASSERT_EQ(g_FieldState, kFieldEnterMapPicker);
        // The enter-picker state lasts one tick before the picker proper takes over.
        FieldModeTick();
        ASSERT_EQ(g_FieldState, kFieldMapPicker);
        FieldModeTick();  // still held: not taken as the exit
        EXPECT_EQ(g_FieldState, kFieldMapPicker);
        Release();
        FieldModeTick();
        EXPECT_EQ(g_FieldState, kFieldMapPicker);
        // A click on no place leaves the picker as it is.
        Press(true, 10, 390);
        FieldModeTick();
        EXPECT_EQ(g_FieldState, kFieldMapPicker);
        Release();
        FieldModeTick();
        // A full redraw of one page is 608 tiles. The closing tick draws one page and the next
        // tick the other, 1216 tiles in all.
        const uint64_t before = g_MapTilesDrawn;
        if (right)
            Press(false, 300, 100);
        else
            Press(true, 620, 340);
        FieldModeTick();
        EXPECT_EQ(g_FieldState, kFieldWalk);
        EXPECT_EQ(g_MapTilesDrawn - before, 608u);
        FieldModeTick();  // the other page catches up in full
        EXPECT_EQ(g_MapTilesDrawn - before, 2 * 608u);
        for (int i = 0; i < 3; ++i) FieldModeTick();
        EXPECT_EQ(g_Walking, 0) << "the closing press walked";
        EXPECT_EQ(g_WalkerPos.x, 60);
        EXPECT_EQ(g_WalkerPos.y, 40);
    }
}

TEST_F(Field, PickingAPlaceWalksToItsPositionOnEitherMap) {
    // `unused` is never read. The first map has 21 places and the second 9.
    struct Map {
        uint32_t flags;
        const HotspotRect* unused;
        int places;
    } maps[] = {{0, nullptr, 21}, {kFlagSecondMap, nullptr, 9}};
    for (const Map& m : maps) {
        g_SaveBlock.StoryFlags[0] = m.flags;
        const HotspotList list = HotspotTownList();
        ASSERT_EQ(list.count, m.places);
        for (int i = 0; i < m.places; ++i) {
            SCOPED_TRACE(std::to_string(m.flags) + " place " + std::to_string(i));
            Release();
            g_Walking = 0;
            g_FieldInputLatch = 0;
            g_FieldState = kFieldMapPicker;
            PlaceAt(100, 30);
            const HotspotRect& r = list.rects[i];
            // Pressing at the rectangle's right-bottom corner shows that the corner counts as
            // inside.
            Press(true, static_cast<int>(r.right), static_cast<int>(r.bottom));
            // The slot list left chosen by a save screen does not get in the way.
            g_SaveMenuFlags = 0x80;
            MapPickerInput();
            g_SaveMenuFlags = 0;
            EXPECT_EQ(g_FieldState, kFieldWalk);
            MapPos want;
            ASSERT_TRUE(WalkPositionFor(i, &want));
            // While a detour is active the real destination is kept in g_RealWalkTarget, so the
            // check reads that one instead.
            const MapPos got = (g_DetourActive & 1) ? g_RealWalkTarget : g_WalkTarget;
            EXPECT_EQ(got.x, want.x);
            EXPECT_EQ(got.y, want.y);
            EXPECT_NE(g_Walking, 0);
        }
    }
}

TEST_F(Field, AnEntranceUnderTheFeetHandsOverBeforeAnyWalkingStep) {
    struct Case {
        int32_t walking;
        int delay;
        bool left;
    } cases[] = {{0, 0, false}, {1, 0, false}, {1, 3, false}, {0, 0, true}};
    for (const Case& c : cases) {
        // Only cell (31,21) holds 'D'. The handover must happen in the same tick whether idle,
        // walking, walking with a delay timer, or with a left press held, and the walker must not
        // move.
        Fill('.');
        Set(31, 21, 'D');
        PlaceAt(60, 40);
        g_GameMode = kModeField;
        g_EventModeState = kEventRunScript;
        g_Walking = c.walking;
        g_WalkTarget = {10, 10};
        // Timer 0 is set per case, so a pending delay must not hold back the handover.
        g_CountdownTimers[0] = c.delay;
        Release();
        if (c.left)
            Press(true, 10, 10);
        FieldTick();
        EXPECT_EQ(g_GameMode.load(), kModeEvent);
        EXPECT_EQ(g_EventModeState, kEventEnterArea);
        EXPECT_EQ(g_Walking, 0);
        EXPECT_EQ(g_WalkerPos.x, 60);
        EXPECT_EQ(g_WalkerPos.y, 40);
    }
}

// While the menu is open it puts its own block in the script buffer and its own text in the
// message buffer. On close, the previous pointers, sizes and pc come back.
TEST_F(Field, TheWalkSpeedMenuLendsItsOwnTextAndBlockAndGivesTheBuffersBack) {
    static const uint8_t script[] = {1, 2, 3};
    static const uint8_t message[] = {'x'};
    g_ScriptBuffer = script;
    g_ScriptBufferSize = sizeof script;
    g_MessageBuffer = message;
    g_MessageBufferSize = sizeof message;
    // A non-zero pc that the menu sets to 2 and must then give back as 1.
    g_ScriptPc = 1;
    Press(true, 20, 340);
    FieldModeTick();
    ASSERT_EQ(g_FieldState, kFieldWalkSpeedMenu);
    EXPECT_EQ(g_ScriptBuffer, WalkSpeedMenu.block);
    EXPECT_EQ(g_ScriptPc, 2u);
    EXPECT_EQ(g_ScriptBuffer[g_ScriptPc], 2);
    EXPECT_EQ(g_ScriptBuffer[g_ScriptPc + 1], 5);
    ASSERT_GE(g_MessageBufferSize, 2u);
    EXPECT_EQ(g_MessageBuffer[0], '2');
    EXPECT_EQ(g_MessageBuffer[1], '2');
    // No plate is lit when the menu opens.
    EXPECT_EQ(g_LitPlate, kNoPlate);
    Release();
    FieldModeTick();
    Press(false, 100, 100);
    FieldModeTick();
    EXPECT_EQ(g_FieldState, kFieldWalk);
    EXPECT_EQ(g_ScriptBuffer, script);
    EXPECT_EQ(g_ScriptBufferSize, sizeof script);
    EXPECT_EQ(g_MessageBuffer, message);
    EXPECT_EQ(g_ScriptPc, 1u);
    // The lent buffers are static locals; the globals are cleared so no later test reads them.
    g_ScriptBuffer = nullptr;
    g_ScriptBufferSize = 0;
    g_MessageBuffer = nullptr;
    g_MessageBufferSize = 0;
}

TEST_F(Field, AClickOnASpeedItemSetsThatSpeedAndClosesTheMenu) {
    // Item 1 sets speed 2 and item 2 sets 5, starting from 9, which matches neither.
    struct Case {
        int item;
        int32_t speed;
    } cases[] = {{1, 2}, {2, 5}};
    for (const Case& c : cases) {
        g_WalkSpeed = 9;
        Release();
        FieldModeTick();
        Press(true, 20, 340);
        FieldModeTick();
        ASSERT_EQ(g_FieldState, kFieldWalkSpeedMenu);
        Release();
        FieldModeTick();
        // The hit rectangle is laid out by the tick after the release, so it is checked before it
        // is aimed at.
        ASSERT_GT(g_MenuHitRight, g_MenuHitLeft) << "the menu was not laid out";
        // Aims 4 pixels inside the item's row, for example item 2 at g_MenuHitTop + kMenuRowPixels
        // + 4.
        Press(true, g_MenuHitLeft + 4, g_MenuHitTop + kMenuRowPixels * (c.item - 1) + 4);
        FieldModeTick();
        EXPECT_EQ(g_FieldState, kFieldWalk) << c.item;
        EXPECT_EQ(g_WalkSpeed, c.speed) << c.item;
    }
}

}  // namespace
