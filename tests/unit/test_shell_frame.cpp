// labels: tsan
// Presentation, pointer polling, keys, the error reporter, waits and the tick.
#include <gtest/gtest.h>

#include <thread>

#include "graphics/anim.h"
#include "platform/win32/sched.h"
#include "shell/shell.h"
#include "frame/frame_test.h"
#include "shell/shell_calls.h"
#include "support/fake_host.h"

namespace {

struct Counts {
    int present = 0, cursor = 0, flips = 0;
    int cursorX = -1, cursorY = -1;
} g_counts;

class ShellFrame : public ::testing::Test {
  protected:
    void SetUp() override {
        g_counts = Counts{};
        g_ShellCalls = DefaultShellCalls();
        g_ShellCalls.PresentShownPage = [] { ++g_counts.present; };
        g_ShellCalls.DrawCursorSprite = [](int x, int y) {
            ++g_counts.cursor;
            g_counts.cursorX = x;
            g_counts.cursorY = y;
        };
        g_ShellCalls.DDFlip = [] {
            ++g_counts.flips;
            return 0;
        };
        g_GameRunning = 1;
        g_WindowActive = 1;
        g_CursorVisible = 1;
        for (auto& c : g_CountdownTimers) c = 0;
        for (auto& k : g_KeyTable) k = 0;
        g_MouseX = 0;
        g_MouseY = 0;
    }
    void TearDown() override { g_DecrementTestHook = nullptr; }
    testhost::ScopedHost host_{testhost::Options{.boxesInLog = true}};
};

}  // namespace

TEST_F(ShellFrame, PointerIsClampedIntoBothCopies) {
    struct Case {
        int x, y, wantX, wantY;
    };
    for (Case c : {Case{-5, 10, 0, 10}, Case{700, 10, 620, 10}, Case{10, 470, 10, 460}, Case{-1, -1, 0, 0},
                   Case{620, 460, 620, 460}, Case{300, 200, 300, 200}}) {
        g_MouseX = c.x;
        g_MouseY = c.y;
        int x = -9, y = -9;
        ReadPointerPos(&x, &y);
        EXPECT_EQ(x, c.wantX);
        EXPECT_EQ(y, c.wantY);
        EXPECT_EQ(g_PointerX.load(), c.wantX);
        EXPECT_EQ(g_IconPointerX.load(), c.wantX);
        EXPECT_EQ(g_PointerY.load(), c.wantY);
        EXPECT_EQ(g_IconPointerY.load(), c.wantY);
        EXPECT_EQ(g_MouseX.load(), c.wantX) << "the clamped value is stored back";
    }
}

TEST_F(ShellFrame, SetPointerPosWritesAllThreeCopies) {
    SetPointerPos(33, 44);
    EXPECT_EQ(g_MouseX.load(), 33);
    EXPECT_EQ(g_PointerX.load(), 33);
    EXPECT_EQ(g_IconPointerX.load(), 33);
    EXPECT_EQ(g_MouseY.load(), 44);
    EXPECT_EQ(g_PointerY.load(), 44);
    EXPECT_EQ(g_IconPointerY.load(), 44);
}

TEST_F(ShellFrame, KeysAreTestedByTheLowEightBitsOfTheScanCode) {
    EXPECT_EQ(IsKeyDown(1), 0);
    g_KeyTable[1] = 2;
    EXPECT_EQ(IsKeyDown(1), 1);
    EXPECT_EQ(IsKeyDown(0x101), 1);
    EXPECT_EQ(IsKeyDown(2), 0);
}

TEST_F(ShellFrame, ReportErrorWritesTheCodesTextAndNothingOutsideTheTable) {
    const char* texts[] = {"記憶體不足", "開啟檔案失敗", "Surface 分配失敗", "檔案建立失敗"};
    static const StringResource kStrings[] = {
        {57666, "記憶體不足"}, {57667, "開啟檔案失敗"}, {57668, "Surface 分配失敗"}, {57669, "檔案建立失敗"}};
    RegisterStringResources(kStrings, 4);
    for (int code = 0; code < 4; ++code) {
        host_->lines.clear();
        ReportError(code);
        ASSERT_EQ(host_->Lines().size(), 1u) << code;
        EXPECT_EQ(host_->Lines()[0], std::string(texts[code]) + "\r\n");
    }
    host_->lines.clear();
    ReportError(7);
    ReportError(-1);
    EXPECT_TRUE(host_->Lines().empty());
}

