// The palette calls around every change of scene. No fade is shown: the first fade-out keeps a copy
// of the game palette, which the text output takes its colours from.
#include "display/display.h"
#include "graphics/graphics.h"

void FadeOutPalette() {
    if (g_PaletteSaved || !g_Palette)
        return;
    if (g_Palette->GetEntries(0, 0, 256, g_SavedPalette) == DD_OK)
        g_PaletteSaved = 1;
}

void FadeInPalette() {}

void FadeOutFast1() {
    FadeOutPalette();
}
void FadeOutFast2() {
    FadeOutPalette();
}
void FadeInFast1() {
    FadeInPalette();
}
void FadeInFast2() {
    FadeInPalette();
}

void RestorePalette() {
    if (dwScreenBpp != 8 || !g_Palette)
        return;
    FadeOutPalette();
    if (g_PaletteSaved)
        g_Palette->SetEntries(0, 0, 256, g_SavedPalette);
}

// The entry points the script operations and scenes restore the palette through.
void RestorePaletteA() {
    RestorePalette();
}
void RestorePaletteB() {
    RestorePalette();
}
void RestorePaletteC() {
    RestorePalette();
}
void RestorePaletteD() {
    RestorePaletteC();
}
void RestorePaletteE() {
    RestorePalette();
}
void RestorePaletteF() {
    RestorePalette();
}
void RestorePaletteG() {
    RestorePalette();
}
void RestorePaletteH() {
    RestorePalette();
}
void RestorePaletteI() {
    RestorePalette();
}
void RestorePaletteJ() {
    RestorePalette();
}
void RestorePaletteK() {
    RestorePalette();
}
