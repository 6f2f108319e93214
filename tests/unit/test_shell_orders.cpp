// labels: tsan
// The program's start-up, frame loop and shut-down orders, call by call, with recorders in place of
// the other subsystems, on the headless host.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/mfc/afx_test.h"
#include "platform/winmm/mmsystem.h"
#include "script/script.h"
#include "support/game_run.h"

using gamerun::Result;

using Calls = std::vector<std::string>;

namespace {

// Start-up as recorded: two DDClear 0 calls, the CD start, the archive opened by its lower-case
// name, then SetUpDisplay with five arguments. Every run in this file begins with the first four.
const Calls kStartUp = {"DDClear 0", "DDClear 0", "CDStart", "OpenArchive qor1.quv",
                        "SetUpDisplay 1 1 1 0 0"};
// Creation steps in order. A step that returns 0 stops the chain there, as the failed-creation
// test shows with only CreatePages and CreateLayers recorded.
const Calls kCreation = {"CreatePages", "CreateLayers", "CreateTextPlane", "LoadSharedImages"};
// Teardown opens by clearing both pages and starting music 6. The wait that follows presents
// frames before kGameTeardownEnd, so tests skip those presents between the two.
const Calls kGameTeardownStart = {"ClearPage 0", "ClearPage 1", "PlayMusic 6"};
// These releases run after the teardown's wait. FreeSharedImages appears here and again in kExit;
// the shared-image tests check that a second call leaves its pointers null.
const Calls kGameTeardownEnd = {"FreeSharedImages", "FreeLayers", "FreeTextPlane", "FreePages"};
// The exit releases run even after a failed creation step, so they cover objects that may never
// have been made. The archive is recorded closing under its upper-case name, and the comparison of
// names is exact.
const Calls kExit = {"AnimReleaseAll",
                     "FreeWalkSequenceImages",
                     "FreeLayerPictures",
                     "FreeMessageBuffers",
                     "FreeSharedImages",
                     "FreeTextPlane",
                     "FreeLayers",
                     "FreePages",
                     "ShutDownDisplay",
                     "CloseArchive QOR1.QUV",
                     "CDEnd"};
// One presented frame: the page, the cursor at the pointer, then the flip. The pointer stays at
// 0,0 in runs that send no mouse message.
const Calls kPresent = {"PresentShownPage", "DrawCursorSprite 0 0", "DDFlip"};

// One frame's calls: five fixed steps, then the mode's step when there is one, then kPresent.
// FrameOf("SceneModeTick") gives nine entries and FrameOf(nullptr) gives eight.
Calls FrameOf(const char* modeStep) {
    Calls f = {"AnimStep", "ClearStepFlag", "MessageTick", "SyncWalkerPages", "SaveLoadMenuTick"};
    if (modeStep)
        f.push_back(modeStep);
    f.insert(f.end(), kPresent.begin(), kPresent.end());
    return f;
}

void Append(Calls& to, const Calls& more) {
    to.insert(to.end(), more.begin(), more.end());
}

// Splits the calls at the first occurrence of `marker` at or after `from`.
size_t Find(const Calls& calls, const std::string& marker, size_t from = 0) {
    // from is clamped to the size, so a start past the end still gives a valid iterator. A missing
    // marker yields calls.size(), which callers compare against.
    auto it =
        std::find(calls.begin() + static_cast<ptrdiff_t>(std::min(from, calls.size())), calls.end(), marker);
    return static_cast<size_t>(it - calls.begin());
}

// The teardown's wait presents its frames between the music and the releases; returns how many.
size_t SkipPresents(const Calls& calls, size_t& i) {
    // Counts whole three-call present groups starting at i and leaves i on the first call that
    // does not begin one, so the caller can slice the rest from there. A trailing partial group is
    // not counted.
    size_t n = 0;
    while (i + kPresent.size() <= calls.size() &&
           std::equal(kPresent.begin(), kPresent.end(), calls.begin() + static_cast<ptrdiff_t>(i))) {
        i += kPresent.size();
        ++n;
    }
    return n;
}

}  // namespace

