// labels: asan
// The message typewriter: the entry search and its keys, the window's lines and columns, name plates,
// page breaks, timed ends, the click waits with the prompt and the Load/Save icon, and what a damaged or
// short text does.
#include "unit/test_typewriter_support.h"

namespace {

using typewritertest::Cell;
using typewritertest::Msg;
using typewritertest::Read;
using typewritertest::Typewriter;

// Pixel positions of the window's first column and of its three text lines, 20 apart; the cases
// below trace single-byte characters as 8 pixels wide and double-byte ones as 16.
constexpr int kX0 = 104, kLine1 = 324, kLine2 = 344, kLine3 = 364;

// ---- the entry search ----------------------------------------------------------------------------

TEST_F(Typewriter, KeysAreReadByTheirLowNibbles) {
    // Each case lends its bytes as a buffer of their exact size, so a search that reads past the
    // end is caught by the address sanitizer. The offset counts the marker, four key characters
    // and CR LF: for "$0101\r\n0a" the text starts at 1 + 4 + 2 = 7. A doubled marker shifts it to
    // 8, and in "a later entry" the second marker sits at 11, so its text starts at 18.
    struct Case {
        const char* name;
        std::string bytes;
        uint32_t number;
        bool found;
        uint32_t offset;  // of the entry's first text byte
    } cases[] = {
        {"digits read like hexadecimal", "$0101\r\n0a", 0x0101, true, 7},
        {"colon to question mark are 10 to 15", "$0:0?\r\n0a", 0x0A0F, true, 7},
        {"four different nibbles", "$1234\r\n0a", 0x1234, true, 7},
        {"only the low 16 bits of the number count", "$0101\r\n0a", 0x10101, true, 7},
        {"a later entry", "$0102\r\n0x\r\n$0101\r\n0y", 0x0101, true, 18},
        {"a marker right after a marker", "$$0101\r\n0a", 0x0101, true, 8},
        {"a letter is no key character", "$010A\r\n0a", 0x010A, false, 0},
        {"nor does it read as its nibble", "$010A\r\n0a", 0x0101, false, 0},
        {"a key cut off by the end of the data", "0abc$010", 0x0100, false, 0},
        {"a marker as the last byte", "0abc$", 0x0100, false, 0},
        {"number 0 is no message", "$0000\r\n0a", 0, false, 0},
        {"the wrong number", "$0101\r\n0a", 0x0102, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Lend(std::vector<uint8_t>(c.bytes.begin(), c.bytes.end()));
        g_TextNumber = c.number;
        // Preset to values a found entry must replace (column 9 becomes 0) or keep (cursor 77), so
        // each expectation below shows a real write or a real non-write.
        g_MessageOffset = 0;
        g_LineStart = 0;
        g_TextColumn = 9;
        g_TextCursor = 77;
        // ASSERT ends the test on a wrong answer, so the offsets of a search that went wrong are
        // never compared.
        ASSERT_EQ(FindMessage(), c.found);
        if (!c.found)
            continue;
        EXPECT_EQ(g_MessageOffset, c.offset);
        // A found entry sets the line start to 0x654D whatever its offset; the plate tests add
        // plate widths to this same base.
        EXPECT_EQ(g_LineStart, 0x654D);
        EXPECT_EQ(g_TextColumn, 0);
        EXPECT_EQ(g_TextCursor, 77) << "the search leaves the cursor alone";
        EXPECT_EQ(g_MessageState, kMessageStart) << "and the state";
    }
}

// Each character gives its low nibble, the first one the high half: ';' (0x3B) and '=' (0x3D) make
// 0xBD, and '?' (0x3F) then '0' make 0xF0. The index is advanced past both characters.
TEST_F(Typewriter, ReadKeyByteTakesTwoCharactersFirstHigh) {
    struct Case {
        const char* chars;
        uint8_t value;
    } cases[] = {{"01", 0x01}, {"0:", 0x0A}, {"?0", 0xF0}, {"99", 0x99}, {";=", 0xBD}};
    for (const Case& c : cases) {
        Lend(std::vector<uint8_t>(c.chars, c.chars + 2));
        uint32_t at = 0;
        EXPECT_EQ(ReadKeyByte(at), c.value) << c.chars;
        EXPECT_EQ(at, 2u);
    }
}

// The 12-byte entry still fits in the 65535-byte file at 16383 and at 20000, so the misses there
// come from the search's range, not from the end of the data.
TEST_F(Typewriter, OnlyMarkersInTheFirst16383BytesAreFound) {
    struct Case {
        uint32_t at;
        bool found;
    } cases[] = {{0, true}, {16381, true}, {16382, true}, {16383, false}, {20000, false}};
    for (const Case& c : cases) {
        // Filled with '.' so that no byte outside the copied entry is a marker.
        std::vector<uint8_t> file(65535, '.');
        const char entry[] = "$0707\r\n0a\r\n$";
        // sizeof includes the string's terminating zero, which is not copied.
        std::copy(entry, entry + sizeof entry - 1, file.begin() + c.at);
        Lend(file);
        g_TextNumber = 0x0707;
        EXPECT_EQ(FindMessage(), c.found) << "marker at " << c.at;
        if (c.found) {
            // The text begins 7 bytes after the marker: the marker itself, four key characters, CR
            // and LF.
            EXPECT_EQ(g_MessageOffset, c.at + 7);
        }
    }
}

// A null buffer of size 0 must answer false without being read.
TEST_F(Typewriter, ABufferNeverLoadedHoldsNoEntry) {
    g_MessageBuffer = nullptr;
    g_MessageBufferSize = 0;
    g_TextNumber = 0x0101;
    EXPECT_FALSE(FindMessage());
}

// The caller's wait would never end on a missing entry: the typewriter says so once and lets it go.
TEST_F(Typewriter, AMissingEntryIsReportedOnceAndEndsTheMessage) {
    // The two passes check a key absent from a loaded file and then no file at all; each starts
    // from a reset state with an empty log, so it counts only its own reports.
    for (bool loaded : {false, true}) {
        SCOPED_TRACE(loaded ? "entry missing from the file" : "no file loaded");
        ResetScriptState();
        capture->lines.clear();
        if (loaded)
            Lend(Msg("$0001\n0a\n$"));
        else
            g_MessageBuffer = nullptr;
        g_TextNumber = 0x0042;
        // One tick searches, fails and clears the number, which is what ends the caller's wait.
        MessageTick();
        EXPECT_EQ(g_TextNumber, 0u);
        EXPECT_EQ(g_MessageState, kMessageStart);
        EXPECT_EQ(CountLogged("message 0042 not found"), 1);
        // Setting the same number straight away models a caller asking again at once.
        g_TextNumber = 0x0042;
        MessageTick();
        EXPECT_EQ(CountLogged("message 0042 not found"), 1) << "asked again at once: no second line";
    }
}

// ---- lines, columns and plates ---------------------------------------------------------------------

TEST_F(Typewriter, CharactersFollowTheWindowsLinesAndWrapAfter27) {
    // 27 characters fill a line exactly, whether each is one byte or, like the Big5 character
    // repeated here, two.
    const std::string a27(27, 'a'), big27 = [] {
        std::string s;
        for (int i = 0; i < 27; ++i) s += "字";
        return s;
    }();
    struct Expect {
        size_t index;
        Cell at;
    };
    // Count is the number of cells typed; only the listed indexes are checked. In the plate case,
    // speaker 1's 10-byte plate plus a 2-byte full-width space moves x by 12 × 8 = 96 pixels and
    // sets the column to 6, so 21 double-byte characters reach 27 and index 21 wraps. A break
    // right after a full line moves down once more, so 'b' lands on the third line, and a fourth
    // line reuses the third line's y.
    struct Case {
        const char* name;
        std::string text;  // the entry's text after its marker line
        size_t count;
        std::vector<Expect> cells;
    } cases[] = {
        {"no plate: the line start", "0ab\n$", 2, {{0, {kX0, kLine1}}, {1, {kX0 + 8, kLine1}}}},
        {"single-byte wrap", "0" + a27 + "b\n$", 28, {{26, {kX0 + 26 * 8, kLine1}}, {27, {kX0, kLine2}}}},
        {"double-byte wrap", "0" + big27 + "字\n$", 28, {{26, {kX0 + 26 * 16, kLine1}}, {27, {kX0, kLine2}}}},
        {"mixed widths count alike", "0a字b\n$", 3, {{1, {kX0 + 8, kLine1}}, {2, {kX0 + 24, kLine1}}}},
        {"line breaks", "0a\nb\nc\n$", 3, {{0, {kX0, kLine1}}, {1, {kX0, kLine2}}, {2, {kX0, kLine3}}}},
        {"a fourth line is typed over the third",
         "0a\nb\nc\nde\n$",
         5,
         {{2, {kX0, kLine3}}, {3, {kX0, kLine3}}, {4, {kX0 + 8, kLine3}}}},
        {"a break right after the 27th starts one more line",
         "0" + a27 + "\nb\n$",
         28,
         {{27, {kX0, kLine3}}}},
        {"the plate of digit 1 takes 12 columns",
         "1" + big27 + "\n$",
         27,
         {{0, {kX0 + 96, kLine1}}, {20, {kX0 + 96 + 20 * 16, kLine1}}, {21, {kX0, kLine2}}}},
        {"control bytes are passed over", "0a\x01\tb\n$", 2, {{1, {kX0 + 8, kLine1}}}},
    };
    // Each case lends its own entry, numbered 1, and types until the end wait, state 4.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetScriptState();
        std::vector<Cell> cells = Show(0x0001, "$0001\n" + c.text);
        ASSERT_EQ(cells.size(), c.count);
        for (const Expect& e : c.cells) EXPECT_EQ(cells[e.index], e.at) << "character " << e.index;
        // message_ is the lent buffer, so this reads the byte the offset rests on.
        EXPECT_EQ(message_[g_MessageOffset], '$') << "the end leaves the offset on the next marker";
        // Blanks the window before the next case types.
        ClearMessageWindow();
    }
}

// The plate lengths are what SpeakerName returns for c.digit - '0', where ':' and '?' read as 10
// and 15.
TEST_F(Typewriter, ThePlateIsDrawnAndTheTextStartsAFullWidthSpaceBehindIt) {
    struct Case {
        char digit;
        int plateBytes;
    } cases[] = {{'1', 10}, {'2', 14}, {':', 12}, {'?', 14}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.digit);
        ResetScriptState();
        ClearPage(0);
        Lend(Msg(std::string("$0101\n") + c.digit + "a\n$"));
        g_TextNumber = 0x0101;
        MessageTick();
        // The first tick only finds the entry and stops on its first text byte, the speaker digit.
        ASSERT_EQ(g_MessageState, kMessageSpeaker);
        ASSERT_EQ(g_MessageOffset, 7u) << "the speaker digit is the byte at offset 7";
        // The second tick reads the digit, draws the plate and moves on to typing.
        MessageTick();
        EXPECT_EQ(g_MessageState, kMessageTypeChar);
        EXPECT_EQ(g_MessageOffset, 8u);
        EXPECT_EQ(static_cast<int>(std::strlen(SpeakerName(c.digit - '0'))), c.plateBytes);
        // The cursor moves past the plate and a two-byte full-width space, and the column moves by
        // half as many: for '2', 14 + 2 = 16 bytes give column 8.
        EXPECT_EQ(g_TextCursor, 0x654D + c.plateBytes + 2);
        EXPECT_EQ(g_TextColumn, (c.plateBytes + 2) / 2);
        pagestest::Pixels page = Read(g_Pages[g_DrawPage]);
        // The rectangle starts one pixel above and left of the first cell and spans the plate's
        // bytes at 8 pixels each; it must hold pixels of both value 181 and value 255.
        EXPECT_GT(CountIn(page, kX0 - 1, kLine1 - 1, kX0 + c.plateBytes * 8, kLine1 + 20, 181), 0)
            << "the plate's shadow";
        EXPECT_GT(CountIn(page, kX0 - 1, kLine1 - 1, kX0 + c.plateBytes * 8, kLine1 + 20, 255), 0)
            << "the plate's text";
    }
}

