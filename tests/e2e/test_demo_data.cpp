// The demo data set as the game will read it: the built qor1.quv opened through the file manager, its
// pictures and maps checked against what the palette, the picture loaders and the map code rely on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "field/field.h"
#include "filemgr/filemgr.h"
#include "qscript.h"
#include "script/script.h"
#include "script/event_mode.h"
#include "unit/quv_test_util.h"

namespace {

using quvtest::Bytes;

const std::string kArchivePath = std::string(VELUNOR_BIN_DIR) + "/demo/qor1.quv";

// A member read whole through the file API; empty when it cannot be opened.
Bytes ReadMember(const char* name) {
    FilexHandle h;
    if (FilexOpen(name, &h, kOpenReadOnly) != kFileOk)
        return {};
    Bytes out;
    uint8_t chunk[4096];
    for (int guard = 0; guard < 4096; ++guard) {  // members are far below 16 MiB
        const int n = FilexRead(&h, chunk, sizeof chunk);
        if (n <= 0)
            break;
        out.insert(out.end(), chunk, chunk + n);
    }
    FilexClose(&h);
    return out;
}

uint32_t Le32(const Bytes& b, size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}
uint16_t Le16(const Bytes& b, size_t at) {
    return static_cast<uint16_t>(b[at] | b[at + 1] << 8);
}

struct Rgb {
    uint8_t r, g, b;
    bool operator<(const Rgb& o) const { return std::tie(r, g, b) < std::tie(o.r, o.g, o.b); }
    bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
};

// An 8-bit BMP decoded to top-down rows of palette indexes.
struct Picture {
    int w = 0, h = 0;
    std::vector<Rgb> palette;
    std::vector<uint8_t> px;
    uint8_t At(int x, int y) const { return px[static_cast<size_t>(y) * w + x]; }
    // Whether any pixel of the block differs from `index`.
    bool AnyOtherThan(int x0, int y0, int bw, int bh, uint8_t index) const {
        for (int y = y0; y < y0 + bh; ++y)
            for (int x = x0; x < x0 + bw; ++x)
                if (At(x, y) != index)
                    return true;
        return false;
    }
    std::set<uint8_t> IndexesIn(int x0, int y0, int bw, int bh) const {
        std::set<uint8_t> s;
        for (int y = y0; y < y0 + bh; ++y)
            for (int x = x0; x < x0 + bw; ++x) s.insert(At(x, y));
        return s;
    }
};

class DemoData : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        testhost::ScopedHost rec;
        ASSERT_EQ(OpenArchive(kArchivePath.c_str()), kFileOk) << "the build writes " << kArchivePath;
        for (const char* name : kPictures) members_[name] = ReadMember(name);
        for (const char* name : {"qor1_1.map", "qor1_2.map", "qor1_3.map"}) members_[name] = ReadMember(name);
        for (const char* name : kTitlePictures) members_[name] = ReadMember(name);
        members_["P_MAIN.MSG"] = ReadMember("P_MAIN.MSG");
        members_["P_MAIN.DAT"] = ReadMember("P_MAIN.DAT");
        EXPECT_EQ(CloseArchive(kArchivePath.c_str()), kFileOk);
    }
    static void TearDownTestSuite() { members_.clear(); }

    // Decodes a member, checking the header fields the game's three BMP readers rely on.
    static Picture Decode(const std::string& name) {
        Picture p;
        const Bytes& b = members_[name];
        EXPECT_GE(b.size(), 14u + 40u + 1024u) << name << " is missing or short";
        if (b.size() < 14 + 40 + 1024)
            return p;
        EXPECT_EQ(b[0], 'B') << name;
        EXPECT_EQ(b[1], 'M') << name;
        EXPECT_EQ(Le32(b, 2), b.size()) << name << ": bfSize";
        // The cursor's loader takes the rows right after the colour table, whatever bfOffBits says.
        EXPECT_EQ(Le32(b, 10), 14u + 40u + 1024u) << name << ": no gap before the rows";
        EXPECT_EQ(Le32(b, 14), 40u) << name << ": BITMAPINFOHEADER";
        const int32_t w = static_cast<int32_t>(Le32(b, 18)), h = static_cast<int32_t>(Le32(b, 22));
        EXPECT_GT(w, 0) << name;
        EXPECT_GT(h, 0) << name << ": bottom-up";
        EXPECT_EQ(Le16(b, 26), 1) << name;
        EXPECT_EQ(Le16(b, 28), 8) << name << ": 8 bits per pixel";
        EXPECT_EQ(Le32(b, 30), 0u) << name << ": BI_RGB";
        const uint32_t used = Le32(b, 46);
        EXPECT_TRUE(used == 0 || used == 256) << name << ": a full colour table";
        const size_t stride = (static_cast<size_t>(w) + 3) & ~size_t{3};
        EXPECT_EQ(b.size(), 14 + 40 + 1024 + stride * static_cast<size_t>(h)) << name;
        if (w <= 0 || h <= 0 || b.size() != 14 + 40 + 1024 + stride * static_cast<size_t>(h))
            return p;
        p.w = w;
        p.h = h;
        for (int i = 0; i < 256; ++i)
            p.palette.push_back({b[54 + 4 * i + 2], b[54 + 4 * i + 1], b[54 + 4 * i]});
        p.px.resize(static_cast<size_t>(w) * h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                p.px[static_cast<size_t>(y) * w + x] = b[1078 + stride * static_cast<size_t>(h - 1 - y) + x];
        return p;
    }

    static std::vector<uint16_t> Cells(const std::string& name) {
        const Bytes& b = members_[name];
        std::vector<uint16_t> cells;
        for (size_t i = 0; i + 1 < b.size(); i += 2) cells.push_back(Le16(b, i));
        return cells;
    }

    static constexpr const char* kCharacterSheets[15] = {
        "c_sin.BMP",  "c_yuma.BMP", "c_rumi.BMP",  "c_saori.BMP", "c_hito.BMP",
        "c_saki.BMP", "c_maki.BMP", "dog.BMP",     "c_sae.BMP",   "c_mk2.BMP",
        "c_yum2.BMP", "c_qor.BMP",  "c_kaori.BMP", "c_rina.BMP",  "c_oyaj.BMP"};
    static constexpr const char* kPictures[22] = {
        "Mouse.BMP",    "FRAME.BMP",   "moji.bmp",   "map_b.BMP",  "map2_s.bmp",  "map_data.BMP",
        "map_dat2.bmp", "c_sin.BMP",   "c_yuma.BMP", "c_rumi.BMP", "c_saori.BMP", "c_hito.BMP",
        "c_saki.BMP",   "c_maki.BMP",  "dog.BMP",    "c_sae.BMP",  "c_mk2.BMP",   "c_yum2.BMP",
        "c_qor.BMP",    "c_kaori.BMP", "c_rina.BMP", "c_oyaj.BMP"};
    static constexpr const char* kTitlePictures[6] = {"GMF.BMP",    "MENUE1.BMP", "MENUE2.BMP",
                                                      "MENUE3.BMP", "MENUE4.BMP", "MENUE5.BMP"};
    static std::map<std::string, Bytes> members_;
};
std::map<std::string, Bytes> DemoData::members_;

