// A surface holding a BMP picture, and the loader that reads a BMP file into a packed DIB.
#include <cstring>
#include <string>

#include "engine/fxsurface.h"
#include "filemgr/filemgr.h"
#include "memory/memory.h"
#include "platform/ddraw/display_lock.h"
#include "platform/win32/codepage.h"

namespace {

constexpr WORD kBitmapMagic = 0x4D42;  // "BM"
constexpr size_t kFileHeaderBytes = 14;
constexpr size_t kInfoHeaderBytes = 40;
// Nothing the game draws comes near this; a larger size is a broken or hostile header.
constexpr LONG kMaxDibSide = 8192;
// The largest file a picture we accept can need (32 bits a pixel, the widest colour table), with room
// for the padding some writers leave at the end.
constexpr int64_t kMaxBitmapFile =
    int64_t{kFileHeaderBytes + kInfoHeaderBytes + 256 * 4} + int64_t{kMaxDibSide} * kMaxDibSide * 4 + 65536;

void ReportRefused(const char* name) {
    DebugPrint("Failed to load");
    DebugPrint("%s", name);
}

// What the display can draw, within our limits: a 40-byte header, uncompressed, 4 to 32 bits a pixel,
// bottom-up rows, colour table and rows inside the block.
bool AcceptableDib(const void* dib, size_t size) {
    BITMAPINFOHEADER h;
    std::memcpy(&h, dib, sizeof(h));
    if (h.biWidth <= 0 || h.biWidth > kMaxDibSide || h.biHeight <= 0 || h.biHeight > kMaxDibSide)
        return false;
    DibLayout layout;
    return ParsePackedDib(dib, size, &layout);
}

}  // namespace

void* LoadDIB(const char* name) {
    FilexHandle file;
    if (!name || FilexOpen(name, &file, kOpenReadOnly | kOpenBinary) != kFileOk)
        return nullptr;
    // Too short for both headers, or too long for any picture we draw: refused before memory is taken.
    if (file.size < static_cast<int64_t>(kFileHeaderBytes + kInfoHeaderBytes) || file.size > kMaxBitmapFile) {
        ReportRefused(name);
        FilexClose(&file);
        return nullptr;
    }
    const size_t dibSize = static_cast<size_t>(file.size) - kFileHeaderBytes;

    uint8_t* header = nullptr;
    if (!QuvAlloc(&header, kFileHeaderBytes)) {
        DebugPrint("Not enough memory ");
        DebugPrint("%s", name);
        FilexClose(&file);
        return nullptr;
    }
    uint8_t* dib = nullptr;
    if (!QuvAlloc(&dib, dibSize)) {
        DebugPrint("Not enough memory ");
        DebugPrint("%s", name);
        QuvFree(header);
        FilexClose(&file);
        return nullptr;
    }
    const int headerRead = FilexRead(&file, header, static_cast<int>(kFileHeaderBytes));
    const int dibRead = FilexRead(&file, dib, static_cast<int>(dibSize));

    WORD type = 0;
    std::memcpy(&type, header, sizeof(type));
    DWORD infoSize = 0;
    if (dibRead >= static_cast<int>(sizeof(infoSize)))
        std::memcpy(&infoSize, dib, sizeof(infoSize));
    const bool complete =
        headerRead == static_cast<int>(kFileHeaderBytes) && dibRead == static_cast<int>(dibSize);
    if (!complete || type != kBitmapMagic || infoSize != kInfoHeaderBytes) {
        ReportRefused(name);
        FilexClose(&file);
        QuvFree(header);
        QuvFree(dib);
        return nullptr;
    }
    BITMAPINFOHEADER info;
    std::memcpy(&info, dib, sizeof(info));
    if (info.biBitCount == 1) {
        DebugPrint("some code is still using masks, stop that!");
        FilexClose(&file);
        QuvFree(header);
        QuvFree(dib);
        return nullptr;
    }
    if (!AcceptableDib(dib, dibSize)) {
        ReportRefused(name);
        FilexClose(&file);
        QuvFree(header);
        QuvFree(dib);
        return nullptr;
    }
    FilexClose(&file);
    QuvFree(header);
    return dib;
}

CFxBitmap::CFxBitmap(const char* name) {
    if (name)
        CFxBitmap::Load(name);
}

CFxBitmap::~CFxBitmap() {
    // The surface's registry record points at the DIB, and a restore may run at any moment on the UI
    // thread: the record goes before the DIB does.
    ddraw::DisplayLock lock;
    if (lpSurface) {
        ReleaseDibSurface(lpSurface);
        lpSurface = nullptr;
    }
    if (Bitmap) {
        QuvFree(Bitmap);
        Bitmap = nullptr;
    }
}

int CFxBitmap::Load(const char* name) {
    // A second load replaces the first picture; its surface leaves the registry before its DIB is freed.
    if (Bitmap) {
        ddraw::DisplayLock lock;
        if (lpSurface) {
            ReleaseDibSurface(lpSurface);
            lpSurface = nullptr;
        }
        QuvFree(Bitmap);
        Bitmap = nullptr;
    }
    Bitmap = LoadDIB(name);
    if (Bitmap == NULL) {
        static const std::string text = codepage::Utf8ToCp950("載入圖檔失敗");
        DebugCheck("Bitmap != NULL", text.c_str(), __FILE__, __LINE__);
        return 0;
    }
    BITMAPINFOHEADER info;
    std::memcpy(&info, Bitmap, sizeof(info));
    if (!Create(static_cast<DWORD>(info.biWidth), static_cast<DWORD>(info.biHeight), TRUE)) {
        QuvFree(Bitmap);
        Bitmap = nullptr;
        return 0;
    }
    return CopyDibToSurface(Bitmap, lpSurface, 0, 0) ? 1 : 0;
}
