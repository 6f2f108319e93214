// How fast packed archive members unpack and pack: LzssDecode beside zlib's inflate of the same bytes,
// on a 4 MiB corpus of picture-like and text data and on the demo archive's packed members, and
// LzssEncode in MB/s. At the end it prints the ratios the goals are stated in. The encoder's output
// is checked against the archive's stored bytes: packing must give exactly the bytes the archive holds.
//
//   ./bench_lzss [benchmark flags]      (VELUNOR_BENCH_ARCHIVE: another archive than the demo's)
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "filemgr/lzss.h"

namespace {

using Bytes = std::vector<uint8_t>;
// 4 << 20 is 4,194,304 bytes. Synthetic appends whole pictures and text runs until it passes this
// size, then trims to exactly this many bytes.
constexpr size_t kCorpusBytes = size_t{4} << 20;

// 8-bit pictures as the game's are: flat backgrounds, gradients, dithered shading and small sprites
// with a colour-key border.
void AppendPicture(Bytes& out, std::mt19937& rng, int w, int h) {
    // Each picture picks one of four patterns, and base shifts its value range. Every sum wraps
    // modulo 256 through the uint8_t casts, so base 250 plus 10 gives 4.
    int kind = static_cast<int>(rng() % 4);
    uint8_t base = static_cast<uint8_t>(rng());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t v = base;
            switch (kind) {
                case 0:  // sky and ground
                    // In the top half the value rises by one every 16 rows. The bottom half cycles
                    // through three values every 32 columns: with h 200, y 150 and x 70 it gives
                    // base+40+2.
                    v = static_cast<uint8_t>(y < h / 2 ? base + y / 16 : base + 40 + (x / 32) % 3);
                    break;
                case 1:  // dithered shading
                    // (x ^ y) & 1 alternates 0 and 1 between neighbours, and (x + y) / 24 adds a
                    // slow diagonal ramp. For x 25 and y 24 this gives base+1+2.
                    v = static_cast<uint8_t>(base + ((x ^ y) & 1) + (x + y) / 24);
                    break;
                case 2:  // sprite on the colour key
                    // The first 8 pixels of every 48-pixel cell, in either direction, hold the key
                    // value, so x 50 and y 10 is key because 50 % 48 is 2. Inside each cell the
                    // value follows a slow ramp.
                    v = (x % 48 < 8 || y % 48 < 8) ? 162 : static_cast<uint8_t>(base + (x * 7 + y * 3) / 40);
                    break;
                default:  // noisy texture
                    // This case draws from the shared generator once per pixel, which moves the
                    // kind and base of every later picture.
                    v = static_cast<uint8_t>(base + rng() % 6);
                    break;
            }
            out.push_back(v);
        }
}

// Appends exactly `bytes` bytes of words, each followed by one space. The word or space that
// reaches the limit is cut short there.
void AppendText(Bytes& out, std::mt19937& rng, size_t bytes) {
    static const char* const kWords[] = {"the",   "garden",  "morning", "letter",   "bridge", "said",
                                         "and",   "quietly", "window",  "festival", "of",     "rain",
                                         "river", "\r\n",    "$0101",   "square",   "bell",   "friend"};
    size_t end = out.size() + bytes;
    while (out.size() < end) {
        const char* w = kWords[rng() % (sizeof kWords / sizeof kWords[0])];
        // The end check inside the loop is what lets a word stop partway through.
        for (const char* c = w; *c && out.size() < end; ++c) out.push_back(static_cast<uint8_t>(*c));
        if (out.size() < end)
            out.push_back(' ');
    }
}

// One set of members: each plain, packed by LZSS and packed by zlib.
struct Member {
    Bytes plain;
    Bytes lzss;   // as the archive stores it
    Bytes zlib;   // zlib's default level (6)
    Bytes zlib1;  // level 1: the fastest streams zlib makes, and the quickest to inflate
};

struct Corpus {
    std::string name;
    std::vector<Member> members;
    size_t plainBytes = 0;
    size_t lzssBytes = 0;
    size_t zlibBytes = 0;
    size_t zlib1Bytes = 0;
    std::string error;  // why it is missing
};

// compressBound is zlib's worst case for one compress2 call, so the buffer fits any input. The
// buffer is then cut to the length compress2 reports; the default level means zlib's 6.
Bytes ZlibPack(const Bytes& in, int level = Z_DEFAULT_COMPRESSION) {
    uLongf len = compressBound(static_cast<uLong>(in.size()));
    Bytes out(len);
    compress2(out.data(), &len, in.data(), static_cast<uLong>(in.size()), level);
    out.resize(len);
    return out;
}

// The member takes both vectors by move. Both zlib streams are made here, outside any timed loop,
// and the four totals grow so that Report can divide packed bytes by plain bytes.
void AddMember(Corpus& c, Bytes plain, Bytes lzss) {
    Member m;
    m.plain = std::move(plain);
    m.lzss = std::move(lzss);
    m.zlib = ZlibPack(m.plain);
    m.zlib1 = ZlibPack(m.plain, 1);
    c.plainBytes += m.plain.size();
    c.lzssBytes += m.lzss.size();
    c.zlibBytes += m.zlib.size();
    c.zlib1Bytes += m.zlib1.size();
    c.members.push_back(std::move(m));
}

