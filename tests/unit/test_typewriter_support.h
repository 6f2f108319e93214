// Shared pieces of the typewriter and wait-state tests: the game's screen with the text plane and a
// captured palette, message and script bytes lent in buffers of their exact size (so a read past them
// is caught by the address sanitizer), the tick simulated by hand, and the typewriter stepped while the
// cells it types are recorded.
#pragma once

#include <string>
#include <vector>

#include "graphics/anim.h"
#include "platform/win32/codepage.h"
#include "scenes/scenes.h"
#include "script/script.h"
#include "unit/test_pages_support.h"

namespace typewritertest {

using pagestest::Pixels;
using pagestest::Read;

// A message file's bytes from UTF-8 text: CP950, each "\n" a CR LF.
inline std::vector<uint8_t> Msg(const std::string& utf8) {
    std::string cp = codepage::Utf8ToCp950(utf8);
    std::vector<uint8_t> out;
    for (char c : cp) {
        if (c == '\n')
            out.push_back('\r');
        out.push_back(static_cast<uint8_t>(c));
    }
    return out;
}

struct Cell {
    int x, y;
    bool operator==(const Cell& o) const { return x == o.x && y == o.y; }
};

inline std::ostream& operator<<(std::ostream& os, const Cell& c) {
    return os << "(" << c.x << ", " << c.y << ")";
}

class Typewriter : public pagestest::GameScreen {
  protected:
    void SetUp() override {
        GameScreen::SetUp();
        ASSERT_EQ(CreateTextPlane(), 1);
        FadeOutFast1();  // the text colours come from the captured palette
        ResetScriptState();
        g_IconPointerX = g_IconPointerY = 200;
        ResetScenesState();
    }
    void TearDown() override {
        ResetScriptState();
        GameScreen::TearDown();
    }

    // The bytes become the message buffer, exactly as long as they are.
    void Lend(std::vector<uint8_t> bytes) {
        message_ = std::move(bytes);
        g_MessageBuffer = message_.data();
        g_MessageBufferSize = static_cast<uint32_t>(message_.size());
    }
    void LendScript(std::vector<uint8_t> bytes) {
        script_ = std::move(bytes);
        g_ScriptBuffer = script_.data();
        g_ScriptBufferSize = static_cast<uint32_t>(script_.size());
        g_ScriptPc = 0;
    }

    // n ticks of the 16 ms timer.
    static void Ticks(int n) {
        for (int i = 0; i < n; ++i)
            for (auto& c : g_CountdownTimers) DecrementIfNonzero(c);
    }

    // Shows entry `number` of the lent bytes: steps the typewriter until it reaches `stop` (or gives
    // up after `maxSteps`), recording where each character was typed.
    std::vector<Cell> TypeUntil(int stop, int maxSteps = 5000) {
        std::vector<Cell> cells;
        for (int i = 0; i < maxSteps && g_MessageState != stop; ++i) {
            const int before = g_MessageState;
            g_TextX = -1;
            MessageTick();
            if (before == 2 && g_TextX != -1)
                cells.push_back({g_TextX, g_TextY});
        }
        EXPECT_EQ(g_MessageState, stop);
        return cells;
    }
    std::vector<Cell> Show(uint32_t number, const std::string& utf8Entry, int stop = 4) {
        Lend(Msg(utf8Entry));
        g_TextNumber = number;
        return TypeUntil(stop);
    }

    // Pixels of one value in a rectangle of a page.
    static int CountIn(const Pixels& p, int l, int t, int r, int b, uint8_t v) {
        int n = 0;
        for (int y = t; y < b; ++y)
            for (int x = l; x < r; ++x) n += p.at(x, y) == v;
        return n;
    }
    // Whether the message window (96, 320)-(546, 384) holds anything but the background.
    static bool WindowBlank(const Pixels& p) { return CountIn(p, 96, 320, 546, 384, 0) == 450 * 64; }

    std::vector<uint8_t> message_;
    std::vector<uint8_t> script_;
};

}  // namespace typewritertest
