// labels: asan
// Walking on small fixture maps: drag steps, click targets, the start of a walk with its try orders
// and bridge routing, the continuation steps, and the limits that keep every walk on sound cells.
#include <set>

#include "unit/field_fixture.h"

namespace {

using fieldtest::Art;

class Walk : public fieldtest::FieldState {};

TEST_F(Walk, DraggingIntoAWallTurnsAndAnimatesTheWalkerInPlace) {
    // A wall right of the walker's feet.
    PlaceAt(61, 40);  // a step right would enter column 32
    Set(32, 21, '#');
    g_WalkFrame = 1;
    g_PointerX = 8 * (g_PlayerCell.x + 20);
    g_PointerY = 8 * g_PlayerCell.y;
    DragWalk();
    EXPECT_EQ(g_WalkerPos.x, 61);
    EXPECT_EQ(g_WalkerPos.y, 40);
    EXPECT_EQ(g_FacingHistory[0], kPoseRight);
    EXPECT_EQ(g_WalkFrame, 2);
    EXPECT_EQ(g_CountdownTimers[0].load(), g_WalkSpeed);
    EXPECT_TRUE(g_WalkerFlags & kMarkerRedraw);
}

TEST_F(Walk, ADragStepGoesTowardThePointerOncePerDrawingOfTheMarker) {
    struct Case {
        int dcol, drow;  // pointer cell relative to the marker cell
        int dx, dy, pose;
    } cases[] = {
        {-10, 0, -1, 0, kPoseLeft}, {10, 0, 1, 0, kPoseRight}, {0, -10, 0, -1, kPoseUp},
        {0, 10, 0, 1, kPoseDown},   {2, 0, 0, 0, -1},          {3, 0, 1, 0, kPoseRight},
        {0, 3, 0, 0, -1},           {1, 2, 0, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.dcol) + "," + std::to_string(c.drow));
        PlaceAt(70, 40);
        g_FacingHistory[0] = 9;
        g_PointerX = 8 * (g_PlayerCell.x + c.dcol);
        g_PointerY = 8 * (g_PlayerCell.y + c.drow);
        DragWalk();
        EXPECT_EQ(g_WalkerPos.x, 70 + c.dx);
        EXPECT_EQ(g_WalkerPos.y, 40 + c.dy);
        EXPECT_EQ(g_FacingHistory[0], c.pose < 0 ? 9 : c.pose);
        ExpectSound("drag");
        if (c.pose >= 0 && (c.dx || c.dy)) {
            // Not drawn yet at the new cell: the next drag takes no step.
            const WalkerPos was = g_WalkerPos;
            DragWalk();
            EXPECT_EQ(g_WalkerPos.x, was.x);
            EXPECT_EQ(g_WalkerPos.y, was.y);
        }
    }
}

TEST_F(Walk, ADragWithThePointerOnTheButtonStripTakesNoStep) {
    PlaceAt(70, 40);
    g_PointerX = 600;
    g_PointerY = 329;
    DragWalk();
    EXPECT_EQ(g_WalkerPos.x, 70);
    EXPECT_EQ(g_WalkerPos.y, 40);
    EXPECT_FALSE(g_WalkerFlags & kMarkerRedraw);
}