// sceneTick's count n is 3 during the third frame. The Esc set there is seen by the next frame's
// test, so exactly three frames run before teardown.
TEST(ShellOrders, EscEndsTheGameThenTeardownAndExitRunInOrder) {
    Result r = gamerun::Run([] {
        gamerun::H().sceneTick = [](int n) {
            if (n == 3)
                g_KeyTable[1] = 1;
        };
    });
    ASSERT_EQ(r.exitCode, 0) << r.log;
    Calls expected = kStartUp;
    Append(expected, kCreation);
    for (int i = 0; i < 3; ++i) Append(expected, FrameOf("SceneModeTick"));
    Append(expected, kGameTeardownStart);
    ASSERT_GE(r.calls.size(), expected.size());
    // Only the prefix is compared exactly, because the number of frames the wait presents depends
    // on timing.
    EXPECT_EQ(Calls(r.calls.begin(), r.calls.begin() + static_cast<ptrdiff_t>(expected.size())), expected);

    size_t i = expected.size();
    size_t waitFrames = SkipPresents(r.calls, i);
    // 60 ticks of 16 ms, one present and a 16 ms sleep per pass after a 60 Hz flip: about 30 frames.
    EXPECT_GE(waitFrames, 25u);
    EXPECT_LE(waitFrames, 35u);
    // Whatever follows the wait's presents must be the teardown releases and then the exit order,
    // with nothing between.
    Calls rest(r.calls.begin() + static_cast<ptrdiff_t>(i), r.calls.end());
    Calls tail = kGameTeardownEnd;
    Append(tail, kExit);
    EXPECT_EQ(rest, tail);
    // Both the hiding and the showing of the system cursor must be logged during the run.
    EXPECT_NE(r.log.find("cursor: system cursor hidden"), std::string::npos);
    EXPECT_NE(r.log.find("cursor: system cursor shown"), std::string::npos);
}

// On the second frame the step posts WM_CLOSE and starts a 200-tick wait. The wait ends once the
// exit begins, instead of running out its 200 ticks.
TEST(ShellOrders, WindowClosedDuringAWaitEndsTheWaitAndReleasesOnlyAfterTheThread) {
    Result r = gamerun::Run([] {
        gamerun::H().sceneTick = [](int n) {
            if (n != 2)
                return;
            PostMessage(g_MainWnd, WM_CLOSE, 0, 0);
            g_CountdownTimers[2] = 200;
            WaitTicks();
        };
    });
    ASSERT_EQ(r.exitCode, 0) << r.log;
    Calls expected = kStartUp;
    Append(expected, kCreation);
    Append(expected, FrameOf("SceneModeTick"));
    Calls second = FrameOf("SceneModeTick");
    // The second frame's three present calls come after the wait inside its step, so its expected
    // prefix stops before them.
    second.resize(second.size() - 3);
    Append(expected, second);
    ASSERT_GE(r.calls.size(), expected.size());
    EXPECT_EQ(Calls(r.calls.begin(), r.calls.begin() + static_cast<ptrdiff_t>(expected.size())), expected);
    size_t i = expected.size();
    // The wait presents until the exit operation has begun (here: one frame), then ends at once.
    EXPECT_LE(SkipPresents(r.calls, i), 2u);
    // The frame after the wait is not flipped any more: presentation is off once the exit began.
    Calls rest(r.calls.begin() + static_cast<ptrdiff_t>(i), r.calls.end());
    // The second frame's own present after the wait: the page and the cursor are recorded, but no
    // DDFlip.
    Calls tail = {"PresentShownPage", "DrawCursorSprite 0 0"};
    Append(tail, kGameTeardownStart);
    Append(tail, kGameTeardownEnd);
    Append(tail, kExit);
    EXPECT_EQ(rest, tail);
}

// Setting kScriptWaitEnding during frame 2 ends the loop after that frame's step, so teardown
// follows directly.
TEST(ShellOrders, ScriptStateTenEndsTheLoopWithoutPresentingThatFrame) {
    Result r = gamerun::Run([] {
        gamerun::H().sceneTick = [](int n) {
            if (n == 2)
                g_ScriptState = kScriptWaitEnding;
        };
    });
    ASSERT_EQ(r.exitCode, 0);
    Calls expected = kStartUp;
    Append(expected, kCreation);
    Append(expected, FrameOf("SceneModeTick"));
    Calls second = FrameOf("SceneModeTick");
    second.resize(second.size() - 3);  // not presented
    Append(expected, second);
    Append(expected, kGameTeardownStart);
    ASSERT_GE(r.calls.size(), expected.size());
    EXPECT_EQ(Calls(r.calls.begin(), r.calls.begin() + static_cast<ptrdiff_t>(expected.size())), expected);
}

