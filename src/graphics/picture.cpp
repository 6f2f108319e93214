// The game's picture classes: work surfaces, pictures with a tile grid, cel pictures and the text
// plane, all drawing onto (or copying from) the current draw page.
#include <algorithm>
#include <cstring>
#include <new>

#include "display/debug.h"
#include "filemgr/filemgr.h"
#include "graphics/graphics.h"
#include "memory/memory.h"
#include "platform/win32/codepage.h"
#include "frame/frame.h"

namespace {

constexpr DWORD kFastWait = DDBLTFAST_WAIT;

DWORD KeyedFlags(BOOL keyed) {
    return kFastWait | (keyed ? DDBLTFAST_SRCCOLORKEY : 0);
}

RECT MakeRect(DWORD l, DWORD t, DWORD r, DWORD b) {
    return RECT{static_cast<LONG>(l), static_cast<LONG>(t), static_cast<LONG>(r), static_cast<LONG>(b)};
}

// The source colour key of a surface set to the one palette index i.
int SetKeyIndexOn(IDirectDrawSurface3* surface, BOOL* keyFlag, HRESULT* result, int i) {
    if (!surface)
        return 0;
    if (i == -1) {
        *keyFlag = 0;
        return 1;
    }
    DDCOLORKEY key{static_cast<DWORD>(i), static_cast<DWORD>(i)};
    *result = surface->SetColorKey(DDCKEY_SRCBLT, &key);
    if (*result != DD_OK)
        return 0;
    *keyFlag = 1;
    return 1;
}

uint16_t Le16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}
uint32_t Le32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// Copies rows between two locked surfaces, each row at most as long as both surfaces allow.
void CopyRows(uint8_t* dst, LONG dstPitch, const uint8_t* src, LONG srcPitch, DWORD bytes, DWORD rows) {
    for (DWORD r = 0; r < rows; ++r) {
        std::memcpy(dst, src, bytes);
        dst += dstPitch;
        src += srcPitch;
    }
}

}  // namespace

// ---- CWorkSurface ---------------------------------------------------------------------------------

int CWorkSurface::BltRect(DWORD x, DWORD y, DWORD sx, DWORD sy, DWORD w, DWORD h) {
    CFxSurface* page = DrawPageSurface();
    if (!page)
        return 0;
    RECT r = MakeRect(sx, sy, sx + w, sy + h);
    if (!page->BltFrom(x, y, this, &r, KeyedFlags(bColorKey)))
        return 0;
    FlipIfDrawingOnShown();
    return 1;
}

int CWorkSurface::Blt(DWORD x, DWORD y) {
    return BltRect(x, y, 0, 0, GetWidth(), GetHeight());
}

int CWorkSurface::GrabRect(DWORD dx, DWORD dy, DWORD sx, DWORD sy, DWORD bytesPerRow, DWORD rows) {
    CFxSurface* page = DrawPageSurface();
    IDirectDrawSurface3* from = page ? page->GetSurface() : nullptr;
    IDirectDrawSurface3* to = GetSurface();
    if (!from || !to)
        return 0;
    DDSURFACEDESC src{};
    src.dwSize = sizeof src;
    if (from->Lock(nullptr, &src, 0, nullptr) != DD_OK) {
        DebugPrint("Lock at GetSurface source Error ");
        return 0;
    }
    DDSURFACEDESC dst{};
    dst.dwSize = sizeof dst;
    if (to->Lock(nullptr, &dst, 0, nullptr) != DD_OK) {
        DebugPrint("Lock at GetSurface dest Error ");
        from->Unlock(nullptr);
        return 0;
    }
    int ok = 1;
    if (!src.lpSurface || !dst.lpSurface) {
        static const std::string noPointer = codepage::Utf8ToCp950("來源指標或目標指標為 NULL");
        DebugPrint(noPointer.c_str());
        ok = 0;
    } else if (sx < src.dwWidth && sy < src.dwHeight && dx < dst.dwWidth && dy < dst.dwHeight) {
        // Only what lies inside both surfaces is copied: a block reaching past either edge is cut.
        DWORD bytes = std::min({bytesPerRow, src.dwWidth - sx, dst.dwWidth - dx});
        DWORD count = std::min({rows, src.dwHeight - sy, dst.dwHeight - dy});
        const uint8_t* s = static_cast<const uint8_t*>(src.lpSurface) + sx + size_t(sy) * src.lPitch;
        uint8_t* d = static_cast<uint8_t*>(dst.lpSurface) + dx + size_t(dy) * dst.lPitch;
        CopyRows(d, dst.lPitch, s, src.lPitch, bytes, count);
    }
    from->Unlock(nullptr);
    to->Unlock(nullptr);
    return ok;
}

