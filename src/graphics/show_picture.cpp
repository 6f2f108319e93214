// Full-screen pictures shown by file name, and the three fixed sprite sets the scenes load.
#include <new>

#include "graphics/anim.h"
#include "graphics/graphics.h"
#include "frame/frame.h"

namespace {

constexpr int kPictureKey = 255;
constexpr int kSpriteKey = 63;
constexpr PackedPos kMa08Screen = 80 * 80 + 256 / 8;  // (256, 80)
constexpr PackedPos kMa01Screen = 48 * 80 + 432 / 8;  // (432, 48)

constexpr PackedPos SheetRow(int y) {
    return y * 80;
}

// The fourth "MA32.BMP" channel's own blinking script.
const AnimScriptEntry kMa32Blink[] = {{0, 5},  {1, 5},  {0, 90}, {1, 5},   {0, 60},
                                      {2, 35}, {0, 90}, {1, 5},  kAnimLoop};

AnimDescKeyed Sprite(int cels, int width8, int height, int sheetY, PackedPos screen,
                     const AnimScriptEntry* script) {
    return {kSpriteKey, {cels, width8, height, SheetRow(sheetY), 0, screen, script}};
}

}  // namespace

int ShowPicture(const char* name) {
    CPicture* p = new (std::nothrow) CPicture(name);
    if (!p) {
        ReportError(kErrOutOfMemory);
        return 0;
    }
    if (!p->IsCreated()) {
        delete p;
        return 0;
    }
    p->SetKeyIndex(kPictureKey);
    if (g_PictureFlags & 1) {
        delete g_KeptPicture;
        g_KeptPicture = p;
        return 1;
    }
    if (g_PictureAtWindow == 0) {
        p->PageBlt(0, 0);
    } else if (CFxSurface* page = DrawPageSurface()) {
        // The picture's own columns from 64 on, at the same columns of the page.
        RECT r = {64, 0, static_cast<LONG>(p->GetWidth()), static_cast<LONG>(p->GetHeight())};
        if (r.right > r.left)
            page->BltFrom(64, 0, p, &r, DDBLTFAST_WAIT | DDBLTFAST_SRCCOLORKEY);
    }
    delete p;
    FlipIfDrawingOnShown();
    return 1;
}

void LoadSpriteSetMa08() {
    for (int k = 0; k < 4; ++k) {
        const AnimDescKeyed d = Sprite(4, 10, 64, 64 * k, kMa08Screen, AnimScripts[1]);
        g_GraphicsLinks.scriptVars[k] = AnimLoadKeyed("MA08.BMP", &d);
    }
}

void LoadSpriteSetMa32() {
    struct Load {
        int var;  // -1: the channel is freed again and its number not kept
        int cels, sheetY;
        const AnimScriptEntry* script;
    };
    const Load loads[] = {
        {0, 4, 0, AnimScripts[1]}, {1, 4, 80, AnimScripts[1]},   {3, 3, 240, kMa32Blink},
        {2, 4, 0, AnimScripts[1]}, {-1, 1, 320, AnimScripts[1]},
    };
    for (const Load& l : loads) {
        const AnimDescKeyed d = Sprite(l.cels, 10, 80, l.sheetY, kMa08Screen, l.script);
        const int ch = AnimLoadKeyed("MA32.BMP", &d);
        if (l.var >= 0)
            g_GraphicsLinks.scriptVars[l.var] = ch;
        else
            AnimSetFlags(ch, 0);
    }
    // One step more than the sheet has cels: every fifth drawn step of this channel shows nothing.
    AnimSetCelCount(g_GraphicsLinks.scriptVars[2], AnimGetCelCount(g_GraphicsLinks.scriptVars[2]) + 1);
}

void LoadSpriteSetMa01() {
    const AnimDescKeyed loads[] = {
        Sprite(3, 12, 48, 0, kMa01Screen, AnimScripts[0]),
        Sprite(3, 12, 80, 160, kMa01Screen, AnimScripts[0]),
        Sprite(3, 12, 80, 80, kMa01Screen, AnimScripts[0]),
    };
    for (int k = 0; k < 3; ++k) g_GraphicsLinks.scriptVars[k] = AnimLoadKeyed("MA01.BMP", &loads[k]);
}
