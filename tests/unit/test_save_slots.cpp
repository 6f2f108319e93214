// labels: asan
// The save slots: the plates' labels byte for byte, the slot scan (missing, short, invalid and valid
// files), the resume rule, a save's file against the record's layout and a failed save's notice, a
// hand-written save file that loads and runs at its resume label, the text context's variables, the
// Load/Save menu's clicks (new presses only; a load told from a cancel), and the slot screen and the
// ending replay after a script error.

#include <csignal>
#include <cstring>
#include <string>

#include "field/field.h"
#include "graphics/anim.h"
#include "scenes/gallery.h"
#include "scenes/opening.h"
#include "scenes/scenes.h"
#include "script/event_mode.h"
#include "unit/script_test_util.h"
#include "unit/test_menu_support.h"

namespace {

using menutest::Cp950;
using menutest::MenuScreen;
using menutest::Ticks;
using quvtest::Bytes;

Bytes Hex(const char* hex) {
    Bytes b;
    for (const char* p = hex; p[0] && p[1]; p += 2)
        b.push_back(static_cast<uint8_t>(std::stoi(std::string(p, 2), nullptr, 16)));
    return b;
}

// A record as its 76 bytes are laid out: fifteen flag words, then day, hour, minute, weekday, each
// 32-bit little-endian; written here by hand, not by the game's encoder.
Bytes Layout(const uint32_t flags[15], int32_t day, int32_t hour, int32_t minute, int32_t weekday) {
    Bytes b;
    auto word = [&](uint32_t v) {
        for (int k = 0; k < 4; ++k) b.push_back(static_cast<uint8_t>(v >> (8 * k)));
    };
    for (int i = 0; i < 15; ++i) word(flags[i]);
    for (int32_t v : {day, hour, minute, weekday}) word(static_cast<uint32_t>(v));
    return b;
}

class SaveSlots : public MenuScreen {
  protected:
    void SetUp() override {
        MenuScreen::SetUp();
        ResetScenesState();
        g_Calendar = {4, 2, 10, 0, 1, 0};
    }
    void TearDown() override {
        ResetScenesState();
        MenuScreen::TearDown();
    }
    // Two day scripts whose labels each set a story bit of their own, behind a main file of one label.
    static void WriteDayScripts(const char* name) {
        const Bytes main = scripttest::Asm("label 0x10\nend\n");
        quvtest::WriteFile("P_MAIN.DAT", main);
        std::string day;
        for (int label : {0x97, 0x98, 0x9A, 0x9F, 0xAA})
            day += "label " + std::to_string(label) + "\nOpSetFlags 1, " + std::to_string(label) + "\nend\n";
        quvtest::WriteFile(name, scripttest::Asm(day, &main));
    }
    static void WriteSlot(int i, const Bytes& b) {
        quvtest::WriteFile(std::string("FLAG") + std::to_string(i + 1), b);
    }
    static Bytes Region(int x, int y, int w, int h) {
        const pagestest::Pixels p = pagestest::Read(g_Pages[g_DrawPage]);
        Bytes out;
        for (int j = 0; j < h; ++j)
            for (int i = 0; i < w; ++i) out.push_back(p.at(x + i, y + j));
        return out;
    }
};

TEST_F(SaveSlots, EachSlotsPlateShowsItsDayInFullWidthDigitsOrTheEmptyText) {
    struct Case {
        int32_t day;
        const char* bytes;
    } cases[] = {
        {0, "a140a853a6b3b8eaaec6a140a140"},  {7, "a140a2b3a4eba140a2b6a4e9a140"},
        {9, "a140a2b3a4eba140a2b8a4e9a140"},  {12, "a140a2b3a4eba2b0a2b1a4e9a140"},
        {13, "a140a2b3a4eba2b0a2b2a4e9a140"},
    };
    // Twice, the second time with the days moved one slot on: a used slot becomes empty and back.
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < kSaveSlots; ++i) g_SaveSlotDays[(i + round) % kSaveSlots] = cases[i].day;
        BuildSlotLabels();
        for (int i = 0; i < kSaveSlots; ++i) {
            const char* text = SlotPlateText((i + round) % kSaveSlots);
            ASSERT_NE(text, nullptr);
            EXPECT_EQ(Bytes(text, text + std::strlen(text)), Hex(cases[i].bytes)) << "day " << cases[i].day;
        }
    }
    // The cancel spot's plate keeps its template.
    EXPECT_EQ(std::string(SlotPlateText(5)), Cp950("　４月　　日　"));
    EXPECT_EQ(SlotPlateText(6), nullptr);
}

