// labels: asan
// The interpreter's wait states: what ends each one, what runs meanwhile, and the timing of the
// animated and blinking waits, one step per tick.
#include "unit/test_typewriter_support.h"

namespace {

using typewritertest::Read;
using typewritertest::Typewriter;

// Adds to the typewriter fixture animation channels with no cels and a reset field, so no channel
// or walk left over from another test draws or moves during a wait.
class WaitStates : public Typewriter {
  protected:
    void SetUp() override {
        Typewriter::SetUp();
        for (int ch = 0; ch < kAnimChannelCount; ++ch) {
            g_AnimFlags[ch] = 0;
            g_AnimCel[ch] = 0;
            g_AnimCelCount[ch] = 0;
        }
        g_ListBusy = 0;
        ResetFieldState();
    }
    void TearDown() override {
        for (int ch = 0; ch < kAnimChannelCount; ++ch) g_AnimCelCount[ch] = 0;
        ResetFieldState();
        Typewriter::TearDown();
    }
    // Sets the state and runs steps until it is no longer `state` or `max` steps have run; returns
    // how many ran.
    static int StepsUntilLeft(ScriptState state, int max) {
        // Calls the state's table entry directly, once per step; a result equal to max means the
        // wait did not end within the limit.
        g_ScriptState = state;
        int n = 0;
        while (g_ScriptState == state && n < max) {
            WaitStateTable[state]();
            ++n;
        }
        return n;
    }
};

TEST_F(WaitStates, TheTableHoldsEachStepUnderItsState) {
    // Index 0 holds no wait but runs the script, so only entries 1 to 16 are compared.
    const WaitStep want[17] = {
        nullptr,          WaitText,       WaitChoice,    WaitWalkToEntrance, WaitWalkDone,     WaitAnimEnd,
        WaitTextAnimated, WaitListIdle,   WaitTextBlink, WaitWalkSequence,   WaitEnding,       WaitClick,
        WaitText12,       WaitTextStroll, WaitTimer,     WaitIdleClick,      WaitClickAnimated};
    for (int s = 1; s < 17; ++s) EXPECT_EQ(WaitStateTable[s], want[s]) << script::kWaitStateNames[s];
    ASSERT_NE(WaitStateTable[0], nullptr);
    // 0x89 0x01 0x00 sets text number 1 from two little-endian bytes.
    LendScript({0x89, 0x01, 0x00, 0xFF});
    WaitStateTable[0]();
    EXPECT_EQ(g_TextNumber, 1u) << "state 0 runs the script";
}

TEST_F(WaitStates, TextWaitsEndWhenTheTypewriterClearsTheNumber) {
    for (ScriptState state :
         {kScriptWaitText, kScriptWaitText12, kScriptWaitTextAnimated, kScriptWaitTextStroll}) {
        SCOPED_TRACE(script::kWaitStateNames[state]);
        g_TextNumber = 0x0101;
        g_Walking = 1;  // no stroll walk to start
        // With the number set, each of the ten steps keeps the wait.
        EXPECT_EQ(StepsUntilLeft(state, 10), 10) << "the text runs: the wait goes on";
        g_TextNumber = 0;
        EXPECT_EQ(StepsUntilLeft(state, 10), 1);
        EXPECT_EQ(g_ScriptState.load(), kScriptRunning);
    }
}

TEST_F(WaitStates, TheTimerInstructionWaitsItsTicksAndZeroEndsInTheFirstStep) {
    for (int ticks : {0, 1, 45}) {
        SCOPED_TRACE(ticks);
        // 0x91 reads a two-byte tick count into counter 2, so the next instruction is at 3.
        LendScript({0x91, static_cast<uint8_t>(ticks), 0x00, 0xFF});
        ASSERT_TRUE(RunScript());
        ASSERT_EQ(g_ScriptState.load(), kScriptWaitTimer);
        EXPECT_EQ(g_CountdownTimers[2].load(), ticks);
        int steps = 0;
        // A tick is advanced only while the wait holds, so 45 ticks take 46 steps: the first sees
        // 45, and the 46th sees 0 and ends. With 0, the first step ends it.
        while (g_ScriptState == kScriptWaitTimer && steps < 100) {
            ScriptTick();
            ++steps;
            if (g_ScriptState == kScriptWaitTimer)
                Ticks(1);
        }
        EXPECT_EQ(steps, ticks + 1);
        EXPECT_EQ(g_ScriptPc, 3u);
    }
}

TEST_F(WaitStates, TheListWaitEndsInTheStepAfterItWasSet) {
    // g_ListBusy stays 1 throughout, so the end comes from the frame's step flag being cleared,
    // not from the list going idle.
    g_ListBusy = 1;
    g_ScriptState = kScriptWaitListIdle;
    WaitListIdle();
    EXPECT_EQ(g_ScriptState.load(), kScriptWaitListIdle);
    ClearStepFlag();  // what the frame loop does before the step of every frame
    WaitListIdle();
    EXPECT_EQ(g_ScriptState.load(), kScriptRunning);
}

TEST_F(WaitStates, TheAnimationWaitWatchesTheChannelInVariable0) {
    struct Case {
        int32_t var0;
        int32_t flags;
        bool ends;
    } cases[] = {{2, 0, true}, {2, 1, false}, {-1, 0, true}, {99, 0, true}};
    // Channel 2 with flag 0 ends the wait in one step and flag 1 holds it; the numbers -1 and 99
    // also end it in one step.
    for (const Case& c : cases) {
        g_ScriptVars[0] = c.var0;
        g_AnimFlags[2] = c.flags;
        EXPECT_EQ(StepsUntilLeft(kScriptWaitAnimEnd, 3) == 1 && g_ScriptState == kScriptRunning, c.ends)
            << c.var0 << " " << c.flags;
    }
}

// Sub-op 0x12 starts it with variable 6 = the shown page and counter 2 at 0.
TEST_F(WaitStates, TheBlinkFlipsByItsDelaysAndEndsOnThePageThatWasHidden) {
    // The blink delays in ticks, by step.
    EXPECT_EQ(std::vector<int32_t>(BlinkDelays, BlinkDelays + 16),
              (std::vector<int32_t>{3, 3, 30, 3, 120, 3, 60, 3, 3, 3, 3, 3, 100, 3, 30, 3}));
    for (int shown : {0, 1}) {
        SCOPED_TRACE(shown);
        g_ShownPage = shown;
        g_ScriptVars[6] = shown;
        g_AnimStep = 0;
        g_CountdownTimers[2] = 0;
        g_TextNumber = 0x0200;
        g_ScriptState = kScriptWaitTextBlink;
        std::vector<int> flips;
        // 126 steps a tick apart: the flips come at 0 and then, after delays of 3, 30 and 3, at 3,
        // 33 and 36. The next delay of 120 would put one at 156, so none follows before the number
        // is cleared at step 125.
        for (int t = 0; t <= 125; ++t) {
            if (t == 125)
                g_TextNumber = 0;
            const int before = g_ShownPage;
            WaitTextBlink();
            // Only flips made while the wait holds are listed; the final switch is checked on its
            // own below.
            if (g_ShownPage != before && g_ScriptState == kScriptWaitTextBlink)
                flips.push_back(t);
            Ticks(1);
        }
        EXPECT_EQ(flips, (std::vector<int>{0, 3, 33, 36}));
        EXPECT_EQ(g_ScriptState.load(), kScriptRunning);
        // Four flips leave the first page shown, so the end switches to the page that was hidden.
        EXPECT_EQ(g_ShownPage, shown ^ 1);
    }
}

TEST_F(WaitStates, ClickWaitsEndOnTheLeftButtonAndTheRightSendsAReplayBack) {
    // The idle and animated click waits follow the same button rules as the plain click wait.
    for (ScriptState state : {kScriptWaitClick, kScriptWaitIdleClick, kScriptWaitClickAnimated}) {
        SCOPED_TRACE(script::kWaitStateNames[state]);
        g_ShownPage = 0;
        g_DrawPage = 0;
        g_GalleryState = kGalleryOpen;
        g_ScriptState = state;
        for (int i = 0; i < 3; ++i) {
            WaitStateTable[g_ScriptState]();
            ASSERT_EQ(g_ScriptState.load(), state) << "no button: waits on";
        }
        g_RightButton = 1;
        // Three frames with the right button held: each sends the gallery back, switches to the
        // plain click wait and clears hidden page 1 again after it was refilled with 7.
        for (int frame = 0; frame < 3; ++frame) {
            pagestest::FillWith(g_Pages[1], 7);
            WaitStateTable[g_ScriptState]();
            EXPECT_EQ(g_ScriptState.load(), kScriptWaitClick) << "the right button leaves the click wait";
            EXPECT_EQ(g_GalleryState, kGalleryPortraitsEnter);
            EXPECT_EQ(CountIn(Read(g_Pages[1]), 0, 0, 640, 480, 0), 640 * 480) << "hidden page cleared";
        }
        g_RightButton = 0;
        // The left button ends the wait: page 1 is cleared and drawing is left there, while page 0
        // keeps its 7.
        g_LeftButton = 1;
        pagestest::FillWith(g_Pages[1], 7);
        pagestest::FillWith(g_Pages[0], 7);
        WaitStateTable[g_ScriptState]();
        g_LeftButton = 0;
        EXPECT_EQ(g_ScriptState.load(), kScriptRunning);
        EXPECT_EQ(g_DrawPage, 1) << "drawing is left on the hidden page";
        EXPECT_EQ(CountIn(Read(g_Pages[1]), 0, 0, 640, 480, 0), 640 * 480);
        EXPECT_EQ(CountIn(Read(g_Pages[0]), 0, 0, 640, 480, 7), 640 * 480) << "the shown page is kept";
    }
}

// Whatever channel variable 0 names, channel 0 draws and moves to its next cel every 6 ticks.
TEST_F(WaitStates, AnimatedWaitsDrawChannel0EverySixTicks) {
    struct Case {
        ScriptState state;
        int counter2;  // at the start: sub-op 0x07 sets 20
        std::vector<int> draws;
    } cases[] = {
        {kScriptWaitTextAnimated, 20, {20, 26, 32, 38}},
        {kScriptWaitClickAnimated, 0, {0, 6, 12, 18, 24, 30, 36}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(script::kWaitStateNames[c.state]);
        // Channel 3, the one named by variable 0, gets cels too, so a draw of it would show as a
        // moved cel.
        g_AnimCelCount[0] = 100;
        g_AnimCel[0] = 0;
        g_AnimCelCount[3] = 100;
        g_AnimCel[3] = 0;
        g_ScriptVars[0] = 3;
        g_AnimStep = 0;
        g_CountdownTimers[2] = c.counter2;
        g_TextNumber = 0x0300;
        g_ScriptState = c.state;
        std::vector<int> draws;
        // Forty ticks with a draw every 6 from counter 2's start: 20 to 38 gives four draws, and 0
        // to 36 gives seven.
        for (int t = 0; t < 40; ++t) {
            const uint32_t cel = g_AnimCel[0];
            WaitStateTable[c.state]();
            ASSERT_EQ(g_ScriptState.load(), c.state);
            if (g_AnimCel[0] != cel)
                draws.push_back(t);
            Ticks(1);
        }
        EXPECT_EQ(draws, c.draws);
        EXPECT_EQ(g_AnimCel[3], 0u) << "the channel variable 0 names is not drawn";
        // The step counter wraps at 8, so four and seven draws leave 4 and 7.
        EXPECT_EQ(g_AnimStep, static_cast<int32_t>(c.draws.size() % 8));
    }
}

// Counter 2 is already 0, yet with the text done, the single step ends the wait and draws nothing.
TEST_F(WaitStates, TheLastStepOfAnAnimatedTextDrawsNothing) {
    g_AnimCelCount[0] = 10;
    g_CountdownTimers[2] = 0;
    g_TextNumber = 0;
    EXPECT_EQ(StepsUntilLeft(kScriptWaitTextAnimated, 5), 1);
    EXPECT_EQ(g_AnimCel[0], 0u);
}

TEST_F(WaitStates, TheIdleClickWaitAnimatesTheStripByItsDelays) {
    // Strip positions by step, rising to 4 and falling back.
    EXPECT_EQ(std::vector<int32_t>(IdleStripPositions, IdleStripPositions + 8),
              (std::vector<int32_t>{0, 1, 2, 3, 4, 3, 2, 1}));
    g_ScriptVars[5] = 0;
    g_ScriptVars[6] = 0;
    g_CountdownTimers[2] = 0;
    g_ScriptState = kScriptWaitIdleClick;
    std::vector<int> frames;
    // Variable 5 changes at each move; the loop records the tick of every change over 60 ticks.
    for (int t = 0; t < 60; ++t) {
        const int32_t before = g_ScriptVars[5];
        WaitIdleClick();
        if (g_ScriptVars[5] != before)
            frames.push_back(t);
        Ticks(1);
    }
    // Delays 8, 8, 4, 4 by variable 6, over and over.
    EXPECT_EQ(frames, (std::vector<int>{0, 8, 16, 20, 24, 32, 40, 44, 48, 56}));
    // Variable 6 counts the moves without wrapping, so ten moves leave 10.
    EXPECT_EQ(g_ScriptVars[6], 10);
    // No click was given, so the wait holds.
    EXPECT_EQ(g_ScriptState.load(), kScriptWaitIdleClick);
}

TEST_F(WaitStates, TheStrollStartsTheNextEntryWhenNoWalkIsUnderWay) {
    // The stroll entries in order, as position and mode.
    const StrollEntry want[4] = {{11, 1}, {12, 1}, {9, 1}, {10, 1}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(StrollList[i].position, want[i].position);
        EXPECT_EQ(StrollList[i].mode, want[i].mode);
    }
    // A three-byte script is lent so the test can see the walk put the buffer and its size back.
    const uint8_t script[] = {0x03, 0x01, 0x00};
    LendScript(std::vector<uint8_t>(script, script + sizeof script));
    for (int32_t entry : {0, 1, 2, 3}) {
        g_ScriptVars[6] = entry;
        g_Walking = 0;
        g_TextNumber = 0x0400;
        g_ScriptState = kScriptWaitTextStroll;
        WaitTextStroll();
        EXPECT_EQ(g_ScriptState.load(), kScriptWaitTextStroll) << "the walk's own wait state is put back";
        // Each call moves variable 6 to the next entry, with 3 wrapping to 0.
        EXPECT_EQ(g_ScriptVars[6], (entry + 1) % 4);
        EXPECT_EQ(g_ScriptBuffer, script_.data()) << "the script buffer is back after the walk";
        EXPECT_EQ(g_ScriptBufferSize, 3u);
    }
}

TEST_F(WaitStates, AStrollEndsBeforeAnyWalkWhenTheTextIsDone) {
    // Entry 2 is not consumed: the step ends before any walk starts.
    g_ScriptVars[6] = 2;
    g_TextNumber = 0;
    EXPECT_EQ(StepsUntilLeft(kScriptWaitTextStroll, 5), 1);
    EXPECT_EQ(g_ScriptVars[6], 2);
    EXPECT_EQ(g_ScriptState.load(), kScriptRunning);
}

TEST_F(WaitStates, WalkWaitsEndWhenTheFieldReportsNoWalk) {
    // g_Walking at 0 ends the walk-done wait, and the walk sequence in its init state ends its own
    // wait, each in one step.
    g_Walking = 0;
    EXPECT_EQ(StepsUntilLeft(kScriptWaitWalkDone, 5), 1);
    g_WalkSequenceState = kWalkSequenceInit;
    EXPECT_EQ(StepsUntilLeft(kScriptWaitWalkSequence, 5), 1);
}

TEST_F(WaitStates, TheEndingClearsBothPagesAndStaysFinal) {
    g_GameRunning = 0;  // so its 60-tick wait returns at once here
    pagestest::FillWith(g_Pages[0], 7);
    pagestest::FillWith(g_Pages[1], 7);
    g_ScriptState = kScriptWaitEnding;
    // One call clears both 640 × 480 pages to 0 and keeps the ending state, so later steps stay in
    // it.
    WaitEnding();
    EXPECT_EQ(g_ScriptState.load(), kScriptWaitEnding);
    EXPECT_EQ(CountIn(Read(g_Pages[0]), 0, 0, 640, 480, 0), 640 * 480);
    EXPECT_EQ(CountIn(Read(g_Pages[1]), 0, 0, 640, 480, 0), 640 * 480);
}

TEST_F(WaitStates, NoWaitEndsWhileTheLoadSaveMenuIsOpen) {
    // Counter 2 is 0, so the timer wait could end at once; the open menu holds it for that tick,
    // and the next tick, with the menu closed, ends it.
    g_SaveMenuFlags = kSaveMenuOpen;
    g_ScriptState = kScriptWaitTimer;
    g_CountdownTimers[2] = 0;
    ScriptTick();
    EXPECT_EQ(g_ScriptState.load(), kScriptWaitTimer);
    g_SaveMenuFlags = 0;
    ScriptTick();
    EXPECT_EQ(g_ScriptState.load(), kScriptRunning);
}

TEST_F(WaitStates, TheReplayInstructionSendsTheGalleryBackAndWaitsForAClick) {
    // 0x77 is one byte, so the program counter stops at 1, on 0xFF.
    LendScript({0x77, 0xFF});
    EXPECT_TRUE(RunScript());
    EXPECT_EQ(g_GalleryState, kGalleryPortraitsEnter);
    EXPECT_EQ(g_ScriptState.load(), kScriptWaitClick);
    EXPECT_EQ(g_ScriptPc, 1u);
}

}  // namespace
