// DirectDraw set-up, presentation and shut-down.
#include <cstring>
#include <string>

#include "display/debug.h"
#include "display/display.h"
#include "platform/ddraw/display_lock.h"
#include "platform/win32/codepage.h"

using ddraw::DisplayLock;

// Filled by DisplayDriverCallback. nDriver stays 0 unless bUseLastDriver moves it to the last
// entry.
DriverRecord DriverTable[kMaxDrivers];
int nDrivers = 0;
int nDriver = 0;
// Kept for information: set-up never reads it back to choose a mode.
DisplayModeRecord DisplayModeList[kMaxDisplayModes];
int nDisplayModes = 0;

HWND hWndDisplay = nullptr;
DWORD bUseLastDriver = 0;
// These are defaults until SetUpDisplay overwrites them. DDInitDevice resets bColorFill from the
// device caps.
DWORD bSysMemSurfaces = 1;
DWORD bUseDestColorKey = 0;
DWORD bStretch = 0;
DWORD bFullScreen = 1;
DWORD bColorFill = 1;
// The screen values come from the configuration row. The view values match them except under
// full-screen stretch, where they are halved.
DWORD dwScreenWidth = 0, dwScreenHeight = 0, dwScreenBpp = 0;
DWORD dwViewWidth = 0, dwViewHeight = 0;
RECT rcStretchSource = {0, 0, 0, 0};
RECT rcWindow = {0, 0, 0, 0};
// 0 means not chosen yet. DDInitDevice then picks 2 or 3, and later set-ups keep that choice.
DWORD nBackBuffers = 0;
// DDReleaseAll(0) keeps these two, so the next DDInitDevice reuses them and skips the cooperative
// level and the mode list.
IDirectDraw* lpDD = nullptr;
IDirectDraw2* lpDD2 = nullptr;
IDirectDrawSurface3* lpFrontBuffer = nullptr;
IDirectDrawSurface3* lpBackBuffer = nullptr;
IDirectDrawSurface3* lpStretchBuffer = nullptr;
IDirectDrawClipper* lpClipper = nullptr;
DWORD dwColorKey = 0;
DDCAPS ddcapsHAL, ddcapsHEL;

namespace {

// Used to compare video memory against the screen's bytes per pixel, counted in MiB.
constexpr DWORD kMiB = 1048576;

// 320x200x8 needs the standard VGA flags both when listing modes and when setting the mode.
bool IsModeX(DWORD w, DWORD h, DWORD bpp) {
    return w == 320 && h == 200 && bpp == 8;
}

// DirectDraw reads dwSize to recognise the struct, and the zeroed rest means no fields are set.
DDSURFACEDESC EmptyDesc() {
    DDSURFACEDESC d;
    std::memset(&d, 0, sizeof(d));
    d.dwSize = sizeof(d);
    return d;
}

void CopyText(char* to, const char* from) {
    // lstrcpynA: at most 127 characters and the terminator.
    size_t n = from ? std::strlen(from) : 0;
    if (n > 127)
        n = 127;
    if (n)
        std::memcpy(to, from, n);
    to[n] = '\0';
}

void AddMode(DWORD w, DWORD h, DWORD bpp, DWORD caps) {
    // An exact duplicate of width, height, depth and caps is not added again.
    for (int i = 0; i < nDisplayModes; ++i) {
        const DisplayModeRecord& m = DisplayModeList[i];
        if (m.width == w && m.height == h && m.bpp == bpp && m.caps == caps)
            return;
    }
    // The list is for information only: modes past its 100 slots are not kept.
    if (nDisplayModes >= kMaxDisplayModes)
        return;
    DisplayModeList[nDisplayModes++] = {w, h, bpp, caps};
}

// The window's client area in screen coordinates.
void ReadWindowRect() {
    RECT client{0, 0, 0, 0};
    // With no window, or when GetClientRect fails, rcWindow keeps its previous value.
    if (!hWndDisplay || !GetClientRect(hWndDisplay, &client))
        return;
    POINT origin{0, 0};
    // This gives the negative of the client origin on screen. Example: a client area at screen
    // (100,50) sized 640x480 gives origin (-100,-50) and rcWindow {100,50,740,530}.
    ScreenToClient(hWndDisplay, &origin);  // the screen's origin seen from the client area
    rcWindow = {client.left - origin.x, client.top - origin.y, client.right - origin.x,
                client.bottom - origin.y};
}

// Releases a buffer this module made; a registered one leaves the registry too.
template <class T>
void ReleaseAndClear(T*& p) {
    if (!p)
        return;
    p->Release();
    // The pointer is cleared, so a second DDReleaseAll finds null and does nothing.
    p = nullptr;
}

void ReleaseBuffer(IDirectDrawSurface3*& s) {
    if (!s)
        return;
    // Buffers from DDCreateSurface may have a registry record. Those go through ReleaseDibSurface
    // and the rest through a plain Release.
    if (DDLookupSurfaceInfo(s) != nullptr)
        ReleaseDibSurface(s);
    else
        s->Release();
    s = nullptr;
}

}  // namespace