TEST_F(SaveSlots, TheScanShowsOnlyWholeLoadableRecords) {
    const uint32_t flags[15] = {0x1234};
    WriteSlot(0, Layout(flags, 7, 10, 0, 3));
    Bytes shortRecord = Layout(flags, 9, 10, 0, 3);
    shortRecord.resize(70);
    WriteSlot(1, shortRecord);
    WriteSlot(2, Layout(flags, 14, 10, 0, 3));  // no day script covers day 14 by day
    WriteSlot(3, Layout(flags, 5, 25, 0, 3));   // no game's clock
    // FLAG5 is missing.
    g_SaveBlock.StoryFlags[3] = 99;
    ScanSaveSlots();
    const int32_t want[kSaveSlots] = {7, 0, 0, 0, 0};
    for (int i = 0; i < kSaveSlots; ++i) EXPECT_EQ(g_SaveSlotDays[i], want[i]) << "slot " << i + 1;
    EXPECT_EQ(g_SaveBlock.StoryFlags[0], 0u) << "the running game's record is not touched";
    EXPECT_EQ(g_SaveBlock.StoryFlags[3], 99u);
}

TEST_F(SaveSlots, AGameResumesWithItsDaysScriptOrThePreviousDaysBefore6) {
    struct Case {
        int32_t day, hour;
        const char* script;  // nullptr: refused
        int label;
    } cases[] = {
        {5, 2, "P_404.DAT", 0x98},  {10, 15, "P_410.DAT", 0x9F}, {14, 10, nullptr, 0},
        {14, 3, "P_413.DAT", 0xAA}, {2, 5, nullptr, 0},          {2, 6, "P_402.DAT", 0x9A},
    };
    for (const Case& c : cases) {
        SaveBlock b{};
        b.SavedDay = c.day;
        b.SavedHour = c.hour;
        const int d = ResumeDayIndex(b);
        SCOPED_TRACE(std::to_string(c.day) + " at " + std::to_string(c.hour));
        if (!c.script) {
            EXPECT_EQ(d, -1);
            EXPECT_FALSE(SaveRecordLoadable(b));
            continue;
        }
        ASSERT_GE(d, 0);
        EXPECT_STREQ(DayScriptNames[d], c.script);
        EXPECT_EQ(DayResumeLabels[d], c.label);
        EXPECT_TRUE(SaveRecordLoadable(b));
    }
}

TEST_F(SaveSlots, AGameSavedAt230OnDay5ResumesAtDay4sLabelWithTheClockOfDay5) {
    WriteDayScripts("P_404.DAT");
    const uint32_t flags[15] = {0x0001, 0, 0, 0xABCD};
    WriteSlot(3, Layout(flags, 5, 2, 30, 4));
    // From the title's load screen: the main file is loaded first.
    ASSERT_TRUE(LoadGameFromSlot(3));
    EXPECT_EQ(g_SaveBlock.StoryFlags[3], 0xABCDu);
    EXPECT_EQ(g_Calendar.Day, 5);
    EXPECT_EQ(g_Calendar.Hour, 2);
    EXPECT_EQ(g_Calendar.Minute, 30);
    EXPECT_EQ(g_Calendar.Weekday, 4);
    EXPECT_EQ(g_Calendar.Month, 4);
    EXPECT_EQ(g_GameMode.load(), kModeEvent);
    EXPECT_EQ(g_EventModeState, kEventRunScript);
    EXPECT_EQ(g_SaveMenuFlags, 0);
    RunScript();
    EXPECT_EQ(g_SaveBlock.StoryFlags[1], 0x98u) << "the run did not start at label 0x98 of P_404.DAT";
}

