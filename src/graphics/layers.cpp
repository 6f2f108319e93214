// Layers and work surfaces. A layer is a picture with a shaped save-under: showing it keeps exactly the
// page pixels its opaque pixels cover, erasing it puts only those back. The four work surfaces are
// whole-screen save-unders and flash buffers; the scrolling strip redraws one layer over one of them.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>

#include "display/debug.h"
#include "graphics/graphics.h"
#include "platform/ddraw/pixel_rows.h"
#include "platform/win32/codepage.h"
#include "frame/frame.h"

// Both MC pictures are keyed on palette index 63 and placed at packed position 0, the screen's top
// left corner.
const LayerDesc McLayerDescs[2] = {{63, "MC01.BMP", 0}, {63, "MC02.BMP", 0}};

namespace {

bool ValidLayer(int i) {
    return i >= 0 && i < kLayerCount;
}

// An out-of-range number gives no surface, so every work-surface call below ignores a bad n.
CWorkSurface* Work(int n) {
    return n >= 0 && n < kWorkSurfaceCount ? g_WorkSurfaces[n] : nullptr;
}

// A packed position counts 80 eight-pixel columns per row: 8 gives x 64, y 0, and 808 gives x 64,
// y 10.
LayerPoint FromPacked(PackedPos pos) {
    return {(pos % 80) * 8, pos / 80};
}

// A picture whose file failed to load counts as no picture.
bool HasPicture(int i) {
    return g_LayerPictures[i] && g_LayerPictures[i]->IsCreated();
}

// The layer lets go of the picture it owns; a layer that shared it loses it too, so nothing keeps a
// picture that has been deleted.
void DeleteOwnedPicture(int i) {
    if (!g_LayerOwned[i])
        return;
    CPicture* p = g_LayerPictures[i];
    // The loop also clears layer i itself, so after the delete no entry, owner or sharer, points
    // at the picture.
    for (int j = 0; j < kLayerCount; ++j)
        if (g_LayerPictures[j] == p) {
            g_LayerPictures[j] = nullptr;
            g_LayerOwned[j] = 0;
        }
    delete p;
}

// Position and drawn rectangle from a packed position: a part left of or above the screen is cut off
// the rectangle, so the position never goes below 0.
void PlaceLayer(int i, PackedPos pos) {
    LayerPoint at = FromPacked(pos);
    // With no picture the rectangle is empty, and LayerCapture and LayerDraw then draw nothing.
    const LONG w = HasPicture(i) ? static_cast<LONG>(g_LayerPictures[i]->GetWidth()) : 0;
    const LONG h = HasPicture(i) ? static_cast<LONG>(g_LayerPictures[i]->GetHeight()) : 0;
    RECT r = {0, 0, w, h};
    // Only the left and top are cut here: a picture 48 wide at x -16 draws its columns 16 to 47 at
    // x 0. LayerCapture clips the right and bottom against the surfaces.
    if (at.x < 0) {
        r.left = std::min<LONG>(-at.x, w);
        at.x = 0;
    }
    if (at.y < 0) {
        r.top = std::min<LONG>(-at.y, h);
        at.y = 0;
    }
    g_LayerRects[i] = r;
    g_LayerPos[i] = at;
}

// Wherever the save-under holds no key, the page's pixel: sixteen pixels at a time as a mask, then
// one by one (an unchecked loop, see pixel_rows.h; the rows are checked whole before it).
PIXEL_ROW_LOOP void MaskRow(uint8_t* mask, const uint8_t* under, DWORD w) {
    using pixelrows::Pixels16;
    DWORD c = 0;
    for (; c + 16 <= w; c += 16) {
        Pixels16 m, u;
        // Lanes are moved through memcpy, so neither row needs any alignment.
        std::memcpy(&m, mask + c, sizeof m);
        std::memcpy(&u, under + c, sizeof u);
        // Each lane of key is all ones where the save-under byte is 0xFF and zero elsewhere, so
        // out keeps 0xFF there and takes the page's byte everywhere else.
        const auto key = reinterpret_cast<Pixels16>(m == 0xFF);
        const Pixels16 out = (m & key) | (u & ~key);
        std::memcpy(mask + c, &out, sizeof out);
    }
    // The last w % 16 pixels, for example 8 of a 40-pixel row.
    for (; c < w; ++c)
        if (mask[c] != 0xFF)
            mask[c] = under[c];
}

// Holds a surface locked for its lifetime; surface stays null when the lock fails or yields no
// pixel pointer, callers test it before touching rows, and the destructor unlocks only what was
// locked.
struct Locked {
    IDirectDrawSurface3* surface = nullptr;
    DDSURFACEDESC desc{};
    explicit Locked(CFxSurface* s) {
        IDirectDrawSurface3* raw = s ? s->GetSurface() : nullptr;
        desc.dwSize = sizeof desc;
        if (raw && raw->Lock(nullptr, &desc, 0, nullptr) == DD_OK) {
            surface = raw;
            if (!desc.lpSurface) {
                surface->Unlock(nullptr);
                surface = nullptr;
            }
        }
    }
    ~Locked() {
        if (surface)
            surface->Unlock(nullptr);
    }
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;
    // Rows are lPitch bytes apart, which may be more than the surface's width.
    uint8_t* Row(DWORD y) const { return static_cast<uint8_t*>(desc.lpSurface) + size_t(y) * desc.lPitch; }
};

}  // namespace