// ---- enumeration ------------------------------------------------------------------------------------

BOOL DisplayDriverCallback(GUID* guid, LPSTR description, LPSTR name, LPVOID) {
    // Only 15 drivers are kept; any further callbacks add nothing.
    if (nDrivers >= kMaxDrivers)
        return E_FAIL;
    DebugPrint("Device: %s (%s)", description ? description : "", name ? name : "");
    DriverRecord& r = DriverTable[nDrivers];
    std::memset(&r, 0, sizeof(r));
    // Null and the emulation-only value are stored as given. A real GUID is copied into the
    // record, and lpGuid points at that copy in the table.
    if (guid == nullptr || guid == DDCREATE_EMULATIONONLY) {
        r.lpGuid = guid;
    } else {
        r.guid = *guid;
        r.lpGuid = &r.guid;
    }
    CopyText(r.description, description);
    CopyText(r.name, name);
    ++nDrivers;
    return 1;
}

HRESULT DisplayModeCallback(LPDDSURFACEDESC desc, LPVOID) {
    // Converted to CP950 once, because DebugPrint takes CP950 text.
    static const std::string line = codepage::Utf8ToCp950("顯示模式: %dx%dx%d");
    DebugPrint(line.c_str(), desc->dwWidth, desc->dwHeight, desc->ddpfPixelFormat.dwRGBBitCount);
    AddMode(desc->dwWidth, desc->dwHeight, desc->ddpfPixelFormat.dwRGBBitCount, desc->ddsCaps.dwCaps);
    return DDENUMRET_OK;
}

void EnumerateDisplayDrivers() {
    // A second set-up lists the drivers afresh instead of appending them again.
    nDrivers = 0;
    // The callback's context is unused, so null is passed.
    DirectDrawEnumerateA(DisplayDriverCallback, nullptr);
    static std::string emulation = codepage::Utf8ToCp950("硬體模擬層");
    char empty[] = "";
    // The emulation layer goes in after the enumerated drivers. With bUseLastDriver it is the one
    // picked, unless the table was already full.
    DisplayDriverCallback(DDCREATE_EMULATIONONLY, emulation.data(), empty, nullptr);
}

// ---- set-up -----------------------------------------------------------------------------------------

