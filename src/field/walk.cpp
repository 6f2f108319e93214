// Walking over the town map: the half-tile step primitives with their scrolling, dragging with the
// left button, click targets, and the automatic walk with its bridge routing.
#include <algorithm>
#include <cstdlib>

#include "display/debug.h"
#include "field/field.h"
#include "script/script.h"
#include "frame/frame.h"

namespace {

int X() {
    return g_WalkerPos.x;
}
int Y() {
    return g_WalkerPos.y;
}
int OriginX() {
    return static_cast<int>(g_ViewOrigin.x);
}
int OriginY() {
    return g_ViewOrigin.y;
}

// The cells a move enters (first `n`) and, behind them, the cells a turn looks ahead to (`ahead`).
struct Cells {
    int n = 0;
    int col[4] = {};
    int row[4] = {};
    void Add(int c, int r) {
        col[n] = c;
        row[n] = r;
        ++n;
    }
};

// The walker is two cells wide (column x / 2 and the next one), with its foot on row (y + 3) / 2.
// For walker (20, 40), left tests (9, 21) and right tests (11, 21); up tests (10, 21) and (11,
// 21), and down tests (10, 22) and (11, 22).
Cells Tested(int dir) {
    Cells c;
    const int x = X(), y = Y();
    const int foot = (y + 3) >> 1;
    switch (dir) {
        case kDirLeft:
            c.Add((x - 1) >> 1, foot);
            break;
        case kDirRight:
            c.Add((x + 3) >> 1, foot);
            break;
        case kDirUp:
            c.Add(x >> 1, (y + 2) >> 1);
            c.Add((x >> 1) + 1, (y + 2) >> 1);
            break;
        default:
            c.Add(x >> 1, (y + 4) >> 1);
            c.Add((x >> 1) + 1, (y + 4) >> 1);
            break;
    }
    return c;
}

// Adds the cells one and two beyond each tested cell in the direction of travel: two cells for
// left or right, four for up or down.
Cells LookAhead(int dir) {
    const Cells t = Tested(dir);
    Cells c;
    for (int k = 1; k <= 2; ++k) switch (dir) {
            case kDirLeft:
                c.Add(t.col[0] - k, t.row[0]);
                break;
            case kDirRight:
                c.Add(t.col[0] + k, t.row[0]);
                break;
            case kDirUp:
                c.Add(t.col[0], t.row[0] - k);
                c.Add(t.col[1], t.row[1] - k);
                break;
            default:
                c.Add(t.col[0], t.row[0] + k);
                c.Add(t.col[1], t.row[1] + k);
                break;
        }
    return c;
}

// Off the map nothing is passable, so a look-ahead beyond the edge refuses the turn.
bool AllPassable(const Cells& c) {
    for (int i = 0; i < c.n; ++i)
        if (!(MapCellValue(c.col[i], c.row[i]) & kMapPassable))
            return false;
    return true;
}

bool AnyEntrance(const Cells& c) {
    for (int i = 0; i < c.n; ++i)
        if (MapCellValue(c.col[i], c.row[i]) & kMapEntrance)
            return true;
    return false;
}

bool AtEdge(int dir) {
    switch (dir) {
        case kDirUp:
            return Y() <= 0;
        case kDirLeft:
            return X() <= 0;
        case kDirRight:
            return X() >= kWalkerMaxX;
        default:
            return Y() >= kWalkerMaxY;
    }
}

// The target counts as just ahead when, for left or right, dy is in -4..3 and it lies 0..6 units
// along the way. For up or down, dx must be in -4..3 and the target 1..4 units along. Walker (20,
// 40) with target (24, 41) is near for right.
bool NearTarget(int dir) {
    const int dx = g_WalkTarget.x - X(), dy = g_WalkTarget.y - Y();
    switch (dir) {
        case kDirLeft:
            return dy >= -4 && dy <= 3 && -dx >= 0 && -dx <= 6;
        case kDirRight:
            return dy >= -4 && dy <= 3 && dx >= 0 && dx <= 6;
        case kDirUp:
            return dx >= -4 && dx <= 3 && -dy >= 1 && -dy <= 4;
        default:
            return dx >= -4 && dx <= 3 && dy >= 1 && dy <= 4;
    }
}

int Step(int dir) {
    switch (dir) {
        case kDirUp:
            return StepUp();
        case kDirLeft:
            return StepLeft();
        case kDirRight:
            return StepRight();
        default:
            return StepDown();
    }
}

// Assumes directions are numbered as ContinueWalkTable orders them (up, left, right, down), so 3 -
// dir swaps up with down and left with right.
int Opposite(int dir) {
    return 3 - dir;
}

// A start move: refused at the edge and on a blocked cell, and onto an entrance unless the target is
// within that direction's near window.
bool StartMove(int dir) {
    const Cells t = Tested(dir);
    if (AtEdge(dir) || !AllPassable(t))
        return false;
    if (!NearTarget(dir) && AnyEntrance(t))
        return false;
    // Unlike TurnOrMove, a start move commits its own step.
    CommitStep(Step(dir));
    g_WalkDirection = dir;
    return true;
}

// A continuation move; a turn also needs the way beyond the entered cells open.
bool TurnOrMove(int dir, int* pose) {
    const Cells t = Tested(dir);
    if (AtEdge(dir) || !AllPassable(t))
        return false;
    // Inside the near window both the entrance refusal and the turn look-ahead are skipped, so a
    // walk can end on an entrance.
    if (!NearTarget(dir)) {
        if (AnyEntrance(t))
            return false;
        if (g_WalkDirection != dir && !AllPassable(LookAhead(dir)))
            return false;
    }
    g_WalkDirection = dir;
    *pose = Step(dir);
    return true;
}

// One continuation step facing `along`: go on or turn to the other axis, then the other side, and
// when every way is shut, back the way it came (when even that is shut it only turns round).
int ContinueFacing(int along) {
    // When cmp is 0 the walker keeps its way while the target is still ahead. Facing up at (40,
    // 50) with target (60, 30), ty < y, so there is no turn and the order is up, right, left.
    const bool vertical = along == kDirUp || along == kDirDown;
    const int x = X(), y = Y(), tx = g_WalkTarget.x, ty = g_WalkTarget.y;
    const int cmp = CompareTargetDistance();
    int side1, side2;
    bool turn;
    if (vertical) {
        side1 = tx > x ? kDirRight : kDirLeft;
        const bool goOn = along == kDirUp ? ty < y : ty > y;
        turn = cmp > 0 || !goOn;
    } else {
        side1 = ty > y ? kDirDown : kDirUp;
        // Going right, the target counts as ahead only past x + 2, the walker's own width.
        const bool goOn = along == kDirLeft ? tx < x : tx > x + 2;
        turn = cmp < 0 || !goOn;
    }
    side2 = Opposite(side1);
    // The walker tries its current way first unless turning, in which case the target's side comes
    // first; the far side is always last.
    const int order[3] = {turn ? side1 : along, turn ? along : side1, side2};
    int pose = 0;
    for (int d : order)
        if (TurnOrMove(d, &pose))
            return pose;
    // g_WalkDirection becomes the reverse even when that step is refused, so the next continuation
    // starts from it.
    const int back = Opposite(along);
    g_WalkDirection = back;
    if (!AtEdge(back) && AllPassable(Tested(back)))
        return Step(back);
    static const int kPose[4] = {kPoseUp, kPoseLeft, kPoseRight, kPoseDown};
    return kPose[back];
}

int ContinueFacingUp() {
    return ContinueFacing(kDirUp);
}
int ContinueFacingLeft() {
    return ContinueFacing(kDirLeft);
}
int ContinueFacingRight() {
    return ContinueFacing(kDirRight);
}
int ContinueFacingDown() {
    return ContinueFacing(kDirDown);
}

int (*const ContinueWalkTable[4])() = {ContinueFacingUp, ContinueFacingLeft, ContinueFacingRight,
                                       ContinueFacingDown};

// On the first map, row 44 splits the walkable area. A walk that crosses it goes first to a
// waypoint at x 35 or 81, depending on whether the walker is left of x 60. The waypoint row is 44
// from the north or 45 from the south, so walker (70, 30) with target (20, 80) gets waypoint (81,
// 44).
void RouteViaBridge() {
    const bool walkerNorth = Y() < 44, targetNorth = g_WalkTarget.y < 44;
    if (walkerNorth == targetNorth)
        return;
    g_RealWalkTarget = g_WalkTarget;
    g_WalkTarget = {static_cast<uint8_t>(X() < 60 ? 35 : 81), static_cast<uint8_t>(walkerNorth ? 44 : 45)};
    g_DetourActive |= 1;
}

// Moves the trail after a scroll: see CommitStep.
void AdjustTrailForScroll(int pose) {
    const bool columns = pose == kPoseDown || pose == kPoseUp;
    auto coord = [&](ScreenCell& c) -> uint8_t& { return columns ? c.x : c.y; };
    auto other = [&](ScreenCell& c) -> uint8_t& { return columns ? c.y : c.x; };
    // Finds the first trail entry k (1 to 5) whose coordinate across the step differs from the
    // head's. Entry k moves one unit toward the head and later entries move two, and all of them
    // shift along by kWithScroll. With head x 40, entries 1-2 at 40 and entry 3 at 42, entry 3
    // goes to 41 and entries 4-5 lose 2.
    const uint8_t base = coord(g_CellHistory[0]);
    int k = 1;
    while (k <= 5 && coord(g_CellHistory[k]) == base) ++k;
    if (k > 5)
        return;
    const int toward = coord(g_CellHistory[k]) > base ? -1 : 1;
    static const int kWithScroll[4] = {-1, 1, 1, -1};  // by pose: rows for 0 and 1, columns for 2 and 3
    const int with = kWithScroll[pose & 3];
    for (int i = k; i <= 5; ++i) {
        const int units = i == k ? 1 : 2;
        coord(g_CellHistory[i]) = static_cast<uint8_t>(coord(g_CellHistory[i]) + toward * units);
        other(g_CellHistory[i]) = static_cast<uint8_t>(other(g_CellHistory[i]) + with * units);
    }
}

}  // namespace