TEST_F(ShellFrame, WaitTicksWithZeroCounterPresentsNothing) {
    WaitTicks();
    EXPECT_EQ(g_counts.present, 0);
    EXPECT_EQ(host_->frameBegins, 0);
}

TEST_F(ShellFrame, PresentingDrawsTheCursorAtTheClampedPointerAndFlips) {
    g_MouseX = 700;
    g_MouseY = -3;
    PresentFrame();
    EXPECT_EQ(g_counts.present, 1);
    EXPECT_EQ(g_counts.cursor, 1);
    EXPECT_EQ(g_counts.cursorX, 620);
    EXPECT_EQ(g_counts.cursorY, 0);
    EXPECT_EQ(g_counts.flips, 1);
    EXPECT_EQ(host_->frameBegins, 1);
    EXPECT_EQ(host_->frameEnds, 1);

    HideCursorSprite();
    PresentFrame();
    EXPECT_EQ(g_counts.cursor, 1);
    ShowCursorSprite();
}

TEST_F(ShellFrame, InactiveWindowStillReadsThePointerAndDrawsTheCursorButFlipsNothing) {
    g_WindowActive = 0;
    g_MouseX = 50;
    PresentFrame();
    EXPECT_EQ(g_PointerX.load(), 50);
    EXPECT_EQ(g_counts.cursor, 1);
    EXPECT_EQ(g_counts.flips, 0);
    g_WindowActive = 1;
    g_GameRunning = 0;
    PresentFrame();
    EXPECT_EQ(g_counts.flips, 0) << "nothing is flipped once the exit operation has begun";
}

TEST_F(ShellFrame, TickDecrementKeepsAValueStoredBetweenItsTestAndItsWrite) {
    TickCountdown& counter = g_CountdownTimers[2];
    counter = 5;
    static bool s_fired;
    s_fired = false;
    g_DecrementTestHook = [](TickCountdown& c) {
        if (s_fired)
            return;
        s_fired = true;
        c.store(50);  // the game thread stores a new wait while the tick is mid-step
    };
    DecrementIfNonzero(counter);
    EXPECT_TRUE(s_fired);
    EXPECT_EQ(counter.load(), 49) << "decremented from the new value, not overwritten with 4";

    // A zero stored in between stays zero: nothing wraps below 0.
    counter = 1;
    s_fired = false;
    g_DecrementTestHook = [](TickCountdown& c) {
        if (s_fired)
            return;
        s_fired = true;
        c.store(0);
    };
    DecrementIfNonzero(counter);
    EXPECT_EQ(counter.load(), 0);
}

TEST_F(ShellFrame, TickDecrementsEveryCountdownAndTheSpriteChannelsDownToZero) {
    for (int i = 0; i < 8; ++i) g_CountdownTimers[i] = i;
    for (int ch = 0; ch < kAnimChannelCount; ++ch) AnimSetCountdown(ch, ch == 3 ? 2 : 0);
    ASSERT_NE(StartTickTimer(), 0u);
    // Ten ticks' worth of real time (the tick runs on its own thread on the real clock).
    while (g_CountdownTimers[7].load() != 0) std::this_thread::sleep_for(std::chrono::milliseconds(4));
    StopTickTimer();
    StopTickTimer();  // twice is harmless
    EXPECT_EQ(g_TimerId, 0u);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(g_CountdownTimers[i].load(), 0) << i;
    EXPECT_EQ(AnimGetCountdown(3), 0);
    EXPECT_EQ(AnimGetCountdown(0), 0) << "counters stop at zero";
}

namespace {
std::atomic<int> g_tickCalls{0};
bool (*g_channelsTick)() = nullptr;
}  // namespace

