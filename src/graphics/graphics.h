// Game graphics: the two pages the game draws on and shows in turn, the game's picture classes, the
// text plane with its text output, the shared pictures and the palette capture.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/fxsurface.h"
#include "graphics/links.h"
#include "platform/mfc/afxwin.h"
#include "platform/win32/win32.h"

// The game's screen position: y * 80 + x / 8.
using PackedPos = int32_t;

// ---- pages ----------------------------------------------------------------------------------------

extern CFxSurface* g_Pages[2];
extern int32_t g_DrawPage;   // where every drawing operation goes
extern int32_t g_ShownPage;  // what each frame presents; the hidden page is g_ShownPage ^ 1
extern IDirectDrawPalette* g_Palette;
extern const RECT g_PlayAreaRect;       // (0, 0, 640, 400)
extern const RECT g_PictureWindowRect;  // (64, 0, 576, 304)

class CPicture;
extern CPicture* g_KeptPicture;

int CreatePages();
void FreePages();
void PresentShownPage();

void SetShownPageIndex(int i);
void SetDrawPageIndex(int i);
void SetShownPage(int i);
void SetDrawPage(int i);
void DrawOnShownPage();
void DrawOnHiddenPage();
void FlipPages();

void ClearPageSurface(int i);
void ClearPage(int i);
void CopyShownToHidden();
void ClearWindowOnDrawPage();
void CopyWindowHiddenToShown();
void ClearWindowOnShownPage();

// The current draw page, or null before the pages are made.
CFxSurface* DrawPageSurface();
// Flips the display when the draw page is the shown page, so a change drawn there is seen at once.
void FlipIfDrawingOnShown();

// ---- picture classes ------------------------------------------------------------------------------

// An empty surface for save-unders and work buffers; its copies go to and from the draw page.
class CWorkSurface : public CFxSurface {
  public:
    CWorkSurface() = default;
    int BltRect(DWORD x, DWORD y, DWORD sx, DWORD sy, DWORD w, DWORD h) override;
    int Blt(DWORD x, DWORD y) override;
    // The draw page's block at (sx, sy), bytesPerRow x rows, into this surface at (dx, dy); clipped to
    // both surfaces.
    int GrabRect(DWORD dx, DWORD dy, DWORD sx, DWORD sy, DWORD bytesPerRow, DWORD rows) override;
    // The draw page's block at (x, y) of this surface's size into this surface at (0, 0); clipped.
    int Grab(DWORD x, DWORD y) override;
    int SetKeyIndex(int index);
};

// A picture loaded from an 8-bit BMP by its own loader, drawn onto the draw page, with a tile grid.
class CPicture : public CFxBitmap {
  public:
    explicit CPicture(const char* name);
    int Load(const char* name) override;
    virtual int SetTileSize(DWORD w, DWORD h);
    virtual int PageBltRect(DWORD x, DWORD y, DWORD sx, DWORD sy, DWORD w, DWORD h);
    virtual int PageBlt(DWORD x, DWORD y);
    virtual int PageBltTile(DWORD x, DWORD y, DWORD n);
    virtual int PageGrabRect(DWORD sx, DWORD sy, DWORD dx, DWORD dy, DWORD w, DWORD h);
    virtual int PageGrabTile(DWORD x, DWORD y, DWORD n);
    virtual int PageBltRectPtr(DWORD x, DWORD y, const RECT* rect);
    int SetKeyIndex(int index);

    DWORD nTileWidth = 0;
    DWORD nTileHeight = 0;
    DWORD nTilesPerRow = 0;
    DWORD nTilesPerColumn = 0;

  protected:
    // The source rectangle of tile n, false when the grid has no such tile.
    bool TileRect(DWORD n, RECT* out) const;
};

// The pictures' own loader refuses sizes beyond these (no picture of the game comes near them).
constexpr int32_t kPictureMaxSide = 8192;
constexpr uint64_t kPictureMaxBytes = uint64_t{64} << 20;

// A picture with a list of cel rectangles, in the order added.
class CCelPicture : public CPicture {
  public:
    CCelPicture(const char* name, int key);
    ~CCelPicture() override;
    int AddCel(int l, int t, int r, int b);
    void BltCel(DWORD x, DWORD y, int n);
    int CelCount() const { return static_cast<int>(m_Cels.size()); }
    const CRect* Cel(int n) const;