// Esc is set in the last creation step, so the loop's first test sees it and no frame runs.
// Teardown still waits, presenting at least 25 frames.
TEST(ShellOrders, EscHeldAtStartEndsBeforeTheFirstFrameButTeardownStillWaits) {
    Result r = gamerun::Run([] { gamerun::H().loadSharedImages = [](int) { g_KeyTable[1] = 1; }; });
    ASSERT_EQ(r.exitCode, 0);
    Calls expected = kStartUp;
    Append(expected, kCreation);
    Append(expected, kGameTeardownStart);
    ASSERT_GE(r.calls.size(), expected.size());
    EXPECT_EQ(Calls(r.calls.begin(), r.calls.begin() + static_cast<ptrdiff_t>(expected.size())), expected);
    size_t i = expected.size();
    EXPECT_GE(SkipPresents(r.calls, i), 25u);
    // No AnimStep anywhere in the calls shows that no frame started.
    EXPECT_EQ(Find(r.calls, "AnimStep"), r.calls.size());
}

TEST(ShellOrders, ModeSelectsTheModeStepAndModeThreeRunsNone) {
    struct Case {
        GameMode mode;
        const char* step;
    };
    // kGameModeCount is the case with no mode step: its frames record nothing between
    // SaveLoadMenuTick and the present.
    for (Case c : {Case{kModeScenes, "SceneModeTick"}, Case{kModeField, "FieldModeTick"},
                   Case{kModeEvent, "EventModeTick"}, Case{kGameModeCount, nullptr}}) {
        // The hook lambdas capture nothing, so the case's mode reaches them through this static.
        static GameMode s_mode;
        s_mode = c.mode;
        Result r = gamerun::Run([] {
            // CreatePages is the first creation step, so the mode is set before the first frame
            // runs.
            gamerun::H().createPages = [](int) { g_GameMode = s_mode; };
            // Esc set during the second AnimStep lets that frame finish, so two frames are
            // expected.
            gamerun::H().animStep = [](int n) {
                if (n == 2)
                    g_KeyTable[1] = 1;
            };
        });
        ASSERT_EQ(r.exitCode, 0);
        Calls expected = kStartUp;
        Append(expected, kCreation);
        Append(expected, FrameOf(c.step));
        Append(expected, FrameOf(c.step));
        Append(expected, kGameTeardownStart);
        ASSERT_GE(r.calls.size(), expected.size()) << "mode " << c.mode;
        EXPECT_EQ(Calls(r.calls.begin(), r.calls.begin() + static_cast<ptrdiff_t>(expected.size())), expected)
            << "mode " << c.mode;
    }
}

TEST(ShellOrders, MissingArchiveShowsItsBoxAndEndsWithStatusZero) {
    // OpenArchive returning 4 takes the failure path: a box, then CDEnd, with no display set up.
    Result r = gamerun::Run([] { gamerun::H().openArchive = [] { return 4; }; });
    EXPECT_EQ(r.exitCode, 0);
    Calls expected = {"DDClear 0", "DDClear 0", "CDStart", "OpenArchive qor1.quv", "CDEnd"};
    EXPECT_EQ(r.calls, expected);
    // Matched against the box text exactly as logged; on failure the log is printed.
    EXPECT_NE(r.log.find("box: Velunor: 開啟資料失敗!"), std::string::npos) << r.log;
}

TEST(ShellOrders, DisplayFailureShowsItsBoxAndLeavesNoArchiveOpen) {
    // SetUpDisplay returning 0 closes the archive opened just before, then ends the CD, and
    // nothing is created.
    Result r = gamerun::Run([] { gamerun::H().setUpDisplay = [] { return 0; }; });
    EXPECT_EQ(r.exitCode, 0);
    Calls expected = {"DDClear 0",
                      "DDClear 0",
                      "CDStart",
                      "OpenArchive qor1.quv",
                      "SetUpDisplay 1 1 1 0 0",
                      "CloseArchive QOR1.QUV",
                      "CDEnd"};
    EXPECT_EQ(r.calls, expected);
    EXPECT_NE(r.log.find("box: Velunor: 無法設定 DirectX"), std::string::npos) << r.log;
}

