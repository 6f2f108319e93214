// The cost of one presented frame, as the game's frame loop pays it: the shown page copied to the back
// buffer, the flip (front buffer copy and the frame handed over), and the host's conversion of the
// frame to 32-bit pixels. Beside it, the floor: a plain copy of the same frame plus a 256-entry lookup.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "platform/ddraw/ddraw.h"
#include "platform/host/convert.h"
#include "platform/host/host.h"

namespace {

constexpr int kW = 640, kH = 480;

// Stands for the window host: the frame goes to a mailbox copy, then becomes 32-bit pixels.
class ConvertingHost final : public host::Host {
  public:
    void Present(const host::FrameData& f) override {
        for (int y = 0; y < f.height; ++y)
            std::memcpy(mailbox_.data() + static_cast<size_t>(y) * kW,
                        f.pixels + static_cast<size_t>(y) * f.pitch, kW);
        std::memcpy(palette_, f.palette, sizeof(palette_));
        host::ConvertIndexedToArgb(mailbox_.data(), kW, kW, kH, palette_, argb_.data(), kW);
        benchmark::DoNotOptimize(argb_.data());
    }

  private:
    std::vector<uint8_t> mailbox_ = std::vector<uint8_t>(kW * kH);
    uint8_t palette_[768] = {};
    std::vector<uint32_t> argb_ = std::vector<uint32_t>(kW * kH);
};

DDSURFACEDESC Desc() {
    DDSURFACEDESC d;
    std::memset(&d, 0, sizeof(d));
    d.dwSize = sizeof(d);
    return d;
}

void BM_PresentedFrame(benchmark::State& state) {
    host::Install(std::make_unique<ConvertingHost>());
    IDirectDraw* dd1 = nullptr;
    DirectDrawCreate(DDCREATE_EMULATIONONLY, &dd1, nullptr);
    IDirectDraw2* dd = nullptr;
    dd1->QueryInterface(IID_IDirectDraw2, reinterpret_cast<void**>(&dd));
    dd1->Release();
    dd->SetCooperativeLevel(reinterpret_cast<HWND>(1), 0x55);
    dd->SetDisplayMode(kW, kH, 8, 0, 0);
    DDSURFACEDESC d = Desc();
    d.dwFlags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
    d.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX;
    d.dwBackBufferCount = 2;
    IDirectDrawSurface* front = nullptr;
    dd->CreateSurface(&d, &front, nullptr);
    DDSCAPS caps{DDSCAPS_BACKBUFFER};
    IDirectDrawSurface* back = nullptr;
    front->GetAttachedSurface(&caps, &back);
    PALETTEENTRY entries[256];
    for (int i = 0; i < 256; ++i) entries[i] = {BYTE(i), BYTE(i * 3), BYTE(255 - i), 0};
    IDirectDrawPalette* pal = nullptr;
    dd->CreatePalette(DDPCAPS_8BIT, entries, &pal, nullptr);
    front->SetPalette(pal);
    d = Desc();
    d.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
    d.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY;
    d.dwWidth = kW;
    d.dwHeight = kH;
    IDirectDrawSurface* page = nullptr;
    dd->CreateSurface(&d, &page, nullptr);
    d = Desc();
    page->Lock(nullptr, &d, DDLOCK_WAIT, nullptr);
    for (int i = 0; i < kW * kH; ++i) static_cast<uint8_t*>(d.lpSurface)[i] = uint8_t(i * 7);
    page->Unlock(nullptr);

    RECT whole{0, 0, kW, kH};
    for (auto _ : state) {
        back->BltFast(0, 0, page, &whole, DDBLTFAST_WAIT);
        front->Flip(nullptr, DDFLIP_WAIT);
    }
    state.SetItemsProcessed(state.iterations());
    page->Release();
    front->SetPalette(nullptr);
    pal->Release();
    back->Release();
    front->Release();
    dd->Release();
    host::Uninstall();
}
BENCHMARK(BM_PresentedFrame)->Unit(benchmark::kMicrosecond);

void BM_MemcpyPlusLookup(benchmark::State& state) {
    std::vector<uint8_t> page(kW * kH), frame(kW * kH);
    for (int i = 0; i < kW * kH; ++i) page[i] = uint8_t(i * 7);
    std::vector<uint32_t> argb(kW * kH);
    uint8_t palette[768];
    for (int i = 0; i < 768; ++i) palette[i] = uint8_t(i);
    for (auto _ : state) {
        std::memcpy(frame.data(), page.data(), frame.size());
        host::ConvertIndexedToArgb(frame.data(), kW, kW, kH, palette, argb.data(), kW);
        benchmark::DoNotOptimize(argb.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MemcpyPlusLookup)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