TEST_F(Walk, ScrollingStepsKeepTheMarkerAndTheWindowInStepEverywhere) {
    // Right and left across the whole map, then down and up, one step per drawing.
    struct Leg {
        int (*step)();
        int count;
    } legs[] = {{StepRight, 157}, {StepLeft, 157}, {StepDown, 96}, {StepUp, 96}};
    PlaceAt(0, 0);
    std::set<uint32_t> origins;
    for (const Leg& l : legs) {
        int x = g_WalkerPos.x, y = g_WalkerPos.y;
        for (int i = 0; i < l.count; ++i) {
            const int before = l.step == StepRight || l.step == StepLeft ? g_WalkerPos.x : g_WalkerPos.y;
            l.step();
            MarkerDrawn();
            ExpectSound("scroll");
            if (HasFatalFailure())
                return;
            origins.insert(g_ViewOrigin.x * 256 + g_ViewOrigin.y);
            const int after = l.step == StepRight || l.step == StepLeft ? g_WalkerPos.x : g_WalkerPos.y;
            if (after == (l.step == StepRight || l.step == StepLeft ? (l.step == StepRight ? kWalkerMaxX : 0)
                                                                    : (l.step == StepDown ? kWalkerMaxY : 0)))
                break;
            ASSERT_NE(before, after);
        }
        (void)x;
        (void)y;
    }
    // The window went all the way across and down.
    EXPECT_TRUE(origins.count(48 * 256 + 0));
    EXPECT_TRUE(origins.count(0 * 256 + 31));
    EXPECT_TRUE(origins.count(0 * 256 + 0));
}

TEST_F(Walk, ClickTargetsComeFromThePointerAndOnlyPassableCellsStartAWalk) {
    PlaceAt(70, 40);  // origin (19, 10)
    ASSERT_EQ(g_ViewOrigin.x, 19u);
    ASSERT_EQ(g_ViewOrigin.y, 10);
    struct Case {
        int px, py;
        bool walks;
        int tx, ty;
    } cases[] = {
        {8 * 20, 8 * 10, true, 20 - 8 + 38, 10 + 20 - 3},
        {63, 80, false, 0, 0},          // left of the window
        {8 * 72, 80, false, 0, 0},      // right of it
        {8 * 30, 8 * 38, false, 0, 0},  // below it
        {8 * 30, 8 * 0, true, 60, 17},  // the top row still maps onto the map
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.px) + "," + std::to_string(c.py));
        PlaceAt(70, 40);
        g_Walking = 0;
        g_WalkTarget = {0, 0};
        g_PointerX = c.px;
        g_PointerY = c.py;
        SetClickTarget();
        EXPECT_EQ(g_Walking != 0, c.walks);
        if (c.walks) {
            EXPECT_EQ(g_WalkTarget.x, c.tx);
            EXPECT_EQ(g_WalkTarget.y, c.ty);
        }
    }
    // A wall under the clicked feet: nothing starts.
    PlaceAt(70, 40);
    g_Walking = 0;
    const int tx = 20 - 8 + 38, ty = 10 + 20 - 3;
    Set(tx / 2, (ty + 3) / 2, '#');
    g_PointerX = 8 * 20;
    g_PointerY = 8 * 10;
    SetClickTarget();
    EXPECT_EQ(g_Walking, 0);
    EXPECT_EQ(g_WalkerPos.x, 70);
}

TEST_F(Walk, AWalkOverOpenGroundArrivesAndEveryStepIsSound) {
    struct Case {
        int x, y, tx, ty;
    } cases[] = {{10, 10, 150, 90}, {150, 90, 10, 10}, {80, 10, 80, 90}, {20, 80, 140, 5}, {3, 3, 4, 4}};
    g_SaveBlock.StoryFlags[0] = kFlagSecondMap;  // no bridges to head for
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y) + " to " + std::to_string(c.tx) + "," +
                     std::to_string(c.ty));
        PlaceAt(c.x, c.y);
        WalkTo(c.tx, c.ty);
        RunWalk(1000);
        if (HasFatalFailure())
            return;
        EXPECT_EQ(g_Walking, 0);
        EXPECT_LE(g_WalkerPos.x, c.tx);
        EXPECT_LE(c.tx, g_WalkerPos.x + 2);
        EXPECT_TRUE(c.ty == g_WalkerPos.y || c.ty == g_WalkerPos.y + 1);
    }
}