int Luma(const Rgb& c) {
    return (299 * c.r + 587 * c.g + 114 * c.b) / 1000;
}

// ---- the palette ----------------------------------------------------------------------------------

TEST_F(DemoData, ThePaletteFromMouseBmpKeepsEveryColourRule) {
    const Picture mouse = Decode("Mouse.BMP");
    ASSERT_EQ(mouse.palette.size(), 256u);
    const std::vector<Rgb>& pal = mouse.palette;
    EXPECT_EQ(pal[0], (Rgb{0, 0, 0})) << "index 0 black";
    EXPECT_EQ(pal[255], (Rgb{255, 255, 255})) << "index 255 white";
    // Every colour once: an RGB key or text colour matched to the palette finds exactly its index.
    std::map<Rgb, int> seen;
    for (int i = 0; i < 256; ++i) {
        auto [it, fresh] = seen.emplace(pal[i], i);
        EXPECT_TRUE(fresh) << "index " << i << " repeats index " << it->second;
    }
    EXPECT_EQ(std::count(pal.begin(), pal.end(), Rgb{0xE9, 0xCD, 0x5C}), 1) << "the overviews' key";
    std::set<Rgb> keys = {pal[5], pal[63], pal[162], pal[181], pal[0], pal[255]};
    EXPECT_EQ(keys.size(), 6u) << "5, 63, 162 and 181 are colours of their own";
    // The text colours on the black text background stay readable.
    for (int index : {255, 181, 5})
        EXPECT_GT(Luma(pal[index]) - Luma(pal[0]), 120) << "text colour " << index;
}

