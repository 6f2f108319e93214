// The base surface object: creation, copies to and from the back buffer, fills and the colour key.
// Clipping is unsigned and cuts the right and bottom edges only; anything else is DirectDraw's to refuse.
#include "engine/fxsurface.h"

#include <string>

#include "platform/win32/codepage.h"

namespace {

const char* NoSurfaceText() {
    // Each text is converted from UTF-8 to code page 950 once, on first use, and kept in a
    // function-local static, so the returned pointer stays valid for the life of the program.
    static const std::string text = codepage::Utf8ToCp950("未建立 Surface");
    return text.c_str();
}

const char* NoDirectDrawText() {
    static const std::string text = codepage::Utf8ToCp950("未初始 DirectDraw");
    return text.c_str();
}

// Cuts a length that runs past `limit` from `start` back to the edge, in 32-bit unsigned arithmetic:
// a start past the edge wraps to a huge length, which DirectDraw then refuses.
DWORD ClipLength(DWORD start, DWORD length, DWORD limit) {
    // For example, start 600, length 100 and limit 640 give 40. Start 700 gives 640-700, which
    // wraps to 4294967236.
    return start + length > limit ? limit - start : length;
}

RECT MakeRect(DWORD left, DWORD top, DWORD width, DWORD height) {
    RECT r;
    r.left = static_cast<LONG>(left);
    r.top = static_cast<LONG>(top);
    // right and bottom are exclusive: left plus width, top plus height.
    r.right = static_cast<LONG>(left + width);
    r.bottom = static_cast<LONG>(top + height);
    return r;
}

}  // namespace

CFxSurface::~CFxSurface() {
    // The surface leaves the registry and is released, and the pointer is cleared.
    if (lpSurface) {
        ReleaseDibSurface(lpSurface);
        lpSurface = nullptr;
    }
}

bool CFxSurface::CheckSurface() {
    if (lpSurface != NULL)
        return true;
    DebugCheck("( lpSurface != NULL )", NoSurfaceText(), __FILE__, __LINE__);
    return false;
}

int CFxSurface::Create(DWORD width, DWORD height, BOOL systemMemory) {
    // A missing back buffer is only reported; creation still goes ahead.
    if (lpBackBuffer == NULL)
        DebugCheck("( lpBackBuffer != NULL )", NoDirectDrawText(), __FILE__, __LINE__);
    // Any earlier surface is released first. If the new creation fails, lpSurface stays null and
    // dwWidth and dwHeight keep their old values.
    if (lpSurface) {
        ReleaseDibSurface(lpSurface);
        lpSurface = nullptr;
    }
    lpSurface = DDCreateSurface(width, height, systemMemory, FALSE);
    if (!lpSurface)
        return 0;
    dwWidth = width;
    dwHeight = height;
    // A new surface carries no colour key, so blits stop using one until SetColorKey is called.
    bColorKey = 0;
    return 1;
}

namespace {

// A copy clipped to nothing is a soft check and counts as done. Whole-surface copies name the rectangle
// they would have made, rectangle copies their width and height.
bool ClippedToNothing(DWORD w, DWORD h, bool wholeSurface, int line) {
    if (w == 0) {
        if (wholeSurface)
            DebugCheck("rect.right != 0", "rect.top == rect.right", __FILE__, line);
        else
            DebugCheck("width != 0", "width != 0", __FILE__, line);
        return true;
    }
    if (h == 0) {
        if (wholeSurface)
            DebugCheck("rect.bottom != 0", "rect.top == rect.bottom", __FILE__, line);
        else
            DebugCheck("height != 0", "height != 0", __FILE__, line);
        return true;
    }
    return false;
}

}  // namespace

int CFxSurface::Blt(DWORD x, DWORD y) {
    if (!CheckSurface())
        return 0;
    // The whole surface is copied to the back buffer at (x, y), clipped to the screen. For
    // example, a 100-wide surface at x 600 on a 640-wide screen copies the rectangle 0..40.
    const DWORD w = ClipLength(x, dwWidth, GetScreenWidth());
    const DWORD h = ClipLength(y, dwHeight, GetScreenHeight());
    RECT rect = MakeRect(0, 0, w, h);
    if (ClippedToNothing(w, h, true, __LINE__))
        return 1;
    ddrval = DDBltToBack(x, y, lpSurface, &rect, bColorKey);
    return ddrval == DD_OK;
}