TEST_F(SaveSlots, AHandWrittenSaveFileLoadsAndASaveWritesTheLayoutByteForByte) {
    WriteDayScripts("P_402.DAT");
    const uint32_t flags[15] = {0x0001, 0, 0x00F0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x8000};
    const Bytes handWritten = Layout(flags, 2, 11, 40, 1);
    WriteSlot(2, handWritten);
    ScanSaveSlots();
    EXPECT_EQ(g_SaveSlotDays[2], 2);
    ASSERT_TRUE(LoadGameFromSlot(2));
    RunScript();
    EXPECT_EQ(g_SaveBlock.StoryFlags[1], 0x9Au);
    // Saved again into another slot, the record is the same bytes but for what the run changed.
    g_SaveBlock.StoryFlags[1] = 0;
    ASSERT_TRUE(SaveGameToSlot(4));
    EXPECT_EQ(quvtest::ReadFile("FLAG5"), handWritten);
    EXPECT_EQ(Ticks().countdowns.front(), 60) << "the notice stays 60 ticks";
}

TEST_F(SaveSlots, AShortOrUnloadableSlotLeavesTheRunningGameAlone) {
    const uint32_t flags[15] = {0x7777};
    Bytes cut = Layout(flags, 3, 10, 0, 2);
    cut.resize(75);
    WriteSlot(0, cut);
    WriteSlot(1, Layout(flags, 14, 12, 0, 2));
    // A whole record of day 3, whose day script the data lacks (only day 2's is there).
    WriteDayScripts("P_402.DAT");
    WriteSlot(2, Layout(flags, 3, 10, 0, 2));
    g_SaveBlock.StoryFlags[0] = 0x0101;
    for (int i : {0, 1, 2, 4}) {
        EXPECT_FALSE(LoadGameFromSlot(i)) << i;
        EXPECT_EQ(g_SaveBlock.StoryFlags[0], 0x0101u) << i;
        EXPECT_EQ(g_Calendar.Day, 2) << i;
        EXPECT_EQ(g_GameMode.load(), kModeScenes) << i;
        EXPECT_EQ(g_SaveMenuFlags, 0) << i;
    }
}

TEST_F(SaveSlots, AFailedSaveKeepsTheOldFileAndSaysSoInPlaceOfTheSavedNotice) {
    const uint32_t flags[15] = {0x55};
    const Bytes old = Layout(flags, 3, 9, 0, 2);
    WriteSlot(1, old);
    g_Calendar = {4, 6, 14, 20, 4, 0};
    ClearPage(g_DrawPage);
    bool saved = true;
    {
        scripttest::FileSizeLimit limit(40);
        saved = SaveGameToSlot(1);
    }
    EXPECT_FALSE(saved);
    EXPECT_EQ(quvtest::ReadFile("FLAG2"), old);
    const Bytes failedNotice = Region(240, 360, 160, 18);
    ClearPage(g_DrawPage);
    DrawTextAt(Cp950("檔案建立失敗").c_str(), 0x709E, 255, 0);
    EXPECT_EQ(Region(240, 360, 160, 18), failedNotice);
    ClearPage(g_DrawPage);
    ASSERT_TRUE(SaveGameToSlot(1));
    EXPECT_NE(Region(240, 360, 160, 18), failedNotice);
    const Bytes written = quvtest::ReadFile("FLAG2");
    ASSERT_EQ(written.size(), kSaveBlockBytes);
    EXPECT_EQ(written[60], 6);
    EXPECT_EQ(written[64], 14);
    EXPECT_EQ(written[68], 20);
}

// After the title card: a new game only when the opening has just ended, told by its own flag and only
// once; a 5 in variable 0 is no such sign.
TEST_F(SaveSlots, TheTitleCardLeadsIntoANewGameOnlyRightAfterTheOpening) {
    struct Case {
        int32_t completed, var0;
        SceneMode mode;
    } const cases[] = {{1, 0, kSceneStartNewGame},
                       {1, 5, kSceneStartNewGame},
                       {0, 5, kSceneStartLoadScreen},
                       {0, 0, kSceneStartLoadScreen}};
    for (const Case& c : cases) {
        g_OpeningCompleted = c.completed;
        g_ScriptVars[0] = c.var0;
        g_SceneMode = kSceneAfterTitleCard;
        SceneAfterTitleCard();
        EXPECT_EQ(g_SceneMode, c.mode) << c.completed << " " << c.var0;
        EXPECT_EQ(g_OpeningCompleted, 0) << "the flag is used once";
    }
    g_SceneMode = kSceneLogo;
}

