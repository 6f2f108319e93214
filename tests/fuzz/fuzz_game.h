// What the two script fuzzers share: the game's screen and data set up as the frame loop has them
// when a script runs, and a heap that runs out after a few blocks per input.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "filemgr/filemgr.h"
#include "filemgr/lzss.h"
#include "fuzz_common.h"
#include "graphics/anim.h"
#include "graphics/graphics.h"
#include "platform/crt/io.h"
#include "platform/win32/sched.h"
#include "shell/app.h"
#include "shell/shell.h"
#include "shell/shell_calls.h"

namespace fuzz {

[[noreturn]] inline void Fail(const char* target, const char* what) {
    std::fprintf(stderr, "%s: %s\n", target, what);
    std::abort();
}

// Ticks of the timer one input may still let pass one by one (InputBounds sets it).
inline int g_TicksLeft = 0;

// The demo data set with its screen-sized pictures cut to their top rows (full width): a script loads
// and frees such pictures every few instructions, and under the sanitizers the bytes of a 640 x 400
// picture (each allocation filled, decoded, copied to its surface) were most of an input's cost. Every
// loader, decoder and copy still runs, over real, smaller pictures; sheets, sprites and the smaller
// pictures are as the demo has them, but for the title menu's buttons, which keep their first row of
// tiles: the save target builds the menu for every input and draws only its buttons' first tiles
// (nothing clicks them), and their 540 x 192 pictures were a tenth of its time.
constexpr int32_t kCutPictureArea = 480 * 400;  // the first size cut: the backgrounds and the stills
constexpr int32_t kCutPictureRows = 40;
constexpr int32_t kButtonTileRows = 48;  // the tiles' height the title menu sets

inline void PutLe32At(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// An 8-bit BMP of at least `minArea` pixels and more than `rows` rows keeps its top `rows` rows;
// anything else gives an empty result.
inline std::vector<uint8_t> CutPicture(const uint8_t* f, size_t size, int32_t rows, int32_t minArea) {
    auto le32 = [f](size_t at) {
        return f[at] | f[at + 1] << 8 | f[at + 2] << 16 | static_cast<uint32_t>(f[at + 3]) << 24;
    };
    if (size < 54 || f[0] != 'B' || f[1] != 'M' || le32(14) != 40 || (f[28] | f[29] << 8) != 8)
        return {};
    const auto w = static_cast<int32_t>(le32(18));
    const auto h = static_cast<int32_t>(le32(22));
    const uint32_t bits = le32(10);
    const size_t pitch = (static_cast<size_t>(w) + 3) & ~size_t{3};
    if (w <= 0 || h <= rows || int64_t{w} * h < minArea || bits + pitch * h > size)
        return {};
    // Bottom-up rows: the top ones are the last in the file.
    std::vector<uint8_t> out(f, f + bits);
    out.insert(out.end(), f + bits + pitch * (h - rows), f + bits + pitch * h);
    PutLe32At(out, 2, static_cast<uint32_t>(out.size()));
    PutLe32At(out, 22, static_cast<uint32_t>(rows));
    PutLe32At(out, 34, static_cast<uint32_t>(pitch * rows));
    return out;
}

// Writes the demo archive with its large pictures cut (CutPicture) to `path`, and every picture stored
// whole rather than packed: the screens an input passes through load the same pictures again for every
// input, and decoding their trusted streams under the sanitizers was a third of the save target's
// time. The packed-read path stays under the inputs' own packed members (fuzz_files.h) and the
// codec's own targets. The other members are copied as stored, packed ones still packed.
inline bool WriteCutDemoArchive(const char* demo, const std::string& path) {
    Archive* a = nullptr;
    if (OpenArchive(demo, &a) != kFileOk || !a)
        return false;
    std::vector<ArchiveEntry> dir(a->directory, a->directory + a->count);
    std::vector<uint8_t> out(kArchiveDataStart);
    bool ok = crt::ReadAt(a->fd, out.data(), out.size(), 0) == out.size();
    for (ArchiveEntry& e : dir) {
        if (!ok)
            break;
        std::vector<uint8_t> picture;
        const std::string name(e.name, strnlen(e.name, sizeof e.name));
        FilexHandle h;
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".BMP") == 0 &&
            FilexOpen(e.name, &h, kOpenReadOnly) == kFileOk) {
            picture.resize(e.size);
            if (FilexRead(&h, picture.data(), static_cast<int>(e.size)) != static_cast<int>(e.size))
                picture.clear();
            FilexClose(&h);
            const bool button =
                name.size() == 10 && name.compare(0, 5, "MENUE") == 0 && name[5] >= '2' && name[5] <= '5';
            std::vector<uint8_t> cut =
                button ? CutPicture(picture.data(), picture.size(), kButtonTileRows, 0)
                       : CutPicture(picture.data(), picture.size(), kCutPictureRows, kCutPictureArea);
            if (!cut.empty())
                picture.swap(cut);
        }
        const size_t at = out.size();
        if (picture.empty()) {
            out.resize(at + e.packedSize);
            ok = crt::ReadAt(a->fd, out.data() + at, e.packedSize, e.offset) == e.packedSize;
        } else {
            out.insert(out.end(), picture.begin(), picture.end());
            e.method = kMethodStored;
            e.size = static_cast<uint32_t>(picture.size());
            e.packedSize = e.size;
        }
        e.offset = static_cast<uint32_t>(at);
    }
    CloseArchive(demo);
    if (!ok)
        return false;
    for (const ArchiveEntry& e : dir) {
        const auto* b = reinterpret_cast<const uint8_t*>(&e);
        out.insert(out.end(), b, b + sizeof e);
    }
    FILE* o = std::fopen(path.c_str(), "wb");
    if (!o)
        return false;
    const bool written = std::fwrite(out.data(), 1, out.size(), o) == out.size();
    return std::fclose(o) == 0 && written;
}