int CWorkSurface::Grab(DWORD x, DWORD y) {
    // Whole rows of this surface's width: its pitch padding holds nothing worth copying, and a row as
    // long as the pitch would run past the page's last row.
    return GrabRect(0, 0, x, y, GetWidth(), GetHeight());
}

int CWorkSurface::SetKeyIndex(int index) {
    return SetKeyIndexOn(lpSurface, &bColorKey, &ddrval, index);
}

// ---- CPicture -------------------------------------------------------------------------------------

CPicture::CPicture(const char* name) {
    if (!name)
        return;
    if (CPicture::Load(name)) {
        nTileWidth = dwWidth;
        nTileHeight = dwHeight;
        nTilesPerRow = 1;
        nTilesPerColumn = 1;
    } else {
        static const std::string failed = codepage::Utf8ToCp950("開啟%s失敗");
        DebugPrint(failed.c_str(), name);
        ReportError(kErrFileOpen);
    }
}

int CPicture::Load(const char* name) {
    if (Bitmap) {
        QuvFree(Bitmap);
        Bitmap = nullptr;
    }
    nTileWidth = nTileHeight = nTilesPerRow = nTilesPerColumn = 0;

    FilexHandle file;
    if (FilexOpen(name, &file, kOpenReadOnly) != kFileOk) {
        static const std::string failed = codepage::Utf8ToCp950("載入 %s 時失敗");
        DebugPrint(failed.c_str(), name);
        ReportError(kErrFileOpen);
        return 0;
    }
    const int64_t fileSize = file.size;
    uint8_t fileHeader[14];
    if (FilexRead(&file, fileHeader, 14) != 14 || Le16(fileHeader) != 0x4D42) {
        FilexClose(&file);
        return 0;
    }
    uint8_t* info = nullptr;
    if (!QuvAlloc(&info, 40)) {
        FilexClose(&file);
        return 0;
    }
    if (FilexRead(&file, info, 40) != 40) {
        QuvFree(info);
        FilexClose(&file);
        return 0;
    }
    const uint32_t offBits = Le32(fileHeader + 10);
    const int32_t width = static_cast<int32_t>(Le32(info + 4));
    const int32_t height = static_cast<int32_t>(Le32(info + 8));
    const uint32_t bitCount = Le16(info + 14);
    // Any depth loads (its bytes are copied as they are), but a size the file cannot back is refused:
    // no empty or upside-down picture, nothing huge, no rows past the end of the file.
    const uint64_t rowBytes =
        ((uint64_t{bitCount} * static_cast<uint64_t>(width) + 7) / 8 + 3) & ~uint64_t{3};
    const uint64_t pixelBytes = rowBytes * static_cast<uint64_t>(height > 0 ? height : 0);
    const bool trusted = width > 0 && height > 0 && width <= kPictureMaxSide && height <= kPictureMaxSide &&
                         bitCount >= 1 && bitCount <= 32 && pixelBytes <= kPictureMaxBytes &&
                         uint64_t{offBits} + pixelBytes <= static_cast<uint64_t>(fileSize);
    if (!trusted) {
        DebugPrint("Bad picture header in %s", name);
        QuvFree(info);
        FilexClose(&file);
        return 0;
    }
    // A packed member's rows are copied to the surface straight from its decoded copy, which the file
    // keeps until it is closed; other files are read into a buffer first.
    std::unique_ptr<uint8_t[]> pixels;
    const uint8_t* rows = nullptr;
    if (FilexSeek(&file, offBits, SEEK_SET) == offBits) {
        rows = FilexReadInPlace(&file, static_cast<int>(pixelBytes));
        if (!rows) {
            pixels.reset(new (std::nothrow) uint8_t[pixelBytes]);
            if (pixels &&
                FilexRead(&file, pixels.get(), static_cast<int>(pixelBytes)) == static_cast<int>(pixelBytes))
                rows = pixels.get();
        }
    }
    if (!rows) {
        QuvFree(info);
        FilexClose(&file);
        return 0;
    }
    Bitmap = info;

    if (!Create(static_cast<DWORD>(width), static_cast<DWORD>(height), 1)) {
        FilexClose(&file);
        QuvFree(Bitmap);
        Bitmap = nullptr;
        return 0;
    }
    DDSURFACEDESC desc{};
    desc.dwSize = sizeof desc;
    HRESULT locked = lpSurface->Lock(nullptr, &desc, 0, nullptr);
    if (locked != DD_OK || !desc.lpSurface) {
        if (locked == DD_OK)
            lpSurface->Unlock(nullptr);
        FilexClose(&file);
        QuvFree(Bitmap);
        Bitmap = nullptr;
        return 0;
    }
    // Rows are stored bottom-up; each is cut at the surface's pitch.
    const size_t copy = std::min<uint64_t>(rowBytes, static_cast<uint64_t>(desc.lPitch));
    uint8_t* line = static_cast<uint8_t*>(desc.lpSurface) + size_t(height - 1) * desc.lPitch;
    for (int32_t r = 0; r < height; ++r) {
        std::memcpy(line, rows + size_t(r) * rowBytes, copy);
        line -= desc.lPitch;
    }
    lpSurface->Unlock(nullptr);
    FilexClose(&file);
    return 1;
}