// Picks the table by the second-map bit. Out of range returns false and leaves *out alone.
bool WalkPositionFor(int i, MapPos* out) {
    const bool second = g_SaveBlock.StoryFlags[0] & kFlagSecondMap;
    const int count = second ? kWalkPositionCount2 : kWalkPositionCount1;
    if (i < 0 || i >= count)
        return false;
    *out = second ? WalkPositions2[i] : WalkPositions1[i];
    return true;
}

// ---- step primitives: one half-tile, the marker's screen cell and the window kept in step --------------

int StepLeft() {
    // The marker column follows the walker only while the trail head is right of the limit, which
    // is 8 when x is 5 or less and 12 elsewhere.
    const int limit = X() <= 5 ? 8 : 12;
    if (g_CellHistory[0].x > limit)
        --g_PlayerCell.x;
    --g_WalkerPos.x;
    // Scrolls when the walker is within 4 units of the window's left side and the window can still
    // move. It takes one more half step and one cell of origin, so the offset stays put: origin 10
    // and x 24 become x 22 and origin 9.
    if (X() - 2 * OriginX() < 4 && OriginX() > 0) {
        --g_WalkerPos.x;
        --g_ViewOrigin.x;
        DrawMapView(kMapPitch);
    }
    return kPoseLeft;
}

