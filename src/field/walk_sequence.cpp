// The walk sequence: the three maps joined side by side, a large walker that walks inside the tile-map
// window, and the window scrolling across the joined map to the other town. Six states, one step a
// frame from the interpreter's wait state 9; state 0 is idle or finished.
//
// Each page keeps its own save-under and its own drawn position: the two pages alternate, so the
// block under the walker on one page is never the block on the other. A page on which nothing has
// been grabbed since the window was rendered afresh is not restored.
#include <new>

#include "field/field.h"
#include "graphics/graphics.h"
#include "script/script.h"
#include "frame/frame.h"

namespace {

constexpr int kWalkerTileWidth = 64;
constexpr int kWalkerTileHeight = 80;
constexpr int kWalkerKey = 63;
constexpr int32_t kStepTicks = 5;

bool FromSecondMap() {
    return (g_SaveBlock.StoryFlags[0] & kFlagSecondMap) != 0;
}

void ForgetDrawnWalkers() {
    for (WalkSequencePage& p : g_WalkSequencePages) p.grabbed = false;
}

// The pictures of the sequence, each made when it is missing; false when one is still missing.
bool MakeWalkSequenceImages() {
    // An object whose picture or surface could not be had is no object: it is made again.
    if (g_WalkSequencePicture && !g_WalkSequencePicture->IsCreated()) {
        delete g_WalkSequencePicture;
        g_WalkSequencePicture = nullptr;
    }
    for (WalkSequencePage& p : g_WalkSequencePages)
        if (p.saveUnder && !p.saveUnder->IsCreated()) {
            delete p.saveUnder;
            p.saveUnder = nullptr;
        }
    if (!g_WalkSequencePicture) {
        g_WalkSequencePicture = new (std::nothrow) CPicture("SK1.BMP");
        if (!g_WalkSequencePicture) {
            ReportError(kErrOutOfMemory);
        } else {
            g_WalkSequencePicture->SetTileSize(kWalkerTileWidth, kWalkerTileHeight);
            g_WalkSequencePicture->SetKeyIndex(kWalkerKey);
        }
    }
    for (WalkSequencePage& p : g_WalkSequencePages) {
        if (p.saveUnder)
            continue;
        p.saveUnder = new (std::nothrow) CWorkSurface();
        if (!p.saveUnder) {
            ReportError(kErrOutOfMemory);
            continue;
        }
        p.saveUnder->Create(kWalkerTileWidth, kWalkerTileHeight, 1);
    }
    return WalkSequenceImagesReady();
}

// The hidden page takes the shown page's walker and the background under it, after the shown page
// was copied onto it whole.
void TakeShownWalker() {
    const WalkSequencePage& shown = g_WalkSequencePages[g_ShownPage & 1];
    WalkSequencePage& hidden = g_WalkSequencePages[(g_ShownPage ^ 1) & 1];
    if (!shown.grabbed || !shown.saveUnder || !hidden.saveUnder) {
        hidden.grabbed = false;
        return;
    }
    DrawOnHiddenPage();
    shown.saveUnder->Blt(shown.x, shown.y);
    hidden.saveUnder->Grab(shown.x, shown.y);
    hidden.x = shown.x;
    hidden.y = shown.y;
    hidden.grabbed = true;
    if (g_WalkSequencePicture)
        g_WalkSequencePicture->PageBltTile(shown.x, shown.y, shown.pose);
    hidden.pose = shown.pose;
}

void CopyShownToHiddenWithWalker() {
    CopyShownToHidden();
    TakeShownWalker();
}

// The timed steps go on every 5 ticks; true when this frame's step is due.
bool StepDue() {
    if (g_CountdownTimers[0].load() != 0)
        return false;
    g_CountdownTimers[0] = kStepTicks;
    FlipPages();
    EraseWalkSequenceSprite();
    return true;
}

void WalkSequenceShowMap() {
    InvalidateDrawnOrigins();
    ForgetDrawnWalkers();
    const bool second = FromSecondMap();
    g_ViewOrigin = second ? ViewOrigin{160, 31} : ViewOrigin{48, 0};
    DrawMapView(kMergedMapPitch);
    FlipPages();
    DrawMapView(kMergedMapPitch);
    RestorePaletteJ();
    g_WalkSequenceSprite = second ? WalkSequenceSprite{1, 128, 28} : WalkSequenceSprite{0, 128, 0};
    DrawWalkSequenceSprite();
    FlipPages();
    CopyShownToHiddenWithWalker();
    FadeOutFast1();
    g_WalkSequenceState = kWalkSequenceSpriteWalk;
}

void WalkSequenceSpriteWalk() {
    if (!StepDue())
        return;
    WalkSequenceSprite& s = g_WalkSequenceSprite;
    if (!FromSecondMap()) {
        if (s.x > 30) {
            --s.x;
        } else if (s.y < 15) {
            s.pose = 3;
            ++s.y;
        } else {
            g_WalkSequenceState = kWalkSequenceScroll;
        }
    } else {
        if (s.x < 30) {
            ++s.x;
        } else if (s.y > 15) {
            s.pose = 2;
            --s.y;
        } else {
            s.pose = 0;
            g_WalkSequenceState = kWalkSequenceScroll;
        }
    }
    DrawWalkSequenceSprite();
}

void WalkSequenceScroll() {
    if (!StepDue())
        return;
    ViewOrigin& o = g_ViewOrigin;
    if (!FromSecondMap()) {
        if (o.y < 31) {
            ++o.y;
        } else if (o.x != 80) {
            g_WalkSequenceSprite.pose = 1;
            ++o.x;
        } else {
            g_WalkSequenceState = kWalkSequenceInit;
            return;
        }
    } else {
        if (o.x > 48) {
            --o.x;
        } else if (o.y > 0) {
            g_WalkSequenceSprite.pose = 2;
            --o.y;
        } else {
            CopyShownToHiddenWithWalker();
            g_WalkSequenceState = kWalkSequenceSpriteExit;
            return;
        }
    }
    DrawMapView(kMergedMapPitch);
    DrawWalkSequenceSprite();
}

void WalkSequenceSpriteExit() {
    if (!StepDue())
        return;
    WalkSequenceSprite& s = g_WalkSequenceSprite;
    if (s.y > 0) {
        --s.y;
    } else if (s.x < 48) {
        s.pose = 1;
        ++s.x;
    } else {
        g_WalkSequenceState = kWalkSequenceEnd;
        return;
    }
    DrawWalkSequenceSprite();
}

void WalkSequenceEnd() {
    g_WalkSequenceState = kWalkSequenceInit;
}

using WalkSequenceStep = void (*)();
const WalkSequenceStep WalkSequenceTable[kWalkSequenceStateCount] = {
#define VELUNOR_WALK_SEQUENCE_STEP(state, step) step,
    VELUNOR_WALK_SEQUENCE_STATES(VELUNOR_WALK_SEQUENCE_STEP)
#undef VELUNOR_WALK_SEQUENCE_STEP
};

}  // namespace