int CPicture::SetTileSize(DWORD w, DWORD h) {
    if (!lpSurface)
        return 0;
    w = std::min(w, dwWidth) & ~DWORD{3};
    h = std::min(h, dwHeight);
    // A tile narrower than 4 pixels or of no height would leave no grid to count.
    if (w == 0 || h == 0)
        return 0;
    nTileWidth = w;
    nTileHeight = h;
    nTilesPerRow = dwWidth / w;
    nTilesPerColumn = dwHeight / h;
    return 1;
}

int CPicture::PageBltRectPtr(DWORD x, DWORD y, const RECT* rect) {
    CFxSurface* page = DrawPageSurface();
    if (!page || !rect)
        return 1;
    RECT r = *rect;
    page->BltFrom(x, y, this, &r, KeyedFlags(bColorKey));
    FlipIfDrawingOnShown();
    return 1;
}

int CPicture::PageBltRect(DWORD x, DWORD y, DWORD sx, DWORD sy, DWORD w, DWORD h) {
    RECT r = MakeRect(sx, sy, sx + w, sy + h);
    return PageBltRectPtr(x, y, &r);
}

int CPicture::PageBlt(DWORD x, DWORD y) {
    RECT r = MakeRect(0, 0, dwWidth, dwHeight);
    return PageBltRectPtr(x, y, &r);
}

// The members are read once: in the sanitizer builds each read is a check of the object's type, and
// the map view blits a tile some six hundred times a frame.
bool CPicture::TileRect(DWORD n, RECT* out) const {
    const DWORD perRow = nTilesPerRow, w = nTileWidth, h = nTileHeight;
    if (perRow == 0 || w == 0 || h == 0)
        return false;
    DWORD column = n % perRow;
    DWORD row = n / perRow;
    *out = MakeRect(column * w, row * h, column * w + w, row * h + h);
    return true;
}

