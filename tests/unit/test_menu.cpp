// labels: asan
// The menu window and the choice menus: the built-in menus' layout, the hit box, the highlight, the
// limits of the data (item counts and widths, boxes off the screen, long, odd and missing item lines),
// the save-under's clipping and exact restore, the script choices of ops 0x5F and 0x17 with the grab
// flag and its resets, and the message entry search.
#include <string>

#include "unit/test_menu_support.h"

namespace {

using menutest::Cp950;
using menutest::MenuScreen;
using pagestest::Pixels;
using pagestest::Read;

// Expected layout of one built-in menu: its two item texts, the frame's top-left pixel,
// g_MenuWidth, the hit box's left, right and top edges, and the values that clicking item 1 and
// item 2 return.
struct BuiltinCase {
    const BuiltinMenu* menu;
    const char* items[2];
    int frameX, frameY, width;
    int hitLeft, hitRight, hitTop;
    int value1, value2;
};

class Menu : public MenuScreen {
  protected:
    // Counts the pixels of an item's text cell that show the two text colours.
    struct Ink {
        int white = 0, black = 0;
    };
    // Scans an 18-row band, w pixels wide, starting at (x, y) on the current draw page; it counts
    // pure white (255) and pure black (0) pixels.
    static Ink InkAt(int x, int y, int w) {
        Pixels p = Read(g_Pages[g_DrawPage]);
        Ink ink;
        for (int j = y; j < y + 18; ++j)
            for (int i = x; i < x + w; ++i) {
                ink.white += p.at(i, j) == 255;
                ink.black += p.at(i, j) == 0;
            }
        return ink;
    }
    // A message file holding one choice entry $0301 with this header and these lines.
    void LendChoice(const std::string& header, const std::vector<std::string>& lines) {
        // The extra entry $0300 sits in front, so FindMessage has to skip one entry; each line
        // ends in CRLF, and the final "$" closes the data.
        std::string t = "$0300\r\n0x\r\n$0301\r\n" + header;
        for (const std::string& l : lines) t += l + "\r\n";
        LendText(t + "$");
    }
    // A script: the choice instruction, then labels 0x10 and 0x11 each ending the run.
    std::vector<uint8_t> ChoiceScript(uint8_t op, uint16_t entry, uint8_t x, uint8_t y) {
        // The entry number is stored low byte first at bytes 1 and 2, x and y at bytes 3 and 4,
        // and the item labels at bytes 5 and 6, where the choice wait leaves the program counter.
        return {op,
                static_cast<uint8_t>(entry),
                static_cast<uint8_t>(entry >> 8),
                x,
                y,
                0x10,
                0x11,
                0xFF,
                0xFE,
                0x10,
                0xFF,
                0xFE,
                0x11,
                0xFF,
                0xFE,
                0xFD,
                0xFF};
    }
};

TEST_F(Menu, TheBuiltInMenusLayOutWhereTheirBlocksPutThem) {
    const BuiltinCase cases[] = {
        {&WalkSpeedMenu, {"高速", "普通"}, 56, 326, 2, 72, 104, 332, 2, 5},
        {&LoadSaveMenu, {"載　入", "儲　存"}, 48, 306, 3, 64, 112, 312, 2, 3},
        {&GalleryMenu, {"　　ＣＧ圖片　　", "　　結局欣賞　　"}, 248, 136, 8, 264, 392, 142, 2, 5},
    };
    for (const BuiltinCase& c : cases) {
        SCOPED_TRACE(c.items[0]);
        // The page snapshot lets the test check that closing restores every pixel.
        const std::vector<uint8_t> before = Page(0);
        ASSERT_TRUE(ChoiceOpenBuiltin(*c.menu));
        EXPECT_EQ(g_MenuRows, 2);
        EXPECT_EQ(g_MenuWidth, c.width);
        // g_MenuPos packs the frame as y * 80 + x / 8; for the walk-speed menu that is 326 * 80 +
        // 7 = 26087.
        EXPECT_EQ(g_MenuPos, c.frameY * 80 + c.frameX / 8);
        EXPECT_EQ(g_MenuBoxHeight, 52);
        // For example, the walk-speed menu has width 2, so the box width is 2 * (2 + 1) = 6.
        EXPECT_EQ(g_MenuBoxWidth, 2 * (c.width + 1));
        EXPECT_EQ(g_MenuHitLeft, c.hitLeft);
        EXPECT_EQ(g_MenuHitRight, c.hitRight);
        EXPECT_EQ(g_MenuHitTop, c.hitTop);
        EXPECT_EQ(g_MenuSelection, 0);
        EXPECT_EQ(g_ScriptPc, 2u);  // on the item values
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(std::string(g_MenuItemText[i]), Cp950(c.items[i])) << i;
            EXPECT_EQ(g_MenuItemPos[i], (c.frameY + 8 + 20 * i) * 80 + c.frameX / 8 + 1) << i;
        }
        // The frame's corners are the corner pieces' outer pixels; it covers 16 (w + 2) x 60.
        Pixels p = Read(g_Pages[0]);
        // For the walk-speed menu the right edge is 56 + 16 * 4 - 1 = 119 and the bottom edge is
        // 326 + 59 = 385.
        const int right = c.frameX + 16 * (c.width + 2) - 1, bottom = c.frameY + 59;
        EXPECT_EQ(p.at(c.frameX, c.frameY), Sheet(176, 32));
        EXPECT_EQ(p.at(right, c.frameY), Sheet(223, 32));
        EXPECT_EQ(p.at(c.frameX, bottom), Sheet(176, 79));
        EXPECT_EQ(p.at(right, bottom), Sheet(223, 79));
        // The pixels just right of and just below the frame are unchanged, which shows the frame
        // is exactly 16 (w + 2) by 60 pixels.
        EXPECT_EQ(p.at(right + 1, bottom), before[static_cast<size_t>(bottom) * 640 + right + 1]);
        EXPECT_EQ(p.at(c.frameX, bottom + 1), before[static_cast<size_t>(bottom + 1) * 640 + c.frameX]);
        // Closing puts the page and the lent buffers back.
        const uint8_t* message = g_MessageBuffer;
        EXPECT_NE(message, nullptr);
        ChoiceCloseBuiltin();
        EXPECT_EQ(Page(0), before);
        EXPECT_EQ(g_MessageBuffer, nullptr);
        EXPECT_EQ(g_ScriptBuffer, nullptr);
        EXPECT_EQ(g_ScriptPc, 0u);
        EXPECT_EQ(g_MenuSaveUnderValid, 0);
        // Clears the grab flag so the next case grabs its save-under again.
        MenuSetGrabbed(0);
    }
}