// A function-local static, so the corpus is built on first use and shared by every run with range
// 0. Here the stored LZSS stream is LzssEncode's own output, so the encode check on this corpus
// tests that packing repeats itself exactly.
const Corpus& Synthetic() {
    static const Corpus corpus = [] {
        Bytes b;
        std::mt19937 rng(1997);
        while (b.size() < kCorpusBytes) {
            // About one step in three appends 16 KiB of text; the others append a 320x200 picture
            // of 64,000 bytes.
            if (rng() % 3 == 0)
                AppendText(b, rng, 16384);
            else
                AppendPicture(b, rng, 320, 200);
        }
        b.resize(kCorpusBytes);
        Bytes packed(b.size());
        // LzssEncode returns the length it wrote, and the buffer is cut to that length.
        packed.resize(LzssEncode(b.data(), packed.data(), b.size()));
        Corpus c;
        c.name = "synthetic";
        AddMember(c, std::move(b), std::move(packed));
        return c;
    }();
    return corpus;
}

uint32_t LoadLE32(const uint8_t* p) {
    return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

// The packed members of an archive: the directory is the file's last 276 x count bytes, the count
// stands behind the 256-byte header.
const Corpus& ArchiveMembers() {
    static const Corpus corpus = [] {
        Corpus c;
        c.name = "archive";
        const char* env = std::getenv("VELUNOR_BENCH_ARCHIVE");
        // Without the environment variable the demo archive is read. A file that can't be opened
        // yields an empty vector, which the size check below catches.
        std::string path = env ? env : std::string(VELUNOR_DEMO_DIR) + "/qor1.quv";
        std::ifstream f(path, std::ios::binary);
        Bytes file((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
        // 260 is the 256-byte header plus the 4-byte member count; a shorter file has no count to
        // read.
        if (file.size() < 260) {
            c.error = "no archive at " + path + " (build the demo_data target)";
            return c;
        }
        uint64_t count = LoadLE32(file.data() + 256);
        // The count is widened to 64 bits so that count * 276 cannot wrap. Ten members need at
        // least 2760 + 260 = 3020 bytes.
        if (count * 276 + 260 > file.size()) {
            c.error = "not an archive: " + path;
            return c;
        }
        const uint8_t* dir = file.data() + file.size() - count * 276;
        for (uint64_t i = 0; i < count; ++i) {
            // The four little-endian words of an entry begin 260 bytes into its 276-byte record.
            const uint8_t* e = dir + i * 276 + 260;
            uint32_t method = LoadLE32(e), size = LoadLE32(e + 4), packed = LoadLE32(e + 8),
                     offset = LoadLE32(e + 12);
            // Entries without bit 4 in their method are skipped, and so are entries whose packed
            // bytes would run past the end of the file.
            if ((method & 4) == 0 || uint64_t{offset} + packed > file.size())
                continue;  // stored as it is
            Bytes stream(file.begin() + offset, file.begin() + offset + packed);
            Bytes plain(size);
            // The plain bytes come from LzssDecode, so on this corpus the decode check tests
            // repeatability. The encode check compares against the stream the archive really
            // stores.
            LzssDecode(stream.data(), plain.data(), stream.size(), plain.size());
            AddMember(c, std::move(plain), std::move(stream));
        }
        if (c.members.empty())
            c.error = "no packed members in " + path;
        return c;
    }();
    return corpus;
}

const Corpus& Pick(int which) {
    // Argument 0 selects the synthetic corpus; any other value selects the archive members.
    return which == 0 ? Synthetic() : ArchiveMembers();
}

void Report(benchmark::State& state, const Corpus& c, size_t packedBytes) {
    // Throughput always counts plain bytes, so decode, inflate and encode rates share one scale.
    // The "packed" counter is a ratio: 1 MiB packed from 4 MiB shows as 0.25.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * c.plainBytes));
    state.counters["packed"] = static_cast<double>(packedBytes) / static_cast<double>(c.plainBytes);
    state.SetLabel(c.name);
}

void BM_LzssDecode(benchmark::State& state) {
    const Corpus& c = Pick(static_cast<int>(state.range(0)));
    if (!c.error.empty())
        return state.SkipWithError(c.error.c_str());
    std::vector<Bytes> out;
    // Output buffers are allocated once, before timing, each sized to its member's plain length.
    for (const Member& m : c.members) out.emplace_back(m.plain.size());
    for (auto _ : state) {
        for (size_t i = 0; i < c.members.size(); ++i) {
            const Bytes& s = c.members[i].lzss;
            // DoNotOptimize keeps each call from being removed. ClobberMemory after each pass
            // makes the writes into out count as done.
            benchmark::DoNotOptimize(LzssDecode(s.data(), out[i].data(), s.size(), out[i].size()));
        }
        benchmark::ClobberMemory();
    }
    // The comparison runs once after timing, on the output of the last pass.
    for (size_t i = 0; i < c.members.size(); ++i)
        if (out[i] != c.members[i].plain)
            return state.SkipWithError("LZSS round trip differs");
    Report(state, c, c.lzssBytes);
}
BENCHMARK(BM_LzssDecode)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// range(0): the corpus; range(1): the zlib level the streams were made at (6 or 1).
void BM_ZlibInflate(benchmark::State& state) {
    const Corpus& c = Pick(static_cast<int>(state.range(0)));
    // A second argument of 1 selects the level-1 streams; 6 selects the default-level ones.
    const bool fast = state.range(1) == 1;
    if (!c.error.empty())
        return state.SkipWithError(c.error.c_str());
    std::vector<Bytes> out;
    for (const Member& m : c.members) out.emplace_back(m.plain.size());
    for (auto _ : state) {
        for (size_t i = 0; i < c.members.size(); ++i) {
            const Bytes& s = fast ? c.members[i].zlib1 : c.members[i].zlib;
            // len is reset before every call because uncompress overwrites it with the length it
            // produced.
            uLongf len = static_cast<uLongf>(out[i].size());
            benchmark::DoNotOptimize(uncompress(out[i].data(), &len, s.data(), static_cast<uLong>(s.size())));
        }
        benchmark::ClobberMemory();
    }
    for (size_t i = 0; i < c.members.size(); ++i)
        if (out[i] != c.members[i].plain)
            return state.SkipWithError("zlib round trip differs");
    Report(state, c, fast ? c.zlib1Bytes : c.zlibBytes);
}
// The product gives four runs: corpus 0 and corpus 1, each with level-6 and level-1 streams.
BENCHMARK(BM_ZlibInflate)->ArgsProduct({{0, 1}, {6, 1}})->Unit(benchmark::kMillisecond);

void BM_LzssEncode(benchmark::State& state) {
    const Corpus& c = Pick(static_cast<int>(state.range(0)));
    if (!c.error.empty())
        return state.SkipWithError(c.error.c_str());
    std::vector<Bytes> out;
    for (const Member& m : c.members) out.emplace_back(m.plain.size());
    // Holds the lengths from the last timed pass for the check that follows.
    std::vector<size_t> lengths(c.members.size());
    for (auto _ : state) {
        for (size_t i = 0; i < c.members.size(); ++i) {
            const Bytes& p = c.members[i].plain;
            lengths[i] = LzssEncode(p.data(), out[i].data(), p.size());
        }
        benchmark::ClobberMemory();
    }
    // The archive's bytes must not change.
    for (size_t i = 0; i < c.members.size(); ++i) {
        // out was sized to the plain length, so it is trimmed to the encoded length first. Any
        // difference in length or content then fails the run.
        out[i].resize(lengths[i]);
        if (out[i] != c.members[i].lzss)
            return state.SkipWithError("packing gives other bytes than the archive holds");
    }
    Report(state, c, c.lzssBytes);
}
// Each encode run takes at least 0.5 s of measuring.
BENCHMARK(BM_LzssEncode)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(0.5);

// Keeps each run's bytes per second, to print the ratios after the table.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    // The console table prints first. Then the bytes_per_second counter of each run without an
    // error is stored under its benchmark name; a later run with the same name replaces it.
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            if (r.error_occurred)
                continue;
            auto it = r.counters.find("bytes_per_second");
            if (it != r.counters.end())
                rates_[r.benchmark_name()] = it->second;
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        // "0" and "1" are the corpus arguments as they appear in the benchmark names.
        for (const char* corpus : {"0", "1"}) {
            std::string name = corpus[0] == '0' ? "synthetic corpus" : "archive members";
            // A run that failed or never ran gives 0, and every printf whose rate is 0 is skipped.
            double lzss = Rate("BM_LzssDecode/", corpus), enc = Rate("BM_LzssEncode/", corpus);
            // The level is appended because the inflate runs carry two arguments.
            double zlib = Rate("BM_ZlibInflate/", std::string(corpus) + "/6");
            double zlib1 = Rate("BM_ZlibInflate/", std::string(corpus) + "/1");
            if (lzss > 0 && zlib > 0)
                std::printf("%s: LzssDecode / zlib inflate (level 6) throughput = %.2f (goal >= 1.3)\n",
                            name.c_str(), lzss / zlib);
            if (lzss > 0 && zlib1 > 0)
                std::printf("%s: LzssDecode / zlib inflate (level 1, the floor) throughput = %.2f\n",
                            name.c_str(), lzss / zlib1);
            if (enc > 0)
                std::printf("%s: LzssEncode %.1f MB/s (goal >= 100)\n", name.c_str(), enc / 1e6);
        }
    }

  private:
    double Rate(const std::string& prefix, const std::string& arg) const {
        // The map is searched in its sorted order, and the first name that starts with prefix +
        // arg wins. So "BM_ZlibInflate/" with "0/1" finds only the level-1 run on corpus 0.
        for (const auto& [name, rate] : rates_)
            if (name.rfind(prefix + arg, 0) == 0)
                return rate;
        return 0;
    }
    std::map<std::string, double> rates_;
};

}  // namespace

// Runs the benchmarks the flags select through RatioReporter, so the ratios print after the usual
// table.
int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