int CFxSurface::BltRect(DWORD x, DWORD y, DWORD sx, DWORD sy, DWORD w, DWORD h) {
    if (!CheckSurface())
        return 0;
    // The length is clipped to the surface first and then to the screen. For example, sx 50 and w
    // 80 on a 100-wide surface give 50; then x 620 on a 640-wide screen gives 20.
    w = ClipLength(x, ClipLength(sx, w, dwWidth), GetScreenWidth());
    h = ClipLength(y, ClipLength(sy, h, dwHeight), GetScreenHeight());
    if (ClippedToNothing(w, h, false, __LINE__))
        return 1;
    RECT rect = MakeRect(sx, sy, w, h);
    ddrval = DDBltToBack(x, y, lpSurface, &rect, bColorKey);
    return ddrval == DD_OK;
}

// Grab reverses Blt: the back buffer area at (x, y) is copied into the surface's top-left corner,
// with the same clipping.
int CFxSurface::Grab(DWORD x, DWORD y) {
    if (!CheckSurface())
        return 0;
    const DWORD w = ClipLength(x, dwWidth, GetScreenWidth());
    const DWORD h = ClipLength(y, dwHeight, GetScreenHeight());
    if (ClippedToNothing(w, h, true, __LINE__))
        return 1;
    RECT rect = MakeRect(0, 0, w, h);
    ddrval = BltFastToBackBuffer(x, y, lpSurface, &rect);
    return ddrval == DD_OK;
}

int CFxSurface::GrabRect(DWORD x, DWORD y, DWORD sx, DWORD sy, DWORD w, DWORD h) {
    if (!CheckSurface())
        return 0;
    w = ClipLength(x, ClipLength(sx, w, dwWidth), GetScreenWidth());
    h = ClipLength(y, ClipLength(sy, h, dwHeight), GetScreenHeight());
    if (ClippedToNothing(w, h, false, __LINE__))
        return 1;
    RECT rect = MakeRect(sx, sy, w, h);
    ddrval = BltFastToBackBuffer(x, y, lpSurface, &rect);
    return ddrval == DD_OK;
}

int CFxSurface::Fill(COLORREF rgb, LPRECT rect) {
    if (!CheckSurface())
        return 0;
    // A null rect fills the whole surface. Only the whole-surface fill reports a failure to
    // DDError.
    ddrval = rect ? DDFillRect(lpSurface, rect, rgb) : DDFillSurface(lpSurface, rgb);
    return ddrval == DD_OK;
}

// Another surface is copied into this one at (x, y), and flags go straight to BltFast. The length
// is clipped against this surface's size, then against the source's.
int CFxSurface::BltFrom(DWORD x, DWORD y, CFxSurface* source, LPRECT sourceRect, DWORD flags) {
    if (!CheckSurface())
        return 0;
    if (!source) {
        DebugCheck("( source != NULL )", NoSurfaceText(), __FILE__, __LINE__);
        return 0;
    }
    // No rectangle means the whole source, as it does to DirectDraw.
    RECT whole = MakeRect(0, 0, source->GetWidth(), source->GetHeight());
    const RECT& from = sourceRect ? *sourceRect : whole;
    const DWORD left = static_cast<DWORD>(from.left), top = static_cast<DWORD>(from.top);
    DWORD w = static_cast<DWORD>(from.right) - left;
    DWORD h = static_cast<DWORD>(from.bottom) - top;
    w = ClipLength(x, w, GetWidth());
    h = ClipLength(y, h, GetHeight());
    w = ClipLength(left, w, source->GetWidth());
    h = ClipLength(top, h, source->GetHeight());
    RECT rect = MakeRect(left, top, w, h);
    ddrval = lpSurface->BltFast(x, y, source->GetSurface(), &rect, flags);
    return ddrval == DD_OK;
}

DWORD CFxSurface::GetWidth() {
    return dwWidth;
}

DWORD CFxSurface::GetHeight() {
    return dwHeight;
}

int CFxSurface::IsCreated() {
    return lpSurface != nullptr;
}

IDirectDrawSurface3* CFxSurface::GetSurface() {
    return lpSurface;
}

int CFxSurface::SetColorKey(COLORREF rgb, DWORD range) {
    if (!CheckSurface())
        return 0;
    // 0xFFFFFFFF turns keyed blits off by clearing bColorKey alone; the key stored on the surface
    // is left as it is.
    if (rgb == 0xFFFFFFFF) {
        bColorKey = 0;
        return 1;
    }
    bColorKey = 1;
    ddrval = DDSetColorKey(lpSurface, rgb, range);
    return ddrval == DD_OK;
}

int CFxSurface::GetSurfaceDC(HDC* dc) {
    if (!CheckSurface())
        return 0;
    ddrval = DDrawGetDC(lpSurface, dc);
    return ddrval == DD_OK;
}

int CFxSurface::ReleaseSurfaceDC(HDC dc) {
    if (!CheckSurface())
        return 0;
    ddrval = DDrawReleaseDC(lpSurface, dc);
    return ddrval == DD_OK;
}