  private:
    std::vector<std::unique_ptr<CRect>> m_Cels;
};

// The screen-size text surface.
class CTextPlane : public CFxText {
  public:
    CTextPlane() : CFxText(0, 0) {}
    int PageShow(DWORD x, DWORD y, DWORD w, DWORD h);
};

// ---- text plane and text output -------------------------------------------------------------------

extern CTextPlane* g_TextPlane;
extern int32_t g_TextX, g_TextY;

int CreateTextPlane();
void FreeTextPlane();
void SetTextPos(PackedPos pos);
void SetTextColours(int fg, int bg);
void FlushText(DWORD w, DWORD h);
void DrawTextChar(uint32_t code);
void DrawTextAt(const char* text, PackedPos pos, int fg, int bg);
// DrawTextAt of a text kept in Shift-JIS bytes, read as such.
void DrawShiftJisTextAt(const char* text, PackedPos pos, int fg, int bg);
int DrawShadowText(const char* text, PackedPos pos);
void ClearMessageArea();
void ScrollMessageWindow();
void BlinkMorePrompt();

// ---- palette capture ------------------------------------------------------------------------------

extern PALETTEENTRY g_SavedPalette[256];
extern int32_t g_PaletteSaved;

void FadeOutPalette();
void FadeInPalette();
void FadeOutFast1();
void FadeOutFast2();
void FadeInFast1();
void FadeInFast2();
// At 8 bits per pixel: captures if not done yet, then sets the saved colours again.
void RestorePalette();
void RestorePaletteA();
void RestorePaletteB();
void RestorePaletteC();
void RestorePaletteD();
void RestorePaletteE();
void RestorePaletteF();
void RestorePaletteG();
void RestorePaletteH();
void RestorePaletteI();
void RestorePaletteJ();
void RestorePaletteK();

// ---- layers and work surfaces ---------------------------------------------------------------------

constexpr int kWorkSurfaceCount = 4;
constexpr int kLayerCount = 9;
constexpr int kLayerSurfaceHeight = 400;  // the play area
constexpr int kLayerSurfaceKey = 255;

// What loads a layer: the picture's colour-key palette index (-1 for none), its file, and its page
// position (a negative one puts the layer partly left of the screen edge).
struct LayerDesc {
    int32_t key;
    const char* file;
    PackedPos pos;
};

struct LayerPoint {
    int32_t x, y;
};

extern CWorkSurface* g_WorkSurfaces[kWorkSurfaceCount];
// Each layer's shaped save-under: the page pixels its picture covers, 255 everywhere else.
extern CWorkSurface* g_LayerSurfaces[kLayerCount];
extern CPicture* g_LayerPictures[kLayerCount];
// 1 when the layer deletes its picture; a picture has at most one owner.
extern int32_t g_LayerOwned[kLayerCount];
extern RECT g_LayerRects[kLayerCount];
extern LayerPoint g_LayerPos[kLayerCount];
extern const LayerDesc McLayerDescs[2];

int CreateLayers();
void FreeLayers();
void FreeLayerPictures();

// Work surface n (0-3) and the draw page; WorkGrab's width is in 8-pixel units, WorkRestore's in pixels.
void WorkGrab(int n, PackedPos pos, int width8, int height);
void WorkGrabPlayArea(int n);
void WorkGrabView(int n);
void WorkRestore(int n, PackedPos pos, int width, int height);
void WorkRestoreView(int n);
// Work surface n drawn whole onto the draw page at (0, 0).
void BlitFullScreen(int n);

// Layers 0-8; any other index is ignored.
void LayerLoad(int i, const LayerDesc* d);
void LayerCapture(int i);
void LayerDraw(int i, int mode);  // 0 draw, 1 erase
void LayerShow(int i);
void LayerErase(int i);
void LayerEraseOnPage(int i);
void LayerEraseBoth(int i);
void LayerCaptureAndShow(int i);
void LayerMove(int i, PackedPos pos);
void LayerGrab(int i, PackedPos pos, int w, int h);
void LayerSwap(int a, int b);
void LayerCopy(int from, int to);
void LoadMcLayers();
void PlayMcLayerSwap();
void LayerScriptHook(int b);

// The scrolling strip: one layer's picture redrawn over a work surface's background, cut off at the
// bottom of the picture window.
extern int32_t g_StripLayer;
extern int32_t g_StripWork;
extern std::vector<LayerPoint> g_StripPositions;
void ScrollStripInit(int layer, int work, int count);
void ScrollStripSetPos(int k, PackedPos pos);
void ScrollStripDraw(int k);