// ---- life cycle -------------------------------------------------------------------------------------

int CreateLayers() {
    // A failure returns 0 and leaves whatever was made so far for FreeLayers to delete.
    for (CWorkSurface*& w : g_WorkSurfaces) {
        w = new (std::nothrow) CWorkSurface();
        if (!w) {
            ReportError(kErrOutOfMemory);
            return 0;
        }
        if (!w->Create(GetScreenWidth(), GetScreenHeight(), 1)) {
            ReportError(kErrSurfaceAlloc);
            return 0;
        }
    }
    for (int i = 0; i < kLayerCount; ++i) {
        g_LayerPictures[i] = nullptr;
        g_LayerOwned[i] = 0;
        g_LayerSurfaces[i] = new (std::nothrow) CWorkSurface();
        if (!g_LayerSurfaces[i]) {
            ReportError(kErrOutOfMemory);
            return 0;
        }
        // Each save-under is as wide as the screen but only kLayerSurfaceHeight high, and holds
        // pixels at the same x and y they have on the page.
        if (!g_LayerSurfaces[i]->Create(GetScreenWidth(), kLayerSurfaceHeight, 1)) {
            ReportError(kErrSurfaceAlloc);
            return 0;
        }
        // Save-under pixels equal to this key are skipped when LayerDraw copies the save-under
        // back.
        g_LayerSurfaces[i]->SetKeyIndex(kLayerSurfaceKey);
    }
    return 1;
}

void FreeLayers() {
    for (CWorkSurface*& w : g_WorkSurfaces) {
        delete w;
        w = nullptr;
    }
    for (int i = 0; i < kLayerCount; ++i) {
        delete g_LayerSurfaces[i];
        g_LayerSurfaces[i] = nullptr;
        DeleteOwnedPicture(i);
    }
    // Clears any pointer still left, such as one to a picture no layer owns, so every layer ends
    // empty.
    for (int i = 0; i < kLayerCount; ++i) {
        g_LayerPictures[i] = nullptr;
        g_LayerOwned[i] = 0;
    }
    g_StripPositions.clear();
}

void FreeLayerPictures() {
    // Layers 0-7 only: layer 8's picture and save-under are released by FreeLayers, which the exit
    // operation calls right after this, as GameMain does at its end; nothing is left behind.
    for (int i = 0; i < 8; ++i) {
        DeleteOwnedPicture(i);
        delete g_LayerSurfaces[i];
        g_LayerSurfaces[i] = nullptr;
    }
}

// ---- work surfaces ----------------------------------------------------------------------------------

void WorkGrab(int n, PackedPos pos, int width8, int height) {
    CWorkSurface* w = Work(n);
    // width8 counts eight-pixel columns, as the packed position does: 64 gives 512 pixels. The
    // block lands at the same place in the work surface, and GrabRect cuts whatever reaches past
    // either surface.
    if (!w || width8 <= 0 || height <= 0)
        return;
    const LayerPoint at = FromPacked(pos);
    w->GrabRect(static_cast<DWORD>(at.x), static_cast<DWORD>(at.y), static_cast<DWORD>(at.x),
                static_cast<DWORD>(at.y), static_cast<DWORD>(width8) * 8, static_cast<DWORD>(height));
}

void WorkGrabPlayArea(int n) {
    // The whole 640 by 400 play area.
    WorkGrab(n, 0, 80, 400);
}

