// labels: tsan asan
// The font and text engine under the GDI text calls: face lookup, cells against FreeType's own
// rendering, the DrawTextA layout (line breaks, word breaks, clipping) and CP950 decoding.
#include <ft2build.h>
#include FT_FREETYPE_H
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/gdi/font_raster.h"
#include "platform/host/png.h"
#include "platform/win32/codepage.h"
#include "support/fake_host.h"

namespace {

// The fill value differs from both kInk and kBack, so a pixel still holding it proves that nothing
// wrote there, not even the background.
constexpr uint8_t kFill = 200;  // what the canvas holds before any text
constexpr uint8_t kInk = 15;
constexpr uint8_t kBack = 1;
// The third field turns on the background: with it true, every cell pixel becomes kInk or kBack;
// the transparent test below passes false and expects the background pixels left at kFill.
const gdi::TextPaint kPaint{kInk, kBack, true};

// The tests keep their text in UTF-8 and hand the engine CP950 bytes, as a Windows program would
// pass them; for example, each Chinese character here becomes two bytes.
std::string Big5(const char* utf8) {
    return codepage::Utf8ToCp950(utf8);
}

std::string Repeat(const char* s, int n) {
    std::string r;
    for (int i = 0; i < n; ++i) r += s;
    return r;
}

// The game's text plane font: "細明體", 8 x 18 cells.
const gdi::FontFace& GameFace(int weight = 0) {
    // Static because req.faceName keeps a pointer into this string, so the bytes must outlive the
    // call and every later lookup.
    static const std::string name = Big5("細明體");
    gdi::FontRequest req;
    req.faceName = name.c_str();
    req.height = 18;
    req.width = 8;
    req.weight = weight;
    // AcquireFace hands back a pointer that the tests treat as lasting and shared; the first face
    // test expects two calls with the same request to return the same address.
    return *gdi::AcquireFace(req);
}

// Decodes only the first UTF-8 sequence. For example, "開" is E9 96 8B: 0xE9 >= 0xE0 gives n = 2
// trailing bytes, the lead keeps 0xE9 & 0x0F = 0x9, and the two shifts give 0x9 -> 0x256 ->
// 0x958B.
uint32_t FirstCodepoint(const std::string& utf8) {
    const auto* p = reinterpret_cast<const uint8_t*>(utf8.data());
    if (utf8.empty())
        return 0;
    if (p[0] < 0x80)
        return p[0];
    // The number of continuation bytes is read from the lead byte alone: 0xF0 and above means 3,
    // 0xE0 and above means 2, anything else from 0x80 means 1.
    int n = p[0] >= 0xF0 ? 3 : p[0] >= 0xE0 ? 2 : 1;
    // Shifting 0x3F right by n leaves the payload bits of the lead: 0x1F for two-byte, 0x0F for
    // three-byte and 0x07 for four-byte sequences.
    uint32_t cp = p[0] & (0x3F >> n);
    // The loop also stops at the end of the string, so a truncated sequence yields the bits
    // gathered so far rather than a read past the data.
    for (int i = 1; i <= n && i < static_cast<int>(utf8.size()); ++i) cp = (cp << 6) | (p[i] & 0x3F);
    return cp;
}

// A buffer with a guard band all round, so a write outside the target shows.
class Canvas {
  public:
    // Each row is guard + width + guard bytes. For example, Canvas(640, 480) allocates a 688-byte
    // pitch times 528 rows, all kFill, with the drawable area starting 24 rows down and 24 columns
    // in.
    Canvas(int w, int h, int guard = 24) : w_(w), h_(h), g_(guard), pitch_(w + 2 * guard) {
        mem_.assign(static_cast<size_t>(pitch_) * (h + 2 * guard), kFill);
    }
    // The target's pixel pointer is offset to the inner corner while the full pitch is kept, so
    // the engine sees a w x h buffer whose neighbours are the guard band.
    gdi::TextTarget Target() { return {mem_.data() + static_cast<size_t>(g_) * pitch_ + g_, pitch_, w_, h_}; }
    // Coordinates are relative to the target, so At accepts negatives down to -guard and values up
    // to w + guard - 1 in order to read the guard band.
    uint8_t At(int x, int y) const { return mem_[static_cast<size_t>(y + g_) * pitch_ + (x + g_)]; }
    int Width() const { return w_; }
    int Height() const { return h_; }
    int Guard() const { return g_; }
    bool InTarget(int x, int y) const { return x >= 0 && y >= 0 && x < w_ && y < h_; }
    // Every pixel of the whole allocation, target or guard, passes `ok(x, y, value)`.
    template <class F>
    void ForAll(F ok) const {
        // This walks the same range as Pixels below: the whole allocation, guard included, in
        // target coordinates.
        for (int y = -g_; y < h_ + g_; ++y)
            for (int x = -g_; x < w_ + g_; ++x) ok(x, y, At(x, y));
    }

  private:
    int w_, h_, g_, pitch_;
    std::vector<uint8_t> mem_;
};

// Every pixel of the allocation equals want(x, y); the first that does not is reported.
template <class F>
::testing::AssertionResult Pixels(const Canvas& c, F want) {
    // The scan stops at the first mismatch, so a failure names one pixel, and want() is called for
    // every guard pixel as well as for the target.
    for (int y = -c.Guard(); y < c.Height() + c.Guard(); ++y)
        for (int x = -c.Guard(); x < c.Width() + c.Guard(); ++x) {
            const int w = want(x, y);
            if (c.At(x, y) != w)
                return ::testing::AssertionFailure()
                       << "pixel (" << x << ", " << y << ") is " << int(c.At(x, y)) << ", want " << w;
        }
    return ::testing::AssertionSuccess();
}

// Returns what DrawTextInto returns; the layout tests expect it to be the drawn height, for
// example 18 per line for the game face.
int Draw(Canvas& c, const gdi::FontFace& face, const std::string& text, RECT r, UINT format,
         const gdi::TextPaint& paint = kPaint) {
    return gdi::DrawTextInto(c.Target(), face, text.data(), static_cast<int>(text.size()), r, format, paint);
}

// FreeType on its own: the chosen face, at the chosen strike, placed at the measured baseline.
class Reference {
  public:
    // The reference opens the same font file and face index that the engine reports and picks the
    // bitmap strike whose size matches, so the comparison depends on nothing inside the engine but
    // its metrics.
    explicit Reference(const gdi::FontMetrics& m) : m_(m) {
        EXPECT_EQ(FT_Init_FreeType(&lib_), 0);
        EXPECT_EQ(FT_New_Face(lib_, m.file.c_str(), m.faceIndex, &face_), 0);
        // y_ppem is in 26.6 fixed point, so +32 >> 6 rounds it to whole pixels; for example, 1024
        // -> (1024 + 32) >> 6 = 16. If several strikes match, the last one wins.
        for (int i = 0; face_ && i < face_->num_fixed_sizes; ++i)
            if (((face_->available_sizes[i].y_ppem + 32) >> 6) == m.pixelSize)
                strike_ = i;
        EXPECT_GE(strike_, 0) << "no strike of " << m.pixelSize << " px";
        // With no matching strike the face stays at its default size, and Ready() reports false so
        // callers can stop early.
        if (strike_ >= 0)
            FT_Select_Size(face_, strike_);
    }
    ~Reference() {
        if (face_)
            FT_Done_Face(face_);
        FT_Done_FreeType(lib_);
    }
    bool Ready() const { return face_ && strike_ >= 0; }

