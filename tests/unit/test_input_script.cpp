// The headless host's input-script format.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "platform/host/headless/input_script.h"

using host::InputEvent;

// The script holds eleven events from frame 30 to frame 90. The comment line, the text after "#
// pointer" and the blank last line add nothing. `at` is walked with begin(), first and second, as
// a frame-keyed container whose equal frames keep file order.
TEST(InputScript, ReadsEveryEventKindInFileOrder) {
    host::InputScript script;
    auto& events = script.at;
    std::vector<std::string> errors;
    // ParseInputScript must return true for this script and leave the errors vector empty.
    ASSERT_TRUE(
        host::ParseInputScript("# a comment\n"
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
                               &script, &errors));
    EXPECT_TRUE(errors.empty());
    ASSERT_EQ(events.size(), 11u);
    auto it = events.begin();
    EXPECT_EQ(it->first, 30u);
    EXPECT_EQ(it->second.kind, InputEvent::Move);
    EXPECT_EQ(it->second.a, 320);
    EXPECT_EQ(it->second.b, 240);
    ++it;
    EXPECT_EQ(it->second.kind, InputEvent::Down);
    // "down left" stores button 0 in `a` and "up right" stores 1, so the parser turns button names
    // into numbers in that field.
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
    // Both the close and this move fall on frame 90; the move was written last in the file, so it
    // must come last.
    EXPECT_EQ(it->first, 90u);
    EXPECT_EQ(it->second.kind, InputEvent::Move) << "same frame keeps file order";
    // With no `when` line in the script, every event lands in `at` and `waits` stays empty.
    EXPECT_TRUE(script.waits.empty());
}

// Waits and the events timed from them: `after` before the first wait is `at`, and every `after`
// belongs to the wait above it; `at` lines keep their frames wherever they stand.
TEST(InputScript, WaitsHoldTheEventsBelowThem) {
    host::InputScript script;
    std::vector<std::string> errors;
    // `after 5` comes before any wait, so it lands in `at` at frame 5. `at 7` comes after a wait
    // and still lands in `at` at frame 7.
    host::ParseInputScript(
        "after 5 move 1 2\n"
        "when log \"title menu\"   # the menu is up\n"
        "after 3 down left\n"
        "at 7 key 1\n"
        "after 5 up left\n"
        "  when   log \"a # is text, \"here\"\" \n"
        "when log \"x\"\n"
        "after 1 png shot\n",
        &script, &errors);
    // gtest evaluates the streamed message only when the check fails, so errors[0] is read only
    // when errors is not empty.
    EXPECT_TRUE(errors.empty()) << errors[0];
    ASSERT_EQ(script.at.size(), 2u);
    EXPECT_EQ(script.at.begin()->first, 5u);
    EXPECT_EQ(script.at.begin()->second.kind, InputEvent::Move);
    EXPECT_EQ(std::next(script.at.begin())->first, 7u);
    // line is the wait's 1-based line in the script text, text is its log text without the outer
    // quotes, and events lists the frame and kind of each `after` below it.
    struct Want {
        int line;
        const char* text;
        std::vector<std::pair<uint64_t, InputEvent::Kind>> events;
    } const want[] = {
        {2, "title menu", {{3, InputEvent::Down}, {5, InputEvent::Up}}},
        {6, "a # is text, \"here\"", {}},
        {7, "x", {{1, InputEvent::Png}}},
    };
    ASSERT_EQ(script.waits.size(), std::size(want));
    for (size_t i = 0; i < std::size(want); ++i) {
        const host::InputWait& w = script.waits[i];
        EXPECT_EQ(w.line, want[i].line);
        EXPECT_EQ(w.text, want[i].text);
        ASSERT_EQ(w.events.size(), want[i].events.size()) << w.text;
        for (size_t k = 0; k < w.events.size(); ++k) {
            // Frame counts stay as written (3, then 5); each `after` is not added to the one
            // before it.
            EXPECT_EQ(w.events[k].first, want[i].events[k].first) << w.text;
            EXPECT_EQ(w.events[k].second.kind, want[i].events[k].second) << w.text;
        }
    }
}

TEST(InputScript, UnreadableWaitsAreSkippedAndNamed) {
    // Each follows a good wait, so `after 0` is refused for the frame that has begun.
    const char* bad[] = {"when",
                         "when log",
                         "when log title",
                         "when log \"\"",
                         "when log \"open",
                         "when frame \"12\"",
                         "when log \"a\" more",
                         "when log extra \"a\"",
                         "whenlog \"a\"",
                         "after 0 key 1",
                         "after -1 key 1",
                         "after 2",
                         "after 2 key 1 2"};
    for (const char* line : bad) {
        host::InputScript script;
        std::vector<std::string> errors;
        host::ParseInputScript(std::string("when log \"up\"\n") + line + "\nafter 9 close\n", &script,
                               &errors);
        ASSERT_EQ(errors.size(), 1u) << line;
        EXPECT_EQ(errors[0], std::string("input: line 2: cannot read \"") + line + "\"");
        ASSERT_EQ(script.waits.size(), 1u) << line;
        ASSERT_EQ(script.waits[0].events.size(), 1u) << line;
        EXPECT_EQ(script.waits[0].events[0].first, 9u) << line;
        EXPECT_TRUE(script.at.empty()) << line;
    }
}