TEST_F(SaveSlots, TheSlotScreenGivesBackVariables5And6WithTheTextContext) {
    g_ScriptVars[5] = 3;
    g_ScriptVars[6] = 4;
    const uint8_t script[4] = {1, 2, 3, 4};
    LendScript(Bytes(script, script + 4));
    g_ScriptPc = 2;
    g_SaveMenuFlags = 0x81;
    PrepareSlotScreen();
    // The slot screen's own channels stand in variables 5 and 6 now; closing gives the script's back.
    EXPECT_NE(g_ScriptVars[5], g_ScriptVars[6]);
    g_ScriptPc = 0;
    SaveLoadMenuClose();
    EXPECT_EQ(g_ScriptVars[5], 3);
    EXPECT_EQ(g_ScriptVars[6], 4);
    EXPECT_EQ(g_ScriptPc, 2u);
    EXPECT_EQ(g_SaveMenuFlags, 1) << "the icon stays enabled";
}

TEST_F(SaveSlots, AScriptErrorEndsTheRunItHappenedInAndNothingAfterIt) {
    // Each run ends in an error; what other screens then call directly must still do its work.
    const struct Run {
        const char* what;
        Bytes script;
    } runs[] = {
        {"a byte that is no opcode", {0xFE, 0x01, 0x99}},
        {"a variable operand past the eight", {0xFE, 0x01, 0x79, 0x08, 0xFF}},
        {"a jump to a label nowhere", scripttest::Asm("label 1\nOpGotoByTimeOfDay 9, 9, 9\nend\n")},
    };
    quvtest::WriteFile("P_414.DAT", scripttest::Asm("label 0x99\nOpCountA\nend\n"));
    for (const Run& r : runs) {
        SCOPED_TRACE(r.what);
        scripttest::LoadMain(r.script);
        GotoLabel(1);
        ScriptTick();
        ASSERT_TRUE(ScriptFaulted()) << "the run itself ends in its error";

        // The slot screen loads its two channels into variables 5 and 6.
        g_ScriptVars[5] = g_ScriptVars[6] = 77;
        g_SaveMenuFlags = 0x81;
        PrepareSlotScreen();
        EXPECT_NE(g_ScriptVars[5], 77) << "the slot bar";
        EXPECT_NE(g_ScriptVars[6], 77) << "the slot marker";
        EXPECT_NE(g_ScriptVars[5], g_ScriptVars[6]);
        SaveLoadMenuClose();
        AnimReleaseAll();

        // The gallery's ending replay starts at its label.
        scripttest::LoadMain(r.script);
        GotoLabel(1);
        ScriptTick();
        ASSERT_TRUE(ScriptFaulted());
        g_GalleryState = kGalleryEndingStart;
        GalleryEndingStart();
        EXPECT_EQ(g_GalleryState, kGalleryRunScript) << "the replay runs";
        EXPECT_FALSE(ScriptFaulted());
    }
    g_GalleryState = kGalleryOpen;
}

