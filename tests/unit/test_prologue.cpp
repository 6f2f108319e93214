// labels: asan
// The prologue's shared routines and tables: the centred line (where it starts, what ends it, an
// entry that is not there), the flip-delay list kept as an index, and the animation descriptors
// against the scenes' own figures.
#include "graphics/anim.h"
#include "scenes/scenes.h"
#include "unit/test_typewriter_support.h"

namespace {

using typewritertest::Msg;

class Prologue : public typewritertest::Typewriter {
  protected:
    void SetUp() override {
        Typewriter::SetUp();
        g_GameRunning = 0;  // no tick: the waits return at once
        g_ShownPage = 0;
        DrawOnShownPage();
    }
    void TearDown() override {
        ResetScenesState();
        Typewriter::TearDown();
    }
};

TEST_F(Prologue, ACentredLineStartsLeftOfTheMiddleAndEndsAtWhatEndsAnEntry) {
    struct Case {
        const char* name;
        const char* file;
        uint32_t entry;
        int w;
        int columns;  // half-width columns typed, -1: nothing typed
    } cases[] = {
        {"single-byte", "$0001\nABCD\n$0002\nXYZ\n", 1, 2, 4},
        {"double-byte, the next entry behind", "$0001\n甲乙丙\n$0002\n丁\n", 1, 3, 6},
        {"a page break ends it", "$0001\n甲乙&\n丙丁戊己\n$", 1, 8, 4},
        {"a timed end ends it", "$0001\n甲%\n丙丁戊己\n$", 1, 8, 2},
        {"the end of the data ends it", "$0001\n甲乙", 1, 8, 4},
        {"a lead byte at the very end", "$0001\nA\xA4", 1, 8, 3},
        {"the second entry", "$0001\n甲\n$0002\nAB\n$", 2, 1, 2},
        {"no such entry", "$0001\n甲\n$", 5, 8, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> bytes;
        if (std::string(c.file).back() == '\xA4') {
            bytes = Msg("$0001\nA");
            bytes.push_back(0xA4);
        } else {
            bytes = Msg(c.file);
        }
        Lend(bytes);
        g_TextCursor = -1;
        g_MessageState = kMessageCharDelay;
        capture->lines.clear();
        TypeCenteredLine(c.entry, c.w);
        EXPECT_EQ(g_TextNumber, 0u);
        if (c.columns < 0) {
            // The typewriter is left as it was.
            EXPECT_EQ(g_MessageState, kMessageCharDelay);
            EXPECT_EQ(g_TextCursor, -1);
            EXPECT_TRUE(Logged("no entry 0005"));
            continue;
        }
        EXPECT_EQ(g_MessageState, kMessageStart);
        // x = 320 - 8 w, y = 190, then a column for each half-width character.
        EXPECT_EQ(g_TextCursor, 190 * 80 + (320 - 8 * c.w) / 8 + c.columns);
        EXPECT_LE(g_MessageOffset, g_MessageBufferSize);
    }
}

TEST_F(Prologue, TheLineIsGoneFromTheShownPageWhenItsHoldEnds) {
    Lend(Msg("$0001\n甲乙丙\n$"));
    TypeCenteredLine(1, 3);
    const pagestest::Pixels p = pagestest::Read(g_Pages[g_ShownPage]);
    EXPECT_EQ(CountIn(p, 0, 0, 640, 480, 0), 640 * 480);
}

TEST_F(Prologue, TheFlipListIsAnIndexThatStartsAgainAtItsEndMarkOrWhenOutOfRange) {
    struct Case {
        int32_t at;
        int32_t delay, next;
    } cases[] = {
        {0, 5, 1}, {3, 60, 4}, {9, 80, 10}, {11, 30, 12}, {12, 5, 1}, {13, 5, 1}, {-7, 5, 1}, {1 << 30, 5, 1},
    };
    g_TextNumber = 0x25;  // the text of the flips is still shown
    g_SceneMode = kScenePrologue38;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.at);
        g_ScriptVars[0] = c.at;
        g_CountdownTimers[2] = 0;
        const int shown = g_ShownPage;
        ScenePrologue38();
        EXPECT_EQ(g_CountdownTimers[2].load(), c.delay);
        EXPECT_EQ(g_ScriptVars[0], c.next);
        EXPECT_EQ(g_ShownPage, shown ^ 1);
        EXPECT_EQ(g_SceneMode, kScenePrologue38);
    }
    // While a delay runs nothing changes.
    g_ScriptVars[0] = 4;
    g_CountdownTimers[2] = 2;
    const int shown = g_ShownPage;
    ScenePrologue38();
    EXPECT_EQ(g_ScriptVars[0], 4);
    EXPECT_EQ(g_ShownPage, shown);
    // The text has gone: the page with the flash layer (not the one in variable 1) stays shown.
    for (int layerless : {0, 1}) {
        SCOPED_TRACE(layerless);
        g_SceneMode = kScenePrologue38;
        g_TextNumber = 0;
        g_ScriptVars[1] = layerless;
        g_ShownPage = layerless;
        ScenePrologue38();
        EXPECT_EQ(g_SceneMode, kScenePrologue39);
        EXPECT_EQ(g_ShownPage, layerless ^ 1);
        AnimReleaseAll();
    }
}