// The archive the targets play from (WriteCutDemoArchive): made once per demo archive, beside it in
// the build folder, named by the demo archive's size and time so a rebuilt demo gets a new one (and by
// the cut's own number, raised when what it cuts changes); a process that finds none writes its own and
// renames it into place.
inline std::string GameArchive(const char* target) {
    const char* demo = VELUNOR_BIN_DIR "/demo/qor1.quv";
    struct stat st;
    if (::stat(demo, &st) != 0)
        Fail(target, "no demo archive (build demo_data first)");
    const std::string path = std::string(VELUNOR_BIN_DIR "/fuzz-demo-cut2-") + std::to_string(st.st_size) +
                             "-" + std::to_string(st.st_mtim.tv_sec) + "." +
                             std::to_string(st.st_mtim.tv_nsec) + ".quv";
    if (::access(path.c_str(), R_OK) == 0)
        return path;
    const std::string mine = path + "." + std::to_string(::getpid());
    if (!WriteCutDemoArchive(demo, mine) || std::rename(mine.c_str(), path.c_str()) != 0) {
        std::remove(mine.c_str());
        Fail(target, "the fuzzers' copy of the demo archive cannot be written");
    }
    // The copies of earlier demo archives go (a process still playing one keeps it open until it ends).
    namespace fs = std::filesystem;
    const std::string kept = fs::path(path).filename().string();
    std::error_code ec;
    for (fs::directory_iterator it(VELUNOR_BIN_DIR, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name != kept && name.rfind("fuzz-demo-", 0) == 0 && name.size() > 4 &&
            name.compare(name.size() - 4, 4, ".quv") == 0) {
            std::error_code gone;
            fs::remove(it->path(), gone);
        }
    }
    return path;
}

// The archive opened by SetUpGame.
inline std::string g_GameArchive;

// The display and the pages up, the demo archive open, the virtual clock in place of the real one.
// Frames are not shown: presenting copies nothing and stands for one tick of the timer, so the waits
// inside instructions end without a timer thread to hand the clock to. Once an input has used up its
// ticks, every present lets all the countdowns run out at once: a script's wait of 65,535 ticks
// (legal, some seventeen minutes of play) would otherwise cost the fuzzer ten seconds.
inline void SetUpGame(const char* target) {
    sched::UseVirtualClock();
    SetUp();
    RegisterShellResources();
    g_GameArchive = GameArchive(target);
    if (OpenArchive(g_GameArchive.c_str()) != kFileOk)
        Fail(target, "the demo archive does not open (build demo_data first)");
    g_ShellCalls = DefaultShellCalls();
    g_ShellCalls.PresentShownPage = [] {
        const bool oneTick = g_TicksLeft > 0;
        if (oneTick)
            --g_TicksLeft;
        for (auto& c : g_CountdownTimers) {
            if (oneTick)
                DecrementIfNonzero(c);
            else
                c = 0;
        }
        for (int ch = 0; ch < kAnimChannelCount; ++ch) AnimTickCountdown(ch);
    };
    g_ShellCalls.DrawCursorSprite = [](int, int) {};
    g_ShellCalls.DDFlip = [] { return 0; };
    if (SetUpDisplay(reinterpret_cast<HWND>(static_cast<uintptr_t>(0x1234)), 1, 1, 1, 0, 0) != 1 ||
        CreatePages() != 1 || CreateLayers() != 1 || CreateTextPlane() != 1 || LoadSharedImages() != 1)
        Fail(target, "the game's screen cannot be set up");
    RestorePalette();
    g_GameRunning = 1;
    g_WindowActive = 1;
}

// Every layer lets go of the picture it owns (at most one layer owns a picture; the others only show
// it), as the layers' next loads would; the save-unders stay. An input thus starts with no layer
// picture of the one before, as the first did, and ends with the heap's blocks as it found them.
inline void ReleaseLayerPictures() {
    for (int i = 0; i < kLayerCount; ++i)
        if (g_LayerOwned[i])
            delete g_LayerPictures[i];
    for (int i = 0; i < kLayerCount; ++i) {
        g_LayerPictures[i] = nullptr;
        g_LayerOwned[i] = 0;
    }
}

// What one input may ask for. Every picture, sheet and file an instruction loads takes memory-manager
// blocks: after `blocks` of them the heap is as good as exhausted for the rest of the input, so a
// circle of loads ends in the loaders' out-of-memory paths instead of decoding the same picture
// hundreds of times. After `ticks` ticks of waiting, time jumps past every countdown (SetUpGame).
class InputBounds {
  public:
    InputBounds(int blocks, int ticks) {
        QuvFailAllocations(1 << 30, blocks);
        g_TicksLeft = ticks;
    }
    ~InputBounds() { QuvFailAllocations(0); }
    InputBounds(const InputBounds&) = delete;
    InputBounds& operator=(const InputBounds&) = delete;
};

}  // namespace fuzz