bool WalkSequenceImagesReady() {
    return g_WalkSequencePicture && g_WalkSequencePicture->IsCreated() && g_WalkSequencePages[0].saveUnder &&
           g_WalkSequencePages[0].saveUnder->IsCreated() && g_WalkSequencePages[1].saveUnder &&
           g_WalkSequencePages[1].saveUnder->IsCreated();
}

void WalkSequenceInit() {
    SelectMapSet(1);
    DrawOnHiddenPage();
    // Nothing of an earlier run is under either page's walker any more.
    ForgetDrawnWalkers();
    if (!MakeWalkSequenceImages()) {
        g_WalkSequenceState = kWalkSequenceInit;
        return;
    }
    LoadMergedMap();
    DrawStatusPanel();
    ClearWindowOnShownPage();
    RestorePaletteI();
    FadeInFast1();
    FlipPages();
    CopyShownToHidden();
    DrawOnHiddenPage();
    g_WalkSequenceState = kWalkSequenceShowMap;
}

void WalkSequenceTick() {
    const int32_t state = g_WalkSequenceState;
    if (state < 0 || state >= kWalkSequenceStateCount)
        return;
    WalkSequenceTable[state]();
}

void DrawWalkSequenceSprite() {
    const int32_t was = g_DrawPage;
    DrawOnHiddenPage();
    WalkSequencePage& page = g_WalkSequencePages[g_DrawPage & 1];
    const WalkSequenceSprite& s = g_WalkSequenceSprite;
    page.x = s.x;
    page.y = s.y;
    page.pose = s.pose;
    if (page.saveUnder)
        page.grabbed = page.saveUnder->Grab(s.x, s.y) != 0;
    if (g_WalkSequencePicture)
        g_WalkSequencePicture->PageBltTile(s.x, s.y, s.pose);
    SetDrawPage(was);
}

void EraseWalkSequenceSprite() {
    DrawOnHiddenPage();
    WalkSequencePage& page = g_WalkSequencePages[g_DrawPage & 1];
    if (page.grabbed && page.saveUnder)
        page.saveUnder->Blt(page.x, page.y);
    page.grabbed = false;
}

void FreeWalkSequenceImages() {
    if (g_WalkSequencePicture) {
        delete g_WalkSequencePicture;
        g_WalkSequencePicture = nullptr;
    }
    for (WalkSequencePage& p : g_WalkSequencePages) {
        if (p.saveUnder) {
            delete p.saveUnder;
            p.saveUnder = nullptr;
        }
        p.grabbed = false;
    }
}
