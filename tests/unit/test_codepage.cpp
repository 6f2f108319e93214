// labels: asan
// The code-page service's character rules: where a double-byte character starts, where a text may be
// cut, and what one character decodes to.
#include <gtest/gtest.h>

#include <string>

#include "platform/win32/codepage.h"

namespace {

// The default code page's edges, each checked with its neighbour outside it: lead bytes run 0x81
// to 0xFE and trail bytes 0x40 to 0x7E and 0xA1 to 0xFE, so 0xA1 to 0xFE can be either.
TEST(Codepage, LeadAndTrailBytesAtTheirEdges) {
    struct Case {
        int byte;
        bool lead, trail;
    };
    const Case cases[] = {{0x3F, false, false}, {0x40, false, true},  {0x7E, false, true},
                          {0x7F, false, false}, {0x80, false, false}, {0x81, true, false},
                          {0xA0, true, false},  {0xA1, true, true},   {0xFE, true, true},
                          {0xFF, false, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(codepage::IsLeadByte(static_cast<uint8_t>(c.byte)), c.lead) << std::hex << c.byte;
        EXPECT_EQ(codepage::IsTrailByte(static_cast<uint8_t>(c.byte)), c.trail) << std::hex << c.byte;
    }
}

// Under kCp932 lead bytes form two ranges, 0x81 to 0x9F and 0xE0 to 0xFC, while trail bytes cover
// 0x40 to 0x7E and 0x80 to 0xFC, so 0xA0 to 0xDF can end a pair but never start one.
TEST(Codepage, ShiftJisLeadAndTrailBytesAtTheirEdges) {
    struct Case {
        int byte;
        bool lead, trail;
    };
    // Between its two lead ranges lie the single-byte half-width katakana.
    const Case cases[] = {{0x3F, false, false}, {0x40, false, true}, {0x7E, false, true},
                          {0x7F, false, false}, {0x80, false, true}, {0x81, true, true},
                          {0x9F, true, true},   {0xA0, false, true}, {0xA1, false, true},
                          {0xDF, false, true},  {0xE0, true, true},  {0xFC, true, true},
                          {0xFD, false, false}, {0xFF, false, false}};
    for (const Case& c : cases) {
        const auto b = static_cast<uint8_t>(c.byte);
        EXPECT_EQ(codepage::IsLeadByte(b, codepage::CodePage::kCp932), c.lead) << std::hex << c.byte;
        EXPECT_EQ(codepage::IsTrailByte(b, codepage::CodePage::kCp932), c.trail) << std::hex << c.byte;
    }
}

// WholeCharacterPrefix gives how many leading bytes fit in limit without splitting a pair: "ab"
// then 0xA4 0xA4 under limit 3 keeps 2, because the pair would need bytes 2 and 3.
TEST(Codepage, ACutNeverSplitsACharacter) {
    struct Case {
        const char* name;
        std::string text;
        size_t limit, kept;
    };
    const std::string zhong = "\xA4\xA4";  // one double-byte character
    // A lone lead byte at the end is dropped even with room to spare, so "ab\xA4" under limit 10
    // keeps 2; a lead byte claims the byte after it as its pair.
    const Case cases[] = {
        {"shorter than the limit", "abc", 10, 3},
        {"exactly at the limit", "abcd", 4, 4},
        {"plain bytes cut anywhere", "abcdef", 4, 4},
        {"pair that fits", "a" + zhong, 3, 3},
        {"pair across the limit is dropped whole", "ab" + zhong, 3, 2},
        {"lead byte at the very end has no pair", "ab\xA4", 10, 2},
        {"lead byte counts two whatever follows",
         "\xA4"
         "a"
         "b",
         2, 2},
        {"limit zero", "abc", 0, 0},
        {"empty text", "", 5, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(codepage::WholeCharacterPrefix(c.text, c.limit), c.kept) << c.name;
}

// Default-page decoding gives 0 for anything short of a whole character: a lone lead byte, a
// second byte outside the trail ranges, or a first byte that is not a lead.
TEST(Codepage, OneCharacterDecodesToItsCodeOrToNothing) {
    ASSERT_TRUE(codepage::Available()) << "the test machine has a CP950 converter";
    EXPECT_EQ(codepage::DecodeSingle('A'), 0x41u);
    EXPECT_EQ(codepage::DecodeSingle(0xA4), 0u) << "a lead byte alone is no character";
    EXPECT_EQ(codepage::DecodeDouble(0xA4, 0xA4), 0x4E2Du);
    EXPECT_EQ(codepage::DecodeDouble(0xA4, 0x30), 0u) << "0x30 cannot end a character";
    EXPECT_EQ(codepage::DecodeDouble(0x41, 0xA4), 0u) << "0x41 cannot start one";

    // The same bytes read as Shift-JIS.
    ASSERT_TRUE(codepage::Available(codepage::CodePage::kCp932)) << "the test machine has a CP932 converter";
    const auto sjis = codepage::CodePage::kCp932;
    struct Case {
        const char* what;
        // cp950 and cp932 hold the code point expected under each page, with 0 for no character,
        // so one byte pair is checked against both pages at once.
        int lead, trail;  // trail -1: a single byte
        uint32_t cp950, cp932;
    } cases[] = {
        {"katakana A", 0x83, 0x41, 0, 0x30A2},
        {"hiragana no", 0x82, 0xCC, 0, 0x306E},
        {"a kanji (no character in CP950)", 0x8A, 0x43, 0, 0x6D77},
        {"CP950's middle character", 0xA4, 0xA4, 0x4E2D, 0},
        {"half-width katakana a", 0xB1, -1, 0, 0xFF71},
        {"ASCII", 'A', -1, 0x41, 0x41},
    };
    for (const Case& c : cases) {
        const auto lead = static_cast<uint8_t>(c.lead);
        // A negative trail sends the case to DecodeSingle, so half-width katakana 0xB1 and ASCII
        // are tested as one-byte characters in both pages.
        if (c.trail < 0) {
            EXPECT_EQ(codepage::DecodeSingle(lead), c.cp950) << c.what;
            EXPECT_EQ(codepage::DecodeSingle(lead, sjis), c.cp932) << c.what;
        } else {
            const auto trail = static_cast<uint8_t>(c.trail);
            EXPECT_EQ(codepage::DecodeDouble(lead, trail), c.cp950) << c.what;
            EXPECT_EQ(codepage::DecodeDouble(lead, trail, sjis), c.cp932) << c.what;
        }
    }
}

}  // namespace

namespace {

// The converters are kept from one text to the next: a text that ends inside a character or holds a
// byte of no character must leave nothing behind for the text after it.
TEST(Codepage, EachTextConvertsAloneWhateverCameBefore) {
    // The cases run in order so each text follows one that may have left converter state behind;
    // after "a\xA4" gives "a?", the next "\xA4\xA4" must still decode whole.
    ASSERT_TRUE(codepage::Available());
    const std::string zhong = "\xE4\xB8\xAD";  // U+4E2D in UTF-8
    struct Case {
        const char* name;
        std::string cp950, utf8;
    };
    const Case cases[] = {
        {"plain bytes", "load P_MAIN.MSG\r\n", "load P_MAIN.MSG\r\n"},
        {"a character", "\xA4\xA4", zhong},
        {"ends on a lead byte", "a\xA4", "a?"},
        {"a character again", "\xA4\xA4", zhong},
        {"a byte of no character between two", "\xA4\xA4\xFF\xA4\xA4", zhong + "?" + zhong},
        {"plain bytes again", "x", "x"},
        {"empty", "", ""},
    };
    // A second round makes the first case follow the empty text and start on converters already
    // used.
    for (int round = 0; round < 2; ++round)
        for (const Case& c : cases) {
            EXPECT_EQ(codepage::Cp950ToUtf8(c.cp950), c.utf8) << c.name;
            // A '?' in the UTF-8 replaces a byte that had no character, so those texts cannot
            // convert back to the same bytes and are checked one way only.
            if (c.utf8.find('?') == std::string::npos) {
                EXPECT_EQ(codepage::Utf8ToCp950(c.utf8), c.cp950) << c.name;
            }
        }
}

}  // namespace