int CPicture::PageBltTile(DWORD x, DWORD y, DWORD n) {
    CFxSurface* page = DrawPageSurface();
    IDirectDrawSurface3* target = page ? page->GetSurface() : nullptr;
    IDirectDrawSurface3* const sheet = lpSurface;
    RECT r;
    if (!sheet || !target || !TileRect(n, &r))
        return 0;
    const HRESULT result = target->BltFast(x, y, sheet, &r, KeyedFlags(bColorKey));
    ddrval = result;
    if (result != DD_OK) {
        DDError(result, "Image", __LINE__);
        return 0;
    }
    FlipIfDrawingOnShown();
    return 1;
}

int CPicture::PageGrabTile(DWORD x, DWORD y, DWORD n) {
    CFxSurface* page = DrawPageSurface();
    IDirectDrawSurface3* source = page ? page->GetSurface() : nullptr;
    RECT cell;
    if (!lpSurface || !source || !TileRect(n, &cell))
        return 0;
    RECT r = MakeRect(x, y, x + nTileWidth, y + nTileHeight);
    ddrval = lpSurface->BltFast(static_cast<DWORD>(cell.left), static_cast<DWORD>(cell.top), source, &r,
                                kFastWait);
    if (ddrval != DD_OK) {
        DDError(ddrval, "Image", __LINE__);
        return 0;
    }
    return 1;
}

int CPicture::PageGrabRect(DWORD sx, DWORD sy, DWORD dx, DWORD dy, DWORD w, DWORD h) {
    CFxSurface* page = DrawPageSurface();
    IDirectDrawSurface3* source = page ? page->GetSurface() : nullptr;
    if (!lpSurface || !source)
        return 0;
    RECT r = MakeRect(sx, sy, sx + w, sy + h);
    ddrval = lpSurface->BltFast(dx, dy, source, &r, kFastWait);
    if (ddrval != DD_OK) {
        DDError(ddrval, "Image", __LINE__);
        return 0;
    }
    return 1;
}

int CPicture::SetKeyIndex(int index) {
    return SetKeyIndexOn(lpSurface, &bColorKey, &ddrval, index);
}

// ---- CCelPicture ----------------------------------------------------------------------------------

CCelPicture::CCelPicture(const char* name, int key) : CPicture(name) {
    if (key != -1)
        SetKeyIndex(key & 0xFF);
}

CCelPicture::~CCelPicture() {
    m_Cels.clear();
}

int CCelPicture::AddCel(int l, int t, int r, int b) {
    if (l > r)
        std::swap(l, r);
    if (t > b)
        std::swap(t, b);
    l = std::max(l, 0);
    t = std::max(t, 0);
    r = static_cast<int>(std::min<int64_t>(r, dwWidth));
    b = static_cast<int>(std::min<int64_t>(b, dwHeight));
    m_Cels.push_back(std::make_unique<CRect>(l, t, r, b));
    return static_cast<int>(m_Cels.size()) - 1;
}

const CRect* CCelPicture::Cel(int n) const {
    if (n < 0 || n >= CelCount())
        return nullptr;
    return m_Cels[static_cast<size_t>(n)].get();
}

void CCelPicture::BltCel(DWORD x, DWORD y, int n) {
    const CRect* cel = Cel(n);
    CFxSurface* page = DrawPageSurface();
    if (!cel || !page)
        return;
    RECT r = *cel;
    page->BltFrom(x, y, this, &r, KeyedFlags(bColorKey));
    FlipIfDrawingOnShown();
}

// ---- CTextPlane -----------------------------------------------------------------------------------

int CTextPlane::PageShow(DWORD x, DWORD y, DWORD w, DWORD h) {
    if (w == 0 || h == 0)
        return 1;  // an empty block changes nothing
    RECT r = MakeRect(0, 0, w, h);
    if (CFxSurface* page = DrawPageSurface())
        page->BltFrom(x, y, this, &r, KeyedFlags(crBack == static_cast<COLORREF>(-1)));
    // The plane is cleared only inside itself: a fill reaching past its edge would be refused whole and
    // leave the text behind for the next copy.
    RECT clear = MakeRect(0, 0, std::min(w, GetWidth()), std::min(h, GetHeight()));
    Fill(0, &clear);
    return 1;
}
