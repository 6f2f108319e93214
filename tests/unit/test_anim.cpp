// labels: asan
// The sprite channels: the step of their scripts against the tick, the special delays, loops and end
// markers, loading into free channels, hold, stop and pause, moves, the checks on channel and cel
// numbers, and the three sprite sets with what they leave in the script variables.
#include <vector>

#include "graphics/anim.h"
#include "scenes/scenes.h"
#include "unit/test_pages_support.h"

namespace {

using pagestest::Bmp8;
using pagestest::GameScreen;
using pagestest::Read;

// A sheet of w x h whose cw x ch blocks are each filled with 20 + the block's number (row by row), so
// a drawn cel is told by one pixel; never the keys 63, 162 or 255.
std::vector<uint8_t> Blocks(int w, int h, int cw, int ch) {
    std::vector<uint8_t> px(static_cast<size_t>(w) * h);
    const int perRow = (w + cw - 1) / cw;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            px[static_cast<size_t>(y) * w + x] = static_cast<uint8_t>(20 + (y / ch) * perRow + x / cw);
    return px;
}

constexpr uint8_t kPageBackground = 7;

class Anim : public GameScreen {
  protected:
    void SetUp() override {
        GameScreen::SetUp();
        Reset();
        // Two cels of 16 x 8 side by side: cel 0 is 20, cel 1 is 21.
        quvtest::WriteFile("two.bmp", Bmp8(32, 8, Blocks(32, 8, 16, 8)));
    }
    void TearDown() override {
        AnimReleaseAll();
        Reset();
        GameScreen::TearDown();
    }
    static void Reset() {
        AnimResetAll();
        for (int ch = 0; ch < kAnimChannelCount; ++ch) {
            g_AnimScriptPos[ch] = g_AnimLoopStart[ch] = nullptr;
            g_AnimCel[ch] = g_AnimCelCount[ch] = 0;
            g_AnimPos[ch] = {0, 0};
        }
        g_AnimStepCounter = 0;
        for (int32_t& v : g_ScriptVars) v = 0;
        g_CursorVisible = 1;
    }
    // A two-cel channel at (80, 40) on `script`, playing.
    int Load(const AnimScriptEntry* script, int cels = 2) {
        AnimDesc d{cels, 2, 8, 0, 0, 40 * 80 + 10, script};
        int ch = AnimLoad("two.bmp", &d);
        EXPECT_GE(ch, 0);
        AnimPlay(ch);
        return ch;
    }
    // The pixel at the channel's place after wiping it: -1 when nothing was drawn there since.
    static void Wipe() { pagestest::FillWith(DrawPageSurface(), kPageBackground); }
    int Drawn(int x = 80, int y = 40) {
        uint8_t v = Read(DrawPageSurface()).at(x, y);
        return v == kPageBackground ? -1 : v - 20;
    }
    // One frame: the step, then `ticks` ticks of the timer.
    int Frame(int ticks = 0) {
        Wipe();
        AnimStep();
        int cel = Drawn();
        for (int t = 0; t < ticks; ++t)
            for (int ch = 0; ch < kAnimChannelCount; ++ch) AnimTickCountdown(ch);
        return cel;
    }
};

TEST_F(Anim, AStepWaitsForItsDelayAgainstTheTickAndCelsGoInOrderWhateverTheEntriesSay) {
    // Three entries naming cel 0 only, on a two-cel sheet.
    const AnimScriptEntry script[] = {{0, 5}, {0, 5}, {0, 5}, kAnimLoop};
    const int ch = Load(script);
    std::vector<int> seen;
    for (int frame = 0; frame < 30; ++frame) seen.push_back(Frame(1));
    // Drawn every 5 ticks (one tick a frame): frames 0, 5, 10, ... ; in between nothing.
    std::vector<int> want(30, -1);
    for (int frame = 0, cel = 0; frame < 30; frame += 5, cel ^= 1) want[frame] = cel;
    EXPECT_EQ(seen, want);
    EXPECT_EQ(g_AnimStepCounter, 30u * 7u) << "every channel counts, playing or not";
    EXPECT_EQ(AnimGetFlags(ch), kAnimInUse | kAnimPlaying);
}

TEST_F(Anim, SpecialDelaysChooseByTheStepCounter) {
    struct Case {
        uint32_t counterBefore;  // channel 0 sees this + 1
        int32_t delay;
        bool draws;
        int32_t countdown;
    } cases[] = {
        {0, 100, true, 200}, {1, 100, true, 275}, {2, 100, true, 350}, {3, 100, true, 100}, {0, 0, true, 200},
        {2, 0, true, 350},   {1, 0, false, 0},    {3, 0, false, 0},    {5, 37, true, 37},   {6, 1, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "counter " << c.counterBefore << " delay " << c.delay);
        Reset();
        AnimReleaseAll();
        const AnimScriptEntry script[] = {{0, c.delay}, {1, 9}, kAnimLoop};
        const int ch = Load(script);
        ASSERT_EQ(ch, 0);
        g_AnimStepCounter = c.counterBefore;
        EXPECT_EQ(Frame(), c.draws ? 0 : -1);
        EXPECT_EQ(AnimGetCountdown(ch), c.countdown);
        EXPECT_EQ(AnimGetScriptPos(ch), script + 1) << "the entry is passed either way";
        if (!c.draws) {
            // A passed-over entry leaves the next one to the next frame, with no wait.
            EXPECT_EQ(Frame(), 0);
            EXPECT_EQ(AnimGetCountdown(ch), 9);
        }
    }
}

TEST_F(Anim, TheLoopMarkerStepsTheLoopStartInTheSameFrame) {
    const AnimScriptEntry script[] = {{0, 3}, kAnimLoop};
    const int ch = Load(script);
    EXPECT_EQ(Frame(), 0);
    AnimSetCountdown(ch, 0);
    EXPECT_EQ(Frame(), 1) << "one cel drawn on the frame that reaches the marker";
    EXPECT_EQ(AnimGetCountdown(ch), 3);
    EXPECT_EQ(AnimGetScriptPos(ch), script + 1);
}

TEST_F(Anim, TheEndMarkerFreesTheChannelAndTheNextLoadTakesIt) {
    const AnimScriptEntry script[] = {{0, 2}, kAnimEnd};
    const int ch = Load(script);
    ASSERT_EQ(ch, 0);
    const int other = Load(script);
    EXPECT_EQ(other, 1);
    EXPECT_EQ(Frame(2), 0);
    EXPECT_EQ(Frame(), -1) << "the last cel stays; nothing new is drawn";
    EXPECT_EQ(AnimGetFlags(ch), 0);
    EXPECT_EQ(AnimGetFlags(other), 0);
    // The freed channel is taken again; its old sheet goes.
    EXPECT_EQ(Load(script), 0);
    EXPECT_EQ(Load(script), 1);
    EXPECT_EQ(Load(script), 2);
}

TEST_F(Anim, LoadersKeyTheSheetAndCutTheCelsFromTheDescriptor) {
    // 162 is the default key; a keyed descriptor brings its own.
    std::vector<uint8_t> px = Blocks(64, 16, 16, 16);
    px[0] = 162;
    px[16] = 63;
    quvtest::WriteFile("keys.bmp", Bmp8(64, 16, px));
    const AnimScriptEntry script[] = {{0, 1}, kAnimLoop};
    AnimDesc d{3, 2, 16, 0, 0, 10 * 80 + 4, script};
    const int plain = AnimLoad("keys.bmp", &d);
    AnimDescKeyed k{63, {3, 2, 16, 0, 0, 10 * 80 + 4, script}};
    const int keyed = AnimLoadKeyed("keys.bmp", &k);
    ASSERT_EQ(plain, 0);
    ASSERT_EQ(keyed, 1);
    EXPECT_EQ(g_AnimPos[plain].x, 32);
    EXPECT_EQ(g_AnimPos[plain].y, 10);
    EXPECT_EQ(AnimGetCelCount(keyed), 3u);
    ASSERT_EQ(g_AnimPicture[keyed]->CelCount(), 3);
    EXPECT_EQ(g_AnimPicture[keyed]->Cel(2)->left, 32);
    EXPECT_EQ(g_AnimPicture[keyed]->Cel(2)->right, 48);
    EXPECT_EQ(AnimGetFlags(plain), kAnimInUse) << "loaded, not playing";
    Wipe();
    AnimDrawCel(plain);
    EXPECT_EQ(Drawn(32, 10), -1) << "162 is transparent";
    EXPECT_EQ(Drawn(33, 10), 0);
    Wipe();
    AnimDrawCel(keyed);  // cel 0 of the keyed channel
    EXPECT_EQ(Drawn(32, 10), 142) << "162 is an ordinary colour under key 63";
    AnimDrawCel(keyed);  // cel 1 starts at sheet x 16, which holds 63
    EXPECT_EQ(Drawn(32, 10), 142) << "63 is transparent";
    EXPECT_EQ(Drawn(33, 10), 1);
}

TEST_F(Anim, AMissingSheetLeavesAPlainLoadsChannelFreeAndAKeyedLoadsInUse) {
    const AnimScriptEntry script[] = {{0, 1}, kAnimLoop};
    AnimDesc d{2, 2, 8, 0, 0, 0, script};
    EXPECT_EQ(AnimLoad("none.bmp", &d), 0);
    EXPECT_EQ(AnimGetFlags(0), 0);
    AnimDescKeyed k{63, d};
    EXPECT_EQ(AnimLoadKeyed("none.bmp", &k), 0);
    EXPECT_EQ(AnimGetFlags(0), kAnimInUse);
    EXPECT_EQ(AnimLoad("two.bmp", &d), 1);
    EXPECT_EQ(CountLogged("開啟none.bmp失敗"), 2);
}

TEST_F(Anim, WithEveryChannelInUseALoadReturnsMinusOneAndSaysSo) {
    const AnimScriptEntry script[] = {{0, 1}, kAnimLoop};
    for (int ch = 0; ch < kAnimChannelCount; ++ch) EXPECT_EQ(Load(script), ch);
    AnimDesc d{2, 2, 8, 0, 0, 0, script};
    AnimDescKeyed k{63, d};
    EXPECT_EQ(AnimLoad("two.bmp", &d), -1);
    EXPECT_EQ(AnimLoadKeyed("two.bmp", &k), -1);
    EXPECT_EQ(CountLogged("No free animation channel for two.bmp"), 2);
    // A channel that is only paused (bit 0) is not free either; bit 1 alone also holds it.
    AnimSetFlags(6, 0x0002);
    AnimStop(5);
    EXPECT_EQ(AnimLoad("two.bmp", &d), 5);
}

TEST_F(Anim, ChannelNumbersOutsideZeroToSixAreIgnoredByEveryCall) {
    const AnimScriptEntry script[] = {{0, 1}, kAnimLoop};
    Load(script);
    for (int bad : {-1, 7, 1000, -2147483647}) {
        SCOPED_TRACE(bad);
        AnimPlay(bad);
        AnimHold(bad);
        AnimStop(bad);
        AnimPause(bad);
        AnimDrawCel(bad);
        AnimShowCel(bad);
        AnimSetPos(bad, 100);
        AnimMoveBy(bad, 1);
        AnimMoveBack(bad, 1);
        AnimSetFlags(bad, 1);
        AnimSetCountdown(bad, 5);
        AnimSetCelCount(bad, 9);
        AnimSetScript(bad, script);
        AnimReplaceScript(bad, script);
        AnimSetScriptPos(bad, script);
        AnimTickCountdown(bad);
        EXPECT_EQ(AnimGetFlags(bad), 0);
        EXPECT_EQ(AnimGetCountdown(bad), 0);
        EXPECT_EQ(AnimGetCelCount(bad), 0u);
        EXPECT_EQ(AnimGetScript(bad), nullptr);
        EXPECT_EQ(AnimGetScriptStart(bad), nullptr);
        EXPECT_EQ(AnimGetScriptPos(bad), nullptr);
    }
    // Script variables holding such numbers go the same way.
    g_ScriptVars[0] = 7;
    g_ScriptVars[6] = -1;
    AnimPlayVar0();
    AnimStopVar6();
    AnimPauseVar0();
    EXPECT_EQ(AnimGetFlags(0), kAnimInUse | kAnimPlaying);
    EXPECT_EQ(g_CursorVisible.load(), 1);
}

TEST_F(Anim, PlayWithoutAScriptDoesNothing) {
    AnimDesc d{2, 2, 8, 0, 0, 0, nullptr};
    const int ch = AnimLoad("two.bmp", &d);
    AnimPlay(ch);
    EXPECT_EQ(AnimGetFlags(ch), kAnimInUse);
    EXPECT_EQ(Frame(), -1);
}

TEST_F(Anim, HoldStopAndPauseDrawTheNextCelOnlyWhenPlaying) {
    const AnimScriptEntry script[] = {{0, 50}, {1, 50}, {0, 50}, kAnimLoop};
    struct Case {
        void (*call)(int);
        int32_t flagsAfter;
    } cases[] = {{AnimHold, kAnimInUse | kAnimPlaying}, {AnimStop, 0}, {AnimPause, kAnimInUse}};
    for (const Case& c : cases) {
        Reset();
        AnimReleaseAll();
        const int ch = Load(script);
        EXPECT_EQ(Frame(), 0);
        Wipe();
        c.call(ch);
        EXPECT_EQ(Drawn(), 1) << "the next cel is drawn at once";
        EXPECT_EQ(g_CursorVisible.load(), 0);
        EXPECT_EQ(AnimGetScript(ch), script + 1) << "loops from where it was held";
        EXPECT_EQ(AnimGetCountdown(ch), 0);
        EXPECT_EQ(AnimGetFlags(ch), c.flagsAfter);
    }
    // Not playing: only the flags and countdown change; nothing is drawn and the cursor stays.
    Reset();
    AnimReleaseAll();
    AnimDesc d{2, 2, 8, 40 * 0, 0, 40 * 80 + 10, script};
    const int ch = AnimLoad("two.bmp", &d);
    AnimSetCountdown(ch, 9);
    Wipe();
    AnimStop(ch);
    EXPECT_EQ(Drawn(), -1);
    EXPECT_EQ(g_CursorVisible.load(), 1);
    EXPECT_EQ(AnimGetFlags(ch), 0);
    EXPECT_EQ(AnimGetCountdown(ch), 0);
}

TEST_F(Anim, AHoldOnTheLoopMarkerKeepsTheOldLoopStart) {
    const AnimScriptEntry script[] = {{0, 4}, {1, 4}, kAnimLoop};
    const int ch = Load(script);
    Frame();
    AnimSetCountdown(ch, 0);
    Frame();
    ASSERT_EQ(AnimGetScriptPos(ch), script + 2);
    AnimPause(ch);
    EXPECT_EQ(AnimGetScript(ch), script);
    AnimPlay(ch);
    EXPECT_EQ(Frame(), 1) << "the loop goes on from the start, not stuck on the marker";
    EXPECT_EQ(AnimGetScriptPos(ch), script + 1);
}

TEST_F(Anim, CelNumbersAreCheckedAndAnEmptySheetNeverUnderflows) {
    const AnimScriptEntry script[] = {{0, 1}, kAnimLoop};
    const int ch = Load(script, 0);
    EXPECT_EQ(AnimGetCelCount(ch), 0u);
    Wipe();
    AnimDrawCel(ch);
    AnimDrawCel(ch);
    EXPECT_EQ(Drawn(), -1);
    EXPECT_EQ(g_AnimCel[ch], 0u);
    // A count above the cels drawn: the extra steps draw nothing, then the cels start again.
    AnimReleaseAll();
    Reset();
    const int two = Load(script);
    AnimSetCelCount(two, 3);
    std::vector<int> seen;
    for (int i = 0; i < 6; ++i) {
        Wipe();
        AnimDrawCel(two);
        seen.push_back(Drawn());
    }
    EXPECT_EQ(seen, (std::vector<int>{0, 1, -1, 0, 1, -1}));
    // A cel index from the accessors past every cel draws nothing.
    g_AnimCel[two] = 0x80000001u;
    AnimSetCelCount(two, 0xFFFFFFFFu);
    Wipe();
    AnimDrawCel(two);
    EXPECT_EQ(Drawn(), -1);
}

// An event script's inline descriptor takes any words: the most cels of the widest columns still cut
// from the sheet without overflowing, the cels past the sheet's edge draw nothing, and the channel
// keeps the count it was given. The cels are cut only as far as the sheet reaches (one empty cel
// past its edge), as are the 65,535 cels of no width.
TEST_F(Anim, TheLargestInlineDescriptorsCutTheirCelsWithoutOverflow) {
    const AnimScriptEntry script[] = {{0, 1}, kAnimLoop};
    struct Case {
        const char* name;
        int32_t celWidth, sheetPos;
        int cut, firstRight;
        int firstCel;  // what cel 0 draws at the channel's place, -1 nothing
    } cases[] = {{"widest columns", 0xFFFF, 0, 2, 32, 0},
                 {"no width", 0, 0, 1, 0, -1},
                 {"two columns from the middle", 2, 2, 2, 32, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AnimDesc d{0xFFFF, c.celWidth, 0xFFFF, c.sheetPos, 0, 40 * 80 + 10, script};
        const int ch = AnimLoad("two.bmp", &d);
        ASSERT_EQ(ch, 0);
        EXPECT_EQ(AnimGetCelCount(ch), 0xFFFFu);
        ASSERT_EQ(g_AnimPicture[ch]->CelCount(), c.cut);
        const CRect* first = g_AnimPicture[ch]->Cel(0);
        EXPECT_EQ(first->right, c.firstRight) << "cut at the sheet's right edge";
        EXPECT_EQ(first->bottom, 8) << "cut at the sheet's bottom";
        for (int cel : {0, 1, 2, 0x8000, 0xFFFE}) {
            g_AnimCel[ch] = static_cast<uint32_t>(cel);
            Wipe();
            AnimDrawCel(ch);
            EXPECT_EQ(Drawn(), cel == 0 ? c.firstCel : -1) << "cel " << cel;
        }
        AnimReleaseAll();
        Reset();
    }
}

TEST_F(Anim, MovesWorkInPackedPositions) {
    struct Case {
        int x, y;
        void (*move)(int, int32_t);
        int32_t offset;
        int wantX, wantY;
    } cases[] = {
        {80, 40, AnimMoveBy, 80, 80, 41},  {80, 40, AnimMoveBy, 1, 88, 40},
        {83, 40, AnimMoveBy, 1, 88, 40},   {80, 40, AnimMoveBack, 80, 80, 39},
        {80, 40, AnimMoveBack, 1, 72, 40}, {0, 40, AnimMoveBack, 1, 632, 39},
    };
    const AnimScriptEntry script[] = {{0, 1}, kAnimLoop};
    const int ch = Load(script);
    for (const Case& c : cases) {
        g_AnimPos[ch] = {c.x, c.y};
        c.move(ch, c.offset);
        EXPECT_EQ(g_AnimPos[ch].x, c.wantX) << c.x << "," << c.y << " by " << c.offset;
        EXPECT_EQ(g_AnimPos[ch].y, c.wantY) << c.x << "," << c.y << " by " << c.offset;
    }
    AnimSetPos(ch, 0x3EA8);
    EXPECT_EQ(g_AnimPos[ch].x, 320);
    EXPECT_EQ(g_AnimPos[ch].y, 200);
}

TEST_F(Anim, ReleaseAllDeletesEverySheetAndTheMenuSaveUnder) {
    const AnimScriptEntry script[] = {{0, 1}, kAnimLoop};
    Load(script);
    Load(script);
    g_MenuSaveUnder = new CWorkSurface();
    AnimReleaseAll();
    for (CCelPicture* p : g_AnimPicture) EXPECT_EQ(p, nullptr);
    EXPECT_EQ(g_MenuSaveUnder, nullptr);
    AnimReleaseAll();  // twice is harmless
    // The channels still play, without a sheet: their steps draw nothing.
    EXPECT_EQ(Frame(), -1);
    // Reset keeps the sheets but frees the channels.
    AnimResetAll();
    ASSERT_EQ(Load(script), 0);
    AnimSetCountdown(0, 4);
    AnimResetAll();
    EXPECT_EQ(AnimGetFlags(0), 0);
    EXPECT_EQ(AnimGetCountdown(0), 0);
    EXPECT_NE(g_AnimPicture[0], nullptr);
}

// ---- the sprite sets ----------------------------------------------------------------------------

class SpriteSets : public Anim {
  protected:
    void SetUp() override {
        Anim::SetUp();
        quvtest::WriteFile("MA08.BMP", Bmp8(320, 256, Blocks(320, 256, 80, 64)));
        quvtest::WriteFile("MA32.BMP", Bmp8(320, 400, Blocks(320, 400, 80, 80)));
        quvtest::WriteFile("MA01.BMP", Bmp8(288, 240, Blocks(288, 240, 96, 80)));
    }
    void ExpectChannel(int ch, int cels, const RECT& cel0, int x, int y, const AnimScriptEntry* script) {
        SCOPED_TRACE(testing::Message() << "channel " << ch);
        ASSERT_GE(ch, 0);
        ASSERT_NE(g_AnimPicture[ch], nullptr);
        ASSERT_EQ(g_AnimPicture[ch]->CelCount(), cels);
        const CRect* c = g_AnimPicture[ch]->Cel(0);
        EXPECT_EQ(c->left, cel0.left);
        EXPECT_EQ(c->top, cel0.top);
        EXPECT_EQ(c->right, cel0.right);
        EXPECT_EQ(c->bottom, cel0.bottom);
        const CRect* last = g_AnimPicture[ch]->Cel(cels - 1);
        EXPECT_EQ(last->left, cel0.left + (cels - 1) * (cel0.right - cel0.left));
        EXPECT_EQ(g_AnimPos[ch].x, x);
        EXPECT_EQ(g_AnimPos[ch].y, y);
        EXPECT_EQ(AnimGetScript(ch), script);
        EXPECT_EQ(AnimGetFlags(ch), kAnimInUse) << "none is set playing";
        EXPECT_EQ(g_AnimPicture[ch]->bColorKey, 1);
    }
};

TEST_F(SpriteSets, Ma08FillsVariablesZeroToThreeWithFourRowsOfFourCels) {
    for (int32_t& v : g_ScriptVars) v = 99;
    LoadSpriteSetMa08();
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(g_ScriptVars[k], k);
        ExpectChannel(g_ScriptVars[k], 4, RECT{0, 64 * k, 80, 64 * k + 64}, 256, 80, AnimScripts[1]);
    }
    EXPECT_EQ(g_ScriptVars[4], 99);
    EXPECT_EQ(AnimGetFlags(4), 0);
}

TEST_F(SpriteSets, Ma32LoadsFiveChannelsFreesTheLastAndGivesVariableTwoAFifthEmptyCel) {
    LoadSpriteSetMa32();
    EXPECT_EQ(g_ScriptVars[0], 0);
    EXPECT_EQ(g_ScriptVars[1], 1);
    EXPECT_EQ(g_ScriptVars[3], 2);
    EXPECT_EQ(g_ScriptVars[2], 3);
    ExpectChannel(0, 4, RECT{0, 0, 80, 80}, 256, 80, AnimScripts[1]);
    ExpectChannel(1, 4, RECT{0, 80, 80, 160}, 256, 80, AnimScripts[1]);
    ExpectChannel(3, 4, RECT{0, 0, 80, 80}, 256, 80, AnimScripts[1]);
    ASSERT_EQ(g_AnimPicture[2]->CelCount(), 3);
    EXPECT_EQ(g_AnimPicture[2]->Cel(0)->top, 240);
    // The blinking channel's own script: 0:5 1:5 0:90 1:5 0:60 2:35 0:90 1:5, then the loop marker.
    const AnimScriptEntry want[] = {{0, 5}, {1, 5}, {0, 90}, {1, 5}, {0, 60}, {2, 35}, {0, 90}, {1, 5}};
    const AnimScriptEntry* blink = AnimGetScript(2);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(blink[i].cel, want[i].cel) << i;
        EXPECT_EQ(blink[i].delay, want[i].delay) << i;
    }
    EXPECT_TRUE(IsAnimLoopMarker(blink[8]));
    // The fifth load took channel 4 and gave it back.
    EXPECT_EQ(AnimGetFlags(4), 0);
    ASSERT_NE(g_AnimPicture[4], nullptr);
    EXPECT_EQ(g_AnimPicture[4]->Cel(0)->top, 320);
    EXPECT_EQ(AnimGetCelCount(3), 5u);
    EXPECT_EQ(g_AnimPicture[3]->CelCount(), 4);
    // Every fifth drawn step of that channel shows nothing.
    std::vector<int> seen;
    for (int i = 0; i < 6; ++i) {
        Wipe();
        AnimDrawCel(3);
        seen.push_back(Drawn(256, 80));
    }
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 3, -1, 0}));
}