int DDInitDevice() {
    EnumerateDisplayDrivers();
    // This is the caller's request, read before the colour-key check below may set the flag.
    const DWORD askedDestKey = bUseDestColorKey;
    HRESULT hr;
    // Both interfaces still alive from an earlier set-up means creation, cooperative level and
    // mode listing are all skipped; only the mode, caps and choices are refreshed.
    const bool existed = lpDD && lpDD2;
    if (!existed) {
        if (bUseLastDriver && nDrivers > 0)
            nDriver = nDrivers - 1;
        hr = DirectDrawCreate(DriverTable[nDriver].lpGuid, &lpDD, nullptr);
        if (FAILED(hr)) {
            DDError(hr, __FILE__, __LINE__);
            lpDD = nullptr;
            return 0;
        }
        hr = lpDD->QueryInterface(IID_IDirectDraw2, reinterpret_cast<void**>(&lpDD2));
        if (FAILED(hr)) {
            DDError(hr, __FILE__, __LINE__);
            // lpDD is released so the next call starts from nothing.
            ReleaseAndClear(lpDD);
            lpDD2 = nullptr;
            return 0;
        }
        // The mode list is rebuilt only when the device is made anew.
        nDisplayModes = 0;
        if (bFullScreen) {
            hr = lpDD2->SetCooperativeLevel(
                hWndDisplay, DDSCL_FULLSCREEN | DDSCL_EXCLUSIVE | DDSCL_NOWINDOWCHANGES | DDSCL_ALLOWMODEX);
            if (FAILED(hr)) {
                DDError(hr, __FILE__, __LINE__);
                return 0;
            }
            hr = lpDD2->EnumDisplayModes(
                IsModeX(dwScreenWidth, dwScreenHeight, dwScreenBpp) ? DDEDM_STANDARDVGAMODES : 0, nullptr,
                nullptr, DisplayModeCallback);
            if (FAILED(hr)) {
                DDError(hr, __FILE__, __LINE__);
                return 0;
            }
        } else {
            hr = lpDD2->SetCooperativeLevel(hWndDisplay, DDSCL_NORMAL);
            if (FAILED(hr)) {
                DDError(hr, __FILE__, __LINE__);
                return 0;
            }
            // Windowed sizes are recorded with depth 0 and no caps, because the desktop's depth
            // applies.
            const DWORD sizes[][2] = {{320, 200}, {320, 240}, {512, 384}, {640, 400}, {640, 480}};
            for (const auto& s : sizes) AddMode(s[0], s[1], 0, 0);
        }
    }

    if (bFullScreen) {
        DebugPrint("SetDisplayMode %d %d %d", dwScreenWidth, dwScreenHeight, dwScreenBpp);
        // In full screen the mode is set on every call, including a reused device.
        hr = lpDD2->SetDisplayMode(
            dwScreenWidth, dwScreenHeight, dwScreenBpp, 0,
            IsModeX(dwScreenWidth, dwScreenHeight, dwScreenBpp) ? DDSDM_STANDARDVGAMODE : 0);
        if (FAILED(hr)) {
            DDError(hr, __FILE__, __LINE__);
            return 0;
        }
    }

    DDSURFACEDESC mode = EmptyDesc();
    hr = lpDD2->GetDisplayMode(&mode);
    if (FAILED(hr)) {
        DDError(hr, __FILE__, __LINE__);
        return 0;
    }
    // Windowed, the desktop's depth is the screen's (the window itself is sized by the host).
    if (!bFullScreen)
        dwScreenBpp = mode.ddpfPixelFormat.dwRGBBitCount;
    // GetCaps needs dwSize in both structs.
    std::memset(&ddcapsHAL, 0, sizeof(ddcapsHAL));
    std::memset(&ddcapsHEL, 0, sizeof(ddcapsHEL));
    ddcapsHAL.dwSize = ddcapsHEL.dwSize = sizeof(DDCAPS);
    hr = lpDD2->GetCaps(&ddcapsHAL, &ddcapsHEL);
    if (FAILED(hr)) {
        DDError(hr, __FILE__, __LINE__);
        return 0;
    }

    if (ddcapsHAL.dwCaps & DDCAPS_NOHARDWARE)
        DebugPrint("No hardware support at all");
    if (ddcapsHAL.dwCaps & DDCAPS_BLTCOLORFILL) {
        bColorFill = 1;
        DebugPrint("Device supports color fill");
    } else {
        bColorFill = 0;
        DebugPrint("Device does not support color fill");
    }

    if (nBackBuffers == 0) {
        // Triple buffering needs more than the screen's bytes per pixel in MiB of video memory and
        // a width of at most 640. Example: 640x480x16 on a 4 MiB card gives 4 MiB > 2 MiB, so 3.
        if (ddcapsHAL.dwVidMemTotal > (dwScreenBpp / 8) * kMiB && dwScreenWidth <= 640) {
            nBackBuffers = 3;
            DebugPrint("triple buffering");
        } else {
            nBackBuffers = 2;
            DebugPrint("double buffering (not enough memory)");
        }
    }

    if (ddcapsHAL.dwCaps & DDCAPS_COLORKEY) {
        if (ddcapsHAL.dwCKeyCaps & DDCKEYCAPS_SRCBLT)
            DebugPrint("Can do Src colorkey in hardware");
        if (ddcapsHAL.dwCKeyCaps & DDCKEYCAPS_DESTBLT) {
            DebugPrint("Can do Dest colorkey in hardware");
            // A destination key is used when asked for, or when there is no hardware source
            // keying. It also needs video memory of at least twice the bytes per pixel in MiB; at
            // 16 bpp that is 4 MiB. The flag is only ever set here, never cleared.
            if ((askedDestKey || !(ddcapsHAL.dwCKeyCaps & DDCKEYCAPS_SRCBLT)) &&
                ddcapsHAL.dwVidMemTotal >= 2 * (dwScreenBpp / 8) * kMiB) {
                DebugPrint("Using destination color key");
                bUseDestColorKey = 1;
            }
        }
    } else {
        DebugPrint("Can't do color key in hardware!");
    }
    return 1;
}