    // The glyph in a w x cellHeight cell; ink above or below the cell is counted in *spill (ink
    // beside it is the cell's to clip: a few symbols are wider than their advance).
    std::vector<uint8_t> Cell(uint32_t cp, int w, int* spill = nullptr) const {
        // The cell is zero-filled first, so a code point with no glyph, or one that fails to load,
        // comes back as an all-blank cell of the requested width.
        const int h = m_.cellHeight;
        std::vector<uint8_t> cell(static_cast<size_t>(w) * h, 0);
        if (spill)
            *spill = 0;
        FT_UInt gi = FT_Get_Char_Index(face_, cp);
        if (!gi || FT_Load_Glyph(face_, gi, FT_LOAD_RENDER | FT_LOAD_MONOCHROME | FT_LOAD_TARGET_MONO))
            return cell;
        const FT_Bitmap& bm = face_->glyph->bitmap;
        for (unsigned r = 0; r < bm.rows; ++r)
            for (unsigned c = 0; c < bm.width; ++c) {
                // The monochrome bitmap packs 8 pixels per byte, most significant bit first, so
                // pixel c is bit 7 - (c & 7) of byte c >> 3 in its row.
                if (!(bm.buffer[r * bm.pitch + (c >> 3)] & (0x80 >> (c & 7))))
                    continue;
                int x = face_->glyph->bitmap_left + static_cast<int>(c);
                // bitmap_top counts upward from the baseline, so row r lands at baseline - top + r
                // in cell rows; for example, with baseline 14 and top 12, bitmap row 0 lands on
                // cell row 2.
                int y = m_.baseline - face_->glyph->bitmap_top + static_cast<int>(r);
                if (y < 0 || y >= h) {
                    if (spill)
                        ++*spill;
                    continue;
                }
                // Horizontal overflow is dropped without counting, unlike vertical overflow, to
                // match the clipping the drawn cell does at its edges.
                if (x < 0 || x >= w)
                    continue;
                cell[static_cast<size_t>(y) * w + x] = 1;
            }
        return cell;
    }

