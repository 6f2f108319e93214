// Fonts and text for the GDI stand-in: CP950 (Big5) text drawn with FreeType in monochrome into plain
// 8-bit pixel buffers, laid out the way DrawTextA lays it out on a code-page-950 system.
//
// Cells are fixed: a single-byte character advances the font's single width (8 px for the game's
// 8 x 18 font), a double-byte character twice that, and a line is the cell height (18 px). Each
// glyph is drawn inside its own cell and clipped to it, so a cell never writes its neighbours. Only
// two palette indexes ever reach the buffer: the text index and, in opaque mode, the background
// index, which fills every cell the text covers.
//
// The device contexts call these with their selected font and colours; nothing here knows about
// surfaces, contexts or the host. Thread safety: every entry point takes the font lock (one
// sched::Mutex for fontconfig, FreeType and the glyph caches), so callers need no lock of their own
// for the fonts; the pixel buffer is the caller's to guard (the display lock).
#pragma once

#include <cstdint>
#include <string>

#include "platform/win32/codepage.h"
#include "platform/win32/win32.h"

// DrawTextA format flags, with their documented values so a format passes through unchanged.
constexpr UINT DT_TOP = 0x00000000;
constexpr UINT DT_LEFT = 0x00000000;
constexpr UINT DT_CENTER = 0x00000001;
constexpr UINT DT_RIGHT = 0x00000002;
constexpr UINT DT_VCENTER = 0x00000004;
constexpr UINT DT_BOTTOM = 0x00000008;
constexpr UINT DT_WORDBREAK = 0x00000010;
constexpr UINT DT_SINGLELINE = 0x00000020;
constexpr UINT DT_EXPANDTABS = 0x00000040;
constexpr UINT DT_NOCLIP = 0x00000100;
constexpr UINT DT_CALCRECT = 0x00000400;
constexpr UINT DT_NOPREFIX = 0x00000800;

namespace gdi {

// What the text is drawn into: `width` x `height` palette indexes, rows `pitch` bytes apart.
struct TextTarget {
    uint8_t* pixels = nullptr;
    int pitch = 0;
    int width = 0;
    int height = 0;
};

// The two indexes a text may write. Transparent (opaque = false) leaves the background pixels alone.
struct TextPaint {
    uint8_t text = 0;
    uint8_t back = 0;
    bool opaque = true;
};

// What a logical font asks for (the LOGFONTA fields that matter here).
struct FontRequest {
    // CP950 face name: read up to its terminator, at most 31 bytes, cut on a character boundary.
    const char* faceName = nullptr;
    // lfHeight: > 0 the cell height, < 0 the character height (the cell adds the face's leading),
    // 0 the default cell of 18.
    int height = 0;
    // lfWidth: the single-byte advance; 0 takes half the size the glyphs are rendered at.
    int width = 0;
    // lfWeight: 600 (semibold) and above are drawn emboldened by one pixel.
    int weight = 0;
};

// A face at one size; made once per request and kept until ShutdownFonts. Never null from
// AcquireFace: when no Traditional Chinese face is installed it draws blank cells with the right
// metrics (and says so once in the debug output).
class FontFace;

struct FontMetrics {
    int cellHeight = 0;         // line height
    int singleAdvance = 0;      // single-byte cell width
    int doubleAdvance = 0;      // double-byte cell width
    int baseline = 0;           // rows from the cell's top to the baseline
    int pixelSize = 0;          // the size glyphs are rendered at (the strike's size when one is used)
    bool bitmapStrike = false;  // rendered from the face's own bitmap strike
    bool bold = false;
    bool hasGlyphs = false;  // false: no face was found, every cell is blank
    std::string family;      // UTF-8, as fontconfig names it
    std::string file;
    int faceIndex = 0;  // within a font collection
};

const FontFace* AcquireFace(const FontRequest& request);
// The usual call: the face the game names, at a cell height.
const FontFace* AcquireFace(const char* faceNameCp950, int height);
FontMetrics GetFontMetrics(const FontFace& face);

// DrawTextA on a buffer: draws `len` bytes of text in code page `cp` (len < 0: up to the terminator)
// into `rect`, honouring DT_WORDBREAK, DT_SINGLELINE, DT_CENTER, DT_RIGHT, DT_VCENTER, DT_BOTTOM,
// DT_EXPANDTABS, DT_NOCLIP, DT_NOPREFIX and DT_CALCRECT. Clipped to the buffer and (unless
// DT_NOCLIP) to the rectangle. Returns the height of the text (from rect.top to its bottom when
// aligned to the middle or bottom); with DT_CALCRECT draws nothing and sets rect.right and
// rect.bottom to bound the text.
int DrawTextInto(const TextTarget& target, const FontFace& face, const char* text, int len, RECT& rect,
                 UINT format, const TextPaint& paint, codepage::CodePage cp = codepage::CodePage::kCp950);

// TextOutA on a buffer: one line at (x, y), no line breaks and no prefix characters (CR and LF are
// blank cells), clipped to the buffer. Returns the width of the text.
int TextOutInto(const TextTarget& target, const FontFace& face, int x, int y, const char* text, int len,
                const TextPaint& paint, codepage::CodePage cp = codepage::CodePage::kCp950);

// The width of one line of text as TextOutInto would draw it (GetTextExtentPoint32A's cx).
int TextWidth(const FontFace& face, const char* text, int len,
              codepage::CodePage cp = codepage::CodePage::kCp950);

// Drops every face and the font configuration; the next AcquireFace reads the configuration again.
// Only when no face is in use (at exit, or between tests): earlier faces are gone.
void ShutdownFonts();

}  // namespace gdi