TEST_F(DemoData, EveryPictureCarriesTheOnePalette) {
    const Picture mouse = Decode("Mouse.BMP");
    ASSERT_EQ(mouse.palette.size(), 256u);
    for (const char* name : kPictures) {
        const Picture p = Decode(name);
        ASSERT_EQ(p.palette.size(), 256u) << name;
        EXPECT_TRUE(p.palette == mouse.palette) << name;
    }
}

// Index 1 is keyed together with black for the cursor and the text plane, so nothing draws with it.
TEST_F(DemoData, NoSharedPictureDrawsIndexOne) {
    for (const char* name : kPictures) {
        const Picture p = Decode(name);
        EXPECT_EQ(std::count(p.px.begin(), p.px.end(), 1), 0) << name;
    }
}

// ---- the pictures of the shared loaders -----------------------------------------------------------

TEST_F(DemoData, PicturesHaveTheSizesTheirLoadersNeed) {
    struct Size {
        const char* name;
        int w, h;
    };
    std::vector<Size> sizes = {{"FRAME.BMP", 640, 480},    {"map_b.BMP", 640, 400},
                               {"map2_s.bmp", 640, 400},   {"moji.bmp", 640, 112},
                               {"map_data.BMP", 320, 128}, {"map_dat2.bmp", 320, 128}};
    for (const char* sheet : kCharacterSheets) sizes.push_back({sheet, 96, 292});
    for (const Size& s : sizes) {
        const Picture p = Decode(s.name);
        EXPECT_EQ(p.w, s.w) << s.name;
        EXPECT_EQ(p.h, s.h) << s.name;
    }
}

// The logo and the title menu: the logo fills the screen without the full-screen pictures' key
// colour, the box picture holds the title menu's three cuts and every button its eight tiles.
TEST_F(DemoData, TheTitlePicturesHaveTheSizesTheTitleMenuCuts) {
    const Picture mouse = Decode("Mouse.BMP");
    struct Size {
        const char* name;
        int w, h;
    } sizes[] = {{"GMF.BMP", 640, 480},    {"MENUE1.BMP", 336, 144}, {"MENUE2.BMP", 540, 192},
                 {"MENUE3.BMP", 540, 192}, {"MENUE4.BMP", 540, 192}, {"MENUE5.BMP", 540, 192}};
    for (const Size& s : sizes) {
        const Picture p = Decode(s.name);
        EXPECT_EQ(p.w, s.w) << s.name;
        EXPECT_EQ(p.h, s.h) << s.name;
        EXPECT_TRUE(p.palette == mouse.palette) << s.name;
        EXPECT_EQ(std::count(p.px.begin(), p.px.end(), 1), 0) << s.name;
    }
    const Picture logo = Decode("GMF.BMP");
    EXPECT_EQ(std::count(logo.px.begin(), logo.px.end(), 255), 0) << "white would leave holes in the logo";
    // Each button's resting tile differs from every blink tile, so a blink shows.
    for (const char* name : {"MENUE2.BMP", "MENUE3.BMP", "MENUE4.BMP", "MENUE5.BMP"}) {
        const Picture p = Decode(name);
        if (p.w != 540 || p.h != 192)
            continue;
        for (int t = 1; t < 8; ++t)
            EXPECT_NE(p.At(4, 4), p.At(268 * (t % 2) + 4, 48 * (t / 2) + 4)) << name << " tile " << t;
    }
}

// The demo's menu texts: every choice entry (an item count and an item width right after the marker
// line) has its items on lines of an even number of bytes, at most 60 and at most as wide as it says.
TEST_F(DemoData, TheChoiceEntriesFitTheMenuWindow) {
    const Bytes& m = members_["P_MAIN.MSG"];
    ASSERT_FALSE(m.empty());
    auto digit = [](uint8_t c) { return c >= '1' && c <= ':'; };
    int choices = 0;
    for (size_t i = 0; i + 9 < m.size(); ++i) {
        if (m[i] != '$' || !digit(m[i + 7]) || !digit(m[i + 8]))
            continue;
        ++choices;
        const int n = m[i + 7] - '0', w = m[i + 8] - '0';
        size_t at = i + 9;
        for (int item = 0; item < n; ++item) {
            size_t end = at;
            while (end + 1 < m.size() && !(m[end] == '\r' && m[end + 1] == '\n')) ++end;
            ASSERT_LT(end + 1, m.size()) << "entry at " << i << ": item " << item << " has no line end";
            const size_t bytes = end - at;
            EXPECT_EQ(bytes % 2, 0u) << "entry at " << i << ": item " << item;
            EXPECT_LE(bytes, 60u) << "entry at " << i << ": item " << item;
            EXPECT_LE(bytes, 2u * static_cast<size_t>(w)) << "entry at " << i << ": item " << item;
            at = end + 2;
        }
        EXPECT_EQ(at < m.size() ? m[at] : 0, '$') << "entry at " << i << " holds more lines than items";
    }
    EXPECT_GE(choices, 1);
}