TEST_F(Walk, OnTheFirstMapTheRiverIsCrossedOnlyOnTheBridges) {
    // River rows 22-24, bridges at columns 17-18 and 40-41.
    for (int r = 22; r <= 24; ++r)
        for (int c = 0; c < kMapColumns; ++c)
            if (c != 17 && c != 18 && c != 40 && c != 41)
                Set(c, r, '~');
    struct Case {
        int x, y, tx, ty;
        int bridgeColumn;
    } cases[] = {
        {26, 21, 30, 60, 17}, {100, 30, 90, 80, 40}, {120, 80, 130, 10, 40},
        {10, 90, 8, 8, 17},   {59, 40, 70, 70, 17},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        PlaceAt(c.x, c.y);
        WalkTo(c.tx, c.ty);
        EXPECT_EQ(g_DetourActive & 1, 1);
        EXPECT_EQ(g_RealWalkTarget.x, c.tx);
        EXPECT_EQ(g_WalkTarget.y, c.y < 44 ? 44 : 45);
        std::set<int> riverColumns;
        RunWalk(2000, [&] {
            const FootCell f = MapCellAt(g_WalkerPos.x, g_WalkerPos.y);
            if (f.row >= 22 && f.row <= 24)
                riverColumns.insert(f.column);
        });
        if (HasFatalFailure())
            return;
        EXPECT_EQ(g_Walking, 0);
        EXPECT_EQ(g_DetourActive & 1, 0);
        EXPECT_EQ(riverColumns, (std::set<int>{c.bridgeColumn})) << "crossed off the bridge";
        EXPECT_LE(g_WalkerPos.x, c.tx);
        EXPECT_LE(c.tx, g_WalkerPos.x + 2);
    }
}

TEST_F(Walk, BridgeWaypointsAndNoneOnTheSecondMap) {
    struct Case {
        uint32_t flags;
        int x, y, ty;
        bool detour;
        int wx, wy;
    } cases[] = {
        {0, 26, 21, 60, true, 35, 44},
        {0, 100, 30, 60, true, 81, 44},
        {0, 100, 60, 20, true, 81, 45},
        {0, 59, 50, 43, true, 35, 45},
        {0, 60, 50, 43, true, 81, 45},
        {0, 26, 21, 43, false, 0, 0},
        {kFlagSecondMap, 26, 21, 60, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y) + " to y " + std::to_string(c.ty));
        g_SaveBlock.StoryFlags[0] = c.flags;
        PlaceAt(c.x, c.y);
        g_DetourActive = 1;  // left over from an earlier walk that ended at an entrance
        WalkTo(c.x + 10, c.ty);
        EXPECT_EQ((g_DetourActive & 1) != 0, c.detour);
        if (c.detour) {
            EXPECT_EQ(g_WalkTarget.x, c.wx);
            EXPECT_EQ(g_WalkTarget.y, c.wy);
        } else {
            EXPECT_EQ(g_WalkTarget.y, c.ty);
        }
    }
}

TEST_F(Walk, TheStartTriesEachDirectionOnceInItsOrder) {
    // One horizontal and one vertical move always test the walker's own cells (right and up at
    // (60, 40), left and down at (61, 41)); each case shuts some of the others.
    struct Case {
        int x, y, tx, ty;
        const char* shut;  // of L R U D
        int dx, dy;
    } cases[] = {
        {60, 40, 40, 40, "", -1, 0},  {60, 40, 40, 40, "L", 0, 1},  {60, 40, 40, 40, "LD", 0, -1},
        {60, 40, 40, 30, "L", 0, -1}, {60, 40, 80, 40, "D", 1, 0},  {60, 40, 60, 20, "L", 0, -1},
        {60, 40, 60, 60, "", 0, 1},   {60, 40, 60, 60, "D", 1, 0},  {61, 41, 90, 41, "", 1, 0},
        {61, 41, 90, 41, "R", 0, 1},  {61, 41, 90, 30, "R", 0, -1}, {61, 41, 90, 30, "RU", -1, 0},
        {61, 41, 61, 20, "", 0, -1},  {61, 41, 61, 20, "U", 1, 0},  {61, 41, 61, 20, "UR", -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y) + " to " + std::to_string(c.tx) + "," +
                     std::to_string(c.ty) + " shut " + c.shut);
        g_SaveBlock.StoryFlags[0] = kFlagSecondMap;
        Fill('.');
        const int foot = (c.y + 3) / 2, col = c.x / 2;
        for (const char* k = c.shut; *k; ++k) switch (*k) {
                case 'L':
                    Set((c.x - 1) / 2, foot, '#');
                    break;
                case 'R':
                    Set((c.x + 3) / 2, foot, '#');
                    break;
                case 'U':
                    Set(col, (c.y + 2) / 2, '#');
                    break;
                default:
                    Set(col + 1, (c.y + 4) / 2, '#');
                    break;
            }
        PlaceAt(c.x, c.y);
        WalkTo(c.tx, c.ty);
        EXPECT_EQ(g_WalkerPos.x, c.x + c.dx);
        EXPECT_EQ(g_WalkerPos.y, c.y + c.dy);
        EXPECT_NE(g_Walking, 0);
    }
}