// With every countdown and channel at 0 the tick rests (an idle title costs no wake-ups for it), and
// starting a countdown or a channel's countdown wakes it to count that down.
TEST_F(ShellFrame, TheTickRestsAtZeroAndAStartedCountdownWakesIt) {
    g_tickCalls = 0;
    g_channelsTick = g_FrameHooks.TickChannels;
    g_FrameHooks.TickChannels = [] {
        ++g_tickCalls;
        return g_channelsTick();
    };
    ASSERT_NE(StartTickTimer(), 0u);
    // Twelve ticks' worth of real time: a tick that never rested would have run about twelve times.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_LE(g_tickCalls.load(), 2);
    const int beforeStore = g_tickCalls.load();
    g_CountdownTimers[5] = 3;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (g_CountdownTimers[5].load() != 0 && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_EQ(g_CountdownTimers[5].load(), 0) << "the store woke the tick";
    EXPECT_GE(g_tickCalls.load(), beforeStore + 3);
    AnimSetCountdown(2, 2);
    while (AnimGetCountdown(2) != 0 && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_EQ(AnimGetCountdown(2), 0) << "a channel's countdown wakes it too";
    StopTickTimer();
    g_FrameHooks.TickChannels = g_channelsTick;
}

namespace {

// A pause of `presents` frames inside a frame: the counter runs out at the last of them, and `during`
// (when set) runs as the first of them is presented, after its poll.
int g_pausePresentsLeft = 0;
void (*g_duringPause)() = nullptr;

void Pause(void (*wait)(), int presents, void (*during)() = nullptr) {
    g_pausePresentsLeft = presents;
    g_duringPause = during;
    g_ShellCalls.PresentShownPage = [] {
        ++g_counts.present;
        if (g_duringPause) {
            g_duringPause();
            g_duringPause = nullptr;
        }
        if (g_pausePresentsLeft > 0 && --g_pausePresentsLeft == 0)
            g_CountdownTimers[2] = 0;
    };
    g_CountdownTimers[2] = 1000;
    wait();
    g_ShellCalls.PresentShownPage = [] { ++g_counts.present; };
}

void Tap() {
    g_LeftLatch.Down(1);
    g_LeftLatch.Up();
    g_KeyLatches[57].Down(1);
    g_KeyLatches[57].Up();
}

}  // namespace

// The frame's end polls a tap; a pause inside the next frame, before the step reads the buttons, presents
// and polls again. The holding pause leaves a press shown there for the first time down for the step,
// once; the plain one takes the tap back unread. The keys are read only by the frame loop's Esc test,
// before the pause: the holding pause leaves them as the frame's start showed them, and a key tapped
// during it is shown by the frame's own poll after it, where a poll inside the pause would have shown it
// for nobody and the next one taken it back.
TEST_F(ShellFrame, APauseInsideAFrameKeepsAPressTheLastPollShowedFirst) {
    struct Case {
        const char* name;
        void (*before)();  // the view and the polls before the pause
        bool holding;
        void (*during)();
        int32_t buttonAfterPause, buttonAfterNextPoll;
        int32_t keyAfterPause, keyAfterNextPoll;
    };
    const Case cases[] = {
        {"a tap shown by the last poll", [] { Tap(), PresentFrame(); }, true, nullptr, 1, 0, 1, 0},
        {"the same tap, a plain wait", [] { Tap(), PresentFrame(); }, false, nullptr, 0, 0, 0, 0},
        {"a press shown first, let go before the pause",
         [] {
             g_LeftLatch.Down(1), g_KeyLatches[57].Down(1), PresentFrame();
             g_LeftLatch.Up(), g_KeyLatches[57].Up();
         },
         true, nullptr, 1, 0, 1, 0},
        {"a press held for two polls, let go before the pause: the button up as before",
         [] {
             g_LeftLatch.Down(1), g_KeyLatches[57].Down(1), PresentFrame(), PresentFrame();
             g_LeftLatch.Up(), g_KeyLatches[57].Up();
         },
         true, nullptr, 0, 0, 1, 0},
        {"a tap during the pause", [] { PresentFrame(); }, true, Tap, 1, 0, 0, 1},
        {"a tap during a plain wait", [] { PresentFrame(); }, false, Tap, 1, 0, 1, 0},
        {"a press held through the pause",
         [] { g_LeftLatch.Down(1), g_KeyLatches[57].Down(1), PresentFrame(); }, true, nullptr, 1, 1, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_LeftLatch.Reset();
        g_KeyLatches[57].Reset();
        PollInput();
        PollInput();
        ASSERT_EQ(g_LeftButton.load(), 0);
        c.before();
        Pause(c.holding ? WaitTicksHoldingPresses : WaitTicks, 2, c.during);
        EXPECT_EQ(g_LeftButton.load(), c.buttonAfterPause);
        EXPECT_EQ(IsKeyDown(57), c.keyAfterPause);
        PresentFrame();
        EXPECT_EQ(g_LeftButton.load(), c.buttonAfterNextPoll);
        EXPECT_EQ(IsKeyDown(57), c.keyAfterNextPoll);
    }
    g_LeftLatch.Reset();
    g_KeyLatches[57].Reset();
    PollInput();
    PollInput();
}

namespace {

// What the view does with a button's down at (x, y): the pointer and the press position, then the latch.
void ViewDown(PressLatch& latch, int x, int y) {
    g_MouseX = x;
    g_MouseY = y;
    g_PressX = x;
    g_PressY = y;
    latch.Down(1);
}

void ViewMove(int x, int y) {
    g_MouseX = x;
    g_MouseY = y;
}

struct Seen {
    int32_t x, y, button;
    bool operator==(const Seen&) const = default;
};

void PrintTo(const Seen& s, std::ostream* os) {
    *os << "(" << s.x << ", " << s.y << ") button " << s.button;
}

}  // namespace

// The frame whose poll first shows a press reads the pointer where the press was made, though the
// pointer moved on before the poll; the next frame reads it where it went. The cursor is drawn where
// the game reads it, and the newest position is not lost.
TEST_F(ShellFrame, TheFrameThatFirstShowsAPressReadsThePointerWhereItWasMade) {
    struct Case {
        const char* name;
        void (*view)();  // what the view sees before the first poll
        bool right;      // the button read is the right one
        Seen first, second;
    };
    const Case cases[] = {
        {"a tap, then a move away",
         [] {
             ViewDown(g_LeftLatch, 430, 178), g_LeftLatch.Up();
             ViewMove(300, 200);
         },
         false,
         {430, 178, 1},
         {300, 200, 0}},
        {"a press held while the pointer moves on",
         [] { ViewDown(g_LeftLatch, 100, 50), ViewMove(140, 60); },
         false,
         {100, 50, 1},
         {140, 60, 1}},
        {"a right tap, then a move away",
         [] {
             ViewDown(g_RightLatch, 550, 258), g_RightLatch.Up();
             ViewMove(10, 10);
         },
         true,
         {550, 258, 1},
         {10, 10, 0}},
        {"a press outside the picture is clamped as the pointer is",
         [] {
             ViewDown(g_LeftLatch, 700, -5), g_LeftLatch.Up();
             ViewMove(20, 30);
         },
         false,
         {620, 0, 1},
         {20, 30, 0}},
        {"a move with no press is read at once",
         [] { ViewMove(200, 100); },
         false,
         {200, 100, 0},
         {200, 100, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_LeftLatch.Reset();
        g_RightLatch.Reset();
        ViewMove(0, 0);
        PresentFrame();
        c.view();
        auto seen = [&] {
            return Seen{g_PointerX.load(), g_PointerY.load(),
                        (c.right ? g_RightButton : g_LeftButton).load()};
        };
        PresentFrame();
        EXPECT_EQ(seen(), c.first);
        EXPECT_EQ(g_IconPointerX.load(), c.first.x);
        EXPECT_EQ(g_IconPointerY.load(), c.first.y);
        EXPECT_EQ(g_counts.cursorX, c.first.x);
        EXPECT_EQ(g_counts.cursorY, c.first.y);
        PresentFrame();
        EXPECT_EQ(seen(), c.second);
        EXPECT_EQ(g_counts.cursorX, c.second.x);
    }
    g_LeftLatch.Reset();
    g_RightLatch.Reset();
    PollInput();
    PollInput();
}

// A pause inside the frame that holds a fresh press keeps the pointer where the press was made, as it
// keeps the press; the frame's own poll after it reads the pointer where it went.
TEST_F(ShellFrame, APauseHoldingAPressKeepsItsPointerToo) {
    g_LeftLatch.Reset();
    ViewMove(0, 0);
    PresentFrame();
    ViewDown(g_LeftLatch, 430, 178);
    g_LeftLatch.Up();
    ViewMove(300, 200);
    PresentFrame();
    ASSERT_EQ(g_PointerX.load(), 430);
    Pause(WaitTicksHoldingPresses, 2, [] { ViewMove(310, 210); });
    EXPECT_EQ((Seen{g_PointerX.load(), g_PointerY.load(), g_LeftButton.load()}), (Seen{430, 178, 1}));
    PresentFrame();
    EXPECT_EQ((Seen{g_PointerX.load(), g_PointerY.load(), g_LeftButton.load()}), (Seen{310, 210, 0}));
    g_LeftLatch.Reset();
    PollInput();
    PollInput();
}