TEST_F(SpriteSets, Ma01FillsVariablesZeroToTwoInItsOwnRowOrder) {
    LoadSpriteSetMa01();
    for (int k = 0; k < 3; ++k) EXPECT_EQ(g_ScriptVars[k], k);
    ExpectChannel(0, 3, RECT{0, 0, 96, 48}, 432, 48, AnimScripts[0]);
    ExpectChannel(1, 3, RECT{0, 160, 96, 240}, 432, 48, AnimScripts[0]);
    ExpectChannel(2, 3, RECT{0, 80, 96, 160}, 432, 48, AnimScripts[0]);
}

TEST_F(SpriteSets, WithTheChannelsFullTheVariablesTakeMinusOneAndNothingIsTouched) {
    const AnimScriptEntry script[] = {{0, 1}, kAnimLoop};
    for (int ch = 0; ch < kAnimChannelCount; ++ch) Load(script);
    LoadSpriteSetMa32();
    for (int k = 0; k < 4; ++k) EXPECT_EQ(g_ScriptVars[k], -1) << k;
    for (int ch = 0; ch < kAnimChannelCount; ++ch) {
        EXPECT_EQ(AnimGetFlags(ch), kAnimInUse | kAnimPlaying) << ch;
        EXPECT_EQ(AnimGetCelCount(ch), 2u) << ch;
    }
}

}  // namespace
