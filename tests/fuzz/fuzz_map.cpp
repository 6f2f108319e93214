// Any bytes as the three map files, a town's tile sheet and its overview, found by the game's own names
// as stored members, packed members or plain files: the field's set-up loads the town's map and draws
// the view, the walker moves and the view is drawn again, the overview is shown, and the walk
// sequence's joined map is loaded and drawn across its width. A map load never reads more than its
// limit into the map buffer nor writes past it, a short file leaves the rest of the buffer as it was,
// and every draw stays inside the pages and the sheets.
#include <cstring>
#include <vector>

#include "field/field.h"
#include "fuzz_files.h"
#include "memory/memory.h"
#include "script/script.h"
#include "scenes/scenes.h"

namespace {

constexpr const char* kTarget = "map";
constexpr uint8_t kStale = 0x5A;
// Story flag 0x1000: the field's set-up plays no music (the disc player has nothing to do here).
constexpr uint32_t kNoFieldMusic = 0x1000;

CPicture* g_DemoSheets[2] = {};
CPicture* g_DemoOverviews[2] = {};

// By blocks against a stale copy: a loop over every byte was a twentieth of an input's time under the
// coverage hooks.
void CheckRest(size_t from, const char* what) {
    static const std::vector<uint8_t> stale(kMapBufferBytes, kStale);
    const auto* b = reinterpret_cast<const uint8_t*>(g_MapBuffer);
    if (from < kMapBufferBytes && std::memcmp(b + from, stale.data(), kMapBufferBytes - from) != 0)
        fuzz::Fail(kTarget, what);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::SetUpScreen(kTarget, false);
    for (int i = 0; i < 2; ++i) {
        g_DemoSheets[i] = g_TileSheets[i];
        g_DemoOverviews[i] = g_MapOverviews[i];
    }
    return 0;
}

// Input: where the files lie, which pictures come from the input (bit 0 the sheet, bit 1 the
// overview, bit 2 the second town), the walker's start and its next place, the joined map's view
// origin, then the pieces behind 16-bit lengths: the three map files, the sheet, the overview.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 7)
        return 0;
    fuzz::Pieces in(data, size);
    const fuzz::Where where = fuzz::WhereFrom(in.Byte());
    const uint8_t use = in.Byte();
    const WalkerPos start = {static_cast<uint8_t>(in.Byte() % (kWalkerMaxX + 1)),
                             static_cast<uint8_t>(in.Byte() % (kWalkerMaxY + 1))};
    const WalkerPos next = {static_cast<uint8_t>(in.Byte() % (kWalkerMaxX + 1)), start.y};
    const uint8_t joinedX = in.Byte();
    const int town = (use >> 2) & 1;
    std::vector<fuzz::File> files;
    for (int m = 0; m < kMapFileCount; ++m) files.push_back({MapFileTable[m], in.Next()});
    fuzz::Bytes sheet = in.Next();
    fuzz::Bytes overview = in.Next();
    if (use & 1)
        files.push_back({TileSheetFiles[town], sheet});
    if (use & 2)
        files.push_back({MapOverviewFiles[town], overview});

    const size_t blocks = QuvLiveBlocks();
    {
        fuzz::Stage stage(files, where);
        if (use & 1) {
            g_TileSheets[town] = new CPicture(TileSheetFiles[town]);
            g_TileSheets[town]->SetTileSize(16, 16);
        }
        if (use & 2)
            g_MapOverviews[town] = new CPicture(MapOverviewFiles[town]);

        std::memset(g_MapBuffer, kStale, kMapBufferBytes);
        std::memset(&g_SaveBlock, 0, sizeof g_SaveBlock);
        g_SaveBlock.StoryFlags[0] = town ? kFlagSecondMap : 0;
        g_SaveBlock.StoryFlags[0] |= kNoFieldMusic;
        g_WalkerFlags = 1;
        g_WalkerPos = start;
        InvalidateDrawnOrigins();
        SetUpField();
        fuzz::Check(g_MapCells == g_MapBuffer, kTarget, "the view does not read the map buffer");
        CheckRest(std::min<size_t>(files[town].bytes.size(), kMapReadLimit),
                  "a map load wrote past what its file holds");
        g_WalkerPos = next;
        ComputeScroll();
        DrawMapView(kMapPitch);
        RefreshMapView();
        if (use & 2)
            DrawMapOverview(town);

        std::memset(g_MapBuffer, kStale, kMapBufferBytes);
        LoadMergedMap();
        g_ViewOrigin = {static_cast<uint32_t>(joinedX % 200), static_cast<uint8_t>(start.y / 2)};
        InvalidateDrawnOrigins();
        DrawMapView(kMergedMapPitch);
        g_ViewOrigin.x = (g_ViewOrigin.x + 7) % 200;
        DrawMapView(kMergedMapPitch);

        if (use & 1) {
            delete g_TileSheets[town];
            g_TileSheets[town] = g_DemoSheets[town];
        }
        if (use & 2) {
            delete g_MapOverviews[town];
            g_MapOverviews[town] = g_DemoOverviews[town];
        }
        g_TileSheet = nullptr;
        InvalidateDrawnOrigins();
    }
    fuzz::Check(QuvLiveBlocks() == blocks, kTarget, "a picture's block outlived its object");
    return 0;
}