TEST_F(Walk, TargetsWithinTheWalkersColumnsOrRowsGiveNoStartExceptFromThePicker) {
    g_SaveBlock.StoryFlags[0] = kFlagSecondMap;
    struct Case {
        int tx, ty;
        ::FieldState fieldState;
        bool steps;
    } cases[] = {{61, 40, kFieldWalk, false},     {62, 40, kFieldWalk, false},
                 {63, 40, kFieldWalk, true},      {60, 37, kFieldWalk, false},
                 {60, 36, kFieldWalk, true},      {61, 40, kFieldMapPicker, true},
                 {60, 37, kFieldMapPicker, true}, {60, 40, kFieldMapPicker, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.tx) + "," + std::to_string(c.ty) + " state " +
                     std::to_string(c.fieldState));
        g_FieldState = c.fieldState;
        g_Walking = 7;
        PlaceAt(60, 40);
        WalkTo(c.tx, c.ty);
        const bool moved = g_WalkerPos.x != 60 || g_WalkerPos.y != 40;
        EXPECT_EQ(moved, c.steps);
        if (!c.steps) {
            EXPECT_EQ(g_Walking, 7) << "no wish leaves the walk as it was";
        }
    }
}

TEST_F(Walk, AStartThatNoMoveCanTakeEndsAtOnce) {
    // Walled in on an entrance with a far target: every start move is refused, once each.
    Fill('#');
    Art a{{"DD"}, 30, 21};
    Draw(a);
    g_SaveBlock.StoryFlags[0] = kFlagSecondMap;
    PlaceAt(60, 40);
    g_Walking = 1;
    WalkTo(10, 10);
    EXPECT_EQ(g_Walking, 0);
    EXPECT_EQ(g_WalkerPos.x, 60);
    EXPECT_EQ(g_WalkerPos.y, 40);
}

TEST_F(Walk, ATargetThatNoWayReachesEndsAfterTheStepBudget) {
    // A sealed pocket: passable inside, walled all round, the walker outside.
    g_SaveBlock.StoryFlags[0] = kFlagSecondMap;
    Art pocket{{"######", "#....#", "#....#", "#....#", "######"}, 50, 30};
    Draw(pocket);
    PlaceAt(20, 20);
    WalkTo(104, 60);
    ASSERT_NE(g_Walking, 0);
    const int steps = RunWalk(kWalkStepBudget + 10);
    if (HasFatalFailure())
        return;
    EXPECT_EQ(g_Walking, 0);
    EXPECT_LE(steps, kWalkStepBudget + 1);  // the last call only gives up
}

