// Our software DirectDraw: the subset the game calls, over plain 8-bit byte arrays. Interfaces are C++
// classes with virtual methods (no binary compatibility); result codes and the flags that show in the
// game's debug lines keep the values the DirectX 5 interface documents.
//
// Every call is serialised by the one display lock (display_lock.h), shared with GDI, so the UI thread's
// clears and restores can run beside the game thread's drawing. Each call checks in a fixed order:
// released object, lost surface, locked surface or device context out, bad parameters, bad rectangle,
// missing colour key.
#pragma once

#include <cstdint>

#include "platform/win32/win32.h"

// ---- result codes -----------------------------------------------------------------------------------
constexpr HRESULT MakeDdResult(uint32_t code) {
    // Adds the code to the DirectDraw base 0x88760000. For the small codes used here, the top bit
    // stays set, so each result is negative and FAILED reports it. For example, 450 becomes
    // 0x887601C2, which is DDERR_SURFACELOST.
    return static_cast<HRESULT>(0x88760000u + code);
}

// DD_OK and S_OK are both zero and SUCCEEDED accepts zero, so a caller may compare against either
// name.
constexpr HRESULT DD_OK = 0;
constexpr HRESULT S_OK = 0;
// These are general COM failures with their standard Windows values, each negative as a signed
// HRESULT.
constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
constexpr HRESULT E_NOTIMPL = static_cast<HRESULT>(0x80004001u);
constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002u);
constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu);
constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057u);
constexpr HRESULT CO_E_NOTINITIALIZED = static_cast<HRESULT>(0x800401F0u);

// These are aliases, not new codes: DDERR_GENERIC equals E_FAIL, so a caller checking either name
// sees the same failure.
constexpr HRESULT DDERR_GENERIC = E_FAIL;
constexpr HRESULT DDERR_UNSUPPORTED = E_NOTIMPL;
constexpr HRESULT DDERR_OUTOFMEMORY = E_OUTOFMEMORY;
constexpr HRESULT DDERR_INVALIDPARAMS = E_INVALIDARG;
constexpr HRESULT DDERR_NOTINITIALIZED = CO_E_NOTINITIALIZED;
// From here on, each code is MakeDdResult of its DirectX number; 100 gives 0x88760064.
constexpr HRESULT DDERR_INVALIDCAPS = MakeDdResult(100);
constexpr HRESULT DDERR_INVALIDMODE = MakeDdResult(120);
constexpr HRESULT DDERR_INVALIDOBJECT = MakeDdResult(130);
constexpr HRESULT DDERR_INVALIDPIXELFORMAT = MakeDdResult(145);
constexpr HRESULT DDERR_INVALIDRECT = MakeDdResult(150);
constexpr HRESULT DDERR_NOCOOPERATIVELEVELSET = MakeDdResult(212);
constexpr HRESULT DDERR_NOCOLORKEY = MakeDdResult(215);
constexpr HRESULT DDERR_NOEXCLUSIVEMODE = MakeDdResult(225);
constexpr HRESULT DDERR_NOTFOUND = MakeDdResult(255);
constexpr HRESULT DDERR_SURFACEBUSY = MakeDdResult(430);
constexpr HRESULT DDERR_SURFACELOST = MakeDdResult(450);
constexpr HRESULT DDERR_TOOBIGSIZE = MakeDdResult(480);
constexpr HRESULT DDERR_INVALIDDIRECTDRAWGUID = MakeDdResult(561);
constexpr HRESULT DDERR_NODIRECTDRAWHW = MakeDdResult(563);
constexpr HRESULT DDERR_PRIMARYSURFACEALREADYEXISTS = MakeDdResult(564);
constexpr HRESULT DDERR_NOHWND = MakeDdResult(569);
constexpr HRESULT DDERR_NOPALETTEATTACHED = MakeDdResult(572);
constexpr HRESULT DDERR_NOCLIPPERATTACHED = MakeDdResult(568);
constexpr HRESULT DDERR_BLTFASTCANTCLIP = MakeDdResult(574);
constexpr HRESULT DDERR_NOTFLIPPABLE = MakeDdResult(582);
constexpr HRESULT DDERR_NOTLOCKED = MakeDdResult(584);
constexpr HRESULT DDERR_NODC = MakeDdResult(586);
constexpr HRESULT DDERR_UNSUPPORTEDMODE = MakeDdResult(590);
constexpr HRESULT DDERR_DCALREADYCREATED = MakeDdResult(620);