TEST_F(Menu, TheHitBoxStartsRightOfTheTextsAndAClickReturnsTheItemsValue) {
    ASSERT_TRUE(ChoiceOpenBuiltin(WalkSpeedMenu));
    struct Case {
        int x, y;
        bool left;
        int selection;  // after the test
        bool clicked;
        int value;
    } cases[] = {
        {64, 340, true, 0, false, 0},    // the text's first column is outside
        {71, 340, false, 0, false, 0},   // so is the column before the box
        {72, 332, false, 1, false, 0},   // the box's corner
        {103, 351, false, 1, false, 0},  // 8 pixels right of the text's end, first row's last line
        {103, 352, false, 2, false, 0}, {104, 352, false, 0, false, 0},  // the frame's inner edge
        {80, 331, false, 0, false, 0},  {80, 371, true, 2, true, 5},
        {80, 372, true, 0, false, 0},   {80, 340, true, 1, true, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        Point(c.x, c.y, c.left);
        int value = -1;
        EXPECT_EQ(ChoiceHitTest(&value), c.clicked);
        EXPECT_EQ(g_MenuSelection, c.selection);
        if (c.clicked) {
            EXPECT_EQ(value, c.value);
            EXPECT_EQ(g_CursorVisible.load(), 0) << "the cursor stays hidden after a choice";
        } else {
            EXPECT_EQ(g_CursorVisible.load(), 1);
        }
    }
    ChoiceCloseBuiltin();
}

TEST_F(Menu, TheHighlightInvertsOneItemAndMovesBackToNormal) {
    ASSERT_TRUE(ChoiceOpenBuiltin(WalkSpeedMenu));
    // Normal: white text on black; highlighted: black on white.
    Ink first = InkAt(64, 334, 32), second = InkAt(64, 354, 32);
    EXPECT_GT(first.black, first.white);
    EXPECT_GT(second.black, second.white);
    MenuSelect(1);
    Ink lit = InkAt(64, 334, 32);
    EXPECT_GT(lit.white, lit.black);
    // Inverting swaps the two colours, so the glyph's pixel count moves from black to white
    // unchanged.
    EXPECT_EQ(lit.white, first.black);  // the same glyphs, colours swapped
    // The same item again: still inverted, nothing else changes.
    const std::vector<uint8_t> once = Page(0);
    // Selecting the item that is already lit redraws nothing: the page stays byte for byte the
    // same.
    MenuSelect(1);
    EXPECT_EQ(Page(0), once);
    EXPECT_EQ(g_MenuSelection, 1);
    MenuSelect(2);
    EXPECT_GT(InkAt(64, 334, 32).black, InkAt(64, 334, 32).white);
    EXPECT_GT(InkAt(64, 354, 32).white, InkAt(64, 354, 32).black);
    // A selection of 0 or less, or past the items, is none.
    for (int k : {0, -1, -5, 3, 11}) {
        // Starts each k from item 2 lit, so the test shows that every out-of-range value also
        // clears the old highlight.
        MenuSelect(2);
        MenuSelect(k);
        EXPECT_EQ(g_MenuSelection, 0) << k;
        EXPECT_GT(InkAt(64, 354, 32).black, InkAt(64, 354, 32).white) << k;
    }
    ChoiceCloseBuiltin();
}

TEST_F(Menu, TenItemsPullTheMenuUpAndFillEverySlot) {
    std::vector<std::string> lines;
    // The ten items are "I0" to "I9", one for each of the ten slots.
    for (int i = 0; i < 10; ++i) lines.push_back(std::string("I") + static_cast<char>('0' + i));
    LendChoice(":1", lines);
    g_TextNumber = 0x0301;
    ASSERT_TRUE(FindMessage());
    ChoiceReadHeader();
    ASSERT_EQ(g_MenuRows, 10);
    ASSERT_TRUE(ChoiceLayoutAndDraw(0, 100));
    EXPECT_EQ(g_MenuPos / 80, 156);  // anchor y + 56
    // The box is 12 pixels plus 20 per row: 12 + 20 * 10 = 212, just as the two-row menus get 12 +
    // 20 * 2 = 52.
    EXPECT_EQ(g_MenuBoxHeight, 212);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(std::string(g_MenuItemText[i]), lines[static_cast<size_t>(i)]);
    // Layout reads every item line, leaving the offset on the closing "$".
    EXPECT_EQ(text_.substr(g_MessageOffset), "$");
}

TEST_F(Menu, MenusTheWindowCannotHoldAreRefusedWithoutDrawing) {
    struct Case {
        const char* header;
        int items;
        int x, y;
        const char* why;
    } cases[] = {
        {"02", 2, 226, 190, "items of width"},   {";2", 11, 226, 190, "items of width"},
        {"/2", 2, 226, 190, "items of width"},   {"20", 2, 226, 190, "items of width"},
        {"2;", 2, 226, 190, "items of width"},   {"22", 2, 100, 190, "does not fit"},  // column 137
        {":1", 10, 0, 250, "does not fit"},                                            // bottom at 526
        {"22", 1, 226, 190, "text ends before"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.header + std::string(" ") + std::to_string(c.x) + "," + std::to_string(c.y));
        std::vector<std::string> lines;
        for (int i = 0; i < c.items; ++i) lines.push_back("AB");
        LendChoice(c.header, lines);
        text_.pop_back();  // no "$" behind, so too few lines end the data
        // The buffer size is cut with the text, so the data ends straight after the last line.
        g_MessageBufferSize = static_cast<uint32_t>(text_.size());
        g_TextNumber = 0x0301;
        ASSERT_TRUE(FindMessage());
        ChoiceReadHeader();
        const std::vector<uint8_t> before = Page(0);
        // Clears the captured log so that Logged sees only this case's message.
        capture->lines.clear();
        EXPECT_FALSE(ChoiceLayoutAndDraw(c.x, c.y));
        EXPECT_TRUE(Logged(c.why));
        // A refused menu leaves the page, the grab flag and the save-under exactly as they were.
        EXPECT_EQ(Page(0), before);
        EXPECT_EQ(g_MenuGrabbed, 0);
        EXPECT_EQ(g_MenuSaveUnderValid, 0);
    }
}

TEST_F(Menu, ItemLinesAreCutAtSixtyBytesAndEachItemStartsAfterItsOwnLineEnd) {
    const std::string sixty(60, 'x'), seventy(70, 'y');
    const std::string big5 =
        Cp950("一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十");  // 60 bytes
    ASSERT_EQ(big5.size(), 60u);
    struct Case {
        std::vector<std::string> lines;
        std::vector<std::string> want;
    } cases[] = {
        {{"AB", "CD"}, {"AB", "CD"}},
        {{seventy, "CD"}, {seventy.substr(0, 60), "CD"}},
        {{seventy + "z", "CD"}, {seventy.substr(0, 60), "CD"}},  // long and odd
        {{"ABC", "DE"}, {"ABC", "DE"}},                          // odd: the line end is off the pairs
        {{sixty, big5}, {sixty, big5}},
        {{"", "CD"}, {"", "CD"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines[0].substr(0, 8));
        LendChoice("2:", c.lines);
        g_TextNumber = 0x0301;
        ASSERT_TRUE(FindMessage());
        ChoiceReadHeader();
        ASSERT_TRUE(ChoiceLayoutAndDraw(0, 0));
        for (size_t i = 0; i < c.want.size(); ++i) EXPECT_EQ(std::string(g_MenuItemText[i]), c.want[i]) << i;
        // Whether a line is cut, odd-length or empty, the read still moves past each line's end,
        // so the offset finishes on "$".
        EXPECT_EQ(text_.substr(g_MessageOffset), "$");
        // Puts the page back and clears the grab flag, so the next case grabs again.
        MenuRestoreUnder();
        MenuSetGrabbed(0);
    }
}

TEST_F(Menu, TheSaveUnderIsClippedToThePageAndPutsBackExactlyWhatItTook) {
    struct Case {
        int32_t pos;
        int boxW, boxH;
        MenuBlock want;
    } cases[] = {
        {326 * 80 + 7, 6, 52, {48, 318, 80, 84}},    // the walk-speed menu
        {0, 0, 0, {0, 0, 24, 24}},                   // left of and above the page
        {470 * 80 + 76, 4, 40, {600, 462, 40, 18}},  // past the right and bottom edges
        {479 * 80 + 79, 20, 200, {624, 471, 16, 9}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pos);
        MenuSetPos(c.pos);
        MenuSetBoxWidth(c.boxW);
        MenuSetBoxHeight(c.boxH);
        const std::vector<uint8_t> before = Page(0);
        MenuSaveUnder();
        ASSERT_EQ(g_MenuSaveUnderValid, 1);
        const MenuBlock b = MenuSaveUnderBlock();
        EXPECT_EQ(b.x, c.want.x);
        EXPECT_EQ(b.y, c.want.y);
        EXPECT_EQ(b.w, c.want.w);
        EXPECT_EQ(b.h, c.want.h);
        // Overwrites the whole page with 77 before the restore, so every pixel the restore misses
        // shows up.
        pagestest::FillWith(g_Pages[0], 77);
        MenuRestoreUnder();
        EXPECT_EQ(g_MenuSaveUnderValid, 0);
        EXPECT_EQ(g_MenuSaveUnder, nullptr);
        // Inside the block the old pixels, outside it the fill: nothing more, nothing less.
        Pixels p = Read(g_Pages[0]);
        int wrong = 0;
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x) {
                const bool inside = x >= b.x && x < b.x + b.w && y >= b.y && y < b.y + b.h;
                wrong += p.at(x, y) != (inside ? before[static_cast<size_t>(y) * 640 + x] : 77);
            }
        EXPECT_EQ(wrong, 0);
        // Repaints the test pattern so the next case starts from known pixels.
        pagestest::PaintPattern(g_Pages[0], 0);
    }
}

TEST_F(Menu, TheRestoreGoesToThePageTheGrabCameFrom) {
    const std::vector<uint8_t> shown = Page(0), hidden = Page(1);
    ASSERT_TRUE(ChoiceOpenBuiltin(WalkSpeedMenu));
    ASSERT_NE(Page(0), shown);
    // The grab came from page 0; after switching the draw page, the restore still writes page 0,
    // leaves page 1 alone and does not change g_DrawPage.
    SetDrawPage(1);
    ChoiceCloseBuiltin();
    EXPECT_EQ(g_DrawPage, 1);
    EXPECT_EQ(Page(0), shown);
    EXPECT_EQ(Page(1), hidden);
    // Without a grab the restore draws nothing.
    const std::vector<uint8_t> before = Page(0);
    MenuRestoreUnder();
    EXPECT_EQ(Page(0), before);
}

TEST_F(Menu, ScriptChoicesGrabOnceUntilTheFlagIsReset) {
    LendChoice("22", {"AB", "CD"});
    const std::vector<uint8_t> clean = Page(0);
    auto choose = [&](int item) {
        LendScript(ChoiceScript(0x5F, 0x0301, 226, 190));
        EXPECT_TRUE(RunScript());
        EXPECT_EQ(g_ScriptState.load(), kScriptWaitChoice);
        EXPECT_EQ(g_ScriptPc, 5u);  // on the first label byte
        // Item 1's row is at y 340 and item 2's at y 360; the returned label is 0x0F + item, that
        // is 0x10 or 0x11.
        Point(80, item == 1 ? 340 : 360, true);
        int label = 0;
        EXPECT_TRUE(ChoiceHitTest(&label));
        EXPECT_EQ(label, 0x0F + item);
        // What the choice wait does with a click.
        MenuRestoreUnder();
        GotoLabel(label);
        EXPECT_EQ(g_ScriptState.load(), kScriptRunning);
        // Moves the pointer back to (0, 0), off the menu, before the next choice.
        Point(0, 0);
    };
    choose(2);
    // The flag stays set after the first choice, so the second choice draws without saving what
    // lies under it.
    EXPECT_EQ(g_MenuGrabbed, 1);
    EXPECT_EQ(Page(0), clean) << "the first choice is restored";
    choose(1);
    EXPECT_NE(Page(0), clean) << "the second was drawn without a grab and stays";
    pagestest::PaintPattern(g_Pages[0], 0);
    uint32_t pos = 0;
    OpResetRotation(pos);
    EXPECT_EQ(g_MenuGrabbed, 0);
    EXPECT_EQ(g_TextRotation, 0);
    choose(1);
    EXPECT_EQ(Page(0), clean) << "after op 0x2E the next choice grabs again";
}

TEST_F(Menu, TheRegrabTakesTheCurrentBlockAndTheNextChoiceReplacesIt) {
    LendChoice("22", {"AB", "CD"});
    LendScript(ChoiceScript(0x5F, 0x0301, 226, 190));
    ASSERT_TRUE(RunScript());
    MenuRestoreUnder();
    const std::vector<uint8_t> clean = Page(0);
    uint32_t pos = 0;
    // The regrab saves the pixels under the last menu block (valid becomes 1) and clears the grab
    // flag; the next choice then takes its own grab, and restoring that grab gives back the clean
    // page.
    OpMenuRegrab(pos);
    EXPECT_EQ(g_MenuGrabbed, 0);
    EXPECT_EQ(g_MenuSaveUnderValid, 1);
    LendScript(ChoiceScript(0x5F, 0x0301, 226, 190));
    ASSERT_TRUE(RunScript());
    EXPECT_EQ(g_MenuGrabbed, 1);
    MenuRestoreUnder();
    EXPECT_EQ(Page(0), clean);
}

TEST_F(Menu, AChoiceWhoseEntryOrLabelsAreMissingShowsNothingAndStopsTheRun) {
    struct Case {
        std::vector<uint8_t> script;
        const char* why;
    } cases[] = {
        {ChoiceScript(0x5F, 0x0302, 226, 190), "choice entry 0x0302 is not in the message file"},
        {{0x5F, 0x01, 0x03, 226, 190, 0x10}, "choice without its item labels"},
        {{0x5F, 0x01, 0x03, 100, 190, 0x10, 0x11}, "choice menu not shown"},
        {{0x5F, 0x01}, "operand past the end"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        LendChoice("22", {"AB", "CD"});
        LendScript(c.script);
        const std::vector<uint8_t> before = Page(0);
        capture->lines.clear();
        EXPECT_FALSE(RunScript());
        EXPECT_EQ(g_ScriptState.load(), kScriptRunning);
        EXPECT_EQ(g_ScriptPc, 0u);
        EXPECT_EQ(g_TextNumber, 0u);
        EXPECT_TRUE(Logged(c.why));
        EXPECT_EQ(Page(0), before);
        EXPECT_EQ(g_MenuGrabbed, 0);
    }
}

TEST_F(Menu, Op17JumpsToTheDayEndLabelWhenTheDayIsOverAndOtherwiseOffersTheChoice) {
    struct Case {
        bool secondMap;
        int hour, minute;
        bool over;
    } cases[] = {
        {false, 19, 59, false}, {false, 20, 0, true}, {false, 23, 10, true}, {true, 18, 29, false},
        {true, 18, 30, true},   {true, 19, 0, false}, {true, 19, 30, true},  {true, 17, 45, false},
    };
    // Saves the calendar so the hour and minute changed here can be put back after the loop.
    const Calendar saved = g_Calendar;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.secondMap) + " " + std::to_string(c.hour) + ":" +
                     std::to_string(c.minute));
        g_SaveBlock.StoryFlags[0] = c.secondMap ? kFlagSecondMap : 0;
        g_Calendar.Hour = c.hour;
        g_Calendar.Minute = c.minute;
        LendChoice("22", {"AB", "CD"});
        LendScript(ChoiceScript(0x17, 0x0301, 226, 190));
        const std::vector<uint8_t> before = Page(0);
        RunScript();
        if (c.over) {
            EXPECT_EQ(g_ScriptState.load(), kScriptRunning);
            EXPECT_EQ(g_ScriptPc, static_cast<uint32_t>(script_.size() - 1)) << "at label 0xFD";
            EXPECT_EQ(Page(0), before);
        } else {
            EXPECT_EQ(g_ScriptState.load(), kScriptWaitChoice);
            EXPECT_EQ(g_ScriptPc, 5u);
            // When the day is not over, the choice menu was drawn, and it is put back before the
            // next case.
            MenuRestoreUnder();
        }
        MenuSetGrabbed(0);
        // Puts the state back to running, since a case that is not over leaves the script waiting
        // on the choice.
        g_ScriptState = kScriptRunning;
    }
    g_Calendar = saved;
    g_SaveBlock = {};
}

