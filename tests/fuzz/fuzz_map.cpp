// Any bytes as the three map files, a town's tile sheet and its overview, found by the game's own names
// as stored members, packed members (a map file) or plain files: the field's set-up loads the town's map and
// draws the view, the walker moves and the view is drawn again, the overview is shown, and the walk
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

// The demo's tile sheets hold 160 tiles, while a cell names any of 1,024: most cells of an input's map
// fell outside them, and each such blit's error line (formatted, converted, dropped by the quiet host)
// was a third of an input's time. The sheets the inputs draw with when they bring none are the demo's
// repeated down to every tile number; an input's own sheet, of any size, still takes the refused
// blits' path.
fuzz::Bytes EveryTileSheet(const char* name) {
    fuzz::Bytes bmp;
    FilexHandle h;
    if (FilexOpen(name, &h, kOpenReadOnly) == kFileOk) {
        bmp.resize(static_cast<size_t>(h.size));
        if (FilexRead(&h, bmp.data(), static_cast<int>(bmp.size())) != static_cast<int>(bmp.size()))
            bmp.clear();
        FilexClose(&h);
    }
    auto le32 = [&bmp](size_t at) {
        return bmp[at] | bmp[at + 1] << 8 | bmp[at + 2] << 16 | static_cast<uint32_t>(bmp[at + 3]) << 24;
    };
    if (bmp.size() < 54 || (bmp[28] | bmp[29] << 8) != 8)
        fuzz::Fail(kTarget, "a demo tile sheet is not an 8-bit picture");
    const uint32_t w = le32(18), h0 = le32(22), bits = le32(10);
    const uint32_t pitch = (w + 3) & ~3u;
    const uint32_t tiles = kMapTileMask + 1u, perRow = w / 16;
    const uint32_t rows = (tiles + perRow - 1) / perRow * 16;
    if (perRow == 0 || h0 % 16 != 0 || h0 == 0 || rows <= h0 || bits + size_t{pitch} * h0 > bmp.size())
        fuzz::Fail(kTarget, "a demo tile sheet is not whole rows of 16 x 16 tiles");
    // Bottom-up rows: the new sheet's row y (from the top) is the old sheet's row y % h0.
    fuzz::Bytes out(bmp.begin(), bmp.begin() + bits);
    for (uint32_t i = 0; i < rows; ++i) {
        const uint32_t y = (rows - 1 - i) % h0;
        const auto* row = bmp.data() + bits + size_t{pitch} * (h0 - 1 - y);
        out.insert(out.end(), row, row + pitch);
    }
    fuzz::PutLe32At(out, 2, static_cast<uint32_t>(out.size()));
    fuzz::PutLe32At(out, 22, rows);
    fuzz::PutLe32At(out, 34, pitch * rows);
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::SetUpScreen(kTarget, true);
    std::vector<fuzz::File> sheets;
    for (const char* name : TileSheetFiles) sheets.push_back({name, EveryTileSheet(name)});
    if (CloseArchive(fuzz::g_GameArchive.c_str()) != kFileOk)
        fuzz::Fail(kTarget, "the demo archive does not close");
    {
        fuzz::Stage stage(sheets, fuzz::Where::kPlain);
        for (int i = 0; i < 2; ++i) {
            delete g_TileSheets[i];
            g_TileSheets[i] = new CPicture(TileSheetFiles[i]);
            g_TileSheets[i]->SetTileSize(16, 16);
        }
    }
    for (int i = 0; i < 2; ++i) {
        g_DemoSheets[i] = g_TileSheets[i];
        g_DemoOverviews[i] = g_MapOverviews[i];
    }
    return 0;
}

// Input: where the files lie (and, in an archive of packed members, which map file is packed), which
// pictures come from the input (bit 0 the sheet, bit 1 the overview, bit 2 the second town; bit 3:
// with no sheet of the input's, a row of the view is drawn with the demo's), the walker's start and its next
// place, the joined map's view origin, then the pieces behind 16-bit lengths: the three map files,
// the sheet, the overview.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 7)
        return 0;
    fuzz::Pieces in(data, size);
    const uint8_t whereBits = in.Byte();
    const fuzz::Where where = fuzz::WhereFrom(whereBits);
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
    // In an archive of packed members one of the map files is packed: the map files are read alike,
    // and packing the three maps of every input (mostly their changed pieces, new to the packer's
    // cache) was half of an input's time. The pictures are stored: the picture target reads them
    // packed through the same loaders, and packing an input's new sheet or overview here was a tenth
    // of this target's time.
    for (size_t i = 0; i < files.size(); ++i) files[i].pack = i == whereBits / 3 % kMapFileCount;

    const size_t blocks = QuvLiveBlocks();
    {
        fuzz::Stage stage(files, where);
        // The set-up's two whole views walk every cell without blitting, as the draws after them do.
        // An input's own sheet then blits one whole view (the set-up's second view blits the same
        // tiles to the same places on the other page), and with bit 3 the demo's sheet blits one row
        // of it: that sheet holds every tile number, so no cell can make its blits fail, and its
        // whole views were most of the fuzzer's time and told it nothing new.
        CPicture* ownSheet = nullptr;
        if (use & 1) {
            ownSheet = new CPicture(TileSheetFiles[town]);
            ownSheet->SetTileSize(16, 16);
        }
        g_TileSheets[town] = nullptr;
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
        if (ownSheet) {
            g_TileSheet = ownSheet;
            InvalidateDrawnOrigins();
            DrawMapView(kMapPitch);
        } else if (use & 8) {
            g_TileSheet = g_DemoSheets[town];
            const int r = start.y % kViewRows;
            for (int c = 0; c < kViewColumns; ++c)
                DrawMapTile(MapCellValue(static_cast<int>(g_ViewOrigin.x) + c, g_ViewOrigin.y + r),
                            static_cast<PackedPos>(8 + 2 * c + 1280 * r));
        }
        // The draws after it walk the cells and their changes with no sheet to blit from: every draw
        // blits through the one PageBltTile, and the blits of the four draws after the set-up were a
        // quarter of an input's time.
        g_TileSheet = nullptr;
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

        delete ownSheet;
        g_TileSheets[town] = g_DemoSheets[town];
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
