// Any bytes as a town map and a run of walks: a start position, then targets, drags and click points
// taken from the input, each walk run to its end. The walker must stay on the map and on cells it may
// stand on, and every walk must end.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "field/field.h"
#include "fuzz_common.h"
#include "shell/shell.h"

namespace {
std::vector<MapCell> g_cells(kMapBufferCells);

void Check(bool ok) {
    if (!ok)
        std::abort();
}

bool Sound() {
    const FootCell f = MapCellAt(g_WalkerPos.x, g_WalkerPos.y);
    return g_WalkerPos.x <= kWalkerMaxX && g_WalkerPos.y <= kWalkerMaxY && (f.cell & kMapPassable) &&
           (f.right & kMapPassable);
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::SetUp();
    return 0;
}

// Input: 8,000 bytes of cells (short inputs leave the rest walled), then the second-map flag, the
// start (x, y), then records of three bytes {kind, x, y}.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ResetFieldState();
    std::fill(g_cells.begin(), g_cells.end(), 0);
    std::memcpy(g_cells.data(), data, std::min(size, kMapFileBytes));
    g_MapBuffer = g_MapCells = g_cells.data();
    size_t at = std::min(size, kMapFileBytes);
    auto next = [&]() -> int { return at < size ? data[at++] : 0; };
    g_SaveBlock.StoryFlags[0] = (next() & 1) ? kFlagSecondMap : 0;
    g_WalkerPos = {static_cast<uint8_t>(next() % (kWalkerMaxX + 1)),
                   static_cast<uint8_t>(next() % (kWalkerMaxY + 1))};
    const bool startSound = Sound();
    g_WalkerFlags = 1;
    g_FieldState = kFieldWalk;
    g_SameDirSteps = static_cast<uint8_t>(next());
    g_WalkDirection = next() & 3;
    ComputeScroll();
    g_CellHistory[0] = g_PlayerCell;
    for (int records = 0; records < 16 && at + 3 <= size; ++records) {
        const int kind = next(), x = next(), y = next();
        if (kind % 3 == 0) {
            g_FieldState = (kind & 4) ? kFieldMapPicker : kFieldWalk;
            g_WalkTarget = {static_cast<uint8_t>(x), static_cast<uint8_t>(y)};
            StartWalk();
        } else {
            g_PointerX = x * 640 / 256;
            g_PointerY = y * 480 / 256;
            if (kind % 3 == 1)
                DragWalk();
            else
                SetClickTarget();
        }
        g_FieldState = kFieldWalk;
        int steps = 0;
        for (; g_Walking && steps <= kWalkStepBudget + 1; ++steps) {
            ContinueWalk();
            g_CellHistory[0] = g_PlayerCell;
            if (startSound)
                Check(Sound());
            Check(g_WalkerPos.x <= kWalkerMaxX && g_WalkerPos.y <= kWalkerMaxY);
        }
        Check(!g_Walking);
        g_CellHistory[0] = g_PlayerCell;
        if (startSound)
            Check(Sound());
    }
    g_MapBuffer = g_MapCells = nullptr;
    return 0;
}
