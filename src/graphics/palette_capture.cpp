// The palette calls around every change of scene. No fade is shown: the first fade-out keeps a copy
// of the game palette, which the text output takes its colours from.
#include "graphics/graphics.h"

PALETTEENTRY g_SavedPalette[256] = {};
int32_t g_PaletteSaved = 0;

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
