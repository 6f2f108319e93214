// The pictures that stay loaded for the whole game: the character sheets, the town overviews, the
// tile sheets with the map buffer, the cursor, the panel frame and the glyph sheet.
#include <new>

#include "graphics/graphics.h"
#include "frame/frame.h"

// Zero-initialised at static start; LoadMapTiles calls LoadMapFile(0) on it, so that call has to
// come after static initialisation.
GraphicsLinks g_GraphicsLinks = {};

namespace {

constexpr COLORREF kWhite = RGB(0xFF, 0xFF, 0xFF);
constexpr COLORREF kOverviewKey = RGB(0xE9, 0xCD, 0x5C);

// An object that could not be made stops the chain of loaders.
template <class T>
bool Made(T* object) {
    if (object)
        return true;
    ReportError(kErrOutOfMemory);
    return false;
}

template <class T>
void Delete(T*& object) {
    delete object;
    object = nullptr;
}

}  // namespace

int LoadCharacterImages() {
    for (int i = 0; i < kCharacterSheetCount; ++i) {
        // A sheet already loaded is kept. A retry after a failure part-way only makes the sheets
        // still missing, and nothing already held is overwritten.
        if (g_CharacterPictures[i])
            continue;
        // nothrow new gives null instead of throwing, which is the case Made checks.
        g_CharacterPictures[i] = new (std::nothrow) CPicture(CharacterFileTable[i]);
        if (!Made(g_CharacterPictures[i]))
            return 0;
        g_CharacterPictures[i]->SetTileSize(24, 32);
        g_CharacterPictures[i]->SetColorKey(kWhite, 0);
    }
    // Both face pointers share sheets 0 and 8 and own nothing. Reading index 8 needs at least nine
    // sheets in the table.
    g_FacePicture = g_CharacterPictures[0];
    g_FacePicture2 = g_CharacterPictures[8];
    return 1;
}

int LoadMapOverviews() {
    for (int i = 0; i < 2; ++i) {
        g_MapOverviews[i] = new (std::nothrow) CPicture(MapOverviewFiles[i]);
        if (!Made(g_MapOverviews[i]))
            return 0;
        g_MapOverviews[i]->SetColorKey(kOverviewKey, 0);
    }
    g_LabelSaveUnder = new (std::nothrow) CWorkSurface();
    if (!Made(g_LabelSaveUnder))
        return 0;
    // A one-off surface sized kLabelSaveUnderWidth by kLabelSaveUnderHeight.
    g_LabelSaveUnder->Create(kLabelSaveUnderWidth, kLabelSaveUnderHeight, 1);
    return 1;
}

int LoadMapTiles() {
    for (int i = 0; i < 2; ++i) {
        g_TileSheets[i] = new (std::nothrow) CPicture(TileSheetFiles[i]);
        if (!Made(g_TileSheets[i]))
            return 0;
        g_TileSheets[i]->SetTileSize(16, 16);
    }
    // Cleared so that a map file shorter than the buffer leaves no stray cells behind it.
    g_MapBuffer = new (std::nothrow) MapCell[kMapBufferBytes / sizeof(MapCell)]();
    if (!Made(g_MapBuffer))
        return 0;
    // Map 0 is requested only after both tile sheets and the cleared buffer exist.
    g_GraphicsLinks.LoadMapFile(0);
    return 1;
}

int LoadCursorSprite() {
    g_CursorSprite = new (std::nothrow) CFxBitmap("Mouse.BMP");
    if (!Made(g_CursorSprite))
        return 0;
    g_CursorSprite->SetColorKey(0, 1);
    return 1;
}

int LoadFrameImage() {
    g_FramePicture = new (std::nothrow) CPicture("FRAME.BMP");
    if (!Made(g_FramePicture))
        return 0;
    // Palette index 0 becomes the frame's key colour.
    g_FramePicture->SetKeyIndex(0);
    return 1;
}

int LoadGlyphSheet() {
    g_GlyphSheet = new (std::nothrow) CCelPicture("moji.bmp", -1);
    if (!Made(g_GlyphSheet))
        return 0;
    // Cels are added in GlyphCels order, each from that entry's left, top, right and bottom.
    for (const CelRect& c : GlyphCels) g_GlyphSheet->AddCel(c.l, c.t, c.r, c.b);
    return 1;
}

// The loaders run in this order, and && stops at the first one that returns 0. What was loaded
// before it stays loaded. FreeSharedImages can still release it, because each Free function copes
// with null pointers.
int LoadSharedImages() {
    return LoadCharacterImages() && LoadMapOverviews() && LoadMapTiles() && LoadCursorSprite() &&
                   LoadFrameImage() && LoadGlyphSheet()
               ? 1
               : 0;
}

void FreeCharacterImages() {
    // The face pointers are only nulled, not deleted. They share sheets this loop already freed.
    for (CPicture*& p : g_CharacterPictures) Delete(p);
    g_FacePicture = nullptr;
    g_FacePicture2 = nullptr;
}

void FreeMapOverviews() {
    for (CPicture*& p : g_MapOverviews) Delete(p);
    Delete(g_LabelSaveUnder);
}

void FreeMapTiles() {
    for (CPicture*& p : g_TileSheets) Delete(p);
    // Array delete matches the new[] in LoadMapTiles.
    delete[] g_MapBuffer;
    g_MapBuffer = nullptr;
    g_MapCells = nullptr;
}

void FreeCursorSprite() {
    Delete(g_CursorSprite);
}

void FreeFrameImage() {
    Delete(g_FramePicture);
}

void FreeGlyphSheet() {
    Delete(g_GlyphSheet);
}

void FreeSharedImages() {
    // No tick may run while the pictures go.
    StopTickTimer();
    FreeCharacterImages();
    FreeMapOverviews();
    FreeMapTiles();
    FreeCursorSprite();
    FreeFrameImage();
    FreeGlyphSheet();
}

void DrawCursorSprite(int x, int y) {
    // The null test makes drawing before LoadCursorSprite or after FreeCursorSprite do nothing. A
    // negative coordinate becomes a very large DWORD through the cast.
    if (g_CursorSprite)
        g_CursorSprite->Blt(static_cast<DWORD>(x), static_cast<DWORD>(y));
}