// A text a script asks for that its message file lacks would be skipped in the game without a word.
TEST_F(DemoData, EveryTextTheMainScriptShowsIsInItsMessageFile) {
    const Bytes& script = members_["P_MAIN.DAT"];
    const Bytes& messages = members_["P_MAIN.MSG"];
    ASSERT_FALSE(script.empty());
    ASSERT_FALSE(messages.empty());
    std::set<uint32_t> wanted;
    std::istringstream listing(qscript::Disassemble(script));
    for (std::string line; std::getline(listing, line);)
        if (line.rfind("OpShowText ", 0) == 0)
            wanted.insert(static_cast<uint32_t>(std::stoul(line.substr(11), nullptr, 0)));
    ASSERT_FALSE(wanted.empty());
    g_MessageBuffer = messages.data();
    g_MessageBufferSize = static_cast<uint32_t>(messages.size());
    for (uint32_t n : wanted) {
        g_TextNumber = n;
        EXPECT_TRUE(FindMessage()) << std::hex << "text 0x" << n;
    }
    g_TextNumber = 0;
    g_MessageBuffer = nullptr;
    g_MessageBufferSize = 0;
}

TEST_F(DemoData, TheCursorFitsTheClampAndShowsItsTip) {
    const Picture p = Decode("Mouse.BMP");
    ASSERT_GT(p.w, 0);
    EXPECT_LE(p.w, 20);
    EXPECT_LE(p.h, 20);
    // Keyed on 0 and 1: the tip at the top-left pixel is opaque, the background transparent.
    EXPECT_GT(p.At(0, 0), 1) << "the tip is where the pointer is";
    EXPECT_EQ(p.At(p.w - 1, 0), 0);
    for (int y = 0; y < 12; ++y) EXPECT_GT(p.At(0, y), 1) << "the arrow's left edge, row " << y;
    EXPECT_GT(std::count(p.px.begin(), p.px.end(), 0), p.w * p.h / 3);
}

// Walk frames (4 poses x rows 0, 32, 64), idle frames in column 0 one row below 32k, all keyed white.
TEST_F(DemoData, CharacterSheetsHoldEveryFrameTheWalkerDraws) {
    for (const char* name : kCharacterSheets) {
        const Picture p = Decode(name);
        ASSERT_EQ(p.h, 292) << name;
        for (int row : {0, 32, 64})
            for (int pose = 0; pose < 4; ++pose) {
                EXPECT_TRUE(p.AnyOtherThan(24 * pose, row, 24, 32, 255))
                    << name << " walk " << pose << "," << row;
                EXPECT_GT(p.IndexesIn(24 * pose, row, 24, 32).count(255), 0u) << name << ": keyed background";
            }
        for (int k : {3, 4, 5, 6, 7})
            EXPECT_TRUE(p.AnyOtherThan(0, 32 * k + 1, 24, 32, 255)) << name << " idle row " << 32 * k + 1;
        // Neighbouring frames differ, so walking is visible.
        bool stepsDiffer = false;
        for (int y = 0; y < 32 && !stepsDiffer; ++y)
            for (int x = 0; x < 24; ++x)
                if (p.At(x, y) != p.At(x, y + 32))
                    stepsDiffer = true;
        EXPECT_TRUE(stepsDiffer) << name << ": walk frames 0 and 1 are alike";
    }
}

TEST_F(DemoData, OverviewsHaveTheirKeyColourAndAPicture) {
    for (const char* name : {"map_b.BMP", "map2_s.bmp"}) {
        const Picture p = Decode(name);
        ASSERT_EQ(p.palette.size(), 256u) << name;
        const auto key =
            std::find(p.palette.begin(), p.palette.end(), Rgb{0xE9, 0xCD, 0x5C}) - p.palette.begin();
        const auto keyed = std::count(p.px.begin(), p.px.end(), key);
        EXPECT_GT(keyed, 0) << name << ": a keyed margin";
        EXPECT_LT(keyed, static_cast<long>(p.px.size()) / 4) << name << ": mostly picture";
    }
}