// Only the sign bit is tested. Every MakeDdResult code and E_ value here is a failure, while zero
// and positive values pass as success, including DDENUMRET_OK, which is 1.
inline bool FAILED(HRESULT hr) {
    return hr < 0;
}
inline bool SUCCEEDED(HRESULT hr) {
    return hr >= 0;
}

// ---- GUIDs and interface ids ------------------------------------------------------------------------
struct GUID {
    // The four fields make up the usual sixteen-byte GUID layout, and the ids declared below are
    // values of this type.
    uint32_t Data1;
    uint16_t Data2;
    uint16_t Data3;
    uint8_t Data4[8];
};
using IID = GUID;
using REFIID = const IID&;
using LPGUID = GUID*;
// Interface ids are compared with this operator, not by address, so a copy of an IID matches the
// original.
bool operator==(const GUID& a, const GUID& b);

// These are the interface ids for QueryInterface; their values are defined outside this header.
extern const IID IID_IUnknown;
extern const IID IID_IDirectDraw;
extern const IID IID_IDirectDraw2;
extern const IID IID_IDirectDrawSurface;
extern const IID IID_IDirectDrawSurface3;

// The driver values DirectDrawCreate takes in place of a GUID pointer.
#define DDCREATE_HARDWAREONLY (reinterpret_cast<GUID*>(static_cast<uintptr_t>(1)))
// Like the line above, this is the number 2 cast to a pointer. It is a marker compared by value
// and never an address to read.
#define DDCREATE_EMULATIONONLY (reinterpret_cast<GUID*>(static_cast<uintptr_t>(2)))

// ---- flags ------------------------------------------------------------------------------------------
// Cooperative levels.
constexpr DWORD DDSCL_FULLSCREEN = 0x00000001;
// Cooperative levels are single bits meant to be ORed; DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN is 0x11.
constexpr DWORD DDSCL_ALLOWREBOOT = 0x00000002;
constexpr DWORD DDSCL_NOWINDOWCHANGES = 0x00000004;
constexpr DWORD DDSCL_NORMAL = 0x00000008;
constexpr DWORD DDSCL_EXCLUSIVE = 0x00000010;
constexpr DWORD DDSCL_ALLOWMODEX = 0x00000040;

// Surface description fields.
constexpr DWORD DDSD_CAPS = 0x00000001;
// A DDSURFACEDESC field counts only when its bit is in dwFlags. Setting width and height, for
// example, means passing DDSD_WIDTH | DDSD_HEIGHT, which is 0x6.
constexpr DWORD DDSD_HEIGHT = 0x00000002;
constexpr DWORD DDSD_WIDTH = 0x00000004;
constexpr DWORD DDSD_PITCH = 0x00000008;
constexpr DWORD DDSD_BACKBUFFERCOUNT = 0x00000020;
constexpr DWORD DDSD_LPSURFACE = 0x00000800;
constexpr DWORD DDSD_PIXELFORMAT = 0x00001000;
constexpr DWORD DDSD_CKDESTBLT = 0x00004000;
constexpr DWORD DDSD_CKSRCBLT = 0x00010000;
constexpr DWORD DDSD_REFRESHRATE = 0x00040000;

// Surface capabilities.
constexpr DWORD DDSCAPS_BACKBUFFER = 0x00000004;
// Capability bits combine; a primary surface with a flip chain is DDSCAPS_PRIMARYSURFACE |
// DDSCAPS_FLIP | DDSCAPS_COMPLEX, which is 0x218.
constexpr DWORD DDSCAPS_COMPLEX = 0x00000008;
constexpr DWORD DDSCAPS_FLIP = 0x00000010;
constexpr DWORD DDSCAPS_FRONTBUFFER = 0x00000020;
constexpr DWORD DDSCAPS_OFFSCREENPLAIN = 0x00000040;
constexpr DWORD DDSCAPS_PALETTE = 0x00000100;
constexpr DWORD DDSCAPS_PRIMARYSURFACE = 0x00000200;
constexpr DWORD DDSCAPS_SYSTEMMEMORY = 0x00000800;
constexpr DWORD DDSCAPS_VIDEOMEMORY = 0x00004000;
constexpr DWORD DDSCAPS_VISIBLE = 0x00008000;
constexpr DWORD DDSCAPS_MODEX = 0x00200000;