TEST_F(Walk, ADeadEndTurnsTheWalkerBack) {
    // A corridor two cells wide, closed below; the target lies beyond its end.
    g_SaveBlock.StoryFlags[0] = kFlagSecondMap;
    Fill('.');
    for (int r = 20; r <= 31; ++r) {
        Set(29, r, '#');
        Set(32, r, '#');
    }
    Set(30, 31, '#');
    Set(31, 31, '#');
    PlaceAt(60, 50);  // foot row 26, columns 30-31
    WalkTo(60, 80);
    ASSERT_EQ(g_WalkDirection, kDirDown);
    bool backed = false;
    RunWalk(40, [&] {
        if (g_WalkDirection == kDirUp)
            backed = true;
    });
    EXPECT_TRUE(backed) << "never stepped back out of the dead end";
    const FootCell f = MapCellAt(g_WalkerPos.x, g_WalkerPos.y);
    EXPECT_LT(f.row, 31);
}

TEST_F(Walk, EntrancesAreAvoidedUnlessTheTargetIsNear) {
    g_SaveBlock.StoryFlags[0] = kFlagSecondMap;
    // A door right above the walker's feet.
    Set(30, 20, 'D');
    Set(31, 20, 'D');
    struct Case {
        int ty;
        bool entered;
    } cases[] = {{35, true}, {36, true}, {10, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ty);
        g_FieldState = kFieldMapPicker;  // from the picker: no wish is dropped
        PlaceAt(60, 40);
        WalkTo(60, c.ty);
        RunWalk(3);
        EXPECT_EQ(OnEntrance(), c.entered);
        g_Walking = 0;
    }
}

TEST_F(Walk, ContinuationMovesRefuseEntrancesOnTheWayUnlessNear) {
    g_SaveBlock.StoryFlags[0] = kFlagSecondMap;
    // A row of doors across the way down, the target far below it.
    for (int c = 0; c < kMapColumns; ++c) Set(c, 30, 'D');
    PlaceAt(60, 40);
    WalkTo(60, 90);
    RunWalk(300);
    if (HasFatalFailure())
        return;
    EXPECT_FALSE(OnEntrance());
    // Near the door, the same row is walked onto.
    PlaceAt(60, 50);
    WalkTo(60, 59);
    RunWalk(30);
    EXPECT_TRUE(OnEntrance());
}

TEST_F(Walk, AWalkKeepsItsDirectionForFourStepsBeforeTurningForDistance) {
    g_SaveBlock.StoryFlags[0] = kFlagSecondMap;
    PlaceAt(40, 20);
    g_WalkDirection = kDirRight;
    g_SameDirSteps = 0;
    g_Walking = 1;
    g_WalkTarget = {50, 40};
    std::vector<int> dirs;
    for (int i = 0; i < 8; ++i) {
        ContinueWalk();
        MarkerDrawn();
        dirs.push_back(g_WalkDirection);
    }
    // Right while the run is short, then down, the longer way.
    const std::vector<int> want = {kDirRight, kDirRight, kDirRight, kDirRight,
                                   kDirDown,  kDirDown,  kDirDown,  kDirDown};
    EXPECT_EQ(dirs, want);
}

TEST_F(Walk, ATurnWaitsForTheWayBeyondToBeOpen) {
    g_SaveBlock.StoryFlags[0] = kFlagSecondMap;
    // Facing right, the target far below; a wall two rows below the feet for a few columns.
    PlaceAt(40, 20);  // foot row 11, columns 20-21
    for (int c = 20; c <= 25; ++c) Set(c, 13, '#');
    g_WalkDirection = kDirRight;
    g_SameDirSteps = 10;
    g_Walking = 1;
    g_WalkTarget = {44, 80};
    int turnedAt = -1;
    for (int i = 0; i < 20 && turnedAt < 0; ++i) {
        ContinueWalk();
        MarkerDrawn();
        if (g_WalkDirection == kDirDown)
            turnedAt = g_WalkerPos.x;
    }
    // Down from x means columns x/2 and x/2 + 1 in rows 12-13 must be open: x/2 >= 26.
    EXPECT_EQ(turnedAt, 52);
}

