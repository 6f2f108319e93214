// The registry of off-screen surfaces and the helpers the surface classes draw with.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "display/debug.h"
#include "display/display.h"
#include "memory/memory.h"
#include "platform/ddraw/display_lock.h"

using ddraw::DisplayLock;

// Head of the list of registered surface records. New records are pushed at the front, and every
// change in this file happens under DisplayLock. RestoreAllSurfaces walks the list to restore each
// surface and redraw its recorded DIB.
SurfaceInfo* SurfaceList = nullptr;

namespace {

// A registry misuse is a programming error: report the broken condition and stop.
[[noreturn]] void SurfaceAssertFail(const char* text, int line) {
    // The file is always reported as "Surface", and the line is the caller's, passed in by
    // SURFACE_ASSERT. Because abort ends the process, callers never go on with a record that
    // failed the check.
    DebugPrint("Assertion failed: %s, file %s, line %d", text, "Surface", line);
    std::abort();
}

// The condition is stringized so the message shows the failing expression. The do-while(0) wrapper
// makes the macro a single statement, so it stays correct inside an unbraced if/else.
#define SURFACE_ASSERT(cond)                    \
    do {                                        \
        if (!(cond))                            \
            SurfaceAssertFail(#cond, __LINE__); \
    } while (0)

// Every field is zeroed and dwSize is set, since DirectDraw checks dwSize on the structures it is
// given. Callers then fill in only the flags and fields they need.
DDSURFACEDESC EmptyDesc() {
    DDSURFACEDESC d;
    std::memset(&d, 0, sizeof(d));
    d.dwSize = sizeof(d);
    return d;
}

// Draws a checked DIB at (0, 0), scaled to width x height (0 or less: its own size).
bool DrawDib(const DibLayout& dib, IDirectDrawSurface3* surface, int width, int height) {
    HDC dc = nullptr;
    if (DDrawGetDC(surface, &dc) != DD_OK)
        return false;
    const int w = width > 0 ? width : dib.width;
    const int h = height > 0 ? height : dib.height;
    // The header and at most 256 colours, as GDI takes them.
    struct {
        BITMAPINFOHEADER header;
        RGBQUAD colors[256];
    } info;
    std::memset(&info, 0, sizeof(info));
    // The header is copied, then biSize is forced to 40 and biClrUsed to the clipped count. GDI
    // then reads exactly the colours copied into info.colors. For example, an 8-bit DIB whose
    // biClrUsed is 0 has 256 tableEntries, so GDI is told 256.
    info.header = *dib.header;
    info.header.biSize = sizeof(BITMAPINFOHEADER);
    const DWORD colors = std::min<DWORD>(dib.tableEntries, 256);
    info.header.biClrUsed = colors;
    if (colors)
        std::memcpy(info.colors, dib.table, colors * sizeof(RGBQUAD));
    // COLORONCOLOR drops rows and columns when shrinking instead of combining them, so no new
    // pixel values are mixed from neighbours.
    SetStretchBltMode(dc, COLORONCOLOR);
    // StretchDIBits returns the number of scan lines drawn, so 0 means failure. The DC is released
    // whether or not the draw succeeded.
    const int lines = StretchDIBits(dc, 0, 0, w, h, 0, 0, dib.width, dib.height, dib.rows,
                                    reinterpret_cast<const BITMAPINFO*>(&info), DIB_RGB_COLORS, SRCCOPY);
    DDrawReleaseDC(surface, dc);
    return lines != 0;
}

}  // namespace

// On success, out holds pointers into the caller's block, not copies, so they stay usable only
// while that block lives. On any false return, out is left untouched.
bool ParsePackedDib(const void* dib, size_t blockSize, DibLayout* out) {
    if (!dib || blockSize < sizeof(BITMAPINFOHEADER))
        return false;
    BITMAPINFOHEADER h;
    std::memcpy(&h, dib, sizeof(h));
    if (h.biSize != sizeof(BITMAPINFOHEADER) || h.biCompression != BI_RGB || h.biPlanes != 1)
        return false;
    switch (h.biBitCount) {
        case 1:
        case 4:
        case 8:
        case 16:
        case 24:
        case 32:
            break;
        default:
            return false;
    }
    // A negative height marks a top-down DIB. The magnitude is taken in 64 bits so that negating
    // the most negative LONG cannot overflow, and only the magnitude is stored in out->height.
    const int64_t height = h.biHeight < 0 ? -int64_t{h.biHeight} : h.biHeight;
    if (h.biWidth <= 0 || height == 0 || h.biWidth > 32768 || height > 32768)
        return false;
    // The entry count is biClrUsed when it is set, otherwise 2^bits up to 8 bits and none above
    // that. For example, a 4-bit DIB with biClrUsed 0 has 16 entries, which is 64 bytes of table.
    const uint64_t entries = h.biClrUsed != 0 ? h.biClrUsed : (h.biBitCount <= 8 ? 1u << h.biBitCount : 0);
    // Each row is padded to a multiple of 4 bytes. For a width of 3 at 24 bits: 72 bits plus 31 is
    // 103, divided by 32 gives 3, times 4 gives 12 bytes (9 of pixels and 3 of padding).
    const uint64_t stride = ((uint64_t(h.biWidth) * h.biBitCount + 31) / 32) * 4;
    // The sum is done in 64 bits, so even a biClrUsed near 2^32 cannot wrap it. For example, a 3x2
    // image at 24 bits with no table needs 40 + 0 + 12*2 = 64 bytes.
    const uint64_t need = sizeof(BITMAPINFOHEADER) + entries * sizeof(RGBQUAD) + stride * uint64_t(height);
    if (need > blockSize)
        return false;
    const auto* bytes = static_cast<const uint8_t*>(dib);
    out->header = static_cast<const BITMAPINFOHEADER*>(dib);
    out->table = reinterpret_cast<const RGBQUAD*>(bytes + sizeof(BITMAPINFOHEADER));
    out->tableEntries = static_cast<DWORD>(entries);
    out->rows = bytes + sizeof(BITMAPINFOHEADER) + entries * sizeof(RGBQUAD);
    out->width = h.biWidth;
    out->height = static_cast<LONG>(height);
    return true;
}

// ---- the registry ---------------------------------------------------------------------------------------

int DDAddSurfaceInfo(const void* dib, IDirectDrawSurface3* surface) {
    // A new record starts with no DIB and dibSize 0, so a restore brings the surface back but
    // draws nothing into it until CopyDibToSurface records a DIB. The function returns 0 only when
    // the allocation fails.
    DisplayLock lock;
    SURFACE_ASSERT(surface != 0);
    SurfaceInfo* info = nullptr;
    if (!QuvAlloc(&info, sizeof(SurfaceInfo)))
        return 0;
    info->dib = dib;
    info->dibSize = 0;
    info->surface = surface;
    info->next = SurfaceList;
    SurfaceList = info;
    return 1;
}

// A linear search that returns the first record for the surface, or null when the surface was
// never registered or has already been removed.
SurfaceInfo* DDLookupSurfaceInfo(IDirectDrawSurface3* surface) {
    DisplayLock lock;
    for (SurfaceInfo* p = SurfaceList; p; p = p->next)
        if (p->surface == surface)
            return p;
    return nullptr;
}

// Use this form where a missing record can only be a programming error; it aborts instead of
// returning null.
SurfaceInfo* DDFindSurfaceInfo(IDirectDrawSurface3* surface) {
    SurfaceInfo* pbi = DDLookupSurfaceInfo(surface);
    SURFACE_ASSERT(pbi != NULL);
    return pbi;
}

// The predecessor is tracked so that the record can be unlinked either from the head or from the
// middle of the list. Removing a surface that is not registered aborts before anything is freed.
void DDRemoveSurfaceInfo(IDirectDrawSurface3* surface) {
    DisplayLock lock;
    SurfaceInfo* prev = nullptr;
    SurfaceInfo* pbi = SurfaceList;
    while (pbi && pbi->surface != surface) {
        prev = pbi;
        pbi = pbi->next;
    }
    SURFACE_ASSERT(pbi != NULL);
    (prev ? prev->next : SurfaceList) = pbi->next;
    QuvFree(pbi);
}

// ---- creation and release -----------------------------------------------------------------------------

IDirectDrawSurface3* DDCreateSurface(DWORD width, DWORD height, BOOL systemMemory, BOOL key) {
    DisplayLock lock;
    if (!lpDD) {
        DebugPrint("DDCreateSurface\tDirect Draw no install !");
        return nullptr;
    }
    DDSURFACEDESC desc = EmptyDesc();
    desc.dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH;
    desc.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN;
    // When the global bSysMemSurfaces is set, every surface goes to system memory, whatever the
    // caller asked for.
    if (systemMemory || bSysMemSurfaces)
        desc.ddsCaps.dwCaps |= DDSCAPS_SYSTEMMEMORY;
    desc.dwWidth = width;
    desc.dwHeight = height;
    IDirectDrawSurface* first = nullptr;
    HRESULT hr = lpDD2->CreateSurface(&desc, &first, nullptr);
    if (FAILED(hr)) {
        DDError(hr, __FILE__, __LINE__);
        return nullptr;
    }
    IDirectDrawSurface3* surface = nullptr;
    // QueryInterface takes its own reference, so the first interface is released on both paths.
    // After a failure, no reference is held.
    hr = first->QueryInterface(IID_IDirectDrawSurface3, reinterpret_cast<void**>(&surface));
    first->Release();
    if (FAILED(hr)) {
        DDError(hr, __FILE__, __LINE__);
        return nullptr;
    }
    // A source key spanning the single value dwColorKey is set only when the caller asks for a key
    // and destination keying is off.
    if (key && !bUseDestColorKey) {
        DDCOLORKEY k{dwColorKey, dwColorKey};
        surface->SetColorKey(DDCKEY_SRCBLT, &k);
    }
    // An unregistered surface would be missed by every restore and trip the registry later: without a
    // record there is no surface.
    if (!DDAddSurfaceInfo(nullptr, surface)) {
        DebugPrint("DDCreateSurface\tno memory for the surface record");
        surface->Release();
        return nullptr;
    }
    return surface;
}

// The record is unlinked before the surface is released. This always returns 1.
int ReleaseDibSurface(IDirectDrawSurface3* surface) {
    DisplayLock lock;
    DDRemoveSurfaceInfo(surface);
    if (surface)
        surface->Release();
    return 1;
}

int CopyDibToSurface(const void* dib, IDirectDrawSurface3* surface, int width, int height) {
    DisplayLock lock;
    // The DIB must fit the block it came in and be one this display draws.
    DibLayout layout;
    // The block size reported by the memory manager bounds the parse. The block size is kept
    // alongside the DIB so a restore can reparse it without calling the memory manager.
    const size_t size = dib ? QuvBlockSize(dib) : 0;
    if (!ParsePackedDib(dib, size, &layout)) {
        DebugPrint("CopyDibToSurface\tDIB refused");
        return 0;
    }
    if (!DrawDib(layout, surface, width, height))
        return 0;
    // The DIB and its size are recorded only after a successful draw, so RestoreAllSurfaces
    // redraws only pictures that drew once. If the surface was never registered, the lookup
    // aborts.
    SurfaceInfo* info = DDFindSurfaceInfo(surface);
    info->dib = dib;
    info->dibSize = size;
    return 1;
}

IDirectDrawSurface3* CreateSurfaceFromDib(const void* dib, int width, int height, BOOL systemMemory) {
    DisplayLock lock;
    if (!dib)
        return nullptr;
    DibLayout layout;
    if (!ParsePackedDib(dib, QuvBlockSize(dib), &layout)) {
        DebugPrint("CopyDibToSurface\tDIB refused");
        return nullptr;
    }
    // A width or height of 0 or less takes the DIB's own size. For example, a 64x32 DIB with width
    // 0 and height 16 gives a 64x16 surface, which the copy below stretches the DIB to fill.
    const DWORD w = static_cast<DWORD>(width > 0 ? width : layout.width);
    const DWORD h = static_cast<DWORD>(height > 0 ? height : layout.height);
    // DDCreateSurface registers the surface, so the record that CopyDibToSurface looks up already
    // exists.
    IDirectDrawSurface3* surface = DDCreateSurface(w, h, systemMemory, FALSE);
    if (!surface)
        return nullptr;
    CopyDibToSurface(dib, surface, static_cast<int>(w), static_cast<int>(h));
    return surface;
}

void RestoreAllSurfaces() {
    // The UI thread calls this on activation; the lock keeps the game thread's drawing and the
    // registry's changes out until every surface is back.
    DisplayLock lock;
    if (lpFrontBuffer)
        lpFrontBuffer->Restore();
    if (lpBackBuffer)
        lpBackBuffer->Restore();
    if (lpStretchBuffer)
        lpStretchBuffer->Restore();
    // Each registered surface is restored first. Those with a recorded DIB are then redrawn at the
    // DIB's own size at (0, 0).
    for (SurfaceInfo* p = SurfaceList; p; p = p->next) {
        p->surface->Restore();
        // The size was taken when the DIB was recorded: the memory manager belongs to the game thread.
        DibLayout layout;
        if (p->dib && ParsePackedDib(p->dib, p->dibSize, &layout))
            DrawDib(layout, p->surface, 0, 0);
    }
}

// ---- device contexts and colours --------------------------------------------------------------------

HRESULT DDrawGetDC(IDirectDrawSurface3* surface, HDC* dc) {
    DisplayLock lock;
    if (!surface) {
        DebugPrint("DDrawGetDC pdds = NULL!");
        // -1 is a negative HRESULT, so callers testing it with FAILED treat it as a failure.
        return -1;
    }
    return surface->GetDC(dc);
}

HRESULT DDrawReleaseDC(IDirectDrawSurface3* surface, HDC dc) {
    DisplayLock lock;
    if (!surface) {
        DebugPrint("DDrawReleaseDC pdds = NULL!");
        return -1;
    }
    return surface->ReleaseDC(dc);
}

// Returns the palette index that gdi::NearestIndex picks for rgb through the surface's DC. It
// returns kNoPhysicalColor when there is no surface, no DC, or a negative index.
DWORD DDPhysicalColor(IDirectDrawSurface3* surface, COLORREF rgb) {
    DisplayLock lock;
    if (!surface)
        return kNoPhysicalColor;
    // The match is read from the surface's palette: no pixel is written to find it.
    DWORD value = kNoPhysicalColor;
    HDC dc = nullptr;
    if (surface->GetDC(&dc) == DD_OK) {
        const int index = gdi::NearestIndex(dc, rgb);
        if (index >= 0)
            value = static_cast<DWORD>(index);
        surface->ReleaseDC(dc);
    }
    if (value == kNoPhysicalColor) {
        // The description is read only to word the message, telling a primary surface apart from
        // any other.
        DDSURFACEDESC desc = EmptyDesc();
        surface->GetSurfaceDesc(&desc);
        DebugPrint((desc.ddsCaps.dwCaps & DDSCAPS_PRIMARYSURFACE) ? "Failed to lock Primary Surface!"
                                                                  : "Failed to lock NON-PRIMARY Surface!");
    }
    return value;
}

HRESULT DDSetColorKey(IDirectDrawSurface3* surface, COLORREF rgb, DWORD range) {
    DisplayLock lock;
    if (!surface) {
        DebugPrint("DDSetColorKey pdds = NULL!");
        return -1;
    }
    const DWORD low = DDPhysicalColor(surface, rgb);
    if (low == kNoPhysicalColor)
        return DDERR_GENERIC;
    // The key spans low to low+range. For example, low 10 with range 5 gives 10..15. The sum is
    // done in 64 bits and clamped: low 0xFFFFFFF0 with range 0x100 gives 0xFFFFFFFE.
    const DWORD high = static_cast<DWORD>(std::min<uint64_t>(uint64_t{low} + range, 0xFFFFFFFEu));
    DDCOLORKEY key{low, high};
    HRESULT hr = surface->SetColorKey(DDCKEY_SRCBLT, &key);
    if (FAILED(hr))
        DDError(hr, __FILE__, __LINE__);
    return hr;
}

namespace {

// report decides whether a failed fill goes to DDError: DDFillSurface passes true and DDFillRect
// passes false. A null rect fills the whole surface.
HRESULT Fill(IDirectDrawSurface3* surface, LPRECT rect, COLORREF rgb, bool report) {
    // The back buffer stands in for a missing surface before the colour is matched on it.
    if (!surface)
        surface = lpBackBuffer;
    if (!surface)
        return DDERR_NOTINITIALIZED;
    const DWORD value = DDPhysicalColor(surface, rgb);
    if (value == kNoPhysicalColor)
        return DDERR_GENERIC;
    DDBLTFX fx;
    std::memset(&fx, 0, sizeof(fx));
    fx.dwSize = sizeof(fx);
    fx.dwFillColor = value;
    // DDBLT_WAIT makes the blit wait while the blitter is busy instead of returning at once.
    HRESULT hr = surface->Blt(rect, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx);
    if (FAILED(hr) && report)
        DDError(hr, __FILE__, __LINE__);
    return hr;
}

}  // namespace

HRESULT DDFillSurface(IDirectDrawSurface3* surface, COLORREF rgb) {
    DisplayLock lock;
    return Fill(surface, nullptr, rgb, true);
}

HRESULT DDFillRect(IDirectDrawSurface3* surface, LPRECT rect, COLORREF rgb) {
    DisplayLock lock;
    return Fill(surface, rect, rgb, false);
}

HRESULT DDBltToBack(DWORD x, DWORD y, IDirectDrawSurface3* source, LPRECT rect, BOOL keyed) {
    DisplayLock lock;
    // keyed adds the source colour key, so source pixels inside the key range are skipped. With no
    // back buffer the result is DDERR_NOTINITIALIZED, which is also reported.
    HRESULT hr = lpBackBuffer ? lpBackBuffer->BltFast(x, y, source, rect,
                                                      DDBLTFAST_WAIT | (keyed ? DDBLTFAST_SRCCOLORKEY : 0))
                              : DDERR_NOTINITIALIZED;
    if (FAILED(hr))
        DDError(hr, __FILE__, __LINE__);
    return hr;
}

HRESULT BltFastToBackBuffer(DWORD x, DWORD y, IDirectDrawSurface3* destination, LPRECT rect) {
    DisplayLock lock;
    HRESULT hr =
        destination ? destination->BltFast(x, y, lpBackBuffer, rect, DDBLTFAST_WAIT) : DDERR_INVALIDPARAMS;
    if (FAILED(hr))
        DebugPrint("BltFastToBackBuffer Error !");
    return hr;
}

// The palette is attached only when there is a surface, and SetPalette's result is not passed on.
// This always returns 1.
int DDSetPalette(IDirectDrawSurface3* surface, IDirectDrawPalette* palette) {
    DisplayLock lock;
    if (surface)
        surface->SetPalette(palette);
    return 1;
}
