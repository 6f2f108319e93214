// labels: asan
// The code-page service's character rules: where a double-byte character starts, where a text may be
// cut, and what one character decodes to.
#include <gtest/gtest.h>

#include <string>

#include "platform/win32/codepage.h"

namespace {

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

TEST(Codepage, ACutNeverSplitsACharacter) {
    struct Case {
        const char* name;
        std::string text;
        size_t limit, kept;
    };
    const std::string zhong = "\xA4\xA4";  // one double-byte character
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

TEST(Codepage, OneCharacterDecodesToItsCodeOrToNothing) {
    ASSERT_TRUE(codepage::Available()) << "the test machine has a CP950 converter";
    EXPECT_EQ(codepage::DecodeSingle('A'), 0x41u);
    EXPECT_EQ(codepage::DecodeSingle(0xA4), 0u) << "a lead byte alone is no character";
    EXPECT_EQ(codepage::DecodeDouble(0xA4, 0xA4), 0x4E2Du);
    EXPECT_EQ(codepage::DecodeDouble(0xA4, 0x30), 0u) << "0x30 cannot end a character";
    EXPECT_EQ(codepage::DecodeDouble(0x41, 0xA4), 0u) << "0x41 cannot start one";
}

}  // namespace

namespace {

// The converters are kept from one text to the next: a text that ends inside a character or holds a
// byte of no character must leave nothing behind for the text after it.
TEST(Codepage, EachTextConvertsAloneWhateverCameBefore) {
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
    for (int round = 0; round < 2; ++round)
        for (const Case& c : cases) {
            EXPECT_EQ(codepage::Cp950ToUtf8(c.cp950), c.utf8) << c.name;
            if (c.utf8.find('?') == std::string::npos) {
                EXPECT_EQ(codepage::Utf8ToCp950(c.utf8), c.cp950) << c.name;
            }
        }
}

}  // namespace