TEST_F(DemoData, FrameLeavesThePictureAndMessageWindowsClear) {
    const Picture p = Decode("FRAME.BMP");
    ASSERT_EQ(p.w, 640);
    EXPECT_FALSE(p.AnyOtherThan(64, 0, 512, 304, 0)) << "picture window keyed through";
    EXPECT_FALSE(p.AnyOtherThan(96, 320, 450, 64, 0)) << "message window keyed through";
    EXPECT_TRUE(p.AnyOtherThan(0, 400, 640, 80, 0)) << "the panel below the play area";
    EXPECT_TRUE(p.AnyOtherThan(0, 352, 80, 32, 0)) << "a plate behind the time";
}

// The cels the panel and the menu window draw, as the glyph sheet's loader cuts them.
TEST_F(DemoData, GlyphSheetHasAGlyphInEveryDrawnCel) {
    struct Cel {
        int l, t, r, b;
    };
    std::vector<std::pair<int, Cel>> drawn;
    for (int k = 0; k <= 6; ++k) drawn.push_back({k, {80 * k, 0, 80 * k + 80, 15}});
    for (int k = 7; k <= 20; ++k)
        if (k != 19)
            drawn.push_back({k, {16 * (k - 7), 16, 16 * (k - 7) + 16, 31}});
    drawn.push_back({21, {336, 16, 352, 31}});
    for (int k = 22; k <= 33; ++k) drawn.push_back({k, {224 + 8 * (k - 22), 16, 232 + 8 * (k - 22), 31}});
    const Picture p = Decode("moji.bmp");
    ASSERT_EQ(p.w, 640);
    for (const auto& [k, c] : drawn) {
        ASSERT_LE(c.r, p.w);
        ASSERT_LE(c.b, p.h);
        EXPECT_GE(p.IndexesIn(c.l, c.t, c.r - c.l, c.b - c.t).size(), 2u) << "cel " << k << " is blank";
    }
    // Digits are told apart: no two large or two small digit cels are the same picture.
    auto same = [&](int x0, int x1, int w) {
        for (int y = 16; y < 31; ++y)
            for (int x = 0; x < w; ++x)
                if (p.At(x0 + x, y) != p.At(x1 + x, y))
                    return false;
        return true;
    };
    for (int a = 0; a < 10; ++a)
        for (int b = a + 1; b < 10; ++b) {
            EXPECT_FALSE(same(16 * a, 16 * b, 16)) << "large digits " << a << ", " << b;
            EXPECT_FALSE(same(224 + 8 * a, 224 + 8 * b, 8)) << "small digits " << a << ", " << b;
        }
}

// Menu frame pieces 41-49 (16 x 20 at (176 + 16i, 32 / 48 / 60)): the fill behind items, which are
// drawn 255 on 0, is black; the corners and edges carry the border.
TEST_F(DemoData, MenuFramePiecesFrameABlackFill) {
    const Picture p = Decode("moji.bmp");
    ASSERT_EQ(p.h, 112);
    const int tops[3] = {32, 48, 60};
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) {
            const int cel = 41 + 3 * row + col, x = 176 + 16 * col, y = tops[row];
            if (cel == 45)
                EXPECT_FALSE(p.AnyOtherThan(x, y, 16, 20, 0)) << "the fill piece is black";
            else
                EXPECT_TRUE(p.AnyOtherThan(x, y, 16, 20, 0)) << "piece " << cel << " has its border";
        }
    // Stacked pieces meet without a seam: the left edge runs through rows 36 to 75 unbroken.
    for (int y = 36; y < 76; ++y) EXPECT_NE(p.At(178, y), 0) << "row " << y;
}

// ---- the maps -------------------------------------------------------------------------------------

