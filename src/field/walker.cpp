// The walker's marker: drawn on the hidden page over a save-under, shown by a page swap, and the
// previous one erased from the page that was just hidden, so exactly one page carries it.
#include <bit>

#include "field/field.h"
#include "frame/frame.h"

const int32_t IdleDelays[11] = {2, 2, 6, 10, 6, 3, 3, 6, 10, 6, 2};

namespace {

// The save-unders in the character pictures, by draw page: the player's and the companion's block.
constexpr int kPlayerSaveUnder[2] = {1, 4};
constexpr int kCompanionSaveUnder[2] = {2, 3};

}  // namespace

int CountParty() {
    return std::popcount(static_cast<uint32_t>(g_WalkerFlags & kPartyMask));
}

void SaveUnder(int i, ScreenCell cell) {
    SaveUnderMarker(i, 8 * cell.x, 8 * cell.y);
}

void RestoreUnder(int i, ScreenCell cell) {
    RestoreUnderMarker(i, 8 * cell.x, 8 * cell.y);
}

void SaveUnderWalker() {
    const int page = g_DrawPage & 1;
    if (CountParty() >= 2)
        SaveUnder(kCompanionSaveUnder[page], g_CellHistory[5]);
    SaveUnder(kPlayerSaveUnder[page], g_PlayerCell);
}

void DrawWalker() {
    g_ShownParty = g_WalkerFlags & kPartyMask;
    if (!g_ShownParty)
        return;
    // Only the player's picture is drawn; bits 8 and 11 alone show no marker.
    if (g_ShownParty & 0x6FF) {
        const uint8_t cell[2] = {g_PlayerCell.x, g_PlayerCell.y};
        DrawFacePart(0, cell, g_FacingHistory[0]);
    }
}

void EraseWalker() {
    if (!(g_WalkerFlags & kMarkerErase))
        return;
    const int page = g_DrawPage & 1;
    RestoreUnder(kPlayerSaveUnder[page], g_CellHistory[0]);
    if (CountParty() >= 2)
        RestoreUnder(kCompanionSaveUnder[page], g_CellHistory[6]);
}

void SyncWalkerPages() {
    DrawOnShownPage();
    if (g_WalkerFlags & kMarkerRedraw) {
        if (g_WalkerFlags & kMarkerDrawn)
            g_WalkerFlags |= kMarkerErase;
        DrawOnHiddenPage();
        SaveUnderWalker();
        DrawWalker();
        g_WalkerFlags |= kMarkerDrawn;
        DrawOnShownPage();
        g_CountdownTimers[2] = 1;
        // The frame loop runs this before the field's step reads the buttons.
        WaitTicksHoldingPresses();
        FlipPages();
        // The page that now hides is the one with the previous marker.
        DrawOnHiddenPage();
        EraseWalker();
        g_CellHistory[0] = g_PlayerCell;
        g_CellHistory[6] = g_CellHistory[5];
        g_WalkerFlags &= ~kMarkerRedraw;
    } else if (!(g_WalkerFlags & kMarkerKeep) && (g_WalkerFlags & kMarkerErase)) {
        EraseWalker();
        g_WalkerFlags &= ~(kMarkerErase | kMarkerDrawn);
    }
    g_ViewRendered &= ~1u;
    DrawOnShownPage();
}

void WalkerIdleTick() {
    if ((g_WalkerFlags & kPartyMask) != 1 || g_CountdownTimers[1].load() != 0)
        return;
    g_IdleFrame = g_IdleFrame >= 10 ? 0 : g_IdleFrame + 1;
    g_FacingHistory[0] = kPoseIdle;
    g_WalkerFlags |= kMarkerRedraw;
    g_CountdownTimers[1] = IdleDelays[g_IdleFrame];
}