// Pixel formats.
constexpr DWORD DDPF_PALETTEINDEXED8 = 0x00000020;
constexpr DWORD DDPF_RGB = 0x00000040;

// Driver capabilities.
constexpr DWORD DDCAPS_BLT = 0x00000040;
// These driver capability bits go in DDCAPS.dwCaps, and the DDCKEYCAPS bits go in dwCKeyCaps.
constexpr DWORD DDCAPS_COLORKEY = 0x00400000;
constexpr DWORD DDCAPS_NOHARDWARE = 0x02000000;
constexpr DWORD DDCAPS_BLTCOLORFILL = 0x04000000;
constexpr DWORD DDCAPS_BANKSWITCHED = 0x08000000;
constexpr DWORD DDCKEYCAPS_DESTBLT = 0x00000002;
constexpr DWORD DDCKEYCAPS_SRCBLT = 0x00000200;

// Blits, flips, locks, keys, palettes, modes.
constexpr DWORD DDBLT_COLORFILL = 0x00000400;
// Blt flags combine; DDBLT_COLORFILL takes its value from DDBLTFX.dwFillColor rather than from a
// source surface.
constexpr DWORD DDBLT_KEYSRC = 0x00008000;
constexpr DWORD DDBLT_WAIT = 0x01000000;
// This flag is zero, so "no colour key" simply means neither key bit is set. Testing flags &
// DDBLTFAST_NOCOLORKEY always gives 0 and tells nothing.
constexpr DWORD DDBLTFAST_NOCOLORKEY = 0x00000000;
constexpr DWORD DDBLTFAST_SRCCOLORKEY = 0x00000001;
constexpr DWORD DDBLTFAST_DESTCOLORKEY = 0x00000002;
constexpr DWORD DDBLTFAST_WAIT = 0x00000010;
constexpr DWORD DDFLIP_WAIT = 0x00000001;
// Because this flag is zero, passing it alone is the same as passing no lock flags.
constexpr DWORD DDLOCK_SURFACEMEMORYPTR = 0x00000000;
constexpr DWORD DDLOCK_WAIT = 0x00000001;
constexpr DWORD DDLOCK_READONLY = 0x00000010;
constexpr DWORD DDLOCK_WRITEONLY = 0x00000020;
// These select which key GetColorKey and SetColorKey act on. DDCKEY_COLORSPACE marks a key that
// spans the low-to-high range rather than one value.
constexpr DWORD DDCKEY_COLORSPACE = 0x00000001;
constexpr DWORD DDCKEY_DESTBLT = 0x00000002;
constexpr DWORD DDCKEY_SRCBLT = 0x00000008;
constexpr DWORD DDPCAPS_8BIT = 0x00000004;
constexpr DWORD DDPCAPS_ALLOW256 = 0x00000040;
constexpr DWORD DDEDM_STANDARDVGAMODES = 0x00000002;
constexpr DWORD DDSDM_STANDARDVGAMODE = 0x00000001;
// An EnumDisplayModes callback returns DDENUMRET_OK (1) to be called for the next mode or
// DDENUMRET_CANCEL (0) to stop early.
constexpr HRESULT DDENUMRET_CANCEL = 0;
constexpr HRESULT DDENUMRET_OK = 1;

// ---- structures -------------------------------------------------------------------------------------
struct DDCOLORKEY {
    // These are the bounds of a colour key; a key of a single value keeps it in the low field.
    DWORD dwColorSpaceLowValue;
    DWORD dwColorSpaceHighValue;
};
using LPDDCOLORKEY = DDCOLORKEY*;

struct DDSCAPS {
    DWORD dwCaps;
};

struct DDPIXELFORMAT {
    // By DirectDraw convention, the caller sets dwSize to sizeof the structure before passing it
    // in.
    DWORD dwSize;
    DWORD dwFlags;
    DWORD dwFourCC;
    DWORD dwRGBBitCount;
    DWORD dwRBitMask;
    DWORD dwGBitMask;
    DWORD dwBBitMask;
    DWORD dwRGBAlphaBitMask;
};
using LPDDPIXELFORMAT = DDPIXELFORMAT*;