// The flash of a prepared picture: work surface n's play area shown in turn on both pages for 14
// passes of 10 ticks while the typewriter runs by itself.
void FlashWorkSurface(int n);

// ---- full-screen pictures and sprite sets ---------------------------------------------------------

// Bit 0: ShowPicture keeps the picture instead of drawing it.
extern int32_t g_PictureFlags;
// Nonzero: ShowPicture draws only the picture's columns from 64 on.
extern int32_t g_PictureAtWindow;
int ShowPicture(const char* name);
void LoadSpriteSetMa08();
void LoadSpriteSetMa32();
void LoadSpriteSetMa01();

// ---- shared pictures ------------------------------------------------------------------------------

constexpr int kCharacterSheetCount = 18;
constexpr int kGlyphCelCount = 57;
constexpr int kLabelSaveUnderWidth = 144;
constexpr int kLabelSaveUnderHeight = 32;

extern const char* const CharacterFileTable[kCharacterSheetCount];
struct CelRect {
    int l, t, r, b;
};
extern const CelRect GlyphCels[kGlyphCelCount];
extern const char* const MapOverviewFiles[2];
extern const char* const TileSheetFiles[2];

extern CPicture* g_CharacterPictures[kCharacterSheetCount];
extern CPicture* g_FacePicture;
extern CPicture* g_FacePicture2;
extern int32_t g_FaceIndex;
extern CPicture* g_MapOverviews[2];
extern CWorkSurface* g_LabelSaveUnder;
extern CPicture* g_TileSheets[2];
extern CFxBitmap* g_CursorSprite;
extern CPicture* g_FramePicture;
extern CCelPicture* g_GlyphSheet;

int LoadSharedImages();
void FreeSharedImages();
int LoadCharacterImages();
int LoadMapOverviews();
int LoadMapTiles();
int LoadCursorSprite();
int LoadFrameImage();
int LoadGlyphSheet();
void FreeCharacterImages();
void FreeMapOverviews();
void FreeMapTiles();
void FreeCursorSprite();
void FreeFrameImage();
void FreeGlyphSheet();
// The cursor picture onto the back buffer at (x, y), as each presented frame ends.
void DrawCursorSprite(int x, int y);

// The label and marker save-unders, the walker frame and the status panel.
void SaveUnderLabel(PackedPos pos);
void RestoreUnderLabel(PackedPos pos);
void SaveUnderMarker(int sheet, int x, int y);
void RestoreUnderMarker(int sheet, int x, int y);
void SelectFaceImage(int n);
// cell: the walker's position {x, y} in 8-pixel units; pose 0-3 a walking direction, 4 standing idle.
void DrawFacePart(int walker, const uint8_t* cell, int pose);
void DrawStatusPanel();
void ShowMusicNumber(int n);
extern const int32_t FaceRowTable[4];
extern const int32_t FaceIdleTable[11];

// ---- the map buffer ---------------------------------------------------------------------------------

// A map cell: bits 0-9 the tile, 0x4000 an entrance, 0x8000 passable. Stored little-endian in the map
// files and read into the buffer as they are, so the host must be little-endian too.
using MapCell = uint16_t;
static_assert(std::endian::native == std::endian::little, "map cells are read as stored");

constexpr size_t kMapBufferBytes = 32000;  // room for the three maps joined side by side

// The map buffer (kMapBufferBytes), made by the shared pictures' loader and released with them; the
// field loads its maps into it.
extern MapCell* g_MapBuffer;
// The first cell of the current map; always g_MapBuffer once a map has been loaded.
extern MapCell* g_MapCells;

// ---- the walker's frame counters ----------------------------------------------------------------------

// The walk frame (bit 0x40: hold the first frame) and the idle frame, kept by the field's walker markers
// and read when a walker frame is drawn from a character sheet.
extern int32_t g_WalkFrame;
extern int32_t g_IdleFrame;

// ---- the folder's state -----------------------------------------------------------------------------

// Every global of graphics back to its initial value, as at program start (graphics_state.cpp lists
// them): the sprite channels' pictures, the layers, the shared pictures, the text plane, the pages
// and the palette released. The links the shell installed stay.
void ResetGraphicsState();
