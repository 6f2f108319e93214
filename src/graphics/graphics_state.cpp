// Graphics' globals, each with its initial value, and the reset that puts them back.
#include "display/state_list.h"
#include "graphics/anim.h"
#include "graphics/graphics.h"

// Each X entry gives a global's type, its name, its array bounds (empty for a single value) and
// its initial value. The one list is expanded twice, once to define the globals here and once to
// reset them in ResetGraphicsState, so a global added to it gets both, and the value it starts
// with is the value it is reset to. An array given {} starts, and is reset, with every element
// zeroed or null.
#define VELUNOR_GRAPHICS_GLOBALS(X)                                     \
    /* the pages and the palette */                                     \
    X(CFxSurface*, g_Pages, [2], { nullptr, nullptr })                  \
    X(int32_t, g_DrawPage, , 0)                                         \
    X(int32_t, g_ShownPage, , 0)                                        \
    X(IDirectDrawPalette*, g_Palette, , nullptr)                        \
    X(CPicture*, g_KeptPicture, , nullptr)                              \
    /* the captured palette */                                          \
    X(PALETTEENTRY, g_SavedPalette, [256], {})                          \
    X(int32_t, g_PaletteSaved, , 0)                                     \
    /* the text plane */                                                \
    X(CTextPlane*, g_TextPlane, , nullptr)                              \
    X(int32_t, g_TextX, , 0)                                            \
    X(int32_t, g_TextY, , 0)                                            \
    /* the layers and the work surfaces */                              \
    X(CWorkSurface*, g_WorkSurfaces, [kWorkSurfaceCount], {})           \
    X(CWorkSurface*, g_LayerSurfaces, [kLayerCount], {})                \
    X(CPicture*, g_LayerPictures, [kLayerCount], {})                    \
    X(int32_t, g_LayerOwned, [kLayerCount], {})                         \
    X(RECT, g_LayerRects, [kLayerCount], {})                            \
    X(LayerPoint, g_LayerPos, [kLayerCount], {})                        \
    X(int32_t, g_StripLayer, , 0)                                       \
    X(int32_t, g_StripWork, , 0)                                        \
    X(std::vector<LayerPoint>, g_StripPositions, , {})                  \
    /* the shown pictures */                                            \
    X(int32_t, g_PictureFlags, , 0)                                     \
    X(int32_t, g_PictureAtWindow, , 0)                                  \
    /* the shared pictures and the map buffer */                        \
    X(CPicture*, g_CharacterPictures, [kCharacterSheetCount], {})       \
    X(CPicture*, g_FacePicture, , nullptr)                              \
    X(CPicture*, g_FacePicture2, , nullptr)                             \
    X(int32_t, g_FaceIndex, , 0)                                        \
    X(CPicture*, g_MapOverviews, [2], {})                               \
    X(CWorkSurface*, g_LabelSaveUnder, , nullptr)                       \
    X(CPicture*, g_TileSheets, [2], {})                                 \
    X(CFxBitmap*, g_CursorSprite, , nullptr)                            \
    X(CPicture*, g_FramePicture, , nullptr)                             \
    X(CCelPicture*, g_GlyphSheet, , nullptr)                            \
    X(MapCell*, g_MapBuffer, , nullptr)                                 \
    X(MapCell*, g_MapCells, , nullptr)                                  \
    /* the sprite channels */                                           \
    X(CCelPicture*, g_AnimPicture, [kAnimChannelCount], {})             \
    X(int32_t, g_AnimFlags, [kAnimChannelCount], {})                    \
    X(TickCountdown, g_AnimCountdown, [kAnimChannelCount], {})          \
    X(const AnimScriptEntry*, g_AnimLoopStart, [kAnimChannelCount], {}) \
    X(const AnimScriptEntry*, g_AnimScriptPos, [kAnimChannelCount], {}) \
    X(uint32_t, g_AnimCel, [kAnimChannelCount], {})                     \
    X(uint32_t, g_AnimCelCount, [kAnimChannelCount], {})                \
    X(AnimPoint, g_AnimPos, [kAnimChannelCount], {})                    \
    X(uint32_t, g_AnimStepCounter, , 0)                                 \
    X(CWorkSurface*, g_MenuSaveUnder, , nullptr)                        \
    X(std::atomic<int32_t>, g_ListBusy, , 0)                            \
    /* the panel's walker frames */                                     \
    X(int32_t, g_WalkFrame, , 0)                                        \
    X(int32_t, g_IdleFrame, , 0)

// Expanded at file scope, giving every global in the list its definition with its initial value.
VELUNOR_GRAPHICS_GLOBALS(VELUNOR_STATE_DEFINE)

void ResetGraphicsState() {
    // The frees come first, while the pointers still hold their objects: the sprite channels' cel
    // pictures, the layers, the shared pictures with the map buffer, the text plane, and last the
    // pages. Running the reset before them would overwrite those pointers with null and leave the
    // objects unreleased.
    AnimReleaseAll();
    FreeLayers();
    FreeSharedImages();
    FreeTextPlane();
    FreePages();
    // Afterwards every listed global holds its initial value again, including those no free above
    // touches, such as g_PictureFlags, the strip's positions, the step counter, g_ListBusy and the
    // walker frames, and the palette pointer and captured palette, which go back to null and all
    // zeros.
    VELUNOR_GRAPHICS_GLOBALS(VELUNOR_STATE_RESET)
}
