// Small town maps drawn as ASCII art for the field's tests, and the state a walk starts from.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "support/fake_host.h"
#include "field/field.h"
#include "script/event_mode.h"
#include "script/script.h"
#include "shell/shell.h"
#include "unit/quv_test_util.h"

namespace fieldtest {

// Whether the recording host received a line holding `utf8`.
inline bool Logged(const testhost::ScopedHost& rec, const std::string& utf8) {
    for (const auto& l : rec->lines)
        if (l.find(utf8) != std::string::npos)
            return true;
    return false;
}

// '.' passable, 'D' a door (passable entrance), 'E' an entrance that is not passable, anything else a
// wall. `art` is drawn from cell (col, row); every cell it does not cover is `fill`.
struct Art {
    std::vector<std::string> rows;
    int col = 0, row = 0;
};

inline MapCell CellFor(char c) {
    switch (c) {
        case '.':
            return kMapPassable | 1;
        case 'D':
            return kMapPassable | kMapEntrance | 2;
        case 'E':
            return kMapEntrance | 3;
        default:
            return 4;
    }
}

// The field's state and a map buffer of its own, for any test fixture.
class FieldMap {
  public:
    void PrepareField() {
        buffer_ = std::make_unique<MapCell[]>(kMapBufferCells);
        ResetScriptState();
        ResetFieldState();
        g_MapBuffer = g_MapCells = buffer_.get();
        g_GameMode = kModeField;
        g_FieldState = kFieldWalk;
        g_WalkerFlags = 1;
        g_WalkStepsLeft = kWalkStepBudget;
        g_LeftButton = g_RightButton = 0;
        for (auto& t : g_CountdownTimers) t = 0;
        Fill('.');
    }
    void ReleaseField() {
        g_MapBuffer = g_MapCells = nullptr;
        g_GameMode = kModeScenes;
        ResetFieldState();
    }

    void Fill(char c) {
        for (size_t i = 0; i < kMapBufferCells; ++i) buffer_[i] = CellFor(c);
    }
    void Draw(const Art& a) {
        for (size_t r = 0; r < a.rows.size(); ++r)
            for (size_t c = 0; c < a.rows[r].size(); ++c)
                buffer_[(a.row + r) * kMapColumns + a.col + c] = CellFor(a.rows[r][c]);
    }
    void Set(int col, int row, char c) { buffer_[row * kMapColumns + col] = CellFor(c); }

    // The walker at (x, y) with the window laid out round it and the marker drawn there.
    void PlaceAt(int x, int y) {
        g_WalkerPos = {static_cast<uint8_t>(x), static_cast<uint8_t>(y)};
        ComputeScroll();
        MarkerDrawn();
    }
    // What the per-frame marker hook leaves behind after a drawing.
    void MarkerDrawn() {
        g_CellHistory[0] = g_PlayerCell;
        g_ViewRendered &= ~1u;
    }

    // What must hold after every step.
    void ExpectSound(const std::string& where) {
        const int x = g_WalkerPos.x, y = g_WalkerPos.y;
        ASSERT_LE(x, kWalkerMaxX) << where;
        ASSERT_LE(y, kWalkerMaxY) << where;
        const FootCell f = MapCellAt(x, y);
        ASSERT_TRUE(f.cell & kMapPassable) << where << " at " << x << "," << y;
        ASSERT_TRUE(f.right & kMapPassable) << where << " at " << x << "," << y;
        ASSERT_EQ(g_PlayerCell.x, 8 + x - 2 * static_cast<int>(g_ViewOrigin.x)) << where;
        ASSERT_EQ(g_PlayerCell.y, y - 2 * g_ViewOrigin.y) << where;
        ASSERT_LE(g_ViewOrigin.x, 48u) << where;
        ASSERT_LE(g_ViewOrigin.y, 31) << where;
    }

    bool OnEntrance() const {
        const FootCell f = MapCellAt(g_WalkerPos.x, g_WalkerPos.y);
        return ((f.cell | f.right) & kMapEntrance) != 0;
    }

    // Runs the automatic walk as the field does (one continuation per step delay, the marker drawn in
    // between) until it ends, the walker stands on an entrance or `limit` steps have passed; checks
    // the walk after every step and calls `each` with each position. Returns the steps taken.
    template <typename F>
    int RunWalk(int limit, F each) {
        int steps = 0;
        while (g_Walking && steps < limit && !OnEntrance()) {
            ContinueWalk();
            MarkerDrawn();
            ++steps;
            ExpectSound("step " + std::to_string(steps));
            if (::testing::Test::HasFatalFailure())
                return steps;
            each();
        }
        return steps;
    }
    int RunWalk(int limit) {
        return RunWalk(limit, [] {});
    }

    void WalkTo(int tx, int ty) {
        g_WalkTarget = {static_cast<uint8_t>(tx), static_cast<uint8_t>(ty)};
        StartWalk();
        MarkerDrawn();
    }

    std::unique_ptr<MapCell[]> buffer_;
};

class FieldState : public ::testing::Test, public FieldMap {
  protected:
    void SetUp() override { PrepareField(); }
    void TearDown() override { ReleaseField(); }
};

}  // namespace fieldtest