struct DDSURFACEDESC {
    DWORD dwSize;
    // Holds DDSD bits telling which of the fields below carry data, whether the caller filled them
    // in or a Get call returned them.
    DWORD dwFlags;
    DWORD dwHeight;
    DWORD dwWidth;
    // This is the number of bytes from one row to the next, which may be more than the width. In
    // an 8-bit surface, pixel (x, y) sits at lpSurface + y * lPitch + x, so pitch 640 puts (10, 2)
    // at byte 1290.
    LONG lPitch;
    DWORD dwBackBufferCount;
    DWORD dwRefreshRate;
    DWORD dwAlphaBitDepth;
    DWORD dwReserved;
    // Lock fills this with the pixel pointer, which is meant for use only until the matching
    // Unlock.
    LPVOID lpSurface;
    DDCOLORKEY ddckCKDestOverlay;
    DDCOLORKEY ddckCKDestBlt;
    DDCOLORKEY ddckCKSrcOverlay;
    DDCOLORKEY ddckCKSrcBlt;
    DDPIXELFORMAT ddpfPixelFormat;
    DDSCAPS ddsCaps;
};
using LPDDSURFACEDESC = DDSURFACEDESC*;

// GetCaps fills one of these for the driver and one for the emulation layer, and each needs dwSize
// set by the caller.
struct DDCAPS {
    DWORD dwSize;
    DWORD dwCaps;
    DWORD dwCaps2;
    DWORD dwCKeyCaps;
    DWORD dwFXCaps;
    DWORD dwFXAlphaCaps;
    DWORD dwPalCaps;
    DWORD dwSVCaps;
    DWORD dwVidMemTotal;
    DWORD dwVidMemFree;
    DWORD dwMaxVisibleOverlays;
    DWORD dwCurrVisibleOverlays;
    DWORD dwNumFourCCCodes;
    DDSCAPS ddsCaps;
};
using LPDDCAPS = DDCAPS*;

// dwFillColor serves DDBLT_COLORFILL; the two keys supply colour keys inline for a single blit.
struct DDBLTFX {
    DWORD dwSize;
    DWORD dwDDFX;
    DWORD dwROP;
    DWORD dwFillColor;
    DDCOLORKEY ddckDestColorkey;
    DDCOLORKEY ddckSrcColorkey;
};
using LPDDBLTFX = DDBLTFX*;

// ---- interfaces -------------------------------------------------------------------------------------
class IUnknown {
  public:
    // By COM convention, a successful QueryInterface stores a pointer in out that the caller owns
    // one reference to, and the caller later balances it with Release.
    virtual HRESULT QueryInterface(REFIID iid, void** out) = 0;
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;

  protected:
    // The destructor is protected, so no caller can delete through an interface pointer; an
    // object's lifetime ends only through Release.
    virtual ~IUnknown() = default;
};

class IDirectDrawPalette : public IUnknown {
  public:
    virtual HRESULT GetCaps(LPDWORD caps) = 0;
    // GetEntries reads count entries starting at index base into the caller's array, which must
    // hold at least count entries.
    virtual HRESULT GetEntries(DWORD flags, DWORD base, DWORD count, LPPALETTEENTRY entries) = 0;
    virtual HRESULT SetEntries(DWORD flags, DWORD start, DWORD count, const PALETTEENTRY* entries) = 0;
};
using LPDIRECTDRAWPALETTE = IDirectDrawPalette*;

class IDirectDrawClipper : public IUnknown {
  public:
    virtual HRESULT SetHWnd(DWORD flags, HWND hwnd) = 0;
    virtual HRESULT GetHWnd(HWND* hwnd) = 0;
};
using LPDIRECTDRAWCLIPPER = IDirectDrawClipper*;

// This forward declaration lets the pointer alias below name the class before its body, and lets
// the methods take surfaces of their own type.
class IDirectDrawSurface;
using LPDIRECTDRAWSURFACE = IDirectDrawSurface*;