  private:
    gdi::FontMetrics m_;
    FT_Library lib_ = nullptr;
    FT_Face face_ = nullptr;
    int strike_ = -1;
};

// Compares a drawn cell at (x, y) with a reference cell: ink where it has ink, background elsewhere.
::testing::AssertionResult CellMatches(const Canvas& c, int x, int y, const std::vector<uint8_t>& ref, int w,
                                       int h, uint8_t ink = kInk, uint8_t back = kBack) {
    // Reference cells hold 0 or 1 and are mapped to the two paint indexes, so a match needs the
    // background painted exactly where the glyph has no ink.
    for (int cy = 0; cy < h; ++cy)
        for (int cx = 0; cx < w; ++cx) {
            uint8_t want = ref[static_cast<size_t>(cy) * w + cx] ? ink : back;
            if (c.At(x + cx, y + cy) != want)
                return ::testing::AssertionFailure() << "cell pixel (" << cx << ", " << cy << ") is "
                                                     << int(c.At(x + cx, y + cy)) << ", want " << int(want);
        }
    return ::testing::AssertionSuccess();
}

// ---- the face ---------------------------------------------------------------------------------------

TEST(FontFace, TheGameFaceIsUMingFromItsSixteenPixelStrike) {
    // Asking for 18-pixel cells that are 8 wide picks the 16 px bitmap strike; the two extra rows
    // of the cell come from the face's own leading.
    gdi::FontMetrics m = gdi::GetFontMetrics(GameFace());
    EXPECT_EQ(m.family, "AR PL UMing TW");
    EXPECT_TRUE(m.hasGlyphs);
    EXPECT_TRUE(m.bitmapStrike);
    EXPECT_EQ(m.pixelSize, 16);
    EXPECT_EQ(m.cellHeight, 18);
    EXPECT_EQ(m.singleAdvance, 8);
    EXPECT_EQ(m.doubleAdvance, 16);
    EXPECT_FALSE(m.bold);
    // The comparison is of addresses, so this checks that a repeated request reuses the cached
    // face object.
    EXPECT_EQ(&GameFace(), &GameFace()) << "one face per request, made once";
}

TEST(FontFace, MingNamesAndTheFamilyItselfAllFindUMing) {
    // The list covers the Big5 names, the Latin aliases, the family in two cases and an empty
    // name, all expected to resolve to the same family and strike.
    const std::string names[] = {Big5("細明體"),   Big5("新細明體"), "MingLiU", "PMingLiU",
                                 "AR PL UMing TW", "ar pl uming tw", ""};
    for (const std::string& name : names) {
        const gdi::FontFace* face = gdi::AcquireFace(name.c_str(), 18);
        ASSERT_NE(face, nullptr);
        gdi::FontMetrics m = gdi::GetFontMetrics(*face);
        // Names go through Cp950ToUtf8 so that a failure message shows the Chinese names readably.
        EXPECT_EQ(m.family, "AR PL UMing TW") << codepage::Cp950ToUtf8(name);
        EXPECT_EQ(m.pixelSize, 16) << codepage::Cp950ToUtf8(name);
    }
}

TEST(FontFace, AFaceNameIsCutAsTheLogfontFieldHoldsItOnACharacterBoundary) {
    // The field holds 31 bytes and the terminator; a double-byte character that would end past
    // byte 31 is dropped whole. The name shows in the fallback's debug line.
    struct Case {
        std::string field;  // given without a terminator
        std::string seen;   // UTF-8
    };
    // For example, "A" plus 15 two-byte characters is 1 + 30 = 31 bytes and fits; with "AB" the
    // 15th character would occupy bytes 31 and 32, so it is dropped whole and 14 remain.
    const Case cases[] = {
        {"A" + Big5(Repeat("細", 15).c_str()), "A" + Repeat("細", 15)},               // 31 bytes: all of it
        {"AB" + Big5(Repeat("細", 15).c_str()), "AB" + Repeat("細", 14)},             // 32: the last one goes
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789", "ABCDEFGHIJKLMNOPQRSTUVWXYZ01234"},  // 36: 31 remain
    };
    for (const Case& k : cases) {
        // A name resolved before (by an earlier case or run) answers from the cache without a line.
        gdi::ShutdownFonts();
        // The scoped host records the debug output, and the check below searches those lines for
        // the cut name in double quotes.
        testhost::ScopedHost rec{testhost::Options{.boxesInLog = true}};
        std::vector<char> field(k.field.begin(), k.field.end());
        // A terminator is added only when it fits within 32 bytes; the 32- and 36-byte cases pass
        // full fields, so the lookup must stop at the field size by itself.
        if (field.size() < 32)
            field.push_back('\0');  // the rest of a 32-byte field
        const gdi::FontFace* face = gdi::AcquireFace(field.data(), 18);
        ASSERT_NE(face, nullptr);
        EXPECT_TRUE(gdi::GetFontMetrics(*face).hasGlyphs);
        bool said = false;
        for (const std::string& line : rec->Lines())
            said |= line.find("\"" + k.seen + "\"") != std::string::npos;
        EXPECT_TRUE(said) << k.seen;
    }
}

TEST(FontFace, CellHeightsPickTheStrikeThatFitsAndLargerSizesUseOutlines) {
    struct Case {
        int height, width;
        int pixelSize;
        bool strike;
        int cell, single;
    };
    // A negative height asks for the character size, and the cell adds leading; for example, -16
    // gives a 16 px strike in a 17 px cell. At -24 there is no bitmap strike, so outlines are
    // used.
    const Case cases[] = {
        {18, 8, 16, true, 18, 8},   // the game's font
        {18, 0, 16, true, 18, 8},   // width from the size
        {16, 0, 15, true, 16, 8},   // a 16 px cell holds the 15 px strike
        {-16, 0, 16, true, 17, 8},  // a 16 px character: the cell adds the face's leading
        {-12, 0, 12, true, 13, 6}, {-24, 0, 24, false, 26, 12},  // no strike this large
    };
    // Each request goes through AcquireFace again; only the metrics are compared, so reuse of a
    // cached face does not matter here.
    for (const Case& c : cases) {
        gdi::FontRequest req;
        req.faceName = "MingLiU";
        req.height = c.height;
        req.width = c.width;
        gdi::FontMetrics m = gdi::GetFontMetrics(*gdi::AcquireFace(req));
        EXPECT_EQ(m.pixelSize, c.pixelSize) << "height " << c.height;
        EXPECT_EQ(m.bitmapStrike, c.strike) << "height " << c.height;
        EXPECT_EQ(m.cellHeight, c.cell) << "height " << c.height;
        EXPECT_EQ(m.singleAdvance, c.single) << "height " << c.height;
        EXPECT_EQ(m.doubleAdvance, 2 * c.single) << "height " << c.height;
    }
}

// Every character of the repertoire, rendered by FreeType alone at the measured baseline, keeps
// its ink inside its cell.
TEST(FontFace, TheMeasuredBaselineKeepsEveryCharacterInsideItsCell) {
    // The check is FreeType alone, not the engine's drawing, so it tests the baseline and the cell
    // height that the engine measured.
    gdi::FontMetrics m = gdi::GetFontMetrics(GameFace());
    Reference ref(m);
    ASSERT_TRUE(ref.Ready());
    int checked = 0;
    int topMost = m.cellHeight, bottomMost = -1;
    auto check = [&](const std::string& cp950, int w) {
        std::string utf8 = codepage::Cp950ToUtf8(cp950);
        // The converter yields '?' for bytes it cannot map, and such pairs are skipped; the
        // literal '?' byte 0x3F is skipped by the same test.
        if (utf8 == "?" || utf8.find('?') != std::string::npos)
            return;  // not a character
        int spill = 0;
        // Single-byte characters are checked in 8-pixel cells and double-byte characters in
        // 16-pixel cells, the two advances asserted for this face.
        std::vector<uint8_t> cell = ref.Cell(FirstCodepoint(utf8), w, &spill);
        EXPECT_EQ(spill, 0) << "ink above or below the cell for " << utf8;
        for (int y = 0; y < m.cellHeight; ++y)
            for (int x = 0; x < w; ++x)
                if (cell[static_cast<size_t>(y) * w + x])
                    topMost = std::min(topMost, y), bottomMost = std::max(bottomMost, y);
        ++checked;
    };
    // This covers printable ASCII from 0x21 to 0x7E; the space is left out because it has no ink.
    for (int b = 0x21; b < 0x7F; ++b) check(std::string(1, static_cast<char>(b)), 8);
    // This covers CP950 double-byte pairs: lead bytes 0x81-0xFE with trail bytes 0x40-0x7E or
    // 0xA1-0xFE; trail bytes 0x7F-0xA0 never form a pair.
    for (int lead = 0x81; lead <= 0xFE; ++lead)
        for (int trail = 0x40; trail <= 0xFE; ++trail)
            if (trail <= 0x7E || trail >= 0xA1)
                check(std::string{static_cast<char>(lead), static_cast<char>(trail)}, 16);
    // The count guards against a conversion that maps almost everything to '?', which would make
    // the loop pass without checking anything.
    EXPECT_GT(checked, 3000);
    // Ink in the first and the last rows: the cell is used, not just avoided.
    EXPECT_LE(topMost, 2);
    // Ink must reach the last row, so a baseline placed too high, one that leaves the bottom row
    // empty, fails even though nothing spills.
    EXPECT_EQ(bottomMost, m.cellHeight - 1);
}

// ---- the cells ---------------------------------------------------------------------------------------

TEST(FontCells, TheFailureNoticeIsSixDoubleCellsAndOneSingleCellOfFreeTypesOwnGlyphs) {
    const gdi::FontFace& face = GameFace();
    gdi::FontMetrics m = gdi::GetFontMetrics(face);
    Reference ref(m);
    ASSERT_TRUE(ref.Ready());
    const char* utf8 = "開啟資料失敗!";
    std::string text = Big5(utf8);
    // 13 bytes are six two-byte characters plus the ASCII '!'.
    ASSERT_EQ(text.size(), 13u);

    Canvas c(640, 480);
    // One line of text, so the returned height is one cell of 18.
    EXPECT_EQ(Draw(c, face, text, RECT{0, 0, 640, 480}, DT_WORDBREAK), 18);

    // Exactly the 6 x 16 + 8 = 104 by 18 block changed, in two indexes, both present.
    bool sawInk = false, sawBack = false;
    // Inside the 104 x 18 block only the two paint indexes may appear; every other pixel, guard
    // band included, must still hold kFill.
    c.ForAll([&](int x, int y, uint8_t v) {
        if (x >= 0 && x < 104 && y >= 0 && y < 18) {
            EXPECT_TRUE(v == kInk || v == kBack) << x << "," << y;
            sawInk |= v == kInk;
            sawBack |= v == kBack;
        } else {
            EXPECT_EQ(v, kFill) << "written outside the text at " << x << "," << y;
        }
    });
    EXPECT_TRUE(sawInk);
    EXPECT_TRUE(sawBack);

    // Each cell is FreeType's rendering of its character.
    const char* chars[] = {"開", "啟", "資", "料", "失", "敗", "!"};
    // x advances by each cell's width, so after six 16-pixel cells and one 8-pixel cell it must
    // equal 104.
    int x = 0;
    for (const char* ch : chars) {
        const int w = std::strlen(ch) == 1 ? 8 : 16;
        std::vector<uint8_t> cell = ref.Cell(FirstCodepoint(ch), w);
        EXPECT_TRUE(CellMatches(c, x, 0, cell, w, 18)) << ch;
        x += w;
    }
    EXPECT_EQ(x, 104);
}

TEST(FontCells, TransparentTextLeavesTheBackgroundAlone) {
    std::string text = Big5("開啟資料失敗!");
    // The same text is drawn twice, opaque and transparent; the opaque drawing shows where ink
    // belongs.
    Canvas opaque(200, 40), clear(200, 40);
    Draw(opaque, GameFace(), text, RECT{0, 0, 200, 40}, DT_WORDBREAK);
    Draw(clear, GameFace(), text, RECT{0, 0, 200, 40}, DT_WORDBREAK, gdi::TextPaint{kInk, kBack, false});
    int ink = 0;
    clear.ForAll([&](int x, int y, uint8_t v) {
        // Where the opaque drawing has ink the transparent one must too, and everywhere else,
        // including the cells' background, it must keep kFill.
        if (opaque.At(x, y) == kInk) {
            EXPECT_EQ(v, kInk);
            ++ink;
        } else {
            EXPECT_EQ(v, kFill) << x << "," << y;
        }
    });
    // More than 100 ink pixels shows that the comparison covered real glyphs rather than passing
    // on an empty drawing.
    EXPECT_GT(ink, 100);
}

TEST(FontCells, BoldIsTheStrokeAgainOnePixelToTheRightInsideTheCell) {
    std::string text = Big5("開!");
    Canvas normal(40, 20), bold(40, 20);
    // Format 0 gives a single unwrapped line from the rectangle's corner, so both drawings put "開"
    // at x 0 to 15 and "!" at x 16 to 23.
    Draw(normal, GameFace(), text, RECT{0, 0, 40, 20}, 0);
    Draw(bold, GameFace(700), text, RECT{0, 0, 40, 20}, 0);
    EXPECT_TRUE(gdi::GetFontMetrics(GameFace(700)).bold);
    for (int y = 0; y < 18; ++y)
        for (int x = 0; x < 24; ++x) {
            // The shifted stroke may not cross into the next cell, so the left neighbour counts
            // only when it lies in the same cell; the boundaries are 0 and 16.
            const int cellStart = x < 16 ? 0 : 16;
            bool here = normal.At(x, y) == kInk;
            // Bold pixel = normal ink OR normal ink one pixel to the left; for example, a normal
            // stroke at x = 3 gives bold ink at x = 3 and 4.
            bool left = x > cellStart && normal.At(x - 1, y) == kInk;
            EXPECT_EQ(bold.At(x, y), (here || left) ? kInk : kBack) << x << "," << y;
        }
}

// ---- decoding -----------------------------------------------------------------------------------------

TEST(FontCells, InvalidAndUnmappedBytesDrawBlankCellsOfTheirWidth) {
    const gdi::FontFace& face = GameFace();
    Reference ref(gdi::GetFontMetrics(face));
    ASSERT_TRUE(ref.Ready());
    // The unmapped-pair case relies on the converter turning 0x81 0x40 into "?@", that is, mapping
    // neither byte as a pair.
    ASSERT_EQ(codepage::Cp950ToUtf8("\x81\x40"), "?@") << "0x8140 must be unmapped for this case";
    struct Cell {
        int width;
        char glyph;  // 0: blank
    };
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<Cell> cells;  // on the first line
    };
    // Each case lists the cells of the first line: width and glyph, with 0 meaning blank. A lone
    // invalid byte takes an 8-pixel cell, and an unmapped valid pair takes 16.
    const Case cases[] = {
        {"0x80 is no character",
         std::string("\x80"
                     "A"),
         {{8, 0}, {8, 'A'}}},
        {"0xFF is no character",
         std::string("\xFF"
                     "A"),
         {{8, 0}, {8, 'A'}}},
        {"lead byte at the end", std::string("A\xA4"), {{8, 'A'}, {8, 0}}},
        {"lead byte before a non-trail",
         std::string("\xA4"
                     "0"),
         {{8, 0}, {8, '0'}}},
        {"unmapped pair",
         std::string("\x81\x40"
                     "A"),
         {{16, 0}, {8, 'A'}}},
        {"control byte",
         std::string("\x01"
                     "A"),
         {{8, 0}, {8, 'A'}}},
        {"a space", std::string(" A"), {{8, 0}, {8, 'A'}}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Canvas c(100, 20);
        Draw(c, face, k.bytes, RECT{0, 0, 100, 20}, DT_WORDBREAK);
        int x = 0;
        for (const Cell& cell : k.cells) {
            // A blank cell is an all-zero reference, so it must be painted entirely with kBack.
            std::vector<uint8_t> want(static_cast<size_t>(cell.width) * 18, 0);
            if (cell.glyph)
                want = ref.Cell(static_cast<uint8_t>(cell.glyph), cell.width);
            EXPECT_TRUE(CellMatches(c, x, 0, want, cell.width, 18)) << "cell at " << x;
            x += cell.width;
        }
        // The pixel just past the last expected cell must be untouched, which pins the line's
        // width to the sum of the cell widths.
        EXPECT_EQ(c.At(x, 0), kFill) << "the line is " << x << " px wide";
        // TextWidth must agree with the drawing, including the widths given to invalid and
        // unmapped bytes.
        EXPECT_EQ(gdi::TextWidth(face, k.bytes.data(), static_cast<int>(k.bytes.size())), x);
    }
}

TEST(FontCells, AStrayLeadByteDoesNotSwallowTheLineBreakAfterIt) {
    Canvas c(100, 40), want(100, 40);
    // 0xA4 is a lead byte, and the newline after it cannot be its trail byte.
    std::string text("\xA4\nB");
    // The break must still be taken: two lines, 36 pixels.
    EXPECT_EQ(Draw(c, GameFace(), text, RECT{0, 0, 100, 40}, DT_WORDBREAK), 36);
    // The expected picture is the stray byte drawn alone on line one and "B" on line two, each
    // through TextOutInto.
    gdi::TextOutInto(want.Target(), GameFace(), 0, 0, "\xA4", 1, kPaint);
    gdi::TextOutInto(want.Target(), GameFace(), 0, 18, "B", 1, kPaint);
    EXPECT_TRUE(Pixels(c, [&](int x, int y) { return want.At(x, y); }));
}

// ---- layout -------------------------------------------------------------------------------------------

// A layout case: the text, the rectangle's width, the format, and the lines it must make (each
// compared with that line drawn on its own with TextOutInto).
struct LayoutCase {
    const char* name;
    std::string text;  // UTF-8
    int width;
    UINT format;
    std::vector<std::string> lines;  // UTF-8
};

// gtest calls this to print a parameter; it prints just the case's name instead of a byte dump of
// the struct.
void PrintTo(const LayoutCase& k, std::ostream* os) {
    *os << k.name;
}

class FontLayout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(FontLayout, BreaksIntoTheExpectedLines) {
    const LayoutCase& k = GetParam();
    const gdi::FontFace& face = GameFace();
    const std::string text = Big5(k.text.c_str());
    // The rectangle is 480 tall, so every case fits vertically and only the width decides the
    // breaks.
    const RECT rect{0, 0, k.width, 480};

