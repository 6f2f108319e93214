// labels: tsan
// The buttons and keys between the view and the game thread's once-a-frame poll: a press whose down and
// up both come between two polls reads down for exactly one poll; anything else reads as it is held.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "frame/input_latch.h"
#include "shell/shell.h"

namespace {

// A script of the view's messages and the game's polls: 'd' down, 'u' up, 'p' a poll, whose result is
// taken in order from `reads`.
struct Case {
    const char* name;
    const char* steps;
    std::vector<int32_t> reads;
};

const Case kCases[] = {
    {"down and up before a poll: down for that poll only", "dupp", {1, 0}},
    {"down, poll, up: down until the poll after the up", "dpupp", {1, 0, 0}},
    {"held across polls", "dpppup", {1, 1, 1, 0}},
    {"two taps between two polls count as one", "duduupp", {1, 0}},
    {"a tap, then a press still held at the poll", "dudpp", {1, 1}},
    {"a tap on each side of a poll: each is seen", "dupdupp", {1, 1, 0}},
    {"up without a down reads up", "upp", {0, 0}},
    {"a held press let go and tapped again before the poll", "dpudupp", {1, 1, 0}},
};

TEST(InputLatch, EachCaseReadsAsItsPollsSay) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        PressLatch latch;
        std::vector<int32_t> reads;
        for (const char* s = c.steps; *s; ++s) {
            if (*s == 'd')
                latch.Down(1);
            else if (*s == 'u')
                latch.Up();
            else
                reads.push_back(latch.Poll());
        }
        EXPECT_EQ(reads, c.reads);
    }
}

TEST(InputLatch, AKeyReadsItsRepeatCountAndATapKeepsTheDownsCount) {
    PressLatch key;
    key.Down(1);
    EXPECT_EQ(key.Poll(), 1);
    key.Down(5);  // auto-repeat
    EXPECT_EQ(key.Poll(), 5);
    key.Up();
    EXPECT_EQ(key.Poll(), 0);
    key.Down(3);
    key.Up();
    EXPECT_EQ(key.Poll(), 3);
    EXPECT_EQ(key.Poll(), 0);
}

class InputPoll : public ::testing::Test {
  protected:
    void SetUp() override { Clear(); }
    void TearDown() override { Clear(); }
    static void Clear() {
        g_LeftLatch.Reset();
        g_RightLatch.Reset();
        g_KeyLatches.Reset();
        PollInput();
        g_LeftButton = 0;
        g_RightButton = 0;
        for (auto& k : g_KeyTable) k = 0;
    }
};

TEST_F(InputPoll, TheViewsTapsReachTheButtonsAndTheKeyTableForOnePoll) {
    g_LeftLatch.Down(1);
    g_LeftLatch.Up();
    g_KeyLatches[1].Down(1);
    g_KeyLatches[1].Up();
    EXPECT_EQ(g_LeftButton.load(), 0) << "nothing shows before the poll";
    PollInput();
    EXPECT_EQ(g_LeftButton.load(), 1);
    EXPECT_EQ(IsKeyDown(1), 1);
    EXPECT_EQ(g_RightButton.load(), 0);
    PollInput();
    EXPECT_EQ(g_LeftButton.load(), 0);
    EXPECT_EQ(IsKeyDown(1), 0);
}

TEST_F(InputPoll, AValueStoredOtherwiseStandsUntilTheViewChangesIt) {
    g_RightButton = 1;
    g_KeyTable[28] = 2;
    PollInput();
    EXPECT_EQ(g_RightButton.load(), 1);
    EXPECT_EQ(g_KeyTable[28].load(), 2);
    g_RightLatch.Down(1);
    PollInput();
    g_RightLatch.Up();
    PollInput();
    EXPECT_EQ(g_RightButton.load(), 0);
}

// Every latch case again through the keyboard, on keys at each end of the poll's 64-key words, while a
// value stored into another key stands: a poll that passes keys the view left alone by reads each key as
// its latch does.
TEST_F(InputPoll, EachCaseReadsTheSameThroughTheKeyTable) {
    for (const Case& c : kCases) {
        for (int key : {0, 63, 64, 127, 200, 255}) {
            SCOPED_TRACE(std::string(c.name) + ", key " + std::to_string(key));
            Clear();
            g_KeyTable[100] = 7;
            std::vector<int32_t> reads;
            for (const char* s = c.steps; *s; ++s) {
                if (*s == 'd')
                    g_KeyLatches[key].Down(1);
                else if (*s == 'u')
                    g_KeyLatches[key].Up();
                else {
                    PollInput();
                    reads.push_back(g_KeyTable[key].load());
                }
            }
            EXPECT_EQ(reads, c.reads);
            EXPECT_EQ(g_KeyTable[100].load(), 7);
        }
    }
}

TEST_F(InputPoll, AKeyHeldWhenTheShownValuesAreResetShowsAgainAtTheNextPoll) {
    g_KeyLatches[30].Down(2);
    PollInput();
    ASSERT_EQ(g_KeyTable[30].load(), 2);
    ResetPolledInput();
    g_KeyTable[30] = 0;
    PollInput();
    EXPECT_EQ(g_KeyTable[30].load(), 2);
    g_KeyLatches[30].Up();
    PollInput();
    EXPECT_EQ(g_KeyTable[30].load(), 0);
}

// The view on one thread tapping as fast as it can, the game thread polling: every poll reads a whole
// value, and a tap made once the poller has finished is still read down, once.
TEST_F(InputPoll, TapsFromAnotherThreadAreReadWhole) {
    std::atomic<bool> done{false};
    std::thread ui([&] {
        for (int i = 0; i < 20000; ++i) {
            g_LeftLatch.Down(1);
            g_KeyLatches[57].Down(1 + i % 3);
            g_LeftLatch.Up();
            g_KeyLatches[57].Up();
        }
        done = true;
    });
    int downs = 0;
    bool wasDown = false;
    while (!done.load()) {
        PollInput();
        int32_t b = g_LeftButton.load();
        int32_t k = g_KeyTable[57].load();
        ASSERT_TRUE(b == 0 || b == 1) << b;
        ASSERT_TRUE(k >= 0 && k <= 3) << k;
        if (b && !wasDown)
            ++downs;
        wasDown = b != 0;
    }
    ui.join();
    PollInput();  // the last tap, if the loop had not read it yet
    if (g_LeftButton.load() && !wasDown)
        ++downs;
    EXPECT_GE(downs, 1);
    PollInput();
    EXPECT_EQ(g_LeftButton.load(), 0);
    std::thread tap([] {
        g_LeftLatch.Down(1);
        g_LeftLatch.Up();
    });
    tap.join();
    PollInput();
    EXPECT_EQ(g_LeftButton.load(), 1);
    PollInput();
    EXPECT_EQ(g_LeftButton.load(), 0);
}

}  // namespace