int StepRight() {
    // Mirrors StepLeft: the limit is 65, or 69 from x 152, and it scrolls at offset 58 while the
    // origin is below 48.
    const int limit = X() >= 152 ? 69 : 65;
    if (g_CellHistory[0].x < limit)
        ++g_PlayerCell.x;
    ++g_WalkerPos.x;
    if (X() - 2 * OriginX() >= 58 && OriginX() < 48) {
        ++g_WalkerPos.x;
        ++g_ViewOrigin.x;
        DrawMapView(kMapPitch);
    }
    return kPoseRight;
}

int StepUp() {
    // For rows the limit is 5, or 0 when y is 5 or less, and it scrolls at an offset under 5 while
    // the origin is above 0.
    const int limit = Y() <= 5 ? 0 : 5;
    if (g_CellHistory[0].y > limit)
        --g_PlayerCell.y;
    --g_WalkerPos.y;
    if (Y() - 2 * OriginY() < 5 && OriginY() > 0) {
        --g_WalkerPos.y;
        --g_ViewOrigin.y;
        DrawMapView(kMapPitch);
    }
    return kPoseUp;
}

int StepDown() {
    // The limit is 30, or 34 from y 92, and it scrolls at offset 31 while the origin is below 31.
    const int limit = Y() >= 92 ? 34 : 30;
    if (g_CellHistory[0].y < limit)
        ++g_PlayerCell.y;
    ++g_WalkerPos.y;
    if (Y() - 2 * OriginY() >= 31 && OriginY() < 31) {
        ++g_WalkerPos.y;
        ++g_ViewOrigin.y;
        DrawMapView(kMapPitch);
    }
    return kPoseDown;
}

