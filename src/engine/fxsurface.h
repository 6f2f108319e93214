// The engine's surface objects: a DirectDraw off-screen surface with its size and colour-key flag
// (CFxSurface), a surface holding a picture loaded from a BMP file (CFxBitmap) and a surface that text
// is drawn on with a GDI font (CFxText). All of them are used by the game thread only.
#pragma once

#include <cstddef>

#include "display/debug.h"
#include "display/display.h"
#include "platform/ddraw/ddraw.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/gdi_text.h"
#include "platform/win32/win32.h"

// The root of the surface objects: only the result of the last DirectDraw call.
class CFxObject {
  public:
    virtual ~CFxObject() = default;

    HRESULT ddrval = DD_OK;

  protected:
    CFxObject() = default;
    CFxObject(const CFxObject&) = delete;
    CFxObject& operator=(const CFxObject&) = delete;
};

// One off-screen surface. Coordinates are unsigned: x, y on the back buffer, sx, sy inside this surface.
// Only the right and bottom edges are clipped; a position off the left or top goes to DirectDraw, which
// refuses it. Results: 1 success, 0 failure.
class CFxSurface : public CFxObject {
  public:
    CFxSurface() = default;
    ~CFxSurface() override;

    virtual int Create(DWORD width, DWORD height, BOOL systemMemory);
    virtual int BltRect(DWORD x, DWORD y, DWORD sx, DWORD sy, DWORD w, DWORD h);
    virtual int Blt(DWORD x, DWORD y);
    virtual int GrabRect(DWORD x, DWORD y, DWORD sx, DWORD sy, DWORD w, DWORD h);
    virtual int Grab(DWORD x, DWORD y);
    virtual int Fill(COLORREF rgb, LPRECT rect);
    virtual int BltFrom(DWORD x, DWORD y, CFxSurface* source, LPRECT sourceRect, DWORD flags);
    virtual DWORD GetWidth();
    virtual DWORD GetHeight();
    virtual int IsCreated();
    virtual IDirectDrawSurface3* GetSurface();

    // rgb 0xFFFFFFFF turns keyed copies off; otherwise the key runs from rgb's pixel value to value + range.
    int SetColorKey(COLORREF rgb, DWORD range);
    int GetSurfaceDC(HDC* dc);
    int ReleaseSurfaceDC(HDC dc);

    IDirectDrawSurface3* lpSurface = nullptr;
    BOOL bColorKey = 0;
    DWORD dwWidth = 0;
    DWORD dwHeight = 0;

  protected:
    // The soft check every operation but the accessors starts with.
    bool CheckSurface();
};

// A surface holding a picture from a BMP file. The packed DIB stays loaded for the object's life, and
// the surface registry draws it again after a restore.
class CFxBitmap : public CFxSurface {
  public:
    explicit CFxBitmap(const char* name = nullptr);
    ~CFxBitmap() override;

    virtual int Load(const char* name);

    void* Bitmap = nullptr;  // memory-manager block: the packed DIB, or null
};

// Reads a BMP file (archive member or plain file) into a packed DIB: the info header, the colour table
// and the rows, in one memory-manager block the caller frees with QuvFree. Null when it cannot.
void* LoadDIB(const char* name);

// A surface text is drawn on with a GDI font, shown at a position on the back buffer.
class CFxText : public CFxSurface {
  public:
    // 0, or more than the screen, means the screen's size.
    CFxText(DWORD width, DWORD height);
    ~CFxText() override;

    virtual int Show();
    virtual void SetPos(DWORD x, DWORD y);
    // back 0xFFFFFFFF: a transparent background (painted black, which the colour key removes).
    virtual void SetColor(COLORREF text, COLORREF back);
    // printf-style by the Windows wvsprintfA rules, into 1,024 bytes.
    template <class... A>
    void Print(const char* format, const A&... args) {
        const DebugArg list[] = {DebugArg(args)..., DebugArg(0)};
        PrintV(format, list, sizeof...(A));
    }
    virtual void PrintV(const char* format, const DebugArg* args, size_t count);
    virtual void DrawString(const char* text);
    virtual void SetFaceName(const char* name);

    void SetFontSize(LONG width, LONG height);
    void SetFontCell(LONG width, LONG height);
    // The character set the font reads its bytes in (CHINESEBIG5_CHARSET unless changed).
    void SetCharSet(BYTE charSet);

    HDC hDC = nullptr;
    LOGFONTA lfFont{};
    HFONT hFont = nullptr;
    DWORD xPos = 0;
    DWORD yPos = 0;
    COLORREF crText = 0xFFFFFF;
    COLORREF crBack = 0;

  private:
    void RemakeFont();
};

// The room Print formats into, terminator included.
constexpr size_t kFxTextPrintBytes = 1024;
