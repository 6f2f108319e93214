/*
 * Tests the debug-output module: the wvsprintf-style formatter and its length limit, the CR LF
 * line built around it, and the print, soft-check and message-box calls whose output lands in a
 * ScopedHost fake host. Each output test reads the host's `lines` or `boxes` to see exactly what
 * reached the log. The last group checks the tables that map DirectDraw, DirectSound, Direct3D and
 * Direct3D-RM result codes to names, and the two-line reports built from them. Arguments reach the
 * formatter as a DebugArg array plus a count, so a missing argument is the formatter's own case to
 * handle.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "display/debug.h"
#include "quv_test_util.h"

namespace {

using testhost::ScopedHost;

// Copies the list into a vector because FormatWvsprintf takes a pointer and a count. The limit is
// one byte under kDebugLineBytes, which leaves room for the terminator.
std::string Format(const char* f, std::initializer_list<DebugArg> args) {
    std::vector<DebugArg> a(args);
    return FormatWvsprintf(f, a.data(), a.size(), kDebugLineBytes - 1);
}

struct FormatCase {
    const char* format;
    std::vector<DebugArg> args;
    std::string expected;
};

// Points the table pins down: %u of -1 wraps to 4294967295, %#x of 0 gets no prefix, %h cuts to 16
// bits (65535 becomes -1), a 64-bit argument keeps only its low 32 bits, a lone trailing % is
// dropped, and an unknown letter prints itself. Output stops at the first conversion that has no
// argument left. In "%s|%d", a number given to %s and text given to %d both print nothing.
TEST(DebugFormat, FollowsTheWindowsFormatterRules) {
    const char* nullText = nullptr;
    // An argument keeps a pointer to its text, so the string must outlive the table.
    const std::string fromString = "from a string";
    const std::vector<FormatCase> cases = {
        {"no conversions at all", {}, "no conversions at all"},
        {"%d", {42}, "42"},
        {"%i", {-5}, "-5"},
        {"%u", {-1}, "4294967295"},
        {"%x", {255}, "ff"},
        {"%X", {0xABCDu}, "ABCD"},
        {"%#x", {255}, "0xff"},
        {"%#X", {255}, "0XFF"},
        {"%#x", {0}, "0"},
        {"%5d|", {42}, "   42|"},
        {"%-5d|", {42}, "42   |"},
        {"%05d", {-42}, "-0042"},
        {"%08X", {0xBEEF}, "0000BEEF"},
        {"%.3d", {7}, "007"},
        {"%6.3d|", {7}, "   007|"},
        {"%.0d", {0}, "0"},
        {"%hd", {65535}, "-1"},
        {"%hu", {65537}, "1"},
        {"%hx", {0x12345}, "2345"},
        {"%ld %lu %lx", {-3, 3u, 0x1Fu}, "-3 3 1f"},
        {"%d", {int64_t{0x100000001}}, "1"},
        {"%x", {uint64_t{0xFFFFFFFFFFFFull}}, "ffffffff"},
        {"%c%c", {'O', 'K'}, "OK"},
        {"[%3c]", {'x'}, "[  x]"},
        {"%s", {"abc"}, "abc"},
        {"%.2s", {"abc"}, "ab"},
        {"%5s|", {"ab"}, "   ab|"},
        {"%-4s|", {"ab"}, "ab  |"},
        {"%s", {nullText}, "(null)"},
        {"%s", {fromString}, "from a string"},
        {"100%%", {}, "100%"},
        {"100%", {}, "100"},
        {"%q", {}, "q"},
        {"%d and %d", {1}, "1 and "},
        {"%s|%d", {7, "text"}, "|"},
        {"tab\there\nnewline", {}, "tab\there\nnewline"},
    };
    // The format string is streamed so that a failure names its case.
    for (const FormatCase& c : cases) {
        EXPECT_EQ(FormatWvsprintf(c.format, c.args.data(), c.args.size(), kDebugLineBytes - 1), c.expected)
            << c.format;
    }
}

// A huge width or precision, or long text, is cut at the limit rather than overrunning it. With a
// limit of 3, plain text keeps only its first 3 characters.
TEST(DebugFormat, NoWidthOrTextRunsPastTheLimit) {
    EXPECT_EQ(Format("%2000d", {1}).size(), kDebugLineBytes - 1);
    EXPECT_EQ(Format("%.5000d", {1}).size(), kDebugLineBytes - 1);
    std::string longText(5000, 'y');
    EXPECT_EQ(Format("%s%s", {longText, longText}).size(), kDebugLineBytes - 1);
    // A null argument pointer is accepted when the count is zero.
    EXPECT_EQ(FormatWvsprintf("abcdef", nullptr, 0, 3), "abc");
}

TEST(DebugFormat, LineEndsInCrLfAndFitsItsBuffer) {
    EXPECT_EQ(FormatDebugLine("hello", nullptr, 0), "hello\r\n");
    std::string longText(2000, 'x');
    DebugArg arg(longText);
    std::string line = FormatDebugLine("%s", &arg, 1);
    // The text is cut so that it, CR LF and the terminator fit in 1,024 bytes.
    EXPECT_EQ(line.size(), kDebugLineBytes - 1);
    EXPECT_EQ(line.substr(line.size() - 2), "\r\n");
    // 1021 = 1024 minus 2 for CR LF, minus 1 for the terminator.
    EXPECT_EQ(line.substr(0, 1021), std::string(1021, 'x'));
}

TEST(DebugOutput, PrintSendsOneLineToTheLog) {
    ScopedHost rec;
    DebugPrint("value %d of %s", 3, "seven");
    ASSERT_EQ(rec->lines.size(), 1u);
    EXPECT_EQ(rec->lines[0], "value 3 of seven\r\n");
}

// A host that keeps no lines and has no listener hears none, and the lines sent then are dropped; a
// listener that comes later hears the next one whole.
TEST(DebugOutput, LinesNoOneHearsAreDroppedUntilSomeoneListens) {
    // With keepLines off, `lines` stays empty. IsDebuggerPresent turns true only once onLog is
    // set, so the first line reaches no one and only the second is heard.
    ScopedHost rec(testhost::Options{.keepLines = false});
    EXPECT_FALSE(IsDebuggerPresent());
    DebugPrint("value %d of %s", 3, "seven");
    std::vector<std::string> heard;
    rec->onLog = [&heard](const std::string& line) { heard.push_back(line); };
    EXPECT_TRUE(IsDebuggerPresent());
    DebugPrint("value %d of %s", 4, "eight");
    EXPECT_EQ(heard, std::vector<std::string>{"value 4 of eight\r\n"});
    EXPECT_TRUE(rec->lines.empty());
}

// The format is given as code page 950 bytes, and the log receives UTF-8 again; the substituted
// argument is plain ASCII.
TEST(DebugOutput, Big5TextReachesTheLogAsUtf8) {
    ScopedHost rec;
    std::string format = codepage::Utf8ToCp950("無法開啟 %s");
    DebugPrint(format.c_str(), "MOUSE.BMP");
    ASSERT_EQ(rec->lines.size(), 1u);
    EXPECT_EQ(rec->lines[0], "無法開啟 MOUSE.BMP\r\n");
}

// Layout: file, tab, line number, tab, colon, tab, message, CR LF. The condition text passed first
// does not appear.
TEST(DebugOutput, SoftCheckWritesFileLineAndMessage) {
    ScopedHost rec;
    std::string message = codepage::Utf8ToCp950("未建立 Surface");
    DebugCheck("lpDDS != NULL", message.c_str(), "src/graphics/fxsurface.cpp", 214);
    ASSERT_EQ(rec->lines.size(), 1u);
    EXPECT_EQ(rec->lines[0], "src/graphics/fxsurface.cpp\t214\t:\t未建立 Surface\r\n");
}

// DEBUG_CHECK yields the condition's truth, logs only when it is false, and supplies the calling
// file, here this test's own __FILE__.
TEST(DebugOutput, SoftCheckMacroReportsOnlyFailures) {
    ScopedHost rec;
    int value = 1;
    int* surface = nullptr;
    int* present = &value;
    EXPECT_TRUE(DEBUG_CHECK(present != nullptr, "never written"));
    EXPECT_TRUE(rec->lines.empty());
    EXPECT_FALSE(DEBUG_CHECK(surface != nullptr, "no surface"));
    ASSERT_EQ(rec->lines.size(), 1u);
    EXPECT_NE(rec->lines[0].find(std::string(__FILE__) + "\t"), std::string::npos);
    EXPECT_NE(rec->lines[0].find("\t:\tno surface\r\n"), std::string::npos);
    EXPECT_EQ(rec->lines[0].find("surface != nullptr"), std::string::npos) << "the condition is not printed";
}

// Shows a message box with the caption "Message" and MB_OK; the text carries the CR LF ending but
// writes nothing to the log.
TEST(DebugOutput, BoxShowsTheLineCaptionedMessage) {
    ScopedHost rec;
    DebugBox("%d items", 12);
    ASSERT_EQ(rec->boxes.size(), 1u);
    EXPECT_EQ(rec->boxes[0].text, "12 items\r\n");
    EXPECT_EQ(rec->boxes[0].caption, "Message");
    EXPECT_EQ(rec->boxes[0].type, MB_OK);
    EXPECT_TRUE(rec->lines.empty());
}

struct NameCase {
    uint32_t value;
    const char* name;
};

// Zero and any code with no table row give "Unknown Error". Offset 450 in another facility, and
// offset 451, which has no entry, are both unknown.
TEST(DirectXNames, DirectDrawResultsByTheirDocumentedValues) {
    const NameCase cases[] = {
        {0x00000000u, "Unknown Error"},  // DD_OK is no error
        {0x80004005u, "DDERR_GENERIC"},  // E_FAIL
        {0x80004001u, "DDERR_UNSUPPORTED"},
        {0x8007000Eu, "DDERR_OUTOFMEMORY"},
        {0x80070057u, "DDERR_INVALIDPARAMS"},
        {0x800401F0u, "DDERR_NOTINITIALIZED"},
        {0x80004002u, "Unknown Error"},  // E_NOINTERFACE is left out
        {0x88760000u + 5, "DDERR_ALREADYINITIALIZED"},
        {0x88760000u + 150, "DDERR_INVALIDRECT"},
        {0x88760000u + 450, "DDERR_SURFACELOST"},
        {0x88760000u + 540, "DDERR_WASSTILLDRAWING"},
        {0x88760000u + 574, "DDERR_BLTFASTCANTCLIP"},
        {0x88760000u + 680, "DDERR_NOTPAGELOCKED"},
        {0x88780000u + 450, "Unknown Error"},  // another facility
        {0x88760000u + 451, "Unknown Error"},
    };
    for (const NameCase& c : cases)
        EXPECT_STREQ(DDErrorName(static_cast<HRESULT>(c.value)), c.name) << c.value;
}

// Each table must hold its expected number of rows, with every value and every name appearing
// once. rfind(prefix, 0) == 0 tests that each name starts with the table's prefix.
TEST(DirectXNames, TablesHoldTheirNamesOnce) {
    struct Table {
        const ResultName* rows;
        size_t count;
        size_t expected;
        const char* prefix;
    };
    const Table tables[] = {{kDDErrorNames, kDDErrorNameCount, 100, "DDERR_"},
                            {kDSErrorNames, kDSErrorNameCount, 15, "DSERR_"},
                            {kD3DErrorNames, kD3DErrorNameCount, 34, "D3DERR_"},
                            {kD3DRMErrorNames, kD3DRMErrorNameCount, 13, "D3DRMERR_"}};
    for (const Table& t : tables) {
        EXPECT_EQ(t.count, t.expected) << t.prefix;
        std::set<uint32_t> values;
        std::set<std::string> names;
        for (size_t i = 0; i < t.count; ++i) {
            values.insert(t.rows[i].value);
            names.insert(t.rows[i].name);
            EXPECT_EQ(std::string(t.rows[i].name).rfind(t.prefix, 0), 0u) << t.rows[i].name;
        }
        EXPECT_EQ(values.size(), t.count) << t.prefix << ": each code has its own name";
        EXPECT_EQ(names.size(), t.count) << t.prefix;
    }
}

// Each lookup searches only its own table, so a DirectDraw code given to DSErrorName is unknown.
TEST(DirectXNames, OtherInterfacesNameTheirOwnCodes) {
    EXPECT_STREQ(DSErrorName(static_cast<HRESULT>(0x88780000u + 150)), "DSERR_BUFFERLOST");
    EXPECT_STREQ(DSErrorName(static_cast<HRESULT>(0x80040110u)), "DSERR_NOAGGREGATION");
    EXPECT_STREQ(DSErrorName(static_cast<HRESULT>(0x88760000u + 450)), "Unknown Error");
    EXPECT_STREQ(D3DErrorName(static_cast<HRESULT>(0x88760000u + 700)), "D3DERR_BADMAJORVERSION");
    EXPECT_STREQ(D3DErrorName(static_cast<HRESULT>(0x88760000u + 763)), "D3DERR_SCENE_END_FAILED");
    EXPECT_STREQ(D3DRMErrorName(static_cast<HRESULT>(0x88760000u + 781)), "D3DRMERR_BADOBJECT");
    EXPECT_STREQ(D3DRMErrorName(static_cast<HRESULT>(0x88760000u + 793)), "D3DRMERR_UNABLETOEXECUTE");
}

TEST(DirectXNames, ReportsAreTwoLinesWithFileAndLine) {
    ScopedHost rec;
    DDError(static_cast<HRESULT>(0x80004005u), "src/display/ddinit.cpp", 77);
    DDError(0, "a.cpp", 1);
    DSError(static_cast<HRESULT>(0x88780000u + 10), "b.cpp", 2);
    D3DError(static_cast<HRESULT>(0x88760000u + 716), "c.cpp", 3);
    D3DRMError(static_cast<HRESULT>(0x88760000u + 788), "d.cpp", 4);
    ASSERT_EQ(rec->lines.size(), 5u);
    EXPECT_EQ(rec->lines[0], "DirectDraw Error DDERR_GENERIC\nin file src/display/ddinit.cpp at line 77\r\n");
    EXPECT_EQ(rec->lines[1], "DirectDraw Error Unknown Error\nin file a.cpp at line 1\r\n");
    EXPECT_EQ(rec->lines[2], "DirectSound Error DSERR_ALLOCATED\nin file b.cpp at line 2\r\n");
    EXPECT_EQ(rec->lines[3], "Direct3D Error D3DERR_EXECUTE_FAILED\nin file c.cpp at line 3\r\n");
    EXPECT_EQ(rec->lines[4], "Direct3D-RM Error : D3DRMERR_BADFILE\nin file d.cpp at line 4\r\n");
}

}  // namespace
