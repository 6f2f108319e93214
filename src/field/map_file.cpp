// The map files, the map buffer and the tile-map view over it.
#include <cstring>
#include <memory>
#include <new>

#include "display/debug.h"
#include "field/field.h"
#include "filemgr/filemgr.h"
#include "platform/win32/codepage.h"
#include "script/script.h"
#include "frame/frame.h"

const char* const MapFileTable[kMapFileCount] = {"qor1_1.map", "qor1_2.map", "qor1_3.map"};

// An out-of-range n leaves g_MapCells as it was. With no map buffer, g_MapCells becomes that null
// buffer and MapCellValue then reads 0 everywhere.
void LoadMapFile(int n) {
    if (n < 0 || n >= kMapFileCount) {
        DebugPrint("LoadMapFile: no map file %d", n);
        return;
    }
    if (g_MapBuffer)
        LoadFileToBuffer(MapFileTable[n], g_MapBuffer, kMapReadLimit);
    g_MapCells = g_MapBuffer;
}

// Only bit 0 of i counts: i = 3 picks tile sheet 1 and qor1_2.map.
void SelectMapSet(int i) {
    g_TileSheet = g_TileSheets[i & 1];
    LoadMapFile(i & 1);
}

// All three files are read into temp before anything is written, so a failed open leaves
// g_MapBuffer unchanged.
void LoadMergedMap() {
    if (!g_MapBuffer)
        return;
    std::unique_ptr<uint8_t[]> temp(new (std::nothrow) uint8_t[kMapBufferBytes]);
    if (!temp) {
        ReportError(kErrOutOfMemory);
        return;
    }
    // Read order and offsets: the first town at 0, the second at 16,000, the country between at 8,000.
    struct Member {
        const char* name;
        size_t offset;
    } members[] = {{"QOR1_1.MAP", 0}, {"QOR1_2.MAP", 16000}, {"QOR1_3.MAP", 8000}};
    for (const Member& m : members) {
        FilexHandle f;
        if (FilexOpen(m.name, &f, kOpenReadOnly) != kFileOk) {
            static const std::string fmt = codepage::Utf8ToCp950("載入 %s 時失敗");
            DebugPrint(fmt.c_str(), m.name);
            ReportError(kErrFileOpen);
            return;
        }
        FilexRead(&f, temp.get() + m.offset, static_cast<int>(kMapFileBytes));
        FilexClose(&f);
    }
    auto* out = reinterpret_cast<uint8_t*>(g_MapBuffer);
    // Each merged row lays the same row of the first town, the country and the second town side by
    // side, left to right, at kMapPitch bytes each.
    for (int r = 0; r < kMapRows; ++r) {
        std::memcpy(out + kMergedMapPitch * r, temp.get() + kMapPitch * r, kMapPitch);
        std::memcpy(out + kMergedMapPitch * r + kMapPitch, temp.get() + 8000 + kMapPitch * r, kMapPitch);
        std::memcpy(out + kMergedMapPitch * r + 2 * kMapPitch, temp.get() + 16000 + kMapPitch * r, kMapPitch);
    }
}

// Returns 0 outside the map or before any map is set, and the walk reads 0 as impassable.
MapCell MapCellValue(int column, int row) {
    if (!g_MapCells || column < 0 || column >= kMapColumns || row < 0 || row >= kMapRows)
        return 0;
    return g_MapCells[row * kMapColumns + column];
}

// The foot cell is column x / 2 and row (y + 3) / 2, with the dropped halves kept as odd flags.
// Walker (21, 40) gives column 10, row 21, both odd, and `right` is column 11.
FootCell MapCellAt(int x, int y) {
    FootCell f;
    f.column = x >> 1;
    f.row = (y + 3) >> 1;
    f.xOdd = (x & 1) != 0;
    f.yOdd = ((y + 3) & 1) != 0;
    f.cell = MapCellValue(f.column, f.row);
    f.right = MapCellValue(f.column + 1, f.row);
    return f;
}

// pos packs row * 80 + byte column, so the tile lands at pixel x (pos % 80) * 8 and y pos / 80.
// Every call is counted, even with no tile sheet.
void DrawMapSheetTile(int n, PackedPos pos) {
    ++g_MapTilesDrawn;
    if (g_TileSheet)
        g_TileSheet->PageBltTile(static_cast<DWORD>((pos % 80) * 8), static_cast<DWORD>(pos / 80),
                                 static_cast<DWORD>(n));
}

void DrawMapTile(MapCell cell, PackedPos pos) {
    DrawMapSheetTile(cell & kMapTileMask, pos);
}