TEST_F(Menu, TheEntrySearchReadsKeysByTheirLowNibblesInsideItsWindow) {
    struct Case {
        std::string file;
        int32_t number;
        bool found;
        uint32_t offset;
    } cases[] = {
        {"$0101\r\n1AB\r\n$", 0x0101, true, 7},
        {"$0100\r\nA\r\n$0101\r\nB\r\n$", 0x0101, true, 17},
        {"$0:0?\r\nA\r\n$", 0x0A0F, true, 7},
        {std::string(16382, ' ') + "$1234\r\nX", 0x1234, true, 16389},
        {std::string(16383, ' ') + "$1234\r\nX", 0x1234, false, 0},
        {"$0101\r\n", 0x0101, true, 7},
        {"$0101\r", 0x0101, true, 7},  // an empty entry: the end of the data is its end mark
        {"$01", 0x0001, false, 0},
        {"$0101\r\nA", 0, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.substr(0, 12) + " " + std::to_string(c.file.size()));
        LendText(c.file);
        g_MessageOffset = 0;
        g_TextNumber = c.number;
        EXPECT_EQ(FindMessage(), c.found);
        EXPECT_EQ(g_MessageOffset, c.offset);
        if (c.found) {
            // A successful search also resets the line start and the text column.
            EXPECT_EQ(g_LineStart, kMessageFirstLine);
            EXPECT_EQ(g_TextColumn, 0);
        }
    }
}

TEST_F(Menu, SlotsAreCopiedAtMostSeventyNineBytesAndSlotZeroSelectsTheFirstItem) {
    const std::string longText(120, 'q');
    // Setting the row count leaves the selection at -1, meaning no item is chosen.
    MenuSetRows(3);
    EXPECT_EQ(g_MenuSelection, -1);
    MenuSetItem(1, longText.c_str(), 123);
    // A 120-byte text is stored cut to its first 79 bytes.
    EXPECT_EQ(std::string(g_MenuItemText[1]), longText.substr(0, 79));
    EXPECT_EQ(g_MenuItemPos[1], 123);
    EXPECT_EQ(g_MenuSelection, -1);
    MenuSetItem(0, "AB", 7);
    EXPECT_EQ(g_MenuSelection, 1);
    // Slots outside 0-9 are ignored.
    MenuSetItem(10, "ZZ", 1);
    MenuSetItem(-1, "ZZ", 1);
    // Neither out-of-range call reached slot 9, the last one.
    EXPECT_EQ(std::string(g_MenuItemText[9]).find("ZZ"), std::string::npos);
}

}  // namespace