// ---- drag walking ----------------------------------------------------------------------------------

bool ProbeLeft() {
    // Probes test only the edge and passability, so dragging, unlike an automatic walk, can step
    // onto an entrance.
    return !AtEdge(kDirLeft) && AllPassable(Tested(kDirLeft));
}
bool ProbeRight() {
    return !AtEdge(kDirRight) && AllPassable(Tested(kDirRight));
}
bool ProbeUp() {
    return !AtEdge(kDirUp) && AllPassable(Tested(kDirUp));
}
bool ProbeDown() {
    return !AtEdge(kDirDown) && AllPassable(Tested(kDirDown));
}

int TryStepLeft() {
    return ProbeLeft() ? StepLeft() : kPoseLeft;
}
int TryStepRight() {
    return ProbeRight() ? StepRight() : kPoseRight;
}
int TryStepUp() {
    return ProbeUp() ? StepUp() : kPoseUp;
}
int TryStepDown() {
    return ProbeDown() ? StepDown() : kPoseDown;
}

void DragWalk() {
    // At most one step per drawing of the marker.
    if (g_CellHistory[0].x != g_PlayerCell.x || g_CellHistory[0].y != g_PlayerCell.y)
        return;
    if (g_PointerY.load() >= 329)
        return;
    const int pc = g_PointerX.load() / 8, pr = g_PointerY.load() / 8;
    const int mc = g_PlayerCell.x, mr = g_PlayerCell.y;
    int (*step)() = nullptr;
    // The larger axis of the pointer's offset, in 8-pixel cells, wins, with horizontal taking a
    // tie. Marker (40, 20) with pointer cell (45, 21) steps right, since 45 - 2 > 40.
    if (std::abs(pc - mc) >= std::abs(pr - mr)) {
        if (pc < mc)
            step = TryStepLeft;
        else if (pc - 2 > mc)
            step = TryStepRight;
    }
    if (!step) {
        // The marker covers its own column and the two right of it, its own row and the three below.
        if (pr < mr)
            step = TryStepUp;
        else if (pr - 3 > mr)
            step = TryStepDown;
        else
            return;
    }
    const int pose = step();
    // Drag steps are paced by the same countdown as automatic steps.
    g_CountdownTimers[0] = g_WalkSpeed;
    CommitStep(pose);
}

// ---- automatic walks -------------------------------------------------------------------------------

void SetClickTarget() {
    const int pc = g_PointerX.load() / 8, pr = g_PointerY.load() / 8;
    if (pc < 8 || pc >= 72 || pr >= 38)
        return;
    // Converts a screen cell to map units. The view starts 8 cells in, each origin cell is two
    // units, and the 3 taken off ty matches the 3 MapCellAt adds for the foot. Pointer (160, 96)
    // with origin (10, 5) gives tx 32, ty 19.
    const int tx = pc - 8 + 2 * OriginX();
    const int ty = pr + 2 * OriginY() - 3;
    if (ty < 0 || tx > 255)
        return;
    if (!(MapCellAt(tx, ty).cell & kMapPassable))
        return;
    g_WalkTarget = {static_cast<uint8_t>(tx), static_cast<uint8_t>(ty)};
    StartWalk();
}