void WorkGrabView(int n) {
    // Position 8 and 64 columns give x 64 to 575 and rows 0 to 303, the picture window.
    WorkGrab(n, 8, 64, 304);
}

// Unlike WorkGrab, width here is in pixels; the block goes back where it was grabbed from, keyed
// if the work surface has a colour key.
void WorkRestore(int n, PackedPos pos, int width, int height) {
    CWorkSurface* w = Work(n);
    if (!w || width <= 0 || height <= 0)
        return;
    const LayerPoint at = FromPacked(pos);
    w->BltRect(static_cast<DWORD>(at.x), static_cast<DWORD>(at.y), static_cast<DWORD>(at.x),
               static_cast<DWORD>(at.y), static_cast<DWORD>(width), static_cast<DWORD>(height));
}

void WorkRestoreView(int n) {
    if (CWorkSurface* w = Work(n))
        w->BltRect(64, 0, 64, 0, 512, 304);
}

void BlitFullScreen(int n) {
    if (CWorkSurface* w = Work(n))
        WorkRestore(n, 0, static_cast<int>(w->GetWidth()), static_cast<int>(w->GetHeight()));
}

// ---- layers -----------------------------------------------------------------------------------------

void LayerLoad(int i, const LayerDesc* d) {
    if (!ValidLayer(i) || !d) {
        DebugPrint("LayerLoad: no layer %d", i);
        return;
    }
    // The old picture is deleted, or let go if only shared, before the new one is made.
    DeleteOwnedPicture(i);
    CPicture* p = new (std::nothrow) CPicture(d->file);
    g_LayerPictures[i] = p;
    g_LayerOwned[i] = p ? 1 : 0;
    if (!p) {
        ReportError(kErrOutOfMemory);
        return;
    }
    // After a failed open the layer keeps the uncreated picture as its own, so a later load or
    // FreeLayers deletes it; position and rectangle stay as they were and nothing is captured.
    if (!p->IsCreated()) {
        static const std::string failed = codepage::Utf8ToCp950("開啟 %s 失敗");
        DebugPrint(failed.c_str(), d->file);
        ReportError(kErrFileOpen);
        return;
    }
    // -1 means no key; any other value keys on its low byte, so 63 keys on index 63.
    p->SetKeyIndex(d->key == -1 ? -1 : d->key & 0xFF);
    PlaceLayer(i, d->pos);
    LayerCapture(i);
}

void LayerCapture(int i) {
    if (!ValidLayer(i) || !g_LayerSurfaces[i] || !g_LayerSurfaces[i]->IsCreated())
        return;
    // Builds the save-under in three steps: fill it with 0xFF, blit the picture onto it, then
    // replace each byte the picture wrote with the page's byte at the same place.
    CWorkSurface* save = g_LayerSurfaces[i];
    {
        // The inner scope drops this lock before BltFrom draws into the same surface.
        Locked s(save);
        if (!s.surface)
            return;
        // When the pitch equals the width the rows lie end to end and one memset fills them all.
        if (s.desc.lPitch == static_cast<LONG>(s.desc.dwWidth))
            std::memset(s.Row(0), 0xFF, size_t{s.desc.dwWidth} * s.desc.dwHeight);  // rows end to end
        else
            for (DWORD y = 0; y < s.desc.dwHeight; ++y) std::memset(s.Row(y), 0xFF, s.desc.dwWidth);
    }
    CFxSurface* page = DrawPageSurface();
    // Without a picture or a page the save-under stays all 0xFF.
    if (!HasPicture(i) || !page)
        return;
    CPicture* p = g_LayerPictures[i];
    const RECT& r = g_LayerRects[i];
    const LayerPoint at = g_LayerPos[i];
    RECT from = r;
    // With a colour key only the picture's opaque pixels overwrite the fill; an unkeyed picture
    // covers its whole rectangle.
    save->BltFrom(static_cast<DWORD>(at.x), static_cast<DWORD>(at.y), p, &from,
                  DDBLTFAST_WAIT | (p->bColorKey ? DDBLTFAST_SRCCOLORKEY : 0));
    // Wherever the picture landed, the page's pixel replaces it: only what lies inside both surfaces.
    Locked s(save);
    Locked d(page);
    if (!s.surface || !d.surface || r.right <= r.left || r.bottom <= r.top)
        return;
    const DWORD x = static_cast<DWORD>(at.x), y = static_cast<DWORD>(at.y);
    const DWORD maxW = std::min(s.desc.dwWidth, d.desc.dwWidth),
                maxH = std::min(s.desc.dwHeight, d.desc.dwHeight);
    if (x >= maxW || y >= maxH)
        return;
    // Clipped to both surfaces: a 64-wide rectangle at x 600 on 640-wide surfaces masks 40
    // columns.
    const DWORD w = std::min<DWORD>(static_cast<DWORD>(r.right - r.left), maxW - x);
    const DWORD h = std::min<DWORD>(static_cast<DWORD>(r.bottom - r.top), maxH - y);
    for (DWORD row = 0; row < h; ++row) {
        uint8_t* mask = s.Row(y + row) + x;
        const uint8_t* under = d.Row(y + row) + x;
        pixelrows::CheckRow(mask, w);
        pixelrows::CheckRow(under, w);
        // An opaque picture pixel of index 0xFF cannot be told from the fill and stays 0xFF.
        MaskRow(mask, under, w);
    }
}