TEST(ShellOrders, FailedCreationStepReturnsAtOnceAndTheExitReleasesAll) {
    // CreateLayers returning 0 skips the rest of creation, the frame loop and teardown, and goes
    // straight to the full exit order.
    Result r = gamerun::Run([] { gamerun::H().createLayers = [] { return 0; }; });
    EXPECT_EQ(r.exitCode, 0);
    Calls expected = kStartUp;
    Append(expected, {"CreatePages", "CreateLayers"});
    Append(expected, kExit);
    EXPECT_EQ(r.calls, expected);
}

TEST(ShellOrders, TickThatCannotStartEndsTheGameLikeAFailedCreation) {
    // The timer's start is made to fail during the last creation step. The run then goes from
    // creation straight to the exit order, as it does after a failed step.
    Result r =
        gamerun::Run([] { gamerun::H().loadSharedImages = [](int) { winmm_test::FailNextTimeSetEvent(); }; });
    EXPECT_EQ(r.exitCode, 0);
    Calls expected = kStartUp;
    Append(expected, kCreation);
    Append(expected, kExit);
    EXPECT_EQ(r.calls, expected);
}

TEST(ShellOrders, GameThreadThatCannotStartLeavesTheLoopRunningUntilTheWindowCloses) {
    Result r = gamerun::Run([] {
        // No creation step is recorded in this run, so only start-up and exit run. The WM_CLOSE
        // posted from SetUpDisplay is what ends it.
        afx_test::FailNextThreadStart();
        // The player closes the black window.
        gamerun::H().setUpDisplay = [] {
            PostMessage(AfxGetMainWnd()->m_hWnd, WM_CLOSE, 0, 0);
            return 1;
        };
    });
    EXPECT_EQ(r.exitCode, 0);
    Calls expected = kStartUp;
    Append(expected, kExit);
    EXPECT_EQ(r.calls, expected);
}

TEST(ShellOrders, AboutBoxAndFileSaveAreReachedThroughCommands) {
    // Stays -1 until frame 4 reads the document's count. It is also -1 when there is no frame or
    // document, in which case the "saves 1" record never appears.
    static int s_saves = -1;
    Result r = gamerun::Run([] {
        gamerun::H().sceneTick = [](int n) {
            HWND main = g_MainWnd;
            if (n == 1)
                PostMessage(main, WM_COMMAND, ID_APP_ABOUT, 0);
            if (n == 2) {
                // Ctrl+S through the accelerator, as the keyboard gives it.
                win32::SetKeyDown(VK_CONTROL, true);
                // lParam carries a repeat count of 1 with scan code 31 in bits 16–23. With Ctrl
                // held, the accelerator turns it into the save.
                PostMessage(GetFocus(), WM_KEYDOWN, 'S', 1 | (31 << 16));
            }
            if (n == 4) {
                win32::SetKeyDown(VK_CONTROL, false);
                auto* frame = dynamic_cast<CFrameWnd*>(AfxGetMainWnd());
                s_saves = frame && frame->GetActiveDocument() ? frame->GetActiveDocument()->SaveCount() : -1;
                gamerun::Rec("saves " + std::to_string(s_saves));
                // Esc ends the game only after the count has been recorded.
                g_KeyTable[1] = 1;
            }
        };
    });
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_NE(r.log.find("box: 關於Velunor: Velunor"), std::string::npos) << r.log;
    // By frame 4 exactly one save has been counted.
    EXPECT_NE(Find(r.calls, "saves 1"), r.calls.size());
    // The accelerator's key never reached the view's key table.
    EXPECT_EQ(Find(r.calls, "DDClear 0", 2), r.calls.size());
}

// The menu bar by the keyboard: Alt with a popup's letter opens it, then an item's letter chooses.
struct MenuKeysCase {
    const char* name;
    std::vector<std::pair<UINT, WPARAM>> keys;  // WM_SYSKEYDOWN or WM_KEYDOWN, with Alt held throughout
    // Whether the About box, with its button, appears in the log.
    bool aboutShown;
    // Whether the menu's Exit was logged. When it was not, the Esc set in frame 6 ends the game.
    bool exitedByMenu;
};
// Gives gtest the case name when it prints a failing parameter.
void PrintTo(const MenuKeysCase& c, std::ostream* os) {
    *os << c.name;
}
class ShellMenuKeys : public ::testing::TestWithParam<MenuKeysCase> {};