namespace {

// The primary as the third surface interface.
bool MakePrimary(DDSURFACEDESC* desc) {
    IDirectDrawSurface* first = nullptr;
    // The surface is created through IDirectDraw2. The third interface then holds its own
    // reference, so the first one is released.
    HRESULT hr = lpDD2->CreateSurface(desc, &first, nullptr);
    if (FAILED(hr)) {
        DDError(hr, __FILE__, __LINE__);
        return false;
    }
    hr = first->QueryInterface(IID_IDirectDrawSurface3, reinterpret_cast<void**>(&lpFrontBuffer));
    first->Release();
    if (FAILED(hr)) {
        DDError(hr, __FILE__, __LINE__);
        lpFrontBuffer = nullptr;
        return false;
    }
    return true;
}

bool ChooseColorKey() {
    DDPIXELFORMAT pf;
    std::memset(&pf, 0, sizeof(pf));
    pf.dwSize = sizeof(pf);
    HRESULT hr = lpFrontBuffer->GetPixelFormat(&pf);
    if (FAILED(hr)) {
        DDError(hr, __FILE__, __LINE__);
        return false;
    }
    // At 8 bits the key is palette index 255. Otherwise it is every colour bit set, for example
    // 0xFFFF for 5-6-5 masks.
    dwColorKey = pf.dwRGBBitCount == 8 ? 255 : (pf.dwRBitMask | pf.dwGBitMask | pf.dwBBitMask);
    DebugPrint("dwColorKey = 0x%08lX", dwColorKey);
    if (bUseDestColorKey) {
        DDCOLORKEY key{dwColorKey, dwColorKey};
        // This needs lpBackBuffer, which is why DDCreateBuffers picks the key only after making
        // both buffers.
        hr = lpBackBuffer->SetColorKey(DDCKEY_DESTBLT, &key);
        if (FAILED(hr)) {
            DDError(hr, __FILE__, __LINE__);
            return false;
        }
    }
    return true;
}

}  // namespace

int DDCreateBuffers() {
    DDCAPS caps;
    std::memset(&caps, 0, sizeof(caps));
    caps.dwSize = sizeof(caps);
    // Only the hardware caps are read, for the bank-switch check.
    HRESULT hr = lpDD2->GetCaps(&caps, nullptr);
    if (FAILED(hr)) {
        DDError(hr, __FILE__, __LINE__);
        return 0;
    }
    DDSURFACEDESC desc = EmptyDesc();
    // A complex flipping primary is made, and its first back buffer is taken as lpBackBuffer.
    if (bFullScreen && nBackBuffers >= 1) {
        desc.dwFlags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
        desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX;
        desc.dwBackBufferCount = nBackBuffers;
        // This goes out even when no debugger is attached, unlike DebugPrint.
        OutputDebugStringA("Creating multiple backbuffer primary\n\r");
        if (!MakePrimary(&desc))
            return 0;
        DDSCAPS back{DDSCAPS_BACKBUFFER};
        IDirectDrawSurface* attached = nullptr;
        hr = lpFrontBuffer->GetAttachedSurface(&back, &attached);
        if (FAILED(hr)) {
            DDError(hr, __FILE__, __LINE__);
            return 0;
        }
        hr = attached->QueryInterface(IID_IDirectDrawSurface3, reinterpret_cast<void**>(&lpBackBuffer));
        attached->Release();
        if (FAILED(hr)) {
            DDError(hr, __FILE__, __LINE__);
            lpBackBuffer = nullptr;
            return 0;
        }
        // The view still equals the screen at this point, so the system-memory stretch buffer is
        // full-screen sized.
        if (bStretch && (caps.dwCaps & DDCAPS_BANKSWITCHED)) {
            DebugPrint("On bank switched hardware, creating stretch buffer");
            lpStretchBuffer = DDCreateSurface(dwViewWidth, dwViewHeight, TRUE, FALSE);
        }
    } else {
        // Windowed, the back buffer is a separate video-memory surface. The clipper keeps blts to
        // the primary inside the window.
        desc.dwFlags = DDSD_CAPS;
        desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
        if (!MakePrimary(&desc))
            return 0;
        lpBackBuffer = DDCreateSurface(dwViewWidth, dwViewHeight, FALSE, FALSE);
        if (!lpBackBuffer) {
            DebugPrint("Cant create the backbuffer");
            return 0;
        }
        // Each step runs only when the one before it succeeded, and a single report covers
        // whichever failed.
        hr = lpDD2->CreateClipper(0, &lpClipper, nullptr);
        if (SUCCEEDED(hr))
            hr = lpClipper->SetHWnd(0, hWndDisplay);
        if (SUCCEEDED(hr))
            hr = lpFrontBuffer->SetClipper(lpClipper);
        if (FAILED(hr)) {
            DDError(hr, __FILE__, __LINE__);
            return 0;
        }
    }
    // The colour key comes last because it may set a key on the back buffer.
    return ChooseColorKey() ? 1 : 0;
}