TEST_F(SaveSlots, TheMenuActsOnNewPressesAndTellsALoadFromACancel) {
    const auto slotPoint = [](int i) { return std::pair<int, int>{240 + 32 * i, 335}; };
    // The icon opens the menu at state 0; the first step draws the two items.
    g_SaveMenuFlags = 0x81;
    g_SaveLoadState = kSaveLoadOpen;
    SaveLoadMenuTick();
    ASSERT_EQ(g_SaveLoadState, kSaveLoadChoose);
    // "Save" chosen; the held button then stays on slot 2 without saving.
    Point(g_MenuHitLeft + 4, g_MenuHitTop + 25, true);
    SaveLoadMenuTick();
    ASSERT_EQ(g_SaveLoadState, kSaveLoadPickSave);
    Point(slotPoint(1).first, slotPoint(1).second, true);
    SaveLoadMenuTick();
    EXPECT_TRUE(quvtest::ReadFile("FLAG2").empty()) << "a held button saved";
    Point(slotPoint(1).first, slotPoint(1).second, false);
    SaveLoadMenuTick();
    Point(slotPoint(1).first, slotPoint(1).second, true);
    SaveLoadMenuTick();
    EXPECT_EQ(quvtest::ReadFile("FLAG2").size(), kSaveBlockBytes);
    EXPECT_EQ(g_SaveMenuFlags, 1) << "closed after the save";

    // The load side: a cancel and a right click close without a load, an empty slot does nothing.
    WriteDayScripts("P_402.DAT");
    scripttest::LoadMain(quvtest::ReadFile("P_MAIN.DAT"));
    struct Case {
        const char* what;
        int slot;  // 5: the cancel spot
        bool right;
        bool result, loaded;
    } cases[] = {
        {"cancel spot", 5, false, true, false},
        {"right button", 0, true, true, false},
        {"empty slot", 3, false, false, false},
        {"used slot", 1, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_SaveMenuFlags = 0x81;
        PrepareSlotScreen();
        Point(slotPoint(c.slot).first, slotPoint(c.slot).second, false);
        bool loaded = true;
        EXPECT_FALSE(LoadSlotInput(&loaded));  // the release after the press that opened the screen
        Point(slotPoint(c.slot).first, slotPoint(c.slot).second, !c.right);
        g_RightButton = c.right ? 1 : 0;
        EXPECT_EQ(LoadSlotInput(&loaded), c.result);
        EXPECT_EQ(loaded, c.loaded);
        g_RightButton = 0;
        if (!c.result)
            SaveLoadMenuClose();
    }
    EXPECT_EQ(g_GameMode.load(), kModeEvent);
    EXPECT_EQ(g_SaveMenuFlags, 0);
}

TEST_F(SaveSlots, ThePressThatClosesTheMenuLeavesTheWaitingTextWaiting) {
    const auto spot = [](int i) { return std::pair<int, int>{240 + 32 * i, 335}; };
    struct Case {
        const char* what;
        SaveLoadState state;
        bool right;  // else a left click on the cancel spot
    } cases[] = {
        {"right button on the two items", kSaveLoadChoose, true},
        {"right button on the load slots", kSaveLoadPickLoad, true},
        {"cancel spot of the load slots", kSaveLoadPickLoad, false},
        {"right button on the save slots", kSaveLoadPickSave, true},
        {"cancel spot of the save slots", kSaveLoadPickSave, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A text waits at its end with the icon on; the icon's click opened the menu and was let go.
        g_TextNumber = 0x0104;
        g_MessageState = kMessageEndWait;
        g_SaveMenuFlags = 0x81;
        g_SaveLoadState = kSaveLoadOpen;
        Point(spot(5).first, spot(5).second, false);
        SaveLoadMenuTick();
        ASSERT_EQ(g_SaveLoadState, kSaveLoadChoose);
        g_SaveLoadState = c.state;
        SaveLoadMenuTick();  // the release after the press that chose the slots
        // The closing press, held for a few frames, as a player's click is.
        Point(spot(5).first, spot(5).second, !c.right);
        g_RightButton = c.right ? 1 : 0;
        SaveLoadMenuTick();
        ASSERT_EQ(g_SaveMenuFlags, 1) << "the menu did not close";
        for (int frame = 0; frame < 3; ++frame) MessageTick();
        EXPECT_EQ(g_TextNumber, 0x0104) << "the closing press dismissed the text";
        // Released, then a click of its own: that one is the text's. (The frame's presentation
        // moves the icon pointer off the icon, where the close left it.)
        Point(300, 200, false);
        g_IconPointerX = 300;
        g_IconPointerY = 200;
        g_RightButton = 0;
        MessageTick();
        EXPECT_EQ(g_TextNumber, 0x0104);
        Point(300, 200, true);
        MessageTick();
        EXPECT_EQ(g_TextNumber, 0) << "a new click did not dismiss the text";
        Point(300, 200, false);
        MessageTick();
    }
    EXPECT_TRUE(quvtest::ReadFile("FLAG1").empty()) << "a cancel saved";
}

}  // namespace