TEST_P(ShellMenuKeys, ReachTheAboutBoxAndExit) {
    // Static because the hook lambdas capture nothing; it is set again before each run.
    static const MenuKeysCase* s_case = nullptr;
    s_case = &GetParam();
    Result r = gamerun::Run([] {
        gamerun::H().sceneTick = [](int n) {
            if (n == 1) {
                // Alt is held from frame 1 until frame 3, and all of the case's keys are posted at
                // once in frame 1.
                win32::SetKeyDown(VK_MENU, true);
                for (const auto& [msg, vk] : s_case->keys) PostMessage(GetFocus(), msg, vk, 1);
            }
            if (n == 3)
                win32::SetKeyDown(VK_MENU, false);
            if (n == 6)
                g_KeyTable[1] = 1;  // Esc, where the menu did not end the game
        };
    });
    const MenuKeysCase& c = GetParam();
    ASSERT_EQ(r.exitCode, 0) << r.log;
    EXPECT_EQ(r.log.find("box: 關於Velunor: Velunor [確定]") != std::string::npos, c.aboutShown) << r.log;
    EXPECT_EQ(r.log.find("menu: Exit") != std::string::npos, c.exitedByMenu) << r.log;
    // Either way the game ends through its teardown and the exit order.
    ASSERT_GE(r.calls.size(), kExit.size());
    EXPECT_EQ(Calls(r.calls.end() - static_cast<ptrdiff_t>(kExit.size()), r.calls.end()), kExit);
}

// Cases covered: once a popup is open, a plain WM_KEYDOWN letter also chooses an item; Esc closes
// the popup, so a later A does nothing; Q has no item, so the popup stays open for A; Q opens no
// popup; letters without Alt open nothing; X has no item in the help popup.
INSTANTIATE_TEST_SUITE_P(
    Keys, ShellMenuKeys,
    ::testing::Values(
        MenuKeysCase{"AltHThenA", {{WM_SYSKEYDOWN, 'H'}, {WM_SYSKEYDOWN, 'A'}}, true, false},
        MenuKeysCase{"AltHThenAWithoutAlt", {{WM_SYSKEYDOWN, 'H'}, {WM_KEYDOWN, 'A'}}, true, false},
        MenuKeysCase{"AltFThenX", {{WM_SYSKEYDOWN, 'F'}, {WM_SYSKEYDOWN, 'X'}}, false, true},
        MenuKeysCase{"EscClosesThePopup",
                     {{WM_SYSKEYDOWN, 'H'}, {WM_KEYDOWN, VK_ESCAPE}, {WM_KEYDOWN, 'A'}},
                     false,
                     false},
        MenuKeysCase{"OtherLettersLeaveThePopupOpen",
                     {{WM_SYSKEYDOWN, 'H'}, {WM_KEYDOWN, 'Q'}, {WM_KEYDOWN, 'A'}},
                     true,
                     false},
        MenuKeysCase{"NoPopupOfThatLetter", {{WM_SYSKEYDOWN, 'Q'}, {WM_KEYDOWN, 'A'}}, false, false},
        MenuKeysCase{"LettersWithoutAltOpenNothing", {{WM_KEYDOWN, 'H'}, {WM_KEYDOWN, 'A'}}, false, false},
        MenuKeysCase{"ExitLetterInTheHelpPopupDoesNothing",
                     {{WM_SYSKEYDOWN, 'H'}, {WM_KEYDOWN, 'X'}, {WM_KEYDOWN, VK_ESCAPE}},
                     false,
                     false}),
    [](const auto& info) { return std::string(info.param.name); });