// Each bad line is followed by a good `at 9 close`, which must load alone: one bad line costs one
// error and nothing else. Key 256 is refused, and so is a png name that contains a '/'.
TEST(InputScript, UnreadableLinesAreSkippedAndNamed) {
    const char* bad[] = {"at",           "at -1 close",         "at x close",
                         "move 1 2",     "at 3 move 1",         "at 3 down middle",
                         "at 3 key 256", "at 3 focus sideways", "at 3 png ../x",
                         "at 3 png a/b", "at 3 close now",      "at 3 teleport"};
    for (const char* line : bad) {
        host::InputScript script;
        auto& events = script.at;
        std::vector<std::string> errors;
        host::ParseInputScript(std::string(line) + "\nat 9 close\n", &script, &errors);
        EXPECT_EQ(errors.size(), 1u) << line;
        ASSERT_EQ(events.size(), 1u) << line;
        EXPECT_EQ(events.begin()->first, 9u);
    }
}

// Only a regular file of sane size is read: a device, a pipe or a folder is refused at once, so the
// run neither grows without end nor waits for a writer.
TEST(InputScript, OnlyRegularFilesOfSaneSizeAreRead) {
    // mkdtemp replaces the six X's in place and returns null on failure; after it, `made` holds
    // the new folder's path.
    char made[] = "/tmp/velunor-input-XXXXXX";
    ASSERT_NE(mkdtemp(made), nullptr);
    const std::filesystem::path dir = made;
    // The destructor uses the error_code overload, so it never throws, and it still runs when an
    // ASSERT returns early.
    struct Cleanup {
        std::filesystem::path dir;
        ~Cleanup() {
            std::error_code ec;
            std::filesystem::remove_all(dir, ec);
        }
    } cleanup{dir};
    std::ofstream(dir / "script.txt") << "at 3 key 1\n";
    // Opening a FIFO for reading blocks until a writer appears. If the loader opened this path
    // before checking its type, the test would hang here.
    ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
    std::filesystem::create_directory(dir / "folder");
    // One file sits exactly at the limit and one is a byte past it, so the limit counts as
    // allowed.
    for (uint64_t size : {host::kMaxInputScriptBytes, host::kMaxInputScriptBytes + 1}) {
        std::string name = "sized" + std::to_string(size);
        std::ofstream(dir / name) << "at 3 key 1\n";
        // The growth adds zero bytes after the first line; the file at the limit must still give
        // exactly one event, at frame 3.
        std::filesystem::resize_file(dir / name, size);  // sparse: costs no disc space
    }
    struct Case {
        std::string path;
        bool read;
        const char* message;
    } cases[] = {
        {(dir / "script.txt").string(), true, nullptr},
        {(dir / ("sized" + std::to_string(host::kMaxInputScriptBytes))).string(), true, nullptr},
        {(dir / ("sized" + std::to_string(host::kMaxInputScriptBytes + 1))).string(), false,
         "input: the input script (VELUNOR_INPUT) is larger than 16 MiB; running without it"},
        {"/dev/zero", false,
         "input: the input script (VELUNOR_INPUT) is not a regular file; running without it"},
        {(dir / "fifo").string(), false,
         "input: the input script (VELUNOR_INPUT) is not a regular file; running without it"},
        {(dir / "folder").string(), false,
         "input: the input script (VELUNOR_INPUT) is not a regular file; running without it"},
        {(dir / "missing").string(), false,
         "input: cannot open the input script (VELUNOR_INPUT); running without it"},
    };
    // A path that loads gives one event at frame 3. A refused path gives no events and exactly one
    // message, which names the VELUNOR_INPUT variable.
    for (const Case& c : cases) {
        host::InputScript script;
        auto& events = script.at;
        std::vector<std::string> errors;
        EXPECT_EQ(host::LoadInputScript(c.path, &script, &errors), c.read) << c.path;
        if (c.read) {
            ASSERT_EQ(events.size(), 1u) << c.path;
            EXPECT_EQ(events.begin()->first, 3u);
        } else {
            EXPECT_TRUE(events.empty()) << c.path;
            ASSERT_EQ(errors.size(), 1u) << c.path;
            EXPECT_EQ(errors[0], c.message);
        }
    }
}

// Only digits are taken, the value must be above zero, and it must fit in 64 bits.
// 18446744073709551615 (2^64 - 1) passes, one more fails, and signs, spaces, exponents, trailing
// letters and the empty string all fail.
TEST(FrameCount, OnlyPlainPositiveNumbersThatFit) {
    struct Case {
        const char* text;
        bool ok;
        uint64_t value;
    } cases[] = {
        {"1", true, 1},
        {"15", true, 15},
        {"18446744073709551615", true, 18446744073709551615ull},
        {"0", false, 0},
        {"-5", false, 0},
        {"+5", false, 0},
        {" 5", false, 0},
        {"5 ", false, 0},
        {"abc", false, 0},
        {"5x", false, 0},
        {"1e3", false, 0},
        {"18446744073709551616", false, 0},
        {"100000000000000000000000000", false, 0},
        {"", false, 0},
    };
    for (const Case& c : cases) {
        // v starts at 77, so a refused text can be seen to leave the output untouched.
        uint64_t v = 77;
        EXPECT_EQ(host::ParseFrameCount(c.text, &v), c.ok) << c.text;
        EXPECT_EQ(v, c.ok ? c.value : 77u) << c.text;
    }
}