int SetUpDisplay(HWND window, int row, int useLastDriver, int sysMemSurfaces, int destColorKey, int stretch) {
    // The lock covers the whole set-up, so no clear or flip sees half-made buffers.
    DisplayLock lock;
    // Rows outside the table are refused rather than read past its end.
    if (row < 0 || row >= kDisplayConfigCount)
        return 0;
    hWndDisplay = window;
    bUseLastDriver = static_cast<DWORD>(useLastDriver);
    bSysMemSurfaces = static_cast<DWORD>(sysMemSurfaces);
    bUseDestColorKey = static_cast<DWORD>(destColorKey);
    bStretch = static_cast<DWORD>(stretch);
    // Order matters: configuration, then device, then buffers, then the stretch rectangle.
    const DisplayConfig& c = DisplayConfigTable[row];
    bFullScreen = c.fullScreen;
    dwViewWidth = dwScreenWidth = c.width;
    dwViewHeight = dwScreenHeight = c.height;
    dwScreenBpp = c.bpp;
    if (DDInitDevice() != 1)
        return 0;
    if (DDCreateBuffers() != 1)
        return 0;
    // The view becomes half the screen, and its source is the bottom-right quarter. Example:
    // 640x480 gives view 320x240 and source {320,240,640,480}, which DDFlipStretch scales to the
    // whole back buffer.
    if (bStretch && bFullScreen) {
        dwViewWidth = dwScreenWidth / 2;
        dwViewHeight = dwScreenHeight / 2;
        rcStretchSource = {static_cast<LONG>(dwScreenWidth - dwViewWidth),
                           static_cast<LONG>(dwScreenHeight - dwViewHeight), static_cast<LONG>(dwScreenWidth),
                           static_cast<LONG>(dwScreenHeight)};
        DebugPrint(lpStretchBuffer ? "Stretching using a system-memory stretch buffer"
                                   : "Stretching using a VRAM->VRAM blt");
    } else {
        // Every case without full-screen stretch records the client rectangle.
        ReadWindowRect();
    }
    return 1;
}

DWORD GetScreenWidth() {
    return dwScreenWidth;
}
DWORD GetScreenHeight() {
    return dwScreenHeight;
}

// ---- presentation -------------------------------------------------------------------------------------

HRESULT DDClear(COLORREF rgb) {
    // Held across every pass: a clear from the UI thread never lands between two of the game's draws
    // inside one pass, and its flips reach the host once it lets go.
    DisplayLock lock;
    if (!lpDD) {
        DebugPrint("DDClear Direct Draw no install !");
        return 0;
    }
    if (!lpFrontBuffer) {
        DebugPrint("DDClear No Create lpFrontBuffer");
        return 0;
    }
    if (!lpBackBuffer)
        return 0;
    // The colour is matched against the back buffer's format.
    const DWORD color = DDPhysicalColor(lpBackBuffer, rgb);
    // No match, no clear: the failed value is never used as a colour.
    if (color == kNoPhysicalColor)
        return 0;
    DDBLTFX fx;
    std::memset(&fx, 0, sizeof(fx));
    fx.dwSize = sizeof(fx);
    fx.dwFillColor = color;
    HRESULT hr;
    if (bFullScreen) {
        // Four fill-and-flip passes cover a chain of up to four surfaces, the front plus three
        // back buffers, so each one is cleared.
        for (int pass = 0; pass < 4; ++pass) {
            hr = lpBackBuffer->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx);
            if (FAILED(hr)) {
                DebugPrint("Fill failed ddrval =0x%08lX", static_cast<DWORD>(hr));
                return hr;
            }
            hr = lpFrontBuffer->Flip(nullptr, DDFLIP_WAIT);
            if (FAILED(hr)) {
                DebugPrint("Flip failed ddrval =0x%08lX", static_cast<DWORD>(hr));
                return hr;
            }
        }
    } else {
        // The back buffer's result is not checked. Only the window's part of the primary is
        // filled.
        lpBackBuffer->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx);
        hr = lpFrontBuffer->Blt(&rcWindow, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx);
        if (FAILED(hr)) {
            DebugPrint("Fill failed ddrval =0x%08lX", static_cast<DWORD>(hr));
            return hr;
        }
    }
    return 1;
}