// Digit 0 and bytes that are no key digit start the text at the window's first column; a
// double-byte character is typed as one 16-pixel cell.
TEST_F(Typewriter, DigitZeroAndBytesThatAreNoDigitDrawNoPlate) {
    struct Case {
        const char* name;
        std::string entry;
        Cell first, second;
    } cases[] = {
        {"digit 0", "$0001\n0ab\n$", {kX0, kLine1}, {kX0 + 8, kLine1}},
        {"a letter: typed as the text", "$0001\nAb\n$", {kX0, kLine1}, {kX0 + 8, kLine1}},
        {"a Big5 character: typed whole", "$0001\n字b\n$", {kX0, kLine1}, {kX0 + 16, kLine1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetScriptState();
        ClearPage(0);
        std::vector<Cell> cells = Show(0x0001, c.entry);
        ASSERT_EQ(cells.size(), 2u);
        EXPECT_EQ(cells[0], c.first);
        EXPECT_EQ(cells[1], c.second);
        // Value 181 is the one the plate test finds in the shadow; none may appear in rows 300 to
        // 399.
        EXPECT_EQ(CountIn(Read(g_Pages[0]), 0, 300, 640, 400, 181), 0) << "no plate shadow";
    }
}

// ---- page breaks and ends --------------------------------------------------------------------------

TEST_F(Typewriter, APageBreakWaitsForAClickThenClearsAndReadsTheNextSpeaker) {
    // '&' is the page break: typing stops in state 6, the page wait, with the first page still
    // shown.
    Show(0x0001, "$0001\n0ab&\n2cd\n$", 6);
    EXPECT_FALSE(WindowBlank(Read(g_Pages[0])));
    // Thirty ticks with no button held must not leave the wait.
    for (int i = 0; i < 30; ++i) MessageTick();
    EXPECT_EQ(g_MessageState, kMessagePageWait) << "no click, no page";
    // The button is held for one tick only, then released so that later ticks do not see it.
    g_LeftButton = 1;
    MessageTick();
    g_LeftButton = 0;
    EXPECT_EQ(g_MessageState, kMessageSpeaker);
    EXPECT_EQ(g_LineStart, 0x654D);
    EXPECT_EQ(g_CharDelay, 4) << "a left click restores the normal delay";
    EXPECT_TRUE(WindowBlank(Read(g_Pages[0])));
    // Delay 0 lets the next page type without advancing the countdown timers by hand.
    g_CharDelay = 0;
    std::vector<Cell> cells = TypeUntil(4);
    ASSERT_EQ(cells.size(), 2u);
    // Speaker 2's plate is 14 bytes; with the 2-byte space, the first character sits 16 × 8 = 128
    // pixels in.
    EXPECT_EQ(cells[0], (Cell{kX0 + (14 + 2) * 8, kLine1})) << "behind the plate of speaker 2";
}

TEST_F(Typewriter, InAutomaticModeAPageAdvances64TicksAfterTheBreakWithoutAClick) {
    g_MessageFlags = kMessageAutoAdvance;
    g_CharDelay = 0;
    Show(0x0001, "$0001\n0ab&\n3cd\n$", 6);
    // The break loads counter 3 with 64 instead of waiting for a click.
    EXPECT_EQ(g_CountdownTimers[3].load(), 64);
    // Each pass advances one 16 ms tick and then steps, so after 63 ticks the counter is still 1
    // and the page is held.
    for (int t = 0; t < 63; ++t) {
        Ticks(1);
        MessageTick();
        ASSERT_EQ(g_MessageState, kMessagePageWait) << "tick " << t + 1;
    }
    Ticks(1);
    MessageTick();
    EXPECT_EQ(g_MessageState, kMessageSpeaker);
    EXPECT_EQ(g_CharDelay, 4);
    MessageTick();
    EXPECT_EQ(g_TextCursor, 0x654D + 8 + 2) << "the next page's plate ([信伊], 8 bytes)";
}

// '%' ends the text on a timer: counter 3 is loaded with 63, and the bytes after the mark are
// never typed.
TEST_F(Typewriter, ATimedEndClosesItself63TicksLaterAndNeverLooksAtTheIcon) {
    g_SaveMenuFlags = 1;
    Show(0x0001, "$0001\n0ab%\nnot read\n$", 7);
    EXPECT_EQ(g_CountdownTimers[3].load(), 63);
    // With the icon on, this is the same kind of press that opens the menu in the icon tests
    // below.
    g_LeftButton = 1;  // on the Load/Save icon
    g_IconPointerX = 10;
    g_IconPointerY = 340;
    // 62 ticks leave counter 3 at 1, so the wait holds and the number stays set.
    for (int t = 0; t < 62; ++t) {
        Ticks(1);
        MessageTick();
        ASSERT_EQ(g_MessageState, kMessageTimedEnd);
        ASSERT_EQ(g_TextNumber, 1u);
    }
    EXPECT_EQ(g_SaveMenuFlags, 1) << "the icon is not tested meanwhile";
    // The 63rd tick brings the counter to 0, and the next step clears the window and the number.
    Ticks(1);
    MessageTick();
    EXPECT_EQ(g_MessageState, kMessageStart);
    EXPECT_EQ(g_TextNumber, 0u);
    EXPECT_TRUE(WindowBlank(Read(g_Pages[0])));
}

TEST_F(Typewriter, TheEndWaitsForAClickWithABlinkingPrompt) {
    Show(0x0001, "$0001\n0ab\n$");
    // The prompt cell (512, 360)-(530, 378) holds ink of value 255 only while the mark is shown.
    const auto promptInk = [&] { return CountIn(Read(g_Pages[0]), 512, 360, 530, 378, 255); };
    // The first tick of the end wait draws the mark, sets the blink phase and loads counter 7 with
    // 20.
    MessageTick();
    EXPECT_GT(promptInk(), 0) << "the mark";
    EXPECT_TRUE(g_MessageFlags & kMessageBlinkPhase);
    EXPECT_EQ(g_CountdownTimers[7].load(), 20);
    // After 19 ticks the counter is 1, so the phase holds; the 20th tick brings it to 0, and the
    // next step blanks the mark.
    Ticks(19);
    MessageTick();
    EXPECT_GT(promptInk(), 0) << "no change before 20 ticks";
    Ticks(1);
    MessageTick();
    EXPECT_EQ(promptInk(), 0) << "the blank";
    EXPECT_FALSE(g_MessageFlags & kMessageBlinkPhase);
    Ticks(20);
    MessageTick();
    EXPECT_GT(promptInk(), 0) << "the mark again";
    EXPECT_EQ(g_TextNumber, 1u);

    // A held left button at the end wait dismisses the text: the number goes to 0 and the window
    // is cleared.
    g_LeftButton = 1;
    MessageTick();
    EXPECT_EQ(g_TextNumber, 0u);
    EXPECT_EQ(g_MessageState, kMessageStart);
    EXPECT_FALSE(g_MessageFlags & kMessageBlinkPhase) << "cleared with the window";
    EXPECT_EQ(g_CountdownTimers[7].load(), 0);
    EXPECT_TRUE(WindowBlank(Read(g_Pages[0])));
}

// ---- the buttons ------------------------------------------------------------------------------------

// The state a frame of typing leaves: draw (2), then wait (3) until counter 3 runs out.
TEST_F(Typewriter, TheRightButtonHurriesTheTypingAndTheNextMessageUntilALeftClick) {
    // A delay of 4 ticks per character; the right button below sets it to 0.
    g_CharDelay = 4;
    Lend(Msg("$0001\n0abcdef\n$0002\n0gh\n$"));
    g_TextNumber = 1;
    MessageTick();  // found
    MessageTick();  // no plate; counter 3 = 4
    MessageTick();  // 'a'
    EXPECT_EQ(g_MessageState, kMessageCharDelay);
    MessageTick();
    EXPECT_EQ(g_MessageState, kMessageCharDelay) << "counter 3 still runs";
    // Pressed while counter 3 still runs, this tick drops the delay to 0 and leaves the state
    // ready to type the next character.
    g_RightButton = 1;
    MessageTick();
    EXPECT_EQ(g_CharDelay, 0);
    g_RightButton = 0;
    // From here a character every second frame.
    for (char want : std::string("bcdef")) {
        EXPECT_EQ(g_MessageState, kMessageTypeChar);
        uint32_t before = g_MessageOffset;
        MessageTick();
        EXPECT_EQ(message_[before], static_cast<uint8_t>(want));
        EXPECT_EQ(g_MessageState, kMessageCharDelay);
        MessageTick();
    }
    // Types the rest and stops at the end wait, state 4.
    TypeUntil(4);
    g_RightButton = 1;
    MessageTick();
    g_RightButton = 0;
    EXPECT_EQ(g_TextNumber, 0u) << "a right click dismisses too";
    EXPECT_EQ(g_CharDelay, 0) << "and the next message is fast";
    // Message 2 from the same buffer types while the delay is still 0, so its left click is what
    // sets 4 back.
    g_TextNumber = 2;
    TypeUntil(4);
    g_LeftButton = 1;
    MessageTick();
    EXPECT_EQ(g_CharDelay, 4);
}

// Auto mode ignores the right button: the delay stays 4 and the character wait goes on.
TEST_F(Typewriter, InAutomaticModeTheRightButtonDoesNotHurry) {
    g_MessageFlags = kMessageAutoAdvance;
    g_CharDelay = 4;
    Lend(Msg("$0001\n0abc\n$"));
    g_TextNumber = 1;
    MessageTick();
    MessageTick();
    MessageTick();
    // Pressed after the first character, while counter 3 runs.
    g_RightButton = 1;
    MessageTick();
    EXPECT_EQ(g_CharDelay, 4);
    EXPECT_EQ(g_MessageState, kMessageCharDelay);
}

// The icon square covers x 0 to 31 and y 336 to 351; the cases sit on its edges and one pixel
// beyond them.
TEST_F(Typewriter, TheLoadSaveIconAnswersANewPressInsideItsSquareOnly) {
    struct Case {
        int x, y;
        bool hit;
    } cases[] = {{0, 336, true},   {31, 351, true},  {32, 340, false},
                 {10, 335, false}, {10, 352, false}, {0, 0, false}};
    for (const Case& c : cases) {
        // Each case first reports the button released, so its press counts as new.
        g_LeftButton = 0;
        EXPECT_FALSE(SaveLoadIconClicked());
        g_IconPointerX = c.x;
        g_IconPointerY = c.y;
        // A hit moves the save/load state from picking a save to open; a miss leaves it as it was.
        g_SaveLoadState = kSaveLoadPickSave;
        g_LeftButton = 1;
        EXPECT_EQ(SaveLoadIconClicked(), c.hit) << c.x << "," << c.y;
        EXPECT_EQ(g_SaveLoadState, c.hit ? kSaveLoadOpen : kSaveLoadPickSave);
        EXPECT_FALSE(SaveLoadIconClicked()) << "held: not again";
        EXPECT_FALSE(SaveLoadIconClicked());
    }
    g_LeftButton = 0;
    MessageTick();  // the release is seen every frame, whoever asks
    // (5, 340) is inside the square, and the release seen by the tick above makes this press new.
    g_IconPointerX = 5;
    g_IconPointerY = 340;
    g_LeftButton = 1;
    EXPECT_TRUE(SaveLoadIconClicked());
}

TEST_F(Typewriter, AClickOnTheIconOpensTheMenuOverTheTextAndTheHeldPressDismissesNothing) {
    g_SaveMenuFlags = 1;
    Show(0x0001, "$0001\n0ab\n$");
    // (8, 344) is inside the icon square; with the icon on (flag 1), this press opens the menu and
    // the text stays.
    g_IconPointerX = 8;
    g_IconPointerY = 344;
    g_LeftButton = 1;
    MessageTick();
    EXPECT_EQ(g_SaveMenuFlags, 1 | kSaveMenuOpen);
    EXPECT_EQ(g_TextNumber, 1u);
    // Five ticks with the menu open change nothing.
    for (int i = 0; i < 5; ++i) MessageTick();
    EXPECT_EQ(g_TextNumber, 1u) << "frozen while the menu is open";
    g_SaveMenuFlags = 1;  // the menu closes while the button is still down
    for (int i = 0; i < 5; ++i) MessageTick();
    EXPECT_EQ(g_TextNumber, 1u);
    EXPECT_EQ(g_SaveMenuFlags, 1) << "the held press does not open it again";
    // Releasing and then pressing outside the square at x 300 is a new click, which dismisses the
    // text.
    g_LeftButton = 0;
    MessageTick();
    g_IconPointerX = 300;
    g_LeftButton = 1;
    MessageTick();
    EXPECT_EQ(g_TextNumber, 0u) << "a new click elsewhere dismisses the text";
}

TEST_F(Typewriter, WithTheIconOffTheSameClickDismissesTheText) {
    g_SaveMenuFlags = 0;
    Show(0x0001, "$0001\n0ab\n$");
    // The same press inside the square, but with flags 0 the icon is off, so the press dismisses
    // the text and opens no menu.
    g_IconPointerX = 8;
    g_IconPointerY = 344;
    g_LeftButton = 1;
    MessageTick();
    EXPECT_EQ(g_SaveMenuFlags, 0);
    EXPECT_EQ(g_TextNumber, 0u);
}

// ---- short and damaged texts --------------------------------------------------------------------

TEST_F(Typewriter, TheEndOfTheDataEndsTheText) {
    // "$0001\r\n0abcdefgh" is 16 bytes with 8 text bytes and no '$' after them; each case must
    // stop at its last byte.
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        size_t typed;
    } cases[] = {
        {"a lent 16-byte text without its end mark", Msg("$0001\n0abcdefgh"), 8},
        {"cut right after the marker line", Msg("$0001\n"), 0},
        {"cut inside a page break", Msg("$0001\n0a&"), 1},
        {"the zero fill behind a short file",
         [] {
             auto b = Msg("$0001\n0ab");
             b.resize(64, 0);
             return b;
         }(),
         2},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetScriptState();
        Lend(c.bytes);
        g_TextNumber = 1;
        std::vector<Cell> cells;
        // A page break with no page behind it still needs its click.
        for (int i = 0; i < 200 && g_MessageState != kMessageEndWait; ++i) {
            // The left button is held only during a page wait and released in every other state,
            // so no click reaches the end wait.
            g_LeftButton = g_MessageState == kMessagePageWait ? 1 : 0;
            const int before = g_MessageState;
            // -1 marks a tick that typed nothing; as in TypeUntil, only state-2 ticks that set a
            // position are recorded.
            g_TextX = -1;
            MessageTick();
            if (before == 2 && g_TextX != -1)
                cells.push_back({g_TextX, g_TextY});
        }
        g_LeftButton = 0;
        EXPECT_EQ(g_MessageState, kMessageEndWait);
        EXPECT_EQ(cells.size(), c.typed);
        // The offset may rest at the end of the data but never beyond it.
        EXPECT_LE(g_MessageOffset, message_.size());
    }
}

// The text ends with 'a' and a lone 0xA4 lead byte with nothing after it.
TEST_F(Typewriter, ALeadByteThatEndsTheDataIsABlankCell) {
    std::vector<uint8_t> b = Msg("$0001\n0a");
    b.push_back(0xA4);
    ClearPage(0);
    Lend(b);
    g_TextNumber = 1;
    std::vector<Cell> cells = TypeUntil(4);
    ASSERT_EQ(cells.size(), 2u);
    // The lone lead byte still takes the next cell, but the 16-pixel cell after 'a' gets no ink of
    // value 255.
    EXPECT_EQ(cells[1], (Cell{kX0 + 8, kLine1}));
    EXPECT_EQ(CountIn(Read(g_Pages[0]), kX0 + 8, kLine1, kX0 + 24, kLine1 + 18, 255), 0);
    // After the two cells, the cursor stands three past the line start.
    EXPECT_EQ(g_TextCursor, 0x654D + 3);
}

// ---- the window -----------------------------------------------------------------------------------

TEST_F(Typewriter, ClearingTheWindowReachesBothPagesOnlyWithBit7) {
    // Runs once without and once with kMessageBothPages; page 1 is the draw page and page 0 the
    // shown one.
    for (uint8_t flags : {uint8_t{0}, kMessageBothPages}) {
        SCOPED_TRACE(static_cast<int>(flags));
        // Both pages are filled with 9, so any pixel the clear reaches reads as 0 afterwards.
        pagestest::FillWith(g_Pages[0], 9);
        pagestest::FillWith(g_Pages[1], 9);
        g_ShownPage = 0;
        g_DrawPage = 1;
        // The blink phase and counter 7 are set so that the clear can be seen to reset them.
        g_MessageFlags = flags | kMessageBlinkPhase;
        g_CountdownTimers[7] = 13;
        SetTextColours(255, 0);
        ClearMessageWindow();
        EXPECT_EQ(g_CountdownTimers[7].load(), 0);
        EXPECT_EQ(g_MessageFlags, flags);
        EXPECT_TRUE(WindowBlank(Read(g_Pages[1])));
        // The shown page is cleared only when the both-pages flag is set.
        EXPECT_EQ(WindowBlank(Read(g_Pages[0])), flags != 0);
        // Rows 0 to 299 keep their 9 on the draw page: only the window area is cleared.
        EXPECT_EQ(CountIn(Read(g_Pages[1]), 0, 0, 640, 300, 9), 640 * 300) << "above the window: kept";
    }
}

TEST_F(Typewriter, TheModeInstructionSetsTheFlagsAndTheNormalDelay) {
    g_CharDelay = 0;
    // 0x4B 0x81 sets the flags; 0x89 0x34 0x12 sets the number 0x1234 from two little-endian
    // bytes; 0x03 0x54 0x00 sets it to 0x0054 = 84 and starts the text wait. That leaves the
    // program counter at 8, on 0xFF, which never runs.
    LendScript({0x4B, 0x81, 0x89, 0x34, 0x12, 0x03, 0x54, 0x00, 0xFF});
    EXPECT_TRUE(RunScript());
    EXPECT_EQ(g_MessageFlags, 0x81);
    // The mode instruction restores the normal delay of 4 even from 0.
    EXPECT_EQ(g_CharDelay, 4);
    EXPECT_EQ(g_TextNumber, 0x54u) << "op 0x89 set 0x1234, op 0x03 set 84 after it";
    EXPECT_EQ(g_ScriptState.load(), kScriptWaitText);
    EXPECT_EQ(g_ScriptPc, 8u);
    EXPECT_TRUE(Logged("文字編號 84"));
    EXPECT_FALSE(IsMessageIdle());
}

}  // namespace