TEST(PrologueTables, TheAnimationsSitWhereTheScenesPutThem) {
    struct Row {
        int cels, w, h, sheetX, sheetY, x, y;
    } rows[kPrologueAnimCount] = {
        {2, 80, 64, 0, 0, 336, 112},   {2, 176, 112, 0, 0, 192, 64},    {3, 80, 128, 0, 0, 144, 16},
        {3, 192, 96, 0, 0, 192, 64},   {3, 32, 48, 0, 0, 272, 192},     {2, 64, 48, 0, 0, 176, 32},
        {2, 64, 32, 128, 0, 320, 96},  {3, 160, 64, 0, 0, 384, 80},     {3, 112, 64, 0, 0, 240, 80},
        {3, 112, 96, 0, 0, 192, 144},  {3, 128, 112, 0, 0, 160, 48},    {3, 160, 144, 0, 0, 176, 32},
        {3, 160, 144, 0, 0, 192, 128}, {3, 160, 144, 0, 144, 192, 128}, {1, 160, 144, 192, 128, 192, 128},
    };
    for (int i = 0; i < kPrologueAnimCount; ++i) {
        SCOPED_TRACE("A" + std::to_string(i + 1));
        const AnimDesc& d = PrologueAnims[i];
        const Row& r = rows[i];
        EXPECT_EQ(d.celCount, r.cels);
        EXPECT_EQ(d.celWidth * 8, r.w);
        EXPECT_EQ(d.celHeight, r.h);
        EXPECT_EQ(d.sheetPos % 80 * 8, r.sheetX);
        EXPECT_EQ(d.sheetPos / 80, r.sheetY);
        EXPECT_EQ(d.screenPos % 80 * 8, r.x);
        EXPECT_EQ(d.screenPos / 80, r.y);
        EXPECT_NE(d.script, nullptr);
        // Every cel lies on the screen's play area.
        EXPECT_LE(r.x + r.w, 640);
        EXPECT_LE(r.y + r.h, 400);
    }
    // The OP300 script: three cels, then three more six times, the long hold, the loop.
    for (int i = 0; i < kOp300ScriptLength; ++i) {
        const int cel = i < 3 ? i : i < 21 ? 3 + (i - 3) % 3 : 6;
        EXPECT_EQ(Op300Script[i].cel, cel) << i;
        EXPECT_EQ(Op300Script[i].delay, i < 21 ? 5 : 65280) << i;
        EXPECT_FALSE(IsAnimLoopMarker(Op300Script[i])) << i;
    }
    EXPECT_TRUE(IsAnimLoopMarker(Op300Script[kOp300ScriptLength]));
    // The flip delays: only the last is the end mark.
    for (int i = 0; i + 1 < kFlipDelayCount; ++i) EXPECT_NE(FlipDelays[i], 0xFF) << i;
    EXPECT_EQ(FlipDelays[kFlipDelayCount - 1], 0xFF);
}

}  // namespace