void StartWalk() {
    // Each walk gets a fresh step budget and starts with no detour; only the first map is
    // rerouted.
    g_WalkStepsLeft = kWalkStepBudget;
    g_DetourActive &= ~1;
    if (!(g_SaveBlock.StoryFlags[0] & kFlagSecondMap))
        RouteViaBridge();
    for (;;) {
        const int x = X(), y = Y(), tx = g_WalkTarget.x, ty = g_WalkTarget.y;
        const bool wl = tx < x, wu0 = ty<y, wd = ty> y;
        bool wr = tx > x, wu = wu0;
        // Outside the map picker, a target up to 2 units right or 3 units above counts as reached
        // on that axis, since the walker covers x to x + 2.
        if (g_FieldState != kFieldMapPicker) {
            if (tx - x >= 0 && tx - x < 3)
                wr = false;
            if (y - ty >= 0 && y - ty < 4)
                wu = false;
        }
        // Nothing is left to do on either axis. During a detour the walk switches to the real
        // target and plans again; otherwise it stops without moving.
        if (!wl && !wr && !wu && !wd) {
            if (g_DetourActive & 1) {
                g_DetourActive &= ~1;
                g_WalkTarget = g_RealWalkTarget;
                continue;
            }
            return;
        }
        // Each direction once: a move that failed would fail again.
        int order[4];
        // The wanted horizontal way comes first, then the vertical one the target favours, then
        // the rest: wl with wu gives left, up, right, down.
        if (wl) {
            const int o[2][4] = {{kDirLeft, kDirDown, kDirUp, kDirRight},
                                 {kDirLeft, kDirUp, kDirRight, kDirDown}};
            std::copy(o[wu], o[wu] + 4, order);
        } else if (wr) {
            const int o[2][4] = {{kDirRight, kDirDown, kDirUp, kDirLeft},
                                 {kDirRight, kDirUp, kDirLeft, kDirDown}};
            std::copy(o[wu], o[wu] + 4, order);
        } else if (wu) {
            const int o[4] = {kDirUp, kDirRight, kDirLeft, kDirDown};
            std::copy(o, o + 4, order);
        } else {
            const int o[4] = {kDirDown, kDirRight, kDirLeft, kDirUp};
            std::copy(o, o + 4, order);
        }
        bool moved = false;
        for (int d : order)
            if ((moved = StartMove(d)))
                break;
        g_Walking = moved ? (g_WalkerFlags & 0xFF) : 0;
        return;
    }
}

// Returns 0 until four steps the same way, so distance can only pull ContinueFacing round after
// that. After that it returns 1 when the target is farther across x and -1 when farther in y.
int CompareTargetDistance() {
    if (g_SameDirSteps < 4)
        return 0;
    const int ax = std::abs(X() - g_WalkTarget.x), ay = std::abs(Y() - g_WalkTarget.y);
    return ax > ay ? 1 : ax < ay ? -1 : 0;
}

void ContinueWalk() {
    const int x = X(), y = Y(), tx = g_WalkTarget.x, ty = g_WalkTarget.y;
    // Arrival matches the walker's footprint: tx from x to x + 2, and ty on y or y + 1. At a
    // waypoint the walk carries on to the real target.
    if (x <= tx && tx <= x + 2 && (ty == y || ty == y + 1)) {
        if (g_DetourActive & 1) {
            g_DetourActive &= ~1;
            g_WalkTarget = g_RealWalkTarget;
        } else {
            g_Walking = 0;
        }
        return;
    }
    if (g_WalkStepsLeft <= 0) {
        DebugPrint("walk to (%d, %d) given up", tx, ty);
        g_Walking = 0;
        return;
    }
    --g_WalkStepsLeft;
    g_CountdownTimers[0] = g_WalkSpeed;
    const int32_t before = g_WalkDirection & 3;
    g_WalkDirection = before;
    const int pose = ContinueWalkTable[before]();
    CommitStep(pose);
    // A turn resets the count that CompareTargetDistance waits on.
    if (g_WalkDirection == before)
        ++g_SameDirSteps;
    else
        g_SameDirSteps = 0;
}

void CommitStep(int pose) {
    g_FacingHistory[0] = static_cast<uint8_t>(pose);
    g_WalkerFlags |= kMarkerRedraw;
    g_WalkFrame = g_WalkFrame >= 3 ? 0 : g_WalkFrame + 1;
    // If the marker changed column since the trail head, the trail shifts back one entry; entry 0
    // is not written here. If it stayed put but the view scrolled since bit 0 was last cleared,
    // AdjustTrailForScroll moves the trail and the facings shift by two.
    if (g_PlayerCell.x != g_CellHistory[0].x) {
        for (int i = 5; i >= 1; --i) {
            g_CellHistory[i] = g_CellHistory[i - 1];
            g_FacingHistory[i] = g_FacingHistory[i - 1];
        }
    } else if (g_ViewRendered & 1) {
        AdjustTrailForScroll(pose);
        for (int i = 5; i >= 2; --i) g_FacingHistory[i] = g_FacingHistory[i - 2];
    }
}
