// The headless host's input-script format.
#include <gtest/gtest.h>

#include "platform/host/headless/input_script.h"

using host::InputEvent;

TEST(InputScript, ReadsEveryEventKindInFileOrder) {
    std::multimap<uint64_t, InputEvent> events;
    std::vector<std::string> errors;
    ASSERT_TRUE(host::ParseInputScript("# a comment\n"
                                       "at 30 move 320 240   # pointer\n"
                                       "at 31 down left\n"
                                       "at 33 up right\n"
                                       "at 40 key 1\n"
                                       "at 41 keydown 28\n"
                                       "at 42 keyup 28\n"
                                       "at 50 focus out\n"
                                       "at 51 focus in\n"
                                       "at 60 png title\n"
                                       "at 90 close\n"
                                       "at 90 move -4 700\n"
                                       "\n",
                                       &events, &errors));
    EXPECT_TRUE(errors.empty());
    ASSERT_EQ(events.size(), 11u);
    auto it = events.begin();
    EXPECT_EQ(it->first, 30u);
    EXPECT_EQ(it->second.kind, InputEvent::Move);
    EXPECT_EQ(it->second.a, 320);
    EXPECT_EQ(it->second.b, 240);
    ++it;
    EXPECT_EQ(it->second.kind, InputEvent::Down);
    EXPECT_EQ(it->second.a, 0);
    ++it;
    EXPECT_EQ(it->second.kind, InputEvent::Up);
    EXPECT_EQ(it->second.a, 1);
    ++it;
    EXPECT_EQ(it->second.kind, InputEvent::Key);
    ++it;
    EXPECT_EQ(it->second.kind, InputEvent::KeyDown);
    EXPECT_EQ(it->second.a, 28);
    ++it;
    EXPECT_EQ(it->second.kind, InputEvent::KeyUp);
    ++it;
    EXPECT_EQ(it->second.kind, InputEvent::FocusOut);
    ++it;
    EXPECT_EQ(it->second.kind, InputEvent::FocusIn);
    ++it;
    EXPECT_EQ(it->second.kind, InputEvent::Png);
    EXPECT_EQ(it->second.name, "title");
    ++it;
    EXPECT_EQ(it->second.kind, InputEvent::Close);
    ++it;
    EXPECT_EQ(it->first, 90u);
    EXPECT_EQ(it->second.kind, InputEvent::Move) << "same frame keeps file order";
}

TEST(InputScript, UnreadableLinesAreSkippedAndNamed) {
    const char* bad[] = {"at", "at -1 close", "at x close", "move 1 2", "at 3 move 1", "at 3 down middle",
                         "at 3 key 256", "at 3 focus sideways", "at 3 png ../x", "at 3 png a/b", "at 3 close now",
                         "at 3 teleport"};
    for (const char* line : bad) {
        std::multimap<uint64_t, InputEvent> events;
        std::vector<std::string> errors;
        host::ParseInputScript(std::string(line) + "\nat 9 close\n", &events, &errors);
        EXPECT_EQ(errors.size(), 1u) << line;
        ASSERT_EQ(events.size(), 1u) << line;
        EXPECT_EQ(events.begin()->first, 9u);
    }
}