// Every message is sent during frame 1, and each is followed by a poll and a record of what the
// game then sees.
TEST(ShellOrders, ViewTurnsMessagesIntoTheSharedInputState) {
    Result r = gamerun::Run([] {
        gamerun::H().sceneTick = [](int n) {
            if (n != 1)
                return;
            HWND view = GetFocus();
            // Each message as the game's next poll shows it.
            auto state = [](const char* what) {
                PollInput();
                gamerun::Rec(std::string(what) + " " + std::to_string(g_MouseX.load()) + "," +
                             std::to_string(g_MouseY.load()) + " L" + std::to_string(g_LeftButton.load()) +
                             " R" + std::to_string(g_RightButton.load()));
            };
            SendMessage(view, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 20));
            state("ldown");
            // Recorded as -1,479 because g_MouseX keeps the raw position; clamping happens only
            // when the pointer is read.
            SendMessage(view, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(-1, 479));
            state("move");
            SendMessage(view, WM_LBUTTONUP, 0, MAKELPARAM(11, 21));
            state("lup");
            SendMessage(view, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(30, 40));
            state("rdown");
            SendMessage(view, WM_RBUTTONUP, 0, MAKELPARAM(31, 41));
            state("rup");
            // A non-client move still updates the position, and the cursor is later drawn there
            // while the window is inactive.
            SendMessage(view, WM_NCMOUSEMOVE, 0, MAKELPARAM(5, 6));
            state("ncmove");
            // Left and right Ctrl differ only by the extended flag: one entry of the key table.
            SendMessage(view, WM_KEYDOWN, VK_CONTROL, 3 | (0x1D << 16) | (1 << 24));
            PollInput();
            // The key-table entry for scan code 0x1D reads 3 after this down, whose lParam carries
            // a repeat count of 3, and 0 after the up.
            gamerun::Rec("key29 " + std::to_string(g_KeyTable[0x1D].load()));
            SendMessage(view, WM_KEYUP, VK_CONTROL, 1 | (0x1D << 16) | static_cast<LPARAM>(0xC0000000u));
            PollInput();
            gamerun::Rec("key29 " + std::to_string(g_KeyTable[0x1D].load()));
            // System keys are not recorded.
            SendMessage(view, WM_SYSKEYDOWN, VK_F10, 1 | (0x44 << 16));
            PollInput();
            // F10 sent as a system key leaves its entry, scan code 0x44, at 0.
            gamerun::Rec("key68 " + std::to_string(g_KeyTable[0x44].load()));
            // Deactivation stops presentation and restores nothing; a wait still ends on time.
            SendMessage(g_MainWnd, WM_ACTIVATE, WA_INACTIVE, 0);
            gamerun::Rec("active " + std::to_string(g_WindowActive.load()));
            // 20 ticks of 16 ms is 320 ms, so the wait must take between 320 and 400 ms. Otherwise
            // the actual milliseconds are recorded, so they show in the failure.
            g_CountdownTimers[2] = 20;
            uint64_t t0 = sched::NowMicros();
            WaitTicks();
            uint64_t ms = (sched::NowMicros() - t0) / 1000;
            gamerun::Rec(std::string("wait ") + (ms >= 320 && ms <= 400 ? "on time" : std::to_string(ms)));
            SendMessage(g_MainWnd, WM_ACTIVATE, WA_ACTIVE, 0);
            gamerun::Rec("active " + std::to_string(g_WindowActive.load()));
            g_KeyTable[1] = 1;
        };
    });
    ASSERT_EQ(r.exitCode, 0);
    // The records made in frame 1's step follow its SceneModeTick entry.
    size_t i = std::find(r.calls.begin(), r.calls.end(), "SceneModeTick") - r.calls.begin();
    Calls got(r.calls.begin() + static_cast<ptrdiff_t>(i) + 1, r.calls.end());
    Calls want = {"ldown 10,20 L1 R0", "move -1,479 L1 R0", "lup 11,21 L0 R0", "rdown 30,40 L0 R1",
                  "rup 31,41 L0 R0",   "ncmove 5,6 L0 R0",  "key29 3",         "key29 0",
                  "key68 0",           "active 0"};
    ASSERT_GE(got.size(), want.size() + 1);
    EXPECT_EQ(Calls(got.begin(), got.begin() + static_cast<ptrdiff_t>(want.size())), want);
    // While inactive the wait presents (pointer, page, cursor) but flips nothing.
    size_t k = want.size();
    int frames = 0;
    // While inactive, each frame of the wait records the page and the cursor at 5,6, where the
    // non-client move left it, with no DDFlip.
    while (k + 1 < got.size() && got[k] == "PresentShownPage" && got[k + 1] == "DrawCursorSprite 5 6") {
        k += 2;
        ++frames;
    }
    // Only a lower bound, since how many frames the wait presents depends on timing.
    EXPECT_GE(frames, 5);
    ASSERT_LT(k + 2, got.size());
    EXPECT_EQ(got[k], "wait on time");
    EXPECT_EQ(got[k + 1], "RestoreAllSurfaces") << "re-activation restores the surfaces";
    EXPECT_EQ(got[k + 2], "active 1");
}
