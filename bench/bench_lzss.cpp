// How fast packed archive members unpack: LzssDecode in MB/s of output on a 4 MiB corpus of
// picture-like and text data, beside zlib's inflate of the same corpus.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "filemgr/lzss.h"

namespace {

using Bytes = std::vector<uint8_t>;
constexpr size_t kCorpusBytes = size_t{4} << 20;

// 8-bit pictures as the game's are: flat backgrounds, gradients, dithered shading and small sprites
// with a colour-key border.
void AppendPicture(Bytes& out, std::mt19937& rng, int w, int h) {
    int kind = static_cast<int>(rng() % 4);
    uint8_t base = static_cast<uint8_t>(rng());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t v = base;
            switch (kind) {
                case 0:  // sky and ground
                    v = static_cast<uint8_t>(y < h / 2 ? base + y / 16 : base + 40 + (x / 32) % 3);
                    break;
                case 1:  // dithered shading
                    v = static_cast<uint8_t>(base + ((x ^ y) & 1) + (x + y) / 24);
                    break;
                case 2:  // sprite on the colour key
                    v = (x % 48 < 8 || y % 48 < 8) ? 162 : static_cast<uint8_t>(base + (x * 7 + y * 3) / 40);
                    break;
                default:  // noisy texture
                    v = static_cast<uint8_t>(base + rng() % 6);
                    break;
            }
            out.push_back(v);
        }
}

void AppendText(Bytes& out, std::mt19937& rng, size_t bytes) {
    static const char* const kWords[] = {"the",   "garden",  "morning", "letter",   "bridge", "said",
                                         "and",   "quietly", "window",  "festival", "of",     "rain",
                                         "river", "\r\n",    "$0101",   "square",   "bell",   "friend"};
    size_t end = out.size() + bytes;
    while (out.size() < end) {
        const char* w = kWords[rng() % (sizeof kWords / sizeof kWords[0])];
        for (const char* c = w; *c && out.size() < end; ++c) out.push_back(static_cast<uint8_t>(*c));
        if (out.size() < end)
            out.push_back(' ');
    }
}

const Bytes& Corpus() {
    static const Bytes corpus = [] {
        Bytes b;
        std::mt19937 rng(1997);
        while (b.size() < kCorpusBytes) {
            if (rng() % 3 == 0)
                AppendText(b, rng, 16384);
            else
                AppendPicture(b, rng, 320, 200);
        }
        b.resize(kCorpusBytes);
        return b;
    }();
    return corpus;
}

const Bytes& LzssPacked() {
    static const Bytes packed = [] {
        const Bytes& in = Corpus();
        Bytes out(in.size());
        out.resize(LzssEncode(in.data(), out.data(), in.size()));
        return out;
    }();
    return packed;
}

const Bytes& ZlibPacked() {
    static const Bytes packed = [] {
        const Bytes& in = Corpus();
        uLongf len = compressBound(static_cast<uLong>(in.size()));
        Bytes out(len);
        compress2(out.data(), &len, in.data(), static_cast<uLong>(in.size()), Z_DEFAULT_COMPRESSION);
        out.resize(len);
        return out;
    }();
    return packed;
}

void BM_LzssDecode(benchmark::State& state) {
    const Bytes& packed = LzssPacked();
    Bytes out(kCorpusBytes);
    for (auto _ : state) {
        int64_t n = LzssDecode(packed.data(), out.data(), packed.size(), out.size());
        benchmark::DoNotOptimize(n);
        benchmark::ClobberMemory();
    }
    if (out != Corpus())
        state.SkipWithError("LZSS round trip differs");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kCorpusBytes));
    state.counters["ratio"] = static_cast<double>(packed.size()) / static_cast<double>(kCorpusBytes);
}
BENCHMARK(BM_LzssDecode)->Unit(benchmark::kMillisecond);

void BM_ZlibInflate(benchmark::State& state) {
    const Bytes& packed = ZlibPacked();
    Bytes out(kCorpusBytes);
    for (auto _ : state) {
        uLongf len = static_cast<uLongf>(out.size());
        int r = uncompress(out.data(), &len, packed.data(), static_cast<uLong>(packed.size()));
        benchmark::DoNotOptimize(r);
        benchmark::ClobberMemory();
    }
    if (out != Corpus())
        state.SkipWithError("zlib round trip differs");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kCorpusBytes));
    state.counters["ratio"] = static_cast<double>(packed.size()) / static_cast<double>(kCorpusBytes);
}
BENCHMARK(BM_ZlibInflate)->Unit(benchmark::kMillisecond);

void BM_LzssEncode(benchmark::State& state) {
    const Bytes& in = Corpus();
    Bytes out(in.size());
    for (auto _ : state) benchmark::DoNotOptimize(LzssEncode(in.data(), out.data(), in.size()));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kCorpusBytes));
}
BENCHMARK(BM_LzssEncode)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