class IDirectDrawSurface : public IUnknown {
  public:
    // Blt copies from the source rectangle to the destination rectangle, or fills the destination
    // when fx supplies a colour with DDBLT_COLORFILL.
    virtual HRESULT Blt(LPRECT destRect, IDirectDrawSurface* src, LPRECT srcRect, DWORD flags,
                        LPDDBLTFX fx) = 0;
    // BltFast places the source rectangle with its top-left corner at (x, y) and has no
    // destination rectangle.
    virtual HRESULT BltFast(DWORD x, DWORD y, IDirectDrawSurface* src, LPRECT srcRect, DWORD flags) = 0;
    virtual HRESULT Flip(IDirectDrawSurface* target, DWORD flags) = 0;
    virtual HRESULT GetAttachedSurface(DDSCAPS* caps, IDirectDrawSurface** out) = 0;
    virtual HRESULT GetCaps(DDSCAPS* caps) = 0;
    virtual HRESULT GetColorKey(DWORD flags, LPDDCOLORKEY key) = 0;
    // GetDC and ReleaseDC come in pairs; the same HDC must be handed back before the surface is
    // used in the ways the header's check order covers.
    virtual HRESULT GetDC(HDC* dc) = 0;
    virtual HRESULT GetPalette(IDirectDrawPalette** out) = 0;
    virtual HRESULT GetPixelFormat(LPDDPIXELFORMAT format) = 0;
    virtual HRESULT GetSurfaceDesc(LPDDSURFACEDESC desc) = 0;
    virtual HRESULT IsLost() = 0;
    // Lock and Unlock come in pairs. desc receives lpSurface and lPitch for the locked area, and
    // until Unlock the surface counts as locked for other calls.
    virtual HRESULT Lock(LPRECT rect, LPDDSURFACEDESC desc, DWORD flags, HANDLE event) = 0;
    virtual HRESULT ReleaseDC(HDC dc) = 0;
    virtual HRESULT Restore() = 0;
    virtual HRESULT SetClipper(IDirectDrawClipper* clipper) = 0;
    virtual HRESULT SetColorKey(DWORD flags, LPDDCOLORKEY key) = 0;
    virtual HRESULT SetPalette(IDirectDrawPalette* palette) = 0;
    // Unlock takes the pointer that Lock returned in desc->lpSurface.
    virtual HRESULT Unlock(LPVOID pixels) = 0;
};

// The third surface interface adds nothing the game calls; it is the same object.
class IDirectDrawSurface3 : public IDirectDrawSurface {};
using LPDIRECTDRAWSURFACE3 = IDirectDrawSurface3*;

using LPDDENUMMODESCALLBACK = HRESULT (*)(LPDDSURFACEDESC desc, LPVOID context);

// This is the driver object that creates surfaces, palettes and clippers and controls the display
// mode.
class IDirectDraw : public IUnknown {
  public:
    virtual HRESULT CreateClipper(DWORD flags, IDirectDrawClipper** out, IUnknown* outer) = 0;
    virtual HRESULT CreatePalette(DWORD flags, const PALETTEENTRY* entries, IDirectDrawPalette** out,
                                  IUnknown* outer) = 0;
    virtual HRESULT CreateSurface(LPDDSURFACEDESC desc, IDirectDrawSurface** out, IUnknown* outer) = 0;
    virtual HRESULT EnumDisplayModes(DWORD flags, LPDDSURFACEDESC filter, LPVOID context,
                                     LPDDENUMMODESCALLBACK callback) = 0;
    virtual HRESULT FlipToGDISurface() = 0;
    virtual HRESULT GetCaps(LPDDCAPS driverCaps, LPDDCAPS helCaps) = 0;
    // Fills desc with the current mode's width, height, pitch and pixel format.
    virtual HRESULT GetDisplayMode(LPDDSURFACEDESC desc) = 0;
    virtual HRESULT RestoreDisplayMode() = 0;
    virtual HRESULT SetCooperativeLevel(HWND hwnd, DWORD flags) = 0;
    virtual HRESULT SetDisplayMode(DWORD width, DWORD height, DWORD bpp) = 0;
};
using LPDIRECTDRAW = IDirectDraw*;

class IDirectDraw2 : public IDirectDraw {
  public:
    using IDirectDraw::SetDisplayMode;
    // The using-declaration above keeps the three-argument SetDisplayMode callable through an
    // IDirectDraw2 pointer. Without it, this five-argument overload would hide the inherited one.
    virtual HRESULT SetDisplayMode(DWORD width, DWORD height, DWORD bpp, DWORD refreshRate, DWORD flags) = 0;
};
using LPDIRECTDRAW2 = IDirectDraw2*;

using LPDDENUMCALLBACKA = BOOL (*)(GUID* guid, LPSTR description, LPSTR name, LPVOID context);

// One driver: {no GUID, "Primary Display Driver", "display"}.
HRESULT DirectDrawEnumerateA(LPDDENUMCALLBACKA callback, LPVOID context);
// guid: null (the primary display driver) or DDCREATE_EMULATIONONLY; both give the same software driver.
HRESULT DirectDrawCreate(GUID* guid, IDirectDraw** out, IUnknown* outer);
