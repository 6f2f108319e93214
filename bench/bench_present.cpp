// The cost of one presented frame, as the game's frame loop pays it: the shown page copied to the back
// buffer, the flip (front buffer copy and the frame handed over), and the window host's part: the
// frame kept when it changed, then turned into 32-bit pixels. Beside it, the floor: a plain copy of
// the same frame plus a 256-entry lookup, written out here. A frame equal to the last one is kept
// nowhere and converted not at all. At the end it prints each case's time over the floor's.
//
//   ./bench_present [benchmark flags]
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/ddraw/ddraw.h"
#include "platform/host/convert.h"
#include "platform/host/host.h"

namespace {

constexpr int kW = 640, kH = 480;

// Stands for the window host: a changed frame goes to the mailbox, then becomes 32-bit pixels; an
// unchanged one stops at the comparison.
class ConvertingHost final : public host::Host {
  public:
    void Present(const host::FrameData& f) override {
        bool changed = false;
        for (int y = 0; y < f.height; ++y) {
            uint8_t* row = mailbox_.data() + static_cast<size_t>(y) * kW;
            const uint8_t* src = f.pixels + static_cast<size_t>(y) * f.pitch;
            if (std::memcmp(row, src, kW) != 0) {
                std::memcpy(row, src, kW);
                changed = true;
            }
        }
        if (std::memcmp(palette_, f.palette, sizeof(palette_)) != 0) {
            std::memcpy(palette_, f.palette, sizeof(palette_));
            changed = true;
        }
        if (!changed)
            return;
        host::ConvertIndexedToArgb(mailbox_.data(), kW, kW, kH, palette_, argb_.data(), kW);
        benchmark::DoNotOptimize(argb_.data());
        ++converted_;
    }
    long Converted() const { return converted_; }

  private:
    std::vector<uint8_t> mailbox_ = std::vector<uint8_t>(kW * kH);
    uint8_t palette_[768] = {};
    std::vector<uint32_t> argb_ = std::vector<uint32_t>(kW * kH);
    long converted_ = 0;
};

DDSURFACEDESC Desc() {
    DDSURFACEDESC d;
    std::memset(&d, 0, sizeof(d));
    d.dwSize = sizeof(d);
    return d;
}

// The display objects of the game's frame loop: front buffer with its palette, back buffer, a page.
struct Display {
    IDirectDraw2* dd = nullptr;
    IDirectDrawSurface* front = nullptr;
    IDirectDrawSurface* back = nullptr;
    IDirectDrawSurface* page = nullptr;
    IDirectDrawPalette* pal = nullptr;
    ConvertingHost* host = nullptr;

    Display() {
        auto h = std::make_unique<ConvertingHost>();
        host = h.get();
        host::Install(std::move(h));
        IDirectDraw* dd1 = nullptr;
        DirectDrawCreate(DDCREATE_EMULATIONONLY, &dd1, nullptr);
        dd1->QueryInterface(IID_IDirectDraw2, reinterpret_cast<void**>(&dd));
        dd1->Release();
        dd->SetCooperativeLevel(reinterpret_cast<HWND>(1), 0x55);
        dd->SetDisplayMode(kW, kH, 8, 0, 0);
        DDSURFACEDESC d = Desc();
        d.dwFlags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
        d.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX;
        d.dwBackBufferCount = 2;
        dd->CreateSurface(&d, &front, nullptr);
        DDSCAPS caps{DDSCAPS_BACKBUFFER};
        front->GetAttachedSurface(&caps, &back);
        PALETTEENTRY entries[256];
        for (int i = 0; i < 256; ++i) entries[i] = {BYTE(i), BYTE(i * 3), BYTE(255 - i), 0};
        dd->CreatePalette(DDPCAPS_8BIT, entries, &pal, nullptr);
        front->SetPalette(pal);
        d = Desc();
        d.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
        d.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY;
        d.dwWidth = kW;
        d.dwHeight = kH;
        dd->CreateSurface(&d, &page, nullptr);
        Poke(0);
    }
    ~Display() {
        page->Release();
        front->SetPalette(nullptr);
        pal->Release();
        back->Release();
        front->Release();
        dd->Release();
        host::Uninstall();
    }
    // Fills the page; `seed` changes every pixel, as a scene that moves does.
    void Poke(int seed) {
        DDSURFACEDESC d = Desc();
        page->Lock(nullptr, &d, DDLOCK_WAIT, nullptr);
        auto* px = static_cast<uint8_t*>(d.lpSurface);
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) px[y * static_cast<int>(d.lPitch) + x] = uint8_t(x * 7 + y + seed);
        page->Unlock(nullptr);
    }
    void Frame() {
        RECT whole{0, 0, kW, kH};
        back->BltFast(0, 0, page, &whole, DDBLTFAST_WAIT);
        front->Flip(nullptr, DDFLIP_WAIT);
    }
};

// A frame that differs from the last one: copied, kept, converted.
void BM_ChangedFrame(benchmark::State& state) {
    Display d;
    // The page is redrawn between frames (not timed), so every flip shows something new.
    int seed = 0;
    for (auto _ : state) {
        state.PauseTiming();
        d.Poke(++seed);
        state.ResumeTiming();
        d.Frame();
    }
    if (d.host->Converted() < static_cast<long>(state.iterations()))
        state.SkipWithError("a changed frame was not converted");
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ChangedFrame)->Unit(benchmark::kMicrosecond);

// The same frame again, as an idle scene flips it 60 times a second: compared, nothing more.
void BM_UnchangedFrame(benchmark::State& state) {
    Display d;
    d.Frame();
    for (auto _ : state) d.Frame();
    if (d.host->Converted() != 1)
        state.SkipWithError("an unchanged frame was converted again");
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_UnchangedFrame)->Unit(benchmark::kMicrosecond);

// The floor: the frame copied once and looked up through a 256-entry table, nothing else.
void BM_MemcpyPlusLookup(benchmark::State& state) {
    std::vector<uint8_t> page(kW * kH), frame(kW * kH);
    for (int i = 0; i < kW * kH; ++i) page[i] = uint8_t(i * 7);
    std::vector<uint32_t> argb(kW * kH);
    uint32_t lut[256];
    for (int i = 0; i < 256; ++i)
        lut[i] = 0xFF000000u | uint32_t(i) << 16 | uint32_t(i * 3 & 0xFF) << 8 | uint32_t(255 - i);
    for (auto _ : state) {
        std::memcpy(frame.data(), page.data(), frame.size());
        for (size_t i = 0; i < frame.size(); ++i) argb[i] = lut[frame[i]];
        benchmark::DoNotOptimize(argb.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MemcpyPlusLookup)->Unit(benchmark::kMicrosecond);

// Keeps each run's time per frame, to print the ratios after the table.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs)
            if (!r.error_occurred)
                times_[r.benchmark_name()] = r.GetAdjustedRealTime();
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        double floor = times_["BM_MemcpyPlusLookup"];
        if (floor <= 0)
            return;
        for (const char* name : {"BM_ChangedFrame", "BM_UnchangedFrame"})
            if (times_.count(name))
                std::printf("%s / memcpy-plus-lookup = %.2f\n", name, times_[name] / floor);
    }

  private:
    std::map<std::string, double> times_;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