TEST_F(Walk, ALookAheadOffTheMapIsShut) {
    g_SaveBlock.StoryFlags[0] = kFlagSecondMap;
    PlaceAt(80, 1);  // up tests row 1; the look-ahead rows 0 and -1
    g_WalkDirection = kDirLeft;
    g_SameDirSteps = 10;
    g_Walking = 1;
    g_WalkTarget = {60, 0};
    ContinueWalk();
    EXPECT_EQ(g_WalkDirection, kDirLeft);
    EXPECT_EQ(g_WalkerPos.x, 79);
}

TEST_F(Walk, ArrivalEndsTheWalkWithoutAStepAndAWaypointHandsOverToTheRealTarget) {
    struct Case {
        int tx, ty;
        bool arrived;
    } cases[] = {{60, 40, true},  {62, 41, true},  {61, 40, true}, {63, 40, false},
                 {60, 42, false}, {59, 40, false}, {60, 39, false}};
    for (const Case& c : cases) {
        PlaceAt(60, 40);
        g_Walking = 1;
        g_DetourActive = 0;
        g_WalkTarget = {static_cast<uint8_t>(c.tx), static_cast<uint8_t>(c.ty)};
        ContinueWalk();
        const bool moved = g_WalkerPos.x != 60 || g_WalkerPos.y != 40;
        EXPECT_EQ(g_Walking == 0, c.arrived) << c.tx << "," << c.ty;
        EXPECT_EQ(moved, !c.arrived) << c.tx << "," << c.ty;
    }
    PlaceAt(60, 40);
    g_Walking = 1;
    g_DetourActive = 1;
    g_WalkTarget = {60, 40};
    g_RealWalkTarget = {90, 80};
    ContinueWalk();
    EXPECT_NE(g_Walking, 0);
    EXPECT_EQ(g_DetourActive & 1, 0);
    EXPECT_EQ(g_WalkTarget.x, 90);
    EXPECT_EQ(g_WalkTarget.y, 80);
    EXPECT_EQ(g_WalkerPos.x, 60);
}

TEST_F(Walk, TheStepDelayFollowsTheWalkSpeedAndAWalkNeedsAPartyBit) {
    g_SaveBlock.StoryFlags[0] = kFlagSecondMap;
    for (int speed : {2, 5}) {
        g_WalkSpeed = speed;
        g_CountdownTimers[0] = 0;
        PlaceAt(60, 40);
        WalkTo(90, 40);
        EXPECT_EQ(g_CountdownTimers[0].load(), 0) << "the start move sets no delay";
        ContinueWalk();
        EXPECT_EQ(g_CountdownTimers[0].load(), speed);
    }
    g_WalkerFlags = 0x100;  // only a party bit above 7
    PlaceAt(60, 40);
    WalkTo(90, 40);
    EXPECT_EQ(g_WalkerPos.x, 61);
    EXPECT_EQ(g_Walking, 0);
}

TEST_F(Walk, TheTrailFollowsTheMarkerColumnAndItsPoses) {
    PlaceAt(70, 40);
    for (int i = 0; i < 6; ++i) g_CellHistory[i] = {static_cast<uint8_t>(10 + i), 5};
    g_CellHistory[0] = g_PlayerCell;
    const ScreenCell before0 = g_CellHistory[0];
    g_FacingHistory[0] = kPoseDown;
    StepLeft();
    CommitStep(kPoseLeft);
    EXPECT_EQ(g_CellHistory[1].x, before0.x);
    EXPECT_EQ(g_CellHistory[2].x, 11);
    EXPECT_EQ(g_FacingHistory[1], kPoseLeft);
    // Upright steps leave the trail where it is.
    MarkerDrawn();
    const ScreenCell t1 = g_CellHistory[1];
    StepUp();
    CommitStep(kPoseUp);
    EXPECT_EQ(g_CellHistory[1].x, t1.x);
    EXPECT_EQ(g_CellHistory[1].y, t1.y);
}

}  // namespace