TEST_F(DemoData, MapsAre8000BytesOfCellsWithinTheTileSheets) {
    const Picture sheets[2] = {Decode("map_data.BMP"), Decode("map_dat2.bmp")};
    for (const Picture& s : sheets) {
        ASSERT_GT(s.w, 0);
        EXPECT_EQ(s.w % 16, 0);
        EXPECT_EQ(s.h % 16, 0);
    }
    for (const char* name : {"qor1_1.map", "qor1_2.map", "qor1_3.map"}) {
        EXPECT_EQ(members_[name].size(), 8000u) << name;
        const std::vector<uint16_t> cells = Cells(name);
        int passable = 0;
        for (size_t i = 0; i < cells.size(); ++i) {
            const uint16_t c = cells[i];
            EXPECT_EQ(c & 0x3C00, 0) << name << " cell " << i;
            // Every map can be drawn with either sheet: the walk sequence draws all three with sheet 1.
            for (const Picture& s : sheets)
                ASSERT_LT(c & 0x3FF, (s.w / 16) * (s.h / 16)) << name << " cell " << i;
            EXPECT_FALSE((c & 0x4000) && !(c & 0x8000)) << name << ": an entrance the walker cannot reach";
            passable += (c & 0x8000) != 0;
        }
        EXPECT_GT(passable, 2000) << name;
    }
}

struct Pos {
    int x, y;  // half-tiles
};
// The places' walk positions; the first 21 (first town) and 9 (second town) end on an entrance.
const Pos kTown1Walks[25] = {{26, 21},  {60, 7},   {64, 21},  {18, 36},  {72, 36},  {90, 23},  {108, 36},
                             {120, 23}, {128, 35}, {128, 23}, {144, 36}, {150, 7},  {24, 84},  {52, 74},
                             {72, 74},  {94, 62},  {104, 48}, {114, 62}, {100, 90}, {142, 90}, {149, 57},
                             {90, 64},  {87, 64},  {50, 49},  {114, 64}};
const Pos kTown2Walks[13] = {{19, 32},  {13, 62},  {37, 91}, {89, 24}, {93, 62}, {133, 22}, {142, 42},
                             {140, 70}, {137, 88}, {92, 63}, {96, 63}, {95, 68}, {92, 68}};

TEST_F(DemoData, PlacesHaveTheirDoorsUnderTheWalkPositions) {
    struct Town {
        const char* map;
        const Pos* walks;
        int count, places;
    };
    for (const Town& t : {Town{"qor1_1.map", kTown1Walks, 25, 21}, Town{"qor1_2.map", kTown2Walks, 13, 9}}) {
        const std::vector<uint16_t> cells = Cells(t.map);
        ASSERT_EQ(cells.size(), 4000u) << t.map;
        for (int i = 0; i < t.count; ++i) {
            // The walker's foot cells: column x / 2 and the one right of it, row (y + 3) / 2.
            const int col = t.walks[i].x / 2, row = (t.walks[i].y + 3) / 2;
            const uint16_t left = cells[row * 80 + col], right = cells[row * 80 + col + 1];
            EXPECT_TRUE((left & 0x8000) && (right & 0x8000)) << t.map << " position " << i;
            const bool entrance = ((left | right) & 0x4000) != 0;
            EXPECT_EQ(entrance, i < t.places) << t.map << " position " << i;
        }
    }
}

// On the first town the river is crossed only at the two bridges the walks route over.
TEST_F(DemoData, TheFirstTownsRiverIsCrossedOnlyAtTheBridges) {
    const std::vector<uint16_t> cells = Cells("qor1_1.map");
    ASSERT_EQ(cells.size(), 4000u);
    const std::set<int> bridges = {17, 18, 40, 41};
    for (int col = 0; col < 80; ++col) {
        bool open = true;
        for (int row = 22; row <= 24; ++row) open = open && (cells[row * 80 + col] & 0x8000);
        EXPECT_EQ(open, bridges.count(col) == 1) << "column " << col;
    }
    // The waypoints (35, 44|45) and (81, 44|45) stand on the bridges.
    for (Pos w : {Pos{35, 44}, Pos{35, 45}, Pos{81, 44}, Pos{81, 45}}) {
        const int col = w.x / 2, row = (w.y + 3) / 2;
        EXPECT_TRUE(cells[row * 80 + col] & cells[row * 80 + col + 1] & 0x8000) << w.x << "," << w.y;
    }
}