namespace {

// Row r of the window at origin (ox, oy), its cells in a row of the buffer at `pitch` bytes a row;
// cells the buffer does not hold read as 0. A row the buffer holds whole (every row of a view in
// range) is one copy rather than a cell-by-cell bounds check.
void WindowRow(uint32_t ox, uint32_t oy, int r, int pitch, MapCell (&out)[kViewColumns]) {
    // The index is computed in 64 bits so a large origin cannot wrap. The fast path needs the
    // whole row inside the buffer.
    const uint64_t first = (static_cast<uint64_t>(oy) + r) * static_cast<uint64_t>(pitch / 2) + ox;
    if (g_MapCells && first <= kMapBufferCells - kViewColumns) {
        std::memcpy(out, g_MapCells + first, sizeof out);
        return;
    }
    for (int c = 0; c < kViewColumns; ++c) {
        const uint64_t index = first + static_cast<uint64_t>(c);
        out[c] = g_MapCells && index < kMapBufferCells ? g_MapCells[index] : 0;
    }
}

}  // namespace

// Draws to the hidden page, comparing against the origin that page last showed. An invalid origin
// redraws every tile; otherwise only cells whose value changed are drawn. Tile c of row r goes to
// 8 + 2c + 1280r, so tiles are 16 pixels square and the view starts 64 pixels in: c = 3, r = 2
// gives 2574, pixel (112, 32).
void DrawMapView(int pitch) {
    DrawOnHiddenPage();
    ViewOrigin& drawn = g_DrawnOrigin[g_DrawPage & 1];
    const bool full = (drawn.x & 0xFFFF) == kOriginInvalidX;
    MapCell now[kViewColumns], was[kViewColumns];
    for (int r = 0; r < kViewRows; ++r) {
        WindowRow(g_ViewOrigin.x, g_ViewOrigin.y, r, pitch, now);
        if (full) {
            for (int c = 0; c < kViewColumns; ++c) DrawMapTile(now[c], 8 + 2 * c + 1280 * r);
            continue;
        }
        WindowRow(drawn.x, drawn.y, r, pitch, was);
        for (int c = 0; c < kViewColumns; ++c)
            if (now[c] != was[c])
                DrawMapTile(now[c], 8 + 2 * c + 1280 * r);
    }
    drawn = g_ViewOrigin;
    // Bit 0 is what CommitStep tests to shift the trail, and RefreshMapView clears it after its
    // own redraw.
    g_ViewRendered |= 1;
}

void InvalidateDrawnOrigins() {
    for (ViewOrigin& o : g_DrawnOrigin) o = {kOriginInvalidX, kOriginInvalidY};
}

// Keeps the walker centred where it can. x below 32 keeps the origin at 0, x from 128 pins it at
// 96, and otherwise the origin is x - 32 with the marker at column 40. Walker (70, 50) gives ox 38
// and column 40; oy is 31, which is odd, so origin y is 15 and the row is 20.
void ComputeScroll() {
    const int x = g_WalkerPos.x, y = g_WalkerPos.y;
    int ox, col, oy, row;
    if (x < 32) {
        ox = 0;
        col = x + 8;
    } else if (x >= 128) {
        ox = 96;
        col = x - 88;
    } else {
        ox = x - 32;
        col = 40;
    }
    if (y < 19) {
        oy = 0;
        row = y;
    } else if (y >= 81) {
        oy = 62;
        row = y - 62;
    } else {
        oy = y - 19;
        row = 19;
    }
    // The window moves in whole cells; an odd half-tile origin puts the marker one unit further on.
    g_ViewOrigin.x = static_cast<uint32_t>(ox / 2);
    g_ViewOrigin.y = static_cast<uint8_t>(oy / 2);
    col += ox & 1;
    row += oy & 1;
    g_PlayerCell = {static_cast<uint8_t>(col), static_cast<uint8_t>(row)};

    // Bit 7 of the newest facing entry puts the six trail cells left of the marker, otherwise
    // right, at 1, 2, 3, 3, 3, 3 cells out. The bit is cleared afterwards.
    const bool left = (g_FacingHistory[0] & 0x80) != 0;
    static const int kTrail[6] = {1, 2, 3, 3, 3, 3};
    for (int i = 0; i < 6; ++i)
        g_CellHistory[i] = {static_cast<uint8_t>(col + (left ? -kTrail[i] : kTrail[i])),
                            static_cast<uint8_t>(row)};
    if (!left)
        for (int i = 1; i < 6; ++i) g_FacingHistory[i] = g_FacingHistory[0];
    g_FacingHistory[0] &= 0x7F;
}

// Redraws only when the two pages show different origins, bringing the hidden page level. It then
// clears bit 0 so CommitStep does not take this catch-up for a scroll.
void RefreshMapView() {
    if (g_DrawnOrigin[0].x != g_DrawnOrigin[1].x || g_DrawnOrigin[0].y != g_DrawnOrigin[1].y) {
        DrawMapView(kMapPitch);
        g_ViewRendered &= ~1u;
    }
}

void DrawMapOverview(int i) {
    if (CPicture* p = g_MapOverviews[i & 1])
        p->PageBlt(0, 0);
}