    Canvas got(640, 480), want(640, 480);
    // The returned height must be 18 per expected line, empty lines included.
    EXPECT_EQ(Draw(got, face, text, rect, k.format), static_cast<int>(k.lines.size()) * 18);
    int widest = 0;
    for (size_t i = 0; i < k.lines.size(); ++i) {
        std::string line = Big5(k.lines[i].c_str());
        // Each expected line is drawn on its own at row i * 18; TextOutInto returns the line's
        // width, and the widest one is kept for the DT_CALCRECT check.
        widest = std::max(widest, gdi::TextOutInto(want.Target(), face, 0, static_cast<int>(i) * 18,
                                                   line.data(), static_cast<int>(line.size()), kPaint));
    }
    // Pixels outside the rectangle's width must keep kFill, so anything a line draws past the wrap
    // width fails.
    EXPECT_TRUE(Pixels(got, [&](int x, int y) {
        const bool inRect = x >= 0 && x < k.width && y >= 0 && y < 480;
        return inRect ? want.At(x, y) : kFill;
    }));

    // Measuring: the widest line (wider than the rectangle only where one cell is), nothing drawn.
    RECT calc = rect;
    // The canvas is only 16 x 16, so any drawing during measurement would show as changed pixels.
    Canvas untouched(16, 16);
    // With DT_CALCRECT the call fills in calc and still returns the height, without drawing.
    EXPECT_EQ(gdi::DrawTextInto(untouched.Target(), face, text.data(), static_cast<int>(text.size()), calc,
                                k.format | DT_CALCRECT, kPaint),
              static_cast<int>(k.lines.size()) * 18);
    // right becomes the widest line's width, which can exceed the rectangle when one cell is wider
    // than the rectangle, as in the last case.
    EXPECT_EQ(calc.right, widest);
    EXPECT_EQ(calc.bottom, static_cast<LONG>(k.lines.size()) * 18);
    EXPECT_TRUE(Pixels(untouched, [](int, int) { return kFill; })) << "DT_CALCRECT drew";
}

// Widths are in 8-pixel cells; for example, "at a space" has 56 = 7 cells, so "aaa bbb" fits and
// "ccc" wraps. In "a long word after a short one", 40 = 5 cells, so "cdefghij" cannot fit after
// "ab " and is broken at 5 characters.
const LayoutCase kLayoutCases[] = {
    {"CR", "AB\rCD", 640, DT_WORDBREAK, {"AB", "CD"}},
    {"LF", "AB\nCD", 640, DT_WORDBREAK, {"AB", "CD"}},
    {"CRLF", "AB\r\nCD", 640, DT_WORDBREAK, {"AB", "CD"}},
    {"LF LF is an empty line", "AB\n\nCD", 640, DT_WORDBREAK, {"AB", "", "CD"}},
    {"CRLF CRLF is an empty line", "AB\r\n\r\nCD", 640, DT_WORDBREAK, {"AB", "", "CD"}},
    {"LF CR is two breaks", "AB\n\rCD", 640, DT_WORDBREAK, {"AB", "", "CD"}},
    {"a break at the end adds no line", "AB\r\n", 640, DT_WORDBREAK, {"AB"}},
    {"breaks without DT_WORDBREAK", "AB\nCD", 640, 0, {"AB", "CD"}},
    {"breaks in double-byte text", "開啟\r\n資料", 640, DT_WORDBREAK, {"開啟", "資料"}},
    {"spaces after a break stay", "a\n  b", 640, DT_WORDBREAK, {"a", "  b"}},
    {"at a space", "aaa bbb ccc", 56, DT_WORDBREAK, {"aaa bbb", "ccc"}},
    {"the spaces at a wrap go", "aaa   bbb", 40, DT_WORDBREAK, {"aaa", "bbb"}},
    {"a word longer than the line", "abcdefghij", 32, DT_WORDBREAK, {"abcd", "efgh", "ij"}},
    {"a long word after a short one", "ab cdefghij", 40, DT_WORDBREAK, {"ab", "cdefg", "hij"}},
    {"between double-byte characters", "開啟資料", 40, DT_WORDBREAK, {"開啟", "資料"}},
    {"after a double-byte character", "ab開cd", 40, DT_WORDBREAK, {"ab開", "cd"}},
    {"before a double-byte character", "abcd開", 40, DT_WORDBREAK, {"abcd", "開"}},
    {"a word after a double-byte character", "開abcd", 40, DT_WORDBREAK, {"開", "abcd"}},
    {"before a double-byte character after a space", "ab cd開", 48, DT_WORDBREAK, {"ab cd", "開"}},
    {"forty double-byte characters fill 640 px",
     Repeat("開", 41),
     640,
     DT_WORDBREAK,
     {Repeat("開", 40), "開"}},
    {"a sentence wraps at 640 px",
     Repeat("word ", 80),
     640,
     DT_WORDBREAK,
     {Repeat("word ", 15) + "word", Repeat("word ", 15) + "word", Repeat("word ", 15) + "word",
      Repeat("word ", 15) + "word", Repeat("word ", 16)}},
    {"no wrap without DT_WORDBREAK", "aaa bbb ccc", 56, 0, {"aaa bbb ccc"}},
    {"a line of a single-line text ignores its breaks",
     "AB\nCD",
     640,
     DT_SINGLELINE | DT_WORDBREAK,
     {"AB\nCD"}},
    {"one cell per line in a rectangle narrower than a cell", "開A", 4, DT_WORDBREAK, {"開", "A"}},
};

// Test names may hold only letters, digits and underscores, so every other character of the case
// name becomes '_'.
INSTANTIATE_TEST_SUITE_P(Cases, FontLayout, ::testing::ValuesIn(kLayoutCases),
                         [](const ::testing::TestParamInfo<LayoutCase>& info) {
                             std::string n;
                             for (const char* p = info.param.name; *p; ++p)
                                 n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return n;
                         });

TEST(FontLayoutFormat, AlignmentPlacesTheLineInTheRectangle) {
    struct Case {
        const char* name;
        UINT format;
        int x, y;
    };
    // "開啟資料失敗!" is 104 x 18 in a 200 x 40 rectangle at (10, 5).
    const Case cases[] = {
        {"left top", 0, 10, 5},
        {"centre", DT_CENTER, 10 + 48, 5},
        {"right", DT_RIGHT, 10 + 96, 5},
        {"middle", DT_SINGLELINE | DT_VCENTER, 10, 5 + 11},
        {"bottom", DT_SINGLELINE | DT_BOTTOM, 10, 5 + 22},
        {"middle needs a single line", DT_VCENTER, 10, 5},
    };
    std::string text = Big5("開啟資料失敗!");
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Canvas got(240, 60), want(240, 60);
        // For example, "middle" puts the 18-pixel line at 5 + (40 - 18) / 2 = 16, and "right" at
        // 10 + (200 - 104) = 106; without DT_SINGLELINE, DT_VCENTER leaves the line at the top.
        int h = Draw(got, GameFace(), text, RECT{10, 5, 210, 45}, k.format);
        // The returned value is measured from the rectangle's top, so vertical alignment adds its
        // offset: 11 for "middle" gives 29.
        EXPECT_EQ(h, k.y - 5 + 18) << "the height from the rectangle's top to the text's bottom";
        gdi::TextOutInto(want.Target(), GameFace(), k.x, k.y, text.data(), static_cast<int>(text.size()),
                         kPaint);
        EXPECT_TRUE(Pixels(got, [&](int x, int y) { return want.At(x, y); }));
    }
}