// A walker standing on a door stands inside that place's area, whichever way it came: the event
// mode finds the place from the walker's position.
TEST_F(DemoData, EveryPositionOnADoorLiesInItsPlacesArea) {
    for (uint32_t flags : {0u, kFlagSecondMap}) {
        const std::vector<uint16_t> cells = Cells(flags ? "qor1_2.map" : "qor1_1.map");
        ASSERT_EQ(cells.size(), 4000u);
        g_SaveBlock.StoryFlags[0] = flags;
        const AreaRect* rects = flags ? AreaRects2 : AreaRects1;
        const int count = flags ? kAreaCountMap2 : kAreaCountMap1;
        std::set<int> reached;
        for (int y = 0; y <= kWalkerMaxY; ++y)
            for (int x = 0; x <= kWalkerMaxX; ++x) {
                const int col = x / 2, row = (y + 3) / 2;
                const uint16_t l = cells[row * 80 + col], r = cells[row * 80 + col + 1];
                if (!(l & r & 0x8000) || !((l | r) & 0x4000))
                    continue;
                int in = -1;
                for (int i = 0; i < count && in < 0; ++i)
                    if (rects[i].x0 <= x && x <= rects[i].x1 && rects[i].y0 <= y && y <= rects[i].y1)
                        in = i;
                EXPECT_GE(in, 0) << flags << ": a door at " << x << "," << y << " outside every area";
                reached.insert(in);
            }
        EXPECT_EQ(static_cast<int>(reached.size()), count) << flags;
    }
    g_SaveBlock = {};
}

// Picking any place from the start walks there and ends on that place's door.
TEST_F(DemoData, APickedPlaceIsReachedFromTheStart) {
    for (uint32_t flags : {0u, kFlagSecondMap}) {
        std::vector<uint16_t> cells = Cells(flags ? "qor1_2.map" : "qor1_1.map");
        ASSERT_EQ(cells.size(), 4000u);
        std::vector<MapCell> buffer(kMapBufferCells);
        std::copy(cells.begin(), cells.end(), buffer.begin());
        g_MapBuffer = g_MapCells = buffer.data();
        g_SaveBlock.StoryFlags[0] = flags;
        g_WalkerFlags = 1;
        const int places = flags ? kAreaCountMap2 : kAreaCountMap1;
        for (int i = 0; i < places; ++i) {
            g_WalkerPos = flags ? WalkerPos{92, 68} : WalkerPos{114, 64};
            ComputeScroll();
            g_CellHistory[0] = g_PlayerCell;
            MapPos target;
            ASSERT_TRUE(WalkPositionFor(i, &target));
            g_FieldState = kFieldMapPicker;
            g_WalkTarget = target;
            StartWalk();
            g_FieldState = kFieldWalk;
            bool entered = false;
            for (int step = 0; step < 3000 && g_Walking && !entered; ++step) {
                ContinueWalk();
                g_CellHistory[0] = g_PlayerCell;
                const FootCell f = MapCellAt(g_WalkerPos.x, g_WalkerPos.y);
                ASSERT_TRUE(f.cell & f.right & kMapPassable) << i;
                entered = ((f.cell | f.right) & kMapEntrance) != 0;
            }
            EXPECT_TRUE(entered) << flags << ": place " << i << " not reached, stopped at "
                                 << int(g_WalkerPos.x) << "," << int(g_WalkerPos.y);
            if (entered) {
                EXPECT_EQ(FindArea(g_WalkerPos.x, g_WalkerPos.y), i) << flags;
            }
            g_Walking = 0;
        }
        g_MapBuffer = g_MapCells = nullptr;
    }
    g_SaveBlock = {};
}

// ---- the builder ----------------------------------------------------------------------------------

// The tools write the same bytes every run, and those bytes are what the archive holds.
TEST_F(DemoData, TheBuildersAreDeterministic) {
    const std::string bin = VELUNOR_BIN_DIR, src = VELUNOR_SOURCE_DIR;
    quvtest::ScratchFolder dir;
    for (const char* run : {"a", "b"}) {
        const std::string cmd = "mkdir -p " + std::string(run) + " && " + bin + "/demo_pictures " + run +
                                " && " + bin + "/demo_map " + run + "/qor1_1.map " + src +
                                "/demo/maps/legend.txt " + src + "/demo/maps/qor1_1.txt";
        ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    }
    for (const char* name : kPictures) {
        const Bytes a = quvtest::ReadFile(std::string("a/") + name),
                    b = quvtest::ReadFile(std::string("b/") + name);
        ASSERT_FALSE(a.empty()) << name;
        EXPECT_TRUE(a == b) << name << " differs between two runs";
        EXPECT_TRUE(a == members_[name]) << name << " differs from the archive's";
    }
    EXPECT_TRUE(quvtest::ReadFile("a/qor1_1.map") == members_["qor1_1.map"]);
}

}  // namespace