int DDFlipPage() {
    // There is no null check here; DDFlip checks both buffers before calling.
    HRESULT hr = lpFrontBuffer->Flip(nullptr, DDFLIP_WAIT);
    if (FAILED(hr)) {
        DebugPrint("Flip FAILED, rc=%08lx", static_cast<DWORD>(hr));
        return 0;
    }
    return 1;
}

int DDFlipWindow() {
    // The rectangle is read on every frame, so a moved window is followed. The back buffer is
    // scaled into it when the sizes differ.
    ReadWindowRect();
    HRESULT hr = lpFrontBuffer->Blt(&rcWindow, lpBackBuffer, nullptr, DDBLT_WAIT, nullptr);
    if (FAILED(hr)) {
        DDError(hr, __FILE__, __LINE__);
        return 0;
    }
    return 1;
}

int DDFlipStretch() {
    HRESULT hr;
    if (lpStretchBuffer) {
        // Copies the source quarter, scaled, into the full stretch buffer, then copies that back
        // over the whole back buffer.
        hr = lpStretchBuffer->Blt(nullptr, lpBackBuffer, &rcStretchSource, DDBLT_WAIT, nullptr);
        if (FAILED(hr)) {
            DDError(hr, __FILE__, __LINE__);
            return 0;
        }
        hr = lpBackBuffer->Blt(nullptr, lpStretchBuffer, nullptr, DDBLT_WAIT, nullptr);
    } else {
        // Without a stretch buffer, the back buffer's quarter is scaled onto the whole of the same
        // surface.
        hr = lpBackBuffer->Blt(nullptr, lpBackBuffer, &rcStretchSource, DDBLT_WAIT, nullptr);
    }
    if (FAILED(hr)) {
        DDError(hr, __FILE__, __LINE__);
        return 0;
    }
    // The stretched picture is shown, not left waiting in the back buffer.
    return DDFlipPage();
}

int DDFlip() {
    // Windowed presentation takes precedence over stretch, and stretch over a plain flip. With no
    // back buffers, nothing is presented and 1 is returned.
    DisplayLock lock;
    if (!lpFrontBuffer) {
        DebugPrint("no create lpFrontBuffer");
        return 0;
    }
    if (!lpBackBuffer) {
        DebugPrint("no create lpBackBuffer");
        return 0;
    }
    if (!bFullScreen)
        return DDFlipWindow();
    if (bStretch)
        return DDFlipStretch();
    if (nBackBuffers > 0)
        return DDFlipPage();
    return 1;
}

int DDFlipToGDI() {
    DisplayLock lock;
    if (!lpDD2) {
        DebugPrint("Direct Draw no install !");
        return 0;
    }
    // This makes the surface GDI draws on the visible one.
    HRESULT hr = lpDD2->FlipToGDISurface();
    if (FAILED(hr)) {
        DDError(hr, __FILE__, __LINE__);
        return 0;
    }
    return 1;
}

// ---- shut-down ------------------------------------------------------------------------------------------

int DDReleaseAll(int all) {
    DisplayLock lock;
    // The buffers go before the interfaces that made them. With all at 0, lpDD and lpDD2 stay for
    // DDInitDevice to reuse.
    ReleaseAndClear(lpClipper);
    ReleaseBuffer(lpStretchBuffer);
    ReleaseBuffer(lpBackBuffer);
    ReleaseAndClear(lpFrontBuffer);
    if (all) {
        ReleaseAndClear(lpDD2);
        ReleaseAndClear(lpDD);
    }
    return 1;
}

int ShutDownDisplay() {
    // This releases the device objects as well as the buffers.
    return DDReleaseAll(1);
}
