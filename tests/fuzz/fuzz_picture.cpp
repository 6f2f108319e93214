// Any bytes as a BMP picture, found by the game's own file names as a stored member, a packed member or
// a plain file, through every loader the game has for one: the DIB loader, the cursor's bitmap surface,
// the picture and cel-picture classes with their tiles and cels, a full-screen picture, the palette
// from a colour table, an animation sheet as ops 0x3A and 0x72 load it, the three fixed sprite sets and
// a layer. Every loader keeps to its block and its surface, refuses what it cannot read or loads the
// picture at the size its header gives, and leaves no block of its own behind.
#include <cstring>

#include "fuzz_files.h"
#include "memory/memory.h"
#include "script/script.h"

namespace {

constexpr const char* kTarget = "picture";

int32_t HeaderWidth(const fuzz::Bytes& f) {
    int32_t v = 0;
    if (f.size() >= 22)
        std::memcpy(&v, f.data() + 18, 4);
    return v;
}
int32_t HeaderHeight(const fuzz::Bytes& f) {
    int32_t v = 0;
    if (f.size() >= 26)
        std::memcpy(&v, f.data() + 22, 4);
    return v;
}

// A made picture has the header's size; a failed one has no surface.
void CheckMade(CFxSurface& s, const fuzz::Bytes& file) {
    if (!s.IsCreated())
        return;
    fuzz::Check(static_cast<int64_t>(s.GetWidth()) == HeaderWidth(file) &&
                    static_cast<int64_t>(s.GetHeight()) == HeaderHeight(file),
                kTarget, "a loaded picture's size is not its header's");
}

void LoadDib(const fuzz::Bytes& file) {
    void* dib = LoadDIB("PIC.BMP");
    if (!dib)
        return;
    fuzz::Check(file.size() >= 54 && QuvBlockSize(dib) == file.size() - 14, kTarget,
                "the packed DIB is not the file less its file header");
    BITMAPINFOHEADER h;
    std::memcpy(&h, dib, sizeof h);
    fuzz::Check(h.biSize == 40 && h.biBitCount != 1 && h.biWidth > 0 && h.biHeight > 0, kTarget,
                "a DIB the loader should have refused");
    QuvFree(dib);
}

void Cursor(const fuzz::Bytes& file, DWORD x, DWORD y) {
    CFxBitmap b("Mouse.BMP");
    CheckMade(b, file);
    fuzz::Check(b.IsCreated() == (b.Bitmap != nullptr), kTarget, "a cursor bitmap kept half a load");
    if (CFxSurface* page = DrawPageSurface()) {
        RECT r = {0, 0, static_cast<LONG>(b.GetWidth()), static_cast<LONG>(b.GetHeight())};
        page->BltFrom(x, y, &b, &r, DDBLTFAST_WAIT);
    }
    b.Blt(x, y);
}

void Picture(const fuzz::Bytes& file, const uint8_t* op) {
    CPicture p("PIC.BMP");
    CheckMade(p, file);
    p.SetKeyIndex(op[0] == 0xFF ? -1 : op[0]);
    p.SetTileSize(op[1], op[2]);
    p.PageBltTile(op[3] * 4u, op[4] * 2u, op[5]);
    p.PageGrabTile(op[4] * 2u, op[3] * 4u, op[5] / 2u);
    p.PageBlt(op[3] * 2u, op[4]);
    p.PageBltRect(op[3], op[4], op[1], op[2], op[5] * 2u, op[0] * 2u);
    p.PageGrabRect(op[1], op[2], op[3], op[4], op[5], op[0]);
}

void FullScreen(const fuzz::Bytes& file, const uint8_t* op) {
    g_PictureAtWindow = op[0] & 1;
    g_PictureFlags = (op[0] >> 1) & 1;
    const int shown = ShowPicture("EV01.BMP");
    if (g_KeptPicture) {
        fuzz::Check(shown == 1, kTarget, "a kept picture reported as not shown");
        CheckMade(*g_KeptPicture, file);
        g_KeptPicture->PageBlt(0, 0);
        delete g_KeptPicture;
        g_KeptPicture = nullptr;
    }
    g_PictureAtWindow = 0;
    g_PictureFlags = 0;
}

void Palette(const fuzz::Bytes& file) {
    IDirectDrawPalette* p = DDPaletteFromBitmap("PAL.BMP");
    fuzz::Check(p != nullptr, kTarget, "no palette, not even the colour cube");
    PALETTEENTRY entries[256];
    p->GetEntries(0, 0, 256, entries);
    // A colour the file does not hold keeps the cube's.
    if (file.size() < 58) {
        PALETTEENTRY cube[256];
        DefaultPalette332(cube);
        fuzz::Check(std::memcmp(entries, cube, sizeof cube) == 0, kTarget,
                    "colours from a file that has none");
    }
    p->Release();
}

// An animation sheet with a descriptor from the input, as ops 0x3A and 0x72 load one, then a few
// frames of the channel and a cel drawn by hand.
void Animation(const fuzz::Bytes& file, const uint8_t* op) {
    auto word = [&](int i) { return static_cast<int32_t>(op[i] | op[i + 1] << 8); };
    const AnimDesc d = {
        op[0] % 16, op[1] % 16, word(2), word(4), 0, word(6), AnimScripts[op[8] % kAnimScriptCount]};
    const int ch = AnimLoad("ANIM.BMP", &d);
    fuzz::Check(ch >= 0 && ch < kAnimChannelCount, kTarget, "no channel for the first load");
    if (CCelPicture* p = g_AnimPicture[ch]) {
        CheckMade(*p, file);
        for (int i = 0; i < p->CelCount(); ++i) {
            const CRect* c = p->Cel(i);
            // A cel wholly past an edge is cut to an empty (or inverted) one, which no copy draws.
            fuzz::Check(c && c->left >= 0 && c->top >= 0 && c->right <= static_cast<LONG>(p->GetWidth()) &&
                            c->bottom <= static_cast<LONG>(p->GetHeight()),
                        kTarget, "a cel reaches outside its sheet");
        }
    }
    AnimPlay(ch);
    for (int frame = 0; frame < 4; ++frame) {
        AnimStep();
        for (int c = 0; c < kAnimChannelCount; ++c) AnimSetCountdown(c, 0);
    }
    AnimDrawCel(ch);
    AnimShowCel(ch);
}

void SpriteSet(int which) {
    if (which == 0)
        LoadSpriteSetMa08();
    else if (which == 1)
        LoadSpriteSetMa32();
    else
        LoadSpriteSetMa01();
    for (int ch = 0; ch < kAnimChannelCount; ++ch) AnimPlay(ch);
    for (int frame = 0; frame < 3; ++frame) {
        AnimStep();
        for (int c = 0; c < kAnimChannelCount; ++c) AnimSetCountdown(c, 0);
    }
}

void Layer(const fuzz::Bytes& file, const uint8_t* op) {
    const int i = op[0] % kLayerCount;
    const LayerDesc d = {op[1] == 0xFF ? -1 : op[1], "LAYER.BMP",
                         static_cast<PackedPos>(static_cast<int16_t>(op[2] | op[3] << 8))};
    LayerLoad(i, &d);
    if (g_LayerPictures[i])
        CheckMade(*g_LayerPictures[i], file);
    LayerDraw(i, 0);
    LayerMove(i, d.pos + op[4]);
    LayerDraw(i, 0);
    LayerErase(i);
    // The layer lets go of its picture at its next load; one of a missing file keeps no block.
    const LayerDesc none = {-1, "NONE.BMP", 0};
    LayerLoad(i, &none);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::SetUpScreen(kTarget, false);
    return 0;
}

// Input: where the file lies, the loader, nine operand bytes, then the file.
constexpr size_t kHead = 11;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < kHead)
        return 0;
    const fuzz::Where where = fuzz::WhereFrom(data[0]);
    const uint8_t loader = data[1] % 9;
    const uint8_t* op = data + 2;
    const fuzz::Bytes file(data + kHead, data + size);
    static const char* const kNames[] = {"PIC.BMP",  "Mouse.BMP", "EV01.BMP", "PAL.BMP",  "ANIM.BMP",
                                         "MA08.BMP", "MA32.BMP",  "MA01.BMP", "LAYER.BMP"};
    const size_t blocks = QuvLiveBlocks();
    {
        fuzz::Stage stage({{kNames[loader], file}}, where);
        SetDrawPage(op[8] & 1);
        switch (loader) {
            case 0:
                LoadDib(file);
                Picture(file, op);
                break;
            case 1:
                Cursor(file, op[0] * 3u, op[1] * 2u);
                break;
            case 2:
                FullScreen(file, op);
                break;
            case 3:
                Palette(file);
                break;
            case 4:
                Animation(file, op);
                break;
            case 5:
            case 6:
            case 7:
                SpriteSet(loader - 5);
                break;
            default:
                Layer(file, op);
                break;
        }
        AnimReleaseAll();
        AnimResetAll();
        fuzz::ReleaseLayerPictures();
        SetDrawPage(0);
    }
    fuzz::Check(QuvLiveBlocks() == blocks, kTarget, "a picture's block outlived its object");
    return 0;
}