// Mode 0 draws the picture's clipped rectangle, mode 1 copies the same rectangle of the save-under
// back, skipping its key pixels; any other mode draws nothing. Both go to the current draw page.
void LayerDraw(int i, int mode) {
    if (!ValidLayer(i))
        return;
    const RECT& r = g_LayerRects[i];
    const LayerPoint at = g_LayerPos[i];
    if (r.right <= r.left || r.bottom <= r.top)
        return;
    const DWORD x = static_cast<DWORD>(at.x), y = static_cast<DWORD>(at.y);
    if (mode == 0) {
        if (HasPicture(i))
            g_LayerPictures[i]->PageBltRectPtr(x, y, &r);
    } else if (mode == 1) {
        if (g_LayerSurfaces[i] && g_LayerSurfaces[i]->IsCreated())
            g_LayerSurfaces[i]->BltRect(x, y, x, y, static_cast<DWORD>(r.right - r.left),
                                        static_cast<DWORD>(r.bottom - r.top));
    }
}

void LayerShow(int i) {
    // Capture must come first: taken after the draw, the save-under would hold the picture itself
    // instead of what it covers.
    LayerCapture(i);
    LayerDraw(i, 0);
}

void LayerErase(int i) {
    // Only the current draw page is put back.
    LayerDraw(i, 1);
}

void LayerEraseOnPage(int i) {
    LayerDraw(i, 1);
}

// Erases on the hidden page, then on the shown one, and leaves the draw page on the shown page.
void LayerEraseBoth(int i) {
    DrawOnHiddenPage();
    LayerDraw(i, 1);
    DrawOnShownPage();
    LayerDraw(i, 1);
}

void LayerCaptureAndShow(int i) {
    // The save-under comes from the shown page; CopyShownToHidden then makes both pages alike and
    // moves drawing to the shown page, so only that page gets the picture.
    DrawOnShownPage();
    LayerCapture(i);
    CopyShownToHidden();
    LayerDraw(i, 0);
}

// Nothing is erased at the old place and the recapture overwrites its save-under, so a shown layer
// is erased before it moves.
void LayerMove(int i, PackedPos pos) {
    if (!ValidLayer(i))
        return;
    PlaceLayer(i, pos);
    LayerCapture(i);
}

// Copies a page block straight into the save-under at the same place; w is a row as GrabRect
// counts it, not eight-pixel columns as in WorkGrab.
void LayerGrab(int i, PackedPos pos, int w, int h) {
    if (!ValidLayer(i) || !g_LayerSurfaces[i] || w <= 0 || h <= 0)
        return;
    const LayerPoint at = FromPacked(pos);
    g_LayerSurfaces[i]->GrabRect(static_cast<DWORD>(at.x), static_cast<DWORD>(at.y), static_cast<DWORD>(at.x),
                                 static_cast<DWORD>(at.y), static_cast<DWORD>(w), static_cast<DWORD>(h));
}

void LayerSwap(int a, int b) {
    if (!ValidLayer(a) || !ValidLayer(b) || a == b)
        return;
    // Everything a layer has changes places, save-under included, so each picture keeps the pixels
    // it covers.
    std::swap(g_LayerPictures[a], g_LayerPictures[b]);
    std::swap(g_LayerSurfaces[a], g_LayerSurfaces[b]);
    std::swap(g_LayerPos[a], g_LayerPos[b]);
    std::swap(g_LayerRects[a], g_LayerRects[b]);
    // Ownership goes with the picture: a layer never deletes a picture it only shares.
    std::swap(g_LayerOwned[a], g_LayerOwned[b]);
}

