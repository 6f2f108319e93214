// The game's palette: the colour table of a BMP image over a 3-3-2 colour cube, or a RIFF palette file.
#include <algorithm>
#include <cstring>

#include "display/debug.h"
#include "display/display.h"
#include "filemgr/filemgr.h"
#include "platform/ddraw/display_lock.h"

using ddraw::DisplayLock;

namespace {

uint32_t ReadU32(const uint8_t* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t{p[3]} << 24);
}
uint16_t ReadU16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

// Reads up to `n` bytes of a file through the file manager; the count read, or -1 when it cannot be opened.
int ReadFileStart(const char* name, uint8_t* buffer, int n) {
    FilexHandle h;
    if (FilexOpen(name, &h, kOpenReadOnly) != kFileOk)
        return -1;
    int total = 0;
    while (total < n) {
        int got = FilexRead(&h, buffer + total, n - total);
        if (got <= 0)
            break;
        total += got;
    }
    FilexClose(&h);
    return total;
}

// A bitmap resource of the executable by that name; the program carries none.
// The program's own bitmap resource of that name, if it has one (a packed DIB too small for its header
// is not used).
const void* LockBitmapResource(const char* name, size_t* size) {
    HRSRC res = FindResourceA(nullptr, name, RT_BITMAP);
    if (!res || SizeofResource(nullptr, res) < 40)
        return nullptr;
    HGLOBAL data = LoadResource(nullptr, res);
    *size = SizeofResource(nullptr, res);
    return data ? LockResource(data) : nullptr;
}

IDirectDrawPalette* MakePalette(const PALETTEENTRY* entries) {
    if (!lpDD2) {
        DebugPrint("Direct Draw no install !");
        return nullptr;
    }
    IDirectDrawPalette* palette = nullptr;
    HRESULT hr = lpDD2->CreatePalette(DDPCAPS_8BIT, entries, &palette, nullptr);
    if (FAILED(hr)) {
        DDError(hr, __FILE__, __LINE__);
        return nullptr;
    }
    return palette;
}

// Entries a colour table holds by its header: none past 8 bits, else biClrUsed or the full table.
unsigned TableEntries(uint32_t clrUsed, unsigned bitCount) {
    if (bitCount > 8)
        return 0;
    unsigned n = clrUsed != 0 ? clrUsed : 1u << bitCount;
    return n > 256 ? 256 : n;
}

}  // namespace

void DefaultPalette332(PALETTEENTRY entries[256]) {
    for (int i = 0; i < 256; ++i) {
        entries[i].peRed = static_cast<BYTE>(((i >> 5) & 7) * 255 / 7);
        entries[i].peGreen = static_cast<BYTE>(((i >> 2) & 7) * 255 / 7);
        entries[i].peBlue = static_cast<BYTE>((i & 3) * 255 / 3);
        entries[i].peFlags = 0;
    }
}

IDirectDrawPalette* DDPaletteFromBitmap(const char* name) {
    DisplayLock lock;
    PALETTEENTRY entries[256];
    DefaultPalette332(entries);
    if (name) {
        size_t size = 0;
        if (const void* resource = LockBitmapResource(name, &size)) {
            const auto* h = static_cast<const BITMAPINFOHEADER*>(resource);
            unsigned count =
                h->biSize < 40 || h->biSize > size ? 0 : TableEntries(h->biClrUsed, h->biBitCount);
            count = std::min<unsigned>(count,
                                       static_cast<unsigned>((size - std::min<size_t>(size, h->biSize)) / 4));
            const auto* table =
                reinterpret_cast<const RGBQUAD*>(static_cast<const uint8_t*>(resource) + h->biSize);
            for (unsigned i = 0; i < count; ++i)
                entries[i] = {table[i].rgbRed, table[i].rgbGreen, table[i].rgbBlue, 0};
        } else {
            // File header, information header, then at most 256 colours.
            uint8_t buffer[14 + 40 + 1024];
            const int got = ReadFileStart(name, buffer, sizeof(buffer));
            if (got >= 14 + 40) {
                const uint8_t* info = buffer + 14;
                unsigned count =
                    (ReadU32(info) != 40) ? 0 : TableEntries(ReadU32(info + 32), ReadU16(info + 14));
                // Only colours the file really holds; the rest keep the cube.
                const unsigned held = static_cast<unsigned>(got - 54) / 4;
                if (count > held)
                    count = held;
                for (unsigned i = 0; i < count; ++i) {
                    const uint8_t* q = buffer + 54 + 4 * i;
                    entries[i] = {q[2], q[1], q[0], q[3]};
                }
            }
        }
    }
    return MakePalette(entries);
}

IDirectDrawPalette* DDPaletteFromPalFile(const char* name) {
    DisplayLock lock;
    PALETTEENTRY entries[256];
    DefaultPalette332(entries);
    uint8_t buffer[24 + 256 * 4];
    const int got = name ? ReadFileStart(name, buffer, sizeof(buffer)) : -1;
    bool valid = got >= 24 && std::memcmp(buffer, "RIFF", 4) == 0 &&
                 std::memcmp(buffer + 8, "PAL ", 4) == 0 && std::memcmp(buffer + 12, "data", 4) == 0 &&
                 ReadU16(buffer + 20) == 0x300;
    const unsigned count = valid ? ReadU16(buffer + 22) : 0;
    // The file must hold every entry it announces.
    valid = valid && count >= 1 && count <= 256 && got >= static_cast<int>(24 + 4 * count);
    if (!valid) {
        DebugPrint("Can't open palette file, using default 332.");
    } else {
        std::memcpy(entries, buffer + 24, 4 * count);
    }
    return MakePalette(entries);
}
