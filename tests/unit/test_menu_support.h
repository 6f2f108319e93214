// Shared pieces of the menu tests: the game's screen with the glyph sheet and the text plane, patterned
// pages, lent message and script bytes, and a stand-in tick for the waits that present frames.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "graphics/anim.h"
#include "platform/win32/codepage.h"
#include "script/menu.h"
#include "script/script.h"
#include "script/script.h"
#include "shell/shell_calls.h"
#include "unit/test_pages_support.h"

namespace menutest {

using pagestest::Bmp8;
using pagestest::Pixels;
using pagestest::Read;

inline std::string Cp950(const char* utf8) {
    return codepage::Utf8ToCp950(utf8);
}

// Every wait that presents frames ends after its first frame; each frame records what countdown 2
// held and the draw page's pixel at a watched point.
struct TickRecord {
    std::vector<int> countdowns;
    std::vector<uint8_t> watched;
    int watchX = 0, watchY = 0;
};
inline TickRecord& Ticks() {
    static TickRecord r;
    return r;
}
inline void RecordingPresent() {
    TickRecord& t = Ticks();
    t.countdowns.push_back(g_CountdownTimers[2].load());
    Pixels p = Read(g_Pages[g_DrawPage]);
    t.watched.push_back(p.at(t.watchX, t.watchY));
    g_CountdownTimers[2] = 0;
}

class MenuScreen : public pagestest::GameScreen {
  protected:
    void SetUp() override {
        GameScreen::SetUp();
        // A glyph sheet whose every pixel differs from its neighbours, so each frame piece shows where
        // it was cut from.
        quvtest::WriteFile("moji.bmp", Bmp8(640, 112, pagestest::Pattern(640, 112)));
        ASSERT_EQ(LoadGlyphSheet(), 1);
        ASSERT_EQ(CreateTextPlane(), 1);
        FadeOutFast1();
        for (int i = 0; i < 2; ++i) pagestest::PaintPattern(g_Pages[i], i);
        g_DrawPage = g_ShownPage = 0;
        ResetScriptState();
        savedCalls_ = g_ShellCalls;
        g_ShellCalls.PresentShownPage = RecordingPresent;
        Ticks() = TickRecord{};
    }
    void TearDown() override {
        g_ShellCalls = savedCalls_;
        MenuRestoreUnder();
        ResetScriptState();
        GameScreen::TearDown();
    }

    // The message buffer lends these bytes (kept alive by the fixture).
    void LendText(const std::string& bytes) {
        text_ = bytes;
        g_MessageBuffer = reinterpret_cast<const uint8_t*>(text_.data());
        g_MessageBufferSize = static_cast<uint32_t>(text_.size());
        g_MessageOffset = 0;
    }
    void LendScript(const std::vector<uint8_t>& bytes) {
        script_ = bytes;
        g_ScriptBuffer = script_.data();
        g_ScriptBufferSize = static_cast<uint32_t>(script_.size());
        g_ScriptPc = 0;
    }
    static void Point(int x, int y, bool left = false) {
        g_PointerX = x;
        g_PointerY = y;
        g_LeftButton = left ? 1 : 0;
    }
    static std::vector<uint8_t> Page(int i) { return Read(g_Pages[i]).data; }
    static int Differences(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
        int n = 0;
        for (size_t i = 0; i < a.size() && i < b.size(); ++i) n += a[i] != b[i];
        return n;
    }
    // The glyph sheet's pixel (the fixture's pattern).
    static uint8_t Sheet(int x, int y) { return static_cast<uint8_t>((x + 3 * y) % 250 + 2); }

    std::string text_;
    std::vector<uint8_t> script_;
    ShellCalls savedCalls_{};
};

}  // namespace menutest