void LayerCopy(int from, int to) {
    if (!ValidLayer(from) || !ValidLayer(to) || from == to)
        return;
    // When both already hold the same picture, ownership stays as it is.
    if (g_LayerPictures[to] != g_LayerPictures[from]) {
        // What the target owned would otherwise be lost without being deleted.
        DeleteOwnedPicture(to);
        g_LayerPictures[to] = g_LayerPictures[from];
        g_LayerOwned[to] = 0;
    }
    // The target keeps its own save-under, which LayerShow or LayerMove retakes.
    g_LayerPos[to] = g_LayerPos[from];
    g_LayerRects[to] = g_LayerRects[from];
}

void LoadMcLayers() {
    // Both captures read the hidden page.
    DrawOnHiddenPage();
    LayerLoad(0, &McLayerDescs[0]);
    LayerLoad(2, &McLayerDescs[1]);
}

void PlayMcLayerSwap() {
    // Layer 0 is erased before layer 2 is shown, so the second save-under is taken after the first
    // picture has been put back.
    LayerShow(0);
    g_CountdownTimers[2] = 100;
    WaitTicks();
    LayerErase(0);
    LayerShow(2);
}

void LayerScriptHook(int) {}

// ---- the scrolling strip ----------------------------------------------------------------------------

void ScrollStripInit(int layer, int work, int count) {
    g_StripLayer = layer;
    // A negative count gives an empty list, so every later set or draw is ignored; positions start
    // at 0, 0.
    g_StripPositions.assign(static_cast<size_t>(std::max(count, 0)), LayerPoint{0, 0});
    g_StripWork = work;
}

void ScrollStripSetPos(int k, PackedPos pos) {
    if (k >= 0 && static_cast<size_t>(k) < g_StripPositions.size())
        g_StripPositions[static_cast<size_t>(k)] = FromPacked(pos);
}

void ScrollStripDraw(int k) {
    if (k < 0 || static_cast<size_t>(k) >= g_StripPositions.size() || !ValidLayer(g_StripLayer))
        return;
    // The work surface's window block goes back first, so the layer is drawn over a fresh copy
    // rather than over its previous draw.
    if (CWorkSurface* w = Work(g_StripWork))
        w->BltRect(64, 0, 64, 0, 514, 304);
    if (!HasPicture(g_StripLayer))
        return;
    CPicture* p = g_LayerPictures[g_StripLayer];
    const LayerPoint strip = g_StripPositions[static_cast<size_t>(k)];
    const LayerPoint at = g_LayerPos[g_StripLayer];
    // The strip position is an offset from the layer's own position.
    const int32_t y = at.y + strip.y;
    // Rows from 304 down are cut: layer y 200 plus strip y 40 gives y 240, so at most 64 rows are
    // drawn.
    const int32_t h = std::min<int32_t>(304 - y, static_cast<int32_t>(p->GetHeight()));
    // At or below the window's bottom no row of the picture is left to draw.
    if (h <= 0 || !p->SetTileSize(p->GetWidth(), static_cast<DWORD>(h)))
        return;
    p->PageBltTile(static_cast<DWORD>(at.x + strip.x), static_cast<DWORD>(y), 0);
}

// ---- the flash --------------------------------------------------------------------------------------

void FlashWorkSurface(int n) {
    // The passes start with both pages alike and drawing on the shown page.
    CopyShownToHidden();
    for (int pass = 0; pass < 14; ++pass) {
        g_CountdownTimers[2] = 10;
        DrawOnHiddenPage();
        // Position 8 puts the block at x 64, taking 576 columns of the work surface from there.
        WorkRestore(n, 8, 576, 304);
        *g_GraphicsLinks.messageFlags = kMessageAutoAdvance | kMessageBothPages;
        WaitTicksTyping();  // until the tick has counted the pass
        *g_GraphicsLinks.messageFlags = 0;
        // Each pass draws on the page hidden at its start and then shows it; fourteen flips, an
        // even count, end on the page shown before the flash.
        FlipPages();
        // The flash stops early once the game stops running or the timer id is 0.
        if (!g_GameRunning.load() || g_TimerId == 0)
            return;
    }
}