TEST(FontLayoutFormat, TabsExpandToEightCellsOnlyWhenAsked) {
    Canvas tabbed(200, 20), want(200, 20), plain(200, 20), plainWant(200, 20);
    Draw(tabbed, GameFace(), "a\tb", RECT{0, 0, 200, 20}, DT_EXPANDTABS);
    // "a" fills cell 0 and the tab runs to the next multiple of 8 cells, so "b" starts at 8 x 8 =
    // 64.
    gdi::TextOutInto(want.Target(), GameFace(), 0, 0, "a       ", 8, kPaint);  // the tab: 7 blank cells
    gdi::TextOutInto(want.Target(), GameFace(), 64, 0, "b", 1, kPaint);
    EXPECT_TRUE(Pixels(tabbed, [&](int x, int y) { return want.At(x, y); }));

    Draw(plain, GameFace(), "a\tb", RECT{0, 0, 200, 20}, 0);
    // Without DT_EXPANDTABS the tab takes one blank 8-pixel cell, the same as a space.
    gdi::TextOutInto(plainWant.Target(), GameFace(), 0, 0, "a b", 3, kPaint);  // a blank cell
    EXPECT_TRUE(Pixels(plain, [&](int x, int y) { return plainWant.At(x, y); }));
}

TEST(FontLayoutFormat, AmpersandsArePrefixesUnlessDtNoprefix) {
    const gdi::FontFace& face = GameFace();
    // The underline row is the face's baseline, so it must lie inside the 18-pixel cell for the
    // check to mean anything.
    const int baseline = gdi::GetFontMetrics(face).baseline;
    ASSERT_LT(baseline, 18);
    struct Case {
        const char* name;
        const char* text;
        UINT format;
        const char* shown;   // as drawn plainly
        int underlinedCell;  // -1: none
    };
    const Case cases[] = {
        {"&x underlines x", "&AB", 0, "AB", 0},
        {"&& is one ampersand", "A&&B", 0, "A&B", -1},
        {"a lone & at the end shows nothing", "AB&", 0, "AB", -1},
        {"DT_NOPREFIX draws them", "&AB", DT_NOPREFIX, "&AB", -1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Canvas got(100, 20), want(100, 20);
        Draw(got, face, k.text, RECT{0, 0, 100, 20}, k.format);
        // Length -1 makes TextOutInto draw up to the terminator, like DrawTextA with a count of
        // -1.
        gdi::TextOutInto(want.Target(), face, 0, 0, k.shown, -1, kPaint);
        EXPECT_TRUE(Pixels(got, [&](int x, int y) {
            // Only the baseline row of the underlined cell may differ from the plain drawing, and
            // there it must be ink in all 8 pixels.
            const bool underline = k.underlinedCell >= 0 && y == baseline && x >= k.underlinedCell * 8 &&
                                   x < k.underlinedCell * 8 + 8;
            return underline ? kInk : want.At(x, y);
        }));
    }
}

// ---- clipping -----------------------------------------------------------------------------------------

TEST(FontClipping, TextClipsToTheBufferWithoutWritingOutside) {
    std::string text = Big5("開啟資料失敗!");
    // The reference uses no guard band: its At(tx, ty) gives the unclipped pixel for every offset
    // within the 104 x 18 block.
    Canvas full(104, 18, 0);
    Draw(full, GameFace(), text, RECT{0, 0, 104, 18}, DT_WORDBREAK);
    struct Pos {
        int x, y;
    };
    // The positions place the text on each edge and corner, partly outside, and wholly outside,
    // including far out at 5000.
    const Pos positions[] = {{639, 479}, {630, 470}, {600, 465}, {-5, -7},  {-100, 200}, {536, 0},
                             {0, 462},   {640, 0},   {0, 480},   {-104, 0}, {5000, 5000}};
    for (const Pos& p : positions) {
        SCOPED_TRACE(::testing::Message() << "at " << p.x << "," << p.y);
        Canvas c(640, 480);
        Draw(c, GameFace(), text, RECT{p.x, p.y, p.x + 1000, p.y + 1000}, DT_WORDBREAK);
        EXPECT_TRUE(Pixels(c, [&](int x, int y) {
            const int tx = x - p.x, ty = y - p.y;
            const bool onText = tx >= 0 && tx < 104 && ty >= 0 && ty < 18;
            // The expected picture is the reference shifted by p, kept only inside the target;
            // guard pixels must stay kFill.
            return onText && c.InTarget(x, y) ? full.At(tx, ty) : kFill;
        }));
    }
}

TEST(FontClipping, TheRectangleClipsUnlessDtNoclip) {
    std::string text = Big5("開啟資料失敗!");
    Canvas full(200, 40, 0);
    // The reference rectangle is large enough to hold the whole line, so it shows what DT_NOCLIP
    // should leave unclipped.
    Draw(full, GameFace(), text, RECT{10, 10, 200, 40}, 0);
    for (UINT format : {0u, static_cast<UINT>(DT_NOCLIP)}) {
        Canvas c(200, 40);
        Draw(c, GameFace(), text, RECT{10, 10, 30, 20}, format);
        EXPECT_TRUE(Pixels(c, [&](int x, int y) {
            // Clipped, only the 20 x 10 rectangle at (10, 10) may change; with DT_NOCLIP the whole
            // line shows, but still only inside the buffer.
            const bool inRect = format == DT_NOCLIP || (x >= 10 && x < 30 && y >= 10 && y < 20);
            return inRect && c.InTarget(x, y) ? full.At(x, y) : kFill;
        })) << (format == DT_NOCLIP ? "DT_NOCLIP" : "clipped");
    }
}

TEST(FontClipping, ExtremeRectanglesNeverWriteOutsideTheBuffer) {
    struct Case {
        RECT rect;
        bool empty;  // nothing may be drawn at all
    };
    // The cases mix rectangles spanning the whole int range, rectangles at its ends, an inverted
    // rectangle, and one overlapping the buffer; "empty" marks those that must draw nothing unless
    // DT_NOCLIP is set.
    const Case cases[] = {
        {{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}, false},
        {{INT32_MAX - 5, 0, INT32_MAX, 10}, true},
        {{0, 0, INT32_MIN, INT32_MIN}, true},  // inverted
        {{INT32_MIN, 0, INT32_MIN + 50, 100}, true},
        {{-60, -9, 60, 9}, false},
    };
    const UINT formats[] = {0, DT_WORDBREAK, DT_CENTER | DT_VCENTER | DT_SINGLELINE,
                            DT_RIGHT | DT_BOTTOM | DT_SINGLELINE, DT_NOCLIP | DT_WORDBREAK};
    std::string text = Big5("開啟資料失敗! 開啟資料失敗!");
    for (const Case& k : cases)
        for (UINT format : formats) {
            SCOPED_TRACE(::testing::Message() << k.rect.left << "," << k.rect.top << "," << k.rect.right
                                              << "," << k.rect.bottom << " format " << format);
            Canvas c(64, 32);
            Draw(c, GameFace(), text, k.rect, format);
            // DT_NOCLIP lets text start from the rectangle's corner even when the rectangle is
            // empty, so those combinations may draw.
            const bool mayDraw = !k.empty || (format & DT_NOCLIP) != 0;
            EXPECT_TRUE(Pixels(c, [&](int x, int y) {
                const uint8_t v = c.At(x, y);
                const bool painted = v == kInk || v == kBack;
                // This only bounds what may appear: inside the buffer a painted index is accepted
                // where drawing is allowed, and every other pixel must be kFill.
                return c.InTarget(x, y) && mayDraw && painted ? v : kFill;
            }));
        }
}

TEST(FontClipping, AnUnusableTargetIsNotWritten) {
    std::vector<uint8_t> mem(64, kFill);
    RECT r{0, 0, 8, 8};
    // The targets have, in turn, no pixels, a pitch smaller than the width, a zero width and a
    // negative height; none may cause a write into mem.
    const gdi::TextTarget bad[] = {
        {nullptr, 8, 8, 8}, {mem.data(), 4, 8, 8}, {mem.data(), 8, 0, 8}, {mem.data(), 8, 8, -1}};
    for (const gdi::TextTarget& t : bad) gdi::DrawTextInto(t, GameFace(), "A", 1, r, 0, kPaint);
    for (uint8_t v : mem) EXPECT_EQ(v, kFill);
}

// ---- fallbacks ----------------------------------------------------------------------------------------

bool Said(testhost::FakeHost* host, const std::string& a, const std::string& b = "") {
    // Both substrings must appear in the same recorded line; b defaults to empty, which every line
    // contains.
    for (const std::string& line : host->Lines())
        if (line.find(a) != std::string::npos && line.find(b) != std::string::npos)
            return true;
    return false;
}

TEST(FontFallback, AnUnknownFaceGetsTheMingFaceAndSaysSo) {
    testhost::ScopedHost rec{testhost::Options{.boxesInLog = true}};
    const gdi::FontFace* face = gdi::AcquireFace("No Such Face 42", 18);
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(gdi::GetFontMetrics(*face).family, "AR PL UMing TW");
    // The debug line must quote the requested name and name the family used instead.
    EXPECT_TRUE(Said(rec.get(), "\"No Such Face 42\"", "using AR PL UMing TW"));
}

// fontconfig reads its configuration from this file while the object lives; the font state is
// dropped on the way in and out so each side reads its own.
class ScopedFontConfig {
  public:
    // The counter gives each instance in the process its own file name, and the process id keeps
    // parallel test processes apart.
    explicit ScopedFontConfig(const std::string& body) {
        static int n = 0;
        // The process id too: the tests run as separate processes at once and must not share the file.
        path_ = std::string(VELUNOR_BIN_DIR) + "/font_raster_" + std::to_string(getpid()) + "_" +
                std::to_string(n++) + ".conf";
        // The body is wrapped in the fontconfig root element, so an empty body yields a
        // configuration with no font directories.
        std::ofstream(path_) << "<?xml version=\"1.0\"?>\n<fontconfig>" << body << "</fontconfig>\n";
        // The old value is saved along with whether it existed, so the destructor can restore an
        // unset variable as unset rather than as empty.
        const char* old = std::getenv("FONTCONFIG_FILE");
        had_ = old != nullptr;
        saved_ = old ? old : "";
        setenv("FONTCONFIG_FILE", path_.c_str(), 1);
        // The cached font state is dropped after the variable is set, so the next lookup reads
        // this file.
        gdi::ShutdownFonts();
    }
    // The order mirrors the constructor: restore the environment, drop the state built from the
    // temporary configuration, then delete the file.
    ~ScopedFontConfig() {
        if (had_)
            setenv("FONTCONFIG_FILE", saved_.c_str(), 1);
        else
            unsetenv("FONTCONFIG_FILE");
        gdi::ShutdownFonts();
        std::remove(path_.c_str());
    }

  private:
    std::string path_, saved_;
    bool had_ = false;
};

// With the Ming face gone, another face that covers Traditional Chinese serves, from its outlines,
// in the same cells.
TEST(FontFallback, WithoutUMingAnyTraditionalChineseFaceServes) {
    const char* droid = "/usr/share/fonts/truetype/droid";
    // The check is for the font file on disk; without it the test is skipped rather than failed.
    if (!std::ifstream(std::string(droid) + "/DroidSansFallbackFull.ttf"))
        GTEST_SKIP() << "needs Droid Sans Fallback (fonts-droid-fallback) as the other face";
    // The configuration lists only the Droid directory, so UMing cannot be found and the fallback
    // search must pick this face.
    ScopedFontConfig only(std::string("<dir>") + droid + "</dir>");
    testhost::ScopedHost rec{testhost::Options{.boxesInLog = true}};
    const gdi::FontFace& face = GameFace();
    gdi::FontMetrics m = gdi::GetFontMetrics(face);
    EXPECT_EQ(m.family, "Droid Sans Fallback");
    EXPECT_TRUE(m.hasGlyphs);
    // This face has no bitmap strike at this size, so glyphs come from outlines, yet the cell
    // height stays 18.
    EXPECT_FALSE(m.bitmapStrike);
    EXPECT_EQ(m.cellHeight, 18);
    EXPECT_TRUE(Said(rec.get(), "no AR PL UMing TW", "using Droid Sans Fallback"));

    Canvas c(200, 20);
    EXPECT_EQ(Draw(c, face, Big5("開啟資料失敗!"), RECT{0, 0, 200, 20}, 0), 18);
    int ink = 0;
    EXPECT_TRUE(Pixels(c, [&](int x, int y) {
        const uint8_t v = c.At(x, y);
        const bool inText = x >= 0 && x < 104 && y >= 0 && y < 18;
        ink += inText && v == kInk;
        return inText && (v == kInk || v == kBack) ? v : kFill;
    }));
    // Outline glyphs are not compared pixel for pixel; the test requires only the 104 x 18 block,
    // two indexes and enough ink to show that glyphs were drawn.
    EXPECT_GT(ink, 150);
}

// Without any Traditional Chinese face the text keeps its cells, drawn blank, and the debug output
// says why.
TEST(FontFallback, NoFaceAtAllDrawsBlankCellsAndSaysSo) {
    {
        // An empty configuration leaves no fonts, so the lookup finds no face with the needed
        // coverage.
        ScopedFontConfig none("");
        testhost::ScopedHost rec{testhost::Options{.boxesInLog = true}};
        const gdi::FontFace& face = GameFace();
        gdi::FontMetrics m = gdi::GetFontMetrics(face);
        EXPECT_FALSE(m.hasGlyphs);
        EXPECT_EQ(m.singleAdvance, 8);
        EXPECT_EQ(m.cellHeight, 18);
        EXPECT_TRUE(Said(rec.get(), "no Traditional Chinese face"));

        Canvas c(200, 20);
        EXPECT_EQ(Draw(c, face, Big5("開啟資料失敗!"), RECT{0, 0, 200, 20}, 0), 18);
        // Each cell keeps its width and is painted with background only: the same 104 x 18 block
        // as with glyphs, all kBack.
        EXPECT_TRUE(
            Pixels(c, [](int x, int y) { return (x >= 0 && x < 104 && y >= 0 && y < 18) ? kBack : kFill; }));
    }
    // After the scope closes, the original configuration and a fresh cache must give glyphs again.
    EXPECT_TRUE(gdi::GetFontMetrics(GameFace()).hasGlyphs) << "the configuration is read again";
}

// ---- threads ------------------------------------------------------------------------------------------

// Two threads look up faces and render glyphs nobody has rendered yet, at the same time; what each
// draws must equal what a fresh start draws on one thread.
TEST(FontThreads, TwoThreadsStartingColdDrawWhatOneThreadDraws) {
    // The two requests differ in name and size (an 18-pixel cell and a 20 px character), so the
    // threads build two faces at the same time.
    gdi::FontRequest requests[2];
    const std::string name = Big5("細明體");
    requests[0].faceName = name.c_str();
    requests[0].height = 18;
    requests[0].width = 8;
    requests[1].faceName = "MingLiU";
    requests[1].height = -20;
    // Two hundred different characters, none of them drawn before.
    std::string text;
    // Lead byte 0xB0 for the first 150 pairs and 0xB1 after; the trail cycles through the 94
    // values from 0xA1 to 0xFE. For example, i = 0 gives B0 A1, and i = 150 gives B1 D9.
    for (int i = 0; i < 200; ++i)
        text += {static_cast<char>(0xB0 + i / 150), static_cast<char>(0xA1 + i % 94)};
    const RECT rect{0, 0, 320, 480};

    auto drawAll = [&](int i, Canvas& c) {
        const gdi::FontFace* face = gdi::AcquireFace(requests[i]);
        Draw(c, *face, text, rect, DT_WORDBREAK);
    };
    // Clearing the cache first makes both threads do the face lookup and glyph rendering
    // themselves, concurrently.
    gdi::ShutdownFonts();
    Canvas got[2] = {Canvas(320, 480), Canvas(320, 480)};
    std::thread threads[2];
    // i is captured by value so each thread keeps its own index, while the canvases and requests
    // are shared by reference.
    for (int i = 0; i < 2; ++i) threads[i] = std::thread([&, i] { drawAll(i, got[i]); });
    for (std::thread& t : threads) t.join();

    // The reference drawings are made after another reset, one thread at a time, so they start as
    // cold as the threaded ones did.
    gdi::ShutdownFonts();
    for (int i = 0; i < 2; ++i) {
        Canvas want(320, 480);
        drawAll(i, want);
        EXPECT_TRUE(Pixels(got[i], [&](int x, int y) { return want.At(x, y); })) << "thread " << i;
    }
}

// ---- a picture for people ---------------------------------------------------------------------------

TEST(FontSample, WritesAPictureOfTheText) {
    // No guard band: the target is the whole allocation, which is what WritePng8 receives below.
    Canvas c(640, 200, 0);
    const char* lines[] = {
        "開啟資料失敗!",
        "無法設定 DirectX",
        "細明體 8 x 18: ABCDEFGHIJKLMNOPQRSTUVWXYZ abcdefghijklmnopqrstuvwxyz 0123456789 !\"#$%&'()*+,-./",
        "　▼「今天天氣真好，我們一起出去走走吧。」她笑著說。",
    };
    // Each pair is ink then background for one line of the sample.
    uint8_t colours[][2] = {{15, 1}, {14, 4}, {15, 0}, {11, 2}};
    int y = 0;
    for (int i = 0; i < 4; ++i) {
        std::string text = Big5(lines[i]);
        RECT r{0, y, 640, 200};
        // Each call returns the height it used, so y moves down past the wrapped lines before the
        // next text; length -1 draws up to the terminator.
        y += gdi::DrawTextInto(c.Target(), GameFace(), text.data(), -1, r, DT_WORDBREAK | DT_NOPREFIX,
                               gdi::TextPaint{colours[i][0], colours[i][1], true});
    }
    std::string wrapped = Big5("一段很長的文字會在矩形的右邊自動換行，英文 words break at spaces too.");
    // The bold paragraph is drawn into a rectangle 240 pixels wide, starting 4 pixels below the
    // last line, so it wraps within the right part of the picture.
    RECT narrow{400, y + 4, 640, 200};
    gdi::DrawTextInto(c.Target(), GameFace(700), wrapped.data(), -1, narrow, DT_WORDBREAK,
                      gdi::TextPaint{15, 5, true});

    // Only the first 16 entries are set from the table; the rest stay zero.
    uint8_t palette[256 * 3] = {};
    const uint8_t named[][3] = {{0, 0, 0},   {0, 0, 128},  {0, 96, 0},     {0, 0, 0},
                                {128, 0, 0}, {48, 48, 96}, {0, 0, 0},      {0, 0, 0},
                                {0, 0, 0},   {0, 0, 0},    {0, 0, 0},      {160, 255, 160},
                                {0, 0, 0},   {0, 0, 0},    {255, 255, 96}, {255, 255, 255}};
    std::memcpy(palette, named, sizeof named);
    const std::string path = std::string(VELUNOR_BIN_DIR) + "/font_raster_sample.png";
    gdi::TextTarget t = c.Target();
    // WritePng8 takes the target's pitch separately from its width, though here they are equal
    // because the canvas has no guard.
    ASSERT_TRUE(host::WritePng8(path, t.pixels, t.pitch, t.width, t.height, palette));
    std::ifstream f(path, std::ios::binary);
    char sig[8] = {};
    f.read(sig, 8);
    // The file must begin with the standard 8-byte PNG signature.
    EXPECT_EQ(std::string(sig, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    std::printf("text sample: %s\n", path.c_str());
}

}  // namespace
