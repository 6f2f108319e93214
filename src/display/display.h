// The 2D display: DirectDraw set-up and presentation, the palette, and the registry of off-screen
// surfaces with the small helpers the surface classes are built on. Every operation here holds the
// display lock for its whole run, so the UI thread's clears and restores never interleave with the game
// thread's drawing.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/ddraw/ddraw.h"
#include "platform/gdi/dc.h"
#include "platform/win32/win32.h"

// ---- set-up ("Initial") -----------------------------------------------------------------------------

struct DisplayConfig {
    DWORD width;
    DWORD height;
    DWORD bpp;
    DWORD fullScreen;  // 0 windowed, 1 full screen
};
constexpr int kDisplayConfigCount = 24;
extern const DisplayConfig DisplayConfigTable[kDisplayConfigCount];

struct DriverRecord {
    GUID* lpGuid;  // null: primary display driver; DDCREATE_EMULATIONONLY; else &guid
    GUID guid;
    char description[128];
    char name[128];
};
constexpr int kMaxDrivers = 15;
extern DriverRecord DriverTable[kMaxDrivers];
extern int nDrivers;
extern int nDriver;

struct DisplayModeRecord {
    DWORD width;
    DWORD height;
    DWORD bpp;
    DWORD caps;
};
constexpr int kMaxDisplayModes = 100;
extern DisplayModeRecord DisplayModeList[kMaxDisplayModes];
extern int nDisplayModes;

extern HWND hWndDisplay;
extern DWORD bUseLastDriver;
extern DWORD bSysMemSurfaces;
extern DWORD bUseDestColorKey;
extern DWORD bStretch;
extern DWORD bFullScreen;
extern DWORD bColorFill;
extern DWORD dwScreenWidth, dwScreenHeight, dwScreenBpp;
extern DWORD dwViewWidth, dwViewHeight;
extern RECT rcStretchSource;
extern RECT rcWindow;
extern DWORD nBackBuffers;
extern IDirectDraw* lpDD;
extern IDirectDraw2* lpDD2;
extern IDirectDrawSurface3* lpFrontBuffer;
extern IDirectDrawSurface3* lpBackBuffer;
extern IDirectDrawSurface3* lpStretchBuffer;
extern IDirectDrawClipper* lpClipper;
extern DWORD dwColorKey;
extern DDCAPS ddcapsHAL, ddcapsHEL;

// 1 ok, 0 failed (also for a row outside the table).
int SetUpDisplay(HWND window, int row, int useLastDriver, int sysMemSurfaces, int destColorKey, int stretch);
int ShutDownDisplay();
DWORD GetScreenWidth();
DWORD GetScreenHeight();
// 1, 0, or the failing DirectDraw result.
HRESULT DDClear(COLORREF rgb);
int DDFlip();
int DDFlipToGDI();
int DDReleaseAll(int all);

void EnumerateDisplayDrivers();
BOOL DisplayDriverCallback(GUID* guid, LPSTR description, LPSTR name, LPVOID context);
HRESULT DisplayModeCallback(LPDDSURFACEDESC desc, LPVOID context);
int DDInitDevice();
int DDCreateBuffers();
int DDFlipPage();
int DDFlipStretch();
int DDFlipWindow();

// ---- the palette ("Palette") ----------------------------------------------------------------------------

// The 3-3-2 colour cube every palette starts from.
void DefaultPalette332(PALETTEENTRY entries[256]);
// From the colour table of a BMP file (archive member or plain file); null name: the default palette.
IDirectDrawPalette* DDPaletteFromBitmap(const char* name);
// From a RIFF palette file; the default palette when the file is missing or not valid.
IDirectDrawPalette* DDPaletteFromPalFile(const char* name);

// ---- surfaces ("Surface") -------------------------------------------------------------------------------

struct SurfaceInfo {
    SurfaceInfo* next;
    const void* dib;  // packed DIB drawn again after a restore, or null
    size_t dibSize;   // its block's size, taken when it was recorded
    IDirectDrawSurface3* surface;
};
extern SurfaceInfo* SurfaceList;

IDirectDrawSurface3* DDCreateSurface(DWORD width, DWORD height, BOOL systemMemory, BOOL key);
int ReleaseDibSurface(IDirectDrawSurface3* surface);
int CopyDibToSurface(const void* dib, IDirectDrawSurface3* surface, int width, int height);
IDirectDrawSurface3* CreateSurfaceFromDib(const void* dib, int width, int height, BOOL systemMemory);
void RestoreAllSurfaces();
HRESULT DDrawGetDC(IDirectDrawSurface3* surface, HDC* dc);
HRESULT DDrawReleaseDC(IDirectDrawSurface3* surface, HDC dc);
constexpr DWORD kNoPhysicalColor = 0xFFFFFFFF;
DWORD DDPhysicalColor(IDirectDrawSurface3* surface, COLORREF rgb);
HRESULT DDSetColorKey(IDirectDrawSurface3* surface, COLORREF rgb, DWORD range);
HRESULT DDFillSurface(IDirectDrawSurface3* surface, COLORREF rgb);
HRESULT DDFillRect(IDirectDrawSurface3* surface, LPRECT rect, COLORREF rgb);
HRESULT DDBltToBack(DWORD x, DWORD y, IDirectDrawSurface3* source, LPRECT rect, BOOL keyed);
HRESULT BltFastToBackBuffer(DWORD x, DWORD y, IDirectDrawSurface3* destination, LPRECT rect);
int DDSetPalette(IDirectDrawSurface3* surface, IDirectDrawPalette* palette);
int DDAddSurfaceInfo(const void* dib, IDirectDrawSurface3* surface);
SurfaceInfo* DDFindSurfaceInfo(IDirectDrawSurface3* surface);
// The record of a surface, or null when it has none (no assertion).
SurfaceInfo* DDLookupSurfaceInfo(IDirectDrawSurface3* surface);
void DDRemoveSurfaceInfo(IDirectDrawSurface3* surface);

// The layout of a packed DIB that fits its block: header, colour table, rows. False for anything this
// display does not draw (not BI_RGB, a depth other than 1/4/8/16/24/32, rows past the block).
struct DibLayout {
    const BITMAPINFOHEADER* header;
    const RGBQUAD* table;
    DWORD tableEntries;
    const uint8_t* rows;
    LONG width, height;  // height as a count of rows
};
bool ParsePackedDib(const void* dib, size_t blockSize, DibLayout* out);
