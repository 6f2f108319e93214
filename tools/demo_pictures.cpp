// demo_pictures OUTDIR: draws the demo data set's shared pictures as 8-bit BMP files in OUTDIR.
//
// Every picture carries the same 256-colour table, the game's one palette (it is read from
// "Mouse.BMP"; the other tables only keep the files honest for picture viewers):
//   0 black, 255 white, each exactly once: white is the key of full-screen pictures and character
//     sheets, black (with 1) the key of the cursor and the text plane;
//   1 a near-black that no picture draws, so keying 0 and 1 together never eats a wanted pixel;
//   2-4, 6-15 greys; 5 light sky blue, the colour of hot-spot plates;
//   63 magenta and 162 green, the keys of the sprite sheets and animation cels;
//   181 gold, the name plates' text; 250 the overviews' key, RGB E9 CD 5C;
//   the rest 29 ramps of 8 shades, dark to light.
// No colour appears twice, so matching an RGB to the palette always finds the one index meant.
// Each picture is labelled with its own file name in a 5 x 7 font drawn here. The output depends on
// nothing but this source: the same bytes every build.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "demo_art.h"
#include "demo_font.h"

namespace {

// ---- the palette ----------------------------------------------------------------------------------

struct Rgb {
    uint8_t r, g, b;
    bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
};

constexpr uint8_t kBlack = 0;
constexpr uint8_t kUnused = 1;
constexpr uint8_t kPlateText = 5;
constexpr uint8_t kSpriteKey = 63;
constexpr uint8_t kCelKey = 162;
constexpr uint8_t kNameGold = 181;
constexpr uint8_t kOverviewKey = 250;
constexpr uint8_t kWhite = 255;

// The picture window of the game's frame, where scene pictures are drawn in play.
constexpr int kWindowLeft = 64, kWindowRight = 576, kWindowBottom = 304;

const uint8_t kGreyIndexes[] = {2, 3, 4, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
constexpr int kGreys = sizeof(kGreyIndexes);

enum Hue {
    kRed,
    kOrange,
    kAmber,
    kYellow,
    kLime,
    kGreen,
    kEmerald,
    kTeal,
    kCyan,
    kAzure,
    kBlue,
    kIndigo,
    kViolet,
    kPurple,
    kMagenta,
    kRose,
    kBrown,
    kSkin,
    kOlive,
    kSlate,
    kSandy,
    kNavy,
    kForest,
    kWine,
    kPeach,
    kMint,
    kLavender,
    kSteel,
    kCoffee,
    kHues
};
const Rgb kHueBase[kHues] = {
    {0xC0, 0x30, 0x30}, {0xE0, 0x70, 0x20}, {0xE0, 0xA0, 0x20}, {0xE8, 0xD8, 0x30}, {0x90, 0xC8, 0x30},
    {0x40, 0xA0, 0x40}, {0x20, 0xA0, 0x70}, {0x20, 0xA0, 0xA0}, {0x30, 0xC0, 0xE0}, {0x30, 0x80, 0xE0},
    {0x30, 0x40, 0xC0}, {0x40, 0x30, 0xA0}, {0x70, 0x30, 0xB0}, {0xA0, 0x30, 0xA0}, {0xD0, 0x40, 0xA0},
    {0xE0, 0x60, 0x80}, {0x8A, 0x5A, 0x30}, {0xE8, 0xB8, 0x90}, {0x80, 0x80, 0x30}, {0x60, 0x70, 0x80},
    {0xD8, 0xC0, 0x90}, {0x20, 0x30, 0x60}, {0x20, 0x60, 0x30}, {0x80, 0x18, 0x30}, {0xF0, 0xA0, 0x70},
    {0x80, 0xE0, 0xB0}, {0xB0, 0x90, 0xE0}, {0x70, 0x90, 0xB0}, {0x5A, 0x40, 0x30},
};
constexpr int kShades = 8;

struct Palette {
    Rgb entry[256];
    uint8_t ramp[kHues][kShades];
};

Rgb Shade(Rgb c, int s) {
    static const int kDark[4] = {30, 50, 70, 85};
    static const int kLight[3] = {25, 50, 75};
    auto dark = [&](uint8_t v) { return static_cast<uint8_t>(v * kDark[s] / 100); };
    auto light = [&](uint8_t v) { return static_cast<uint8_t>(v + (255 - v) * kLight[s - 5] / 100); };
    if (s < 4)
        return {dark(c.r), dark(c.g), dark(c.b)};
    if (s == 4)
        return c;
    return {light(c.r), light(c.g), light(c.b)};
}

Palette BuildPalette() {
    Palette p{};
    bool fixed[256] = {};
    auto set = [&](int i, Rgb c) {
        p.entry[i] = c;
        fixed[i] = true;
    };
    set(kBlack, {0, 0, 0});
    set(kUnused, {0x0C, 0x0C, 0x0C});
    set(kPlateText, {0x70, 0xD8, 0xFF});
    set(kSpriteKey, {0xFF, 0x00, 0xFF});
    set(kCelKey, {0x00, 0xFF, 0x00});
    set(kNameGold, {0xFF, 0xC8, 0x30});
    set(kOverviewKey, {0xE9, 0xCD, 0x5C});
    set(kWhite, {0xFF, 0xFF, 0xFF});
    for (int k = 0; k < kGreys; ++k) {
        const uint8_t v = static_cast<uint8_t>(0x18 + k * 0x11);
        set(kGreyIndexes[k], {v, v, v});
    }
    // Ramps fill the free entries in order; the three left over are pale greys.
    std::vector<Rgb> rest;
    for (int h = 0; h < kHues; ++h)
        for (int s = 0; s < kShades; ++s) rest.push_back(Shade(kHueBase[h], s));
    rest.push_back({0xEC, 0xEC, 0xEC});
    rest.push_back({0xF4, 0xF4, 0xF4});
    rest.push_back({0x10, 0x10, 0x10});
    size_t next = 0;
    for (int i = 0; i < 256; ++i) {
        if (fixed[i])
            continue;
        if (next >= rest.size()) {
            std::fprintf(stderr, "demo_pictures: palette overflow\n");
            std::exit(1);
        }
        if (next < static_cast<size_t>(kHues * kShades))
            p.ramp[next / kShades][next % kShades] = static_cast<uint8_t>(i);
        p.entry[i] = rest[next++];
    }
    if (next != rest.size()) {
        std::fprintf(stderr, "demo_pictures: %zu palette colours left over\n", rest.size() - next);
        std::exit(1);
    }
    // Shades that fall on a colour already taken move off it by one step of blue.
    for (int i = 0; i < 256; ++i) {
        if (fixed[i])
            continue;
        for (bool clash = true; clash;) {
            clash = false;
            for (int j = 0; j < 256; ++j)
                if (j != i && p.entry[j] == p.entry[i]) {
                    p.entry[i].b = static_cast<uint8_t>(p.entry[i].b ^ 1);
                    if (p.entry[j] == p.entry[i])
                        p.entry[i].b = static_cast<uint8_t>(p.entry[i].b + 2);
                    clash = true;
                    break;
                }
        }
    }
    return p;
}

const Palette& Pal() {
    static const Palette p = BuildPalette();
    return p;
}

uint8_t Ramp(Hue h, int shade) {
    return Pal().ramp[h][shade];
}
uint8_t Grey(int k) {
    return kGreyIndexes[k];
}

// ---- pictures -------------------------------------------------------------------------------------

struct Image {
    int w, h;
    std::vector<uint8_t> px;  // top row first

    Image(int width, int height, uint8_t fill)
        : w(width), h(height), px(static_cast<size_t>(width) * height, fill) {}

    void Set(int x, int y, uint8_t c) {
        if (x >= 0 && y >= 0 && x < w && y < h)
            px[static_cast<size_t>(y) * w + x] = c;
    }
    uint8_t Get(int x, int y) const { return px[static_cast<size_t>(y) * w + x]; }
    void Fill(int x, int y, int fw, int fh, uint8_t c) {
        for (int j = y; j < y + fh; ++j)
            for (int i = x; i < x + fw; ++i) Set(i, j, c);
    }
    void Frame(int x, int y, int fw, int fh, int t, uint8_t c) {
        Fill(x, y, fw, t, c);
        Fill(x, y + fh - t, fw, t, c);
        Fill(x, y, t, fh, c);
        Fill(x + fw - t, y, t, fh, c);
    }
    // Text with its top-left at (x, y), each font cell sx by sy pixels.
    void Text(int x, int y, const char* text, uint8_t c, int sx, int sy) {
        for (int n = 0; text[n]; ++n)
            for (int gy = 0; gy < demofont::kGlyphHeight; ++gy)
                for (int gx = 0; gx < demofont::kGlyphWidth; ++gx)
                    if (demofont::GlyphBit(text[n], gx, gy))
                        Fill(x + (n * demofont::kAdvance + gx) * sx, y + gy * sy, sx, sy, c);
    }
    // A name plate: the text on a filled box with a border of its own colour.
    void Label(int x, int y, const char* text, uint8_t fg, uint8_t bg, int scale) {
        const int tw = demofont::TextWidth(text, scale), th = demofont::kGlyphHeight * scale;
        Fill(x, y, tw + 4 * scale, th + 4 * scale, bg);
        Frame(x, y, tw + 4 * scale, th + 4 * scale, 1, fg);
        Text(x + 2 * scale, y + 2 * scale, text, fg, scale, scale);
    }
};

void Put16(std::vector<uint8_t>& b, uint32_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(std::vector<uint8_t>& b, uint32_t v) {
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}

// 8-bit BI_RGB, bottom-up, the full colour table, pixel rows right behind it (the cursor's loader
// takes them from there whatever bfOffBits says), each row padded to 4 bytes.
std::vector<uint8_t> EncodeBmp(const Image& im) {
    const uint32_t stride = (static_cast<uint32_t>(im.w) + 3) & ~3u;
    const uint32_t offBits = 14 + 40 + 256 * 4;
    const uint32_t imageBytes = stride * static_cast<uint32_t>(im.h);
    std::vector<uint8_t> b;
    b.reserve(offBits + imageBytes);
    b.push_back('B');
    b.push_back('M');
    Put32(b, offBits + imageBytes);
    Put32(b, 0);
    Put32(b, offBits);
    Put32(b, 40);
    Put32(b, static_cast<uint32_t>(im.w));
    Put32(b, static_cast<uint32_t>(im.h));
    Put16(b, 1);
    Put16(b, 8);
    Put32(b, 0);  // BI_RGB
    Put32(b, imageBytes);
    Put32(b, 2835);
    Put32(b, 2835);
    Put32(b, 256);
    Put32(b, 0);
    for (const Rgb& c : Pal().entry) {
        b.push_back(c.b);
        b.push_back(c.g);
        b.push_back(c.r);
        b.push_back(0);
    }
    for (int y = im.h - 1; y >= 0; --y) {
        for (int x = 0; x < im.w; ++x) b.push_back(im.Get(x, y));
        for (uint32_t pad = static_cast<uint32_t>(im.w); pad < stride; ++pad) b.push_back(0);
    }
    return b;
}

std::string g_OutDir;
bool g_Failed = false;

void Save(const Image& im, const char* name) {
    const std::string path = g_OutDir + "/" + name;
    const std::vector<uint8_t> bytes = EncodeBmp(im);
    std::FILE* f = std::fopen(path.c_str(), "wb");
    bool ok = f && std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    if (f)
        ok = std::fclose(f) == 0 && ok;
    if (!ok) {
        std::perror(path.c_str());
        g_Failed = true;
    }
}

// A small fixed-seed generator for ground texture, so every build draws the same speckles.
struct Speckle {
    uint32_t s;
    uint32_t Next() {
        s = s * 1664525u + 1013904223u;
        return s >> 16;
    }
};

// ---- Mouse.BMP ------------------------------------------------------------------------------------

// '#' outline, '.' body, ' ' transparent (black); the tip is the picture's top-left pixel.
const char* const kArrow[20] = {
    "#                   ", "##                  ", "#.#                 ", "#..#                ",
    "#...#               ", "#....#              ", "#.....#             ", "#......#            ",
    "#.......#           ", "#........#          ", "#.........#         ", "#..........#        ",
    "#......######       ", "#...#..#            ", "#..# #..#           ", "#.#  #..#           ",
    "##    #..#          ", "#     #..#          ", "       #..#         ", "       ####         ",
};

void DrawMouse() {
    Image im(20, 20, kBlack);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) {
            const char c = kArrow[y][x];
            if (c == '#')
                im.Set(x, y, Grey(0));
            else if (c == '.')
                im.Set(x, y, kWhite);
        }
    // Two pixels of the ramp colours mark the arrow as the demo's own.
    im.Set(2, 5, Ramp(kAzure, 4));
    im.Set(2, 6, Ramp(kAzure, 4));
    Save(im, "Mouse.BMP");
}

// ---- character sheets -----------------------------------------------------------------------------

struct Character {
    const char* file;
    const char* tag;  // one character drawn on the walker's coat
    Hue coat;
    Hue hair;
    bool dog;
};
const Character kCharacters[] = {
    {"c_sin.BMP", "S", kBlue, kCoffee, false},     {"c_yuma.BMP", "Y", kRose, kAmber, false},
    {"c_rumi.BMP", "R", kTeal, kNavy, false},      {"c_saori.BMP", "O", kViolet, kBrown, false},
    {"c_hito.BMP", "H", kOlive, kCoffee, false},   {"c_saki.BMP", "K", kOrange, kWine, false},
    {"c_maki.BMP", "M", kMagenta, kCoffee, false}, {"dog.BMP", "D", kBrown, kCoffee, true},
    {"c_sae.BMP", "E", kLime, kBrown, false},      {"c_mk2.BMP", "2", kPurple, kCoffee, false},
    {"c_yum2.BMP", "y", kRed, kAmber, false},      {"c_qor.BMP", "Q", kSlate, kNavy, false},
    {"c_kaori.BMP", "A", kCyan, kCoffee, false},   {"c_rina.BMP", "N", kEmerald, kWine, false},
    {"c_oyaj.BMP", "J", kSteel, kSlate, false},
};

enum Pose { kDown, kUp, kLeft, kRight };
enum Act { kStand, kStepLeft, kStepRight, kBlink, kWave, kLookLeft, kLookRight, kHop };

// One 24 x 32 walker frame with its top-left at (ox, oy).
void DrawWalker(Image& im, int ox, int oy, const Character& ch, Pose pose, Act act) {
    const uint8_t outline = Grey(0), skin = Ramp(kSkin, 4), hair = Ramp(ch.hair, 3);
    const uint8_t coat = Ramp(ch.coat, 4), coatDark = Ramp(ch.coat, 2), legs = Ramp(kNavy, 4);
    const uint8_t eye = Grey(1);
    if (act == kHop)
        oy -= 2;
    if (ch.dog) {
        // A dog seen from the side: body, head at the front, four legs.
        const bool faceLeft = pose == kLeft || (pose != kRight && act == kLookLeft);
        im.Fill(ox + 3, oy + 14, 18, 9, coat);
        im.Frame(ox + 3, oy + 14, 18, 9, 1, outline);
        const int hx = faceLeft ? ox + 1 : ox + 15;
        im.Fill(hx, oy + 8, 8, 8, coat);
        im.Frame(hx, oy + 8, 8, 8, 1, outline);
        im.Set(faceLeft ? hx + 2 : hx + 5, oy + 10, eye);
        const int swing = act == kStepLeft ? -2 : act == kStepRight ? 2 : 0;
        for (int leg : {5, 9, 14, 18})
            im.Fill(ox + leg + ((leg < 12) ? swing : -swing), oy + 23, 2, 7, coatDark);
        im.Text(ox + 9, oy + 15, ch.tag, kNameGold, 1, 1);
        return;
    }
    // Head and hair.
    im.Fill(ox + 7, oy + 2, 10, 10, skin);
    im.Frame(ox + 7, oy + 2, 10, 10, 1, outline);
    im.Fill(ox + 7, oy + 1, 10, 3, hair);
    if (pose == kUp)
        im.Fill(ox + 7, oy + 1, 10, 9, hair);
    else if (act == kBlink)
        im.Fill(ox + 9, oy + 7, 6, 1, eye);
    else {
        int look = (pose == kLeft || act == kLookLeft) ? -2 : (pose == kRight || act == kLookRight) ? 2 : 0;
        if (pose != kRight)
            im.Fill(ox + 9 + look, oy + 6, 2, 2, eye);
        if (pose != kLeft)
            im.Fill(ox + 13 + look, oy + 6, 2, 2, eye);
    }
    // Coat with the character's letter, arms.
    im.Fill(ox + 5, oy + 12, 14, 12, coat);
    im.Frame(ox + 5, oy + 12, 14, 12, 1, outline);
    im.Text(ox + 10, oy + 14, ch.tag, kNameGold, 1, 1);
    im.Fill(ox + 3, oy + 13, 2, 9, coatDark);
    if (act == kWave)
        im.Fill(ox + 19, oy + 4, 2, 9, coatDark);
    else
        im.Fill(ox + 19, oy + 13, 2, 9, coatDark);
    // Legs: apart when standing, one forward on each step.
    const int l = act == kStepLeft ? 2 : 0, r = act == kStepRight ? 2 : 0;
    im.Fill(ox + 7, oy + 24, 4, 6 - l, legs);
    im.Fill(ox + 13, oy + 24, 4, 6 - r, legs);
    im.Fill(ox + 6, oy + 30 - l, 5, 2, outline);
    im.Fill(ox + 13, oy + 30 - r, 5, 2, outline);
}

// 96 x 292: rows 0, 32, 64 the walk frames (four 24-pixel columns for down, up, left, right), the
// idle frames in the first column one pixel below rows 96 to 224, the marker save-under at
// (0, 260)-(32, 292). White is transparent.
void DrawCharacterSheet(const Character& ch) {
    Image im(96, 292, kWhite);
    const Act walk[3] = {kStand, kStepLeft, kStepRight};
    for (int row = 0; row < 3; ++row)
        for (int p = 0; p < 4; ++p) DrawWalker(im, 24 * p, 32 * row, ch, static_cast<Pose>(p), walk[row]);
    const Act idle[5] = {kBlink, kWave, kLookLeft, kLookRight, kHop};
    for (int k = 3; k <= 7; ++k) DrawWalker(im, 0, 32 * k + 1, ch, kDown, idle[k - 3]);
    im.Label(26, 100, ch.file, Grey(0), Ramp(ch.coat, 6), 1);
    const char* rows[] = {"WALK 0", "WALK 1", "WALK 2"};
    for (int row = 0; row < 3; ++row) im.Text(26, 118 + 10 * row, rows[row], Ramp(ch.coat, 2), 1, 1);
    im.Text(26, 150, "IDLE", Ramp(ch.coat, 2), 1, 1);
    im.Text(26, 160, "COLUMN 0", Ramp(ch.coat, 2), 1, 1);
    im.Frame(0, 260, 32, 32, 1, Ramp(ch.coat, 5));
    im.Text(36, 272, "SAVE", Ramp(ch.coat, 2), 1, 1);
    Save(im, ch.file);
}

// ---- town overviews -------------------------------------------------------------------------------

struct Spot {
    int left, right, top, bottom;
};
// The places' hot spots on each overview (pixels, bounds inclusive), as the map picker tests them.
const Spot kTown1Spots[21] = {
    {96, 207, 8, 79},     {272, 311, 0, 31},    {240, 319, 40, 79},   {104, 151, 96, 127},
    {272, 319, 96, 127},  {344, 375, 48, 87},   {400, 431, 88, 127},  {416, 463, 40, 79},
    {472, 495, 88, 119},  {464, 495, 40, 79},   {520, 551, 64, 119},  {520, 575, 0, 31},
    {112, 167, 208, 263}, {224, 255, 208, 231}, {280, 311, 208, 231}, {336, 399, 168, 199},
    {384, 415, 144, 159}, {416, 455, 160, 191}, {368, 407, 256, 287}, {504, 543, 256, 287},
    {480, 527, 160, 207},
};
const Spot kTown2Spots[9] = {
    {103, 251, 20, 94}, {89, 125, 144, 186}, {83, 177, 272, 296},  {345, 383, 26, 68},   {353, 381, 166, 192},
    {455, 539, 20, 64}, {505, 535, 98, 124}, {475, 539, 184, 214}, {475, 539, 240, 272},
};

// 640 x 400: a drawn town with its places numbered; a margin in the key colour lets the page show
// through around it.
void DrawOverview(const char* file, const char* title, const Spot* spots, int count, Hue land, Hue roof,
                  bool river) {
    Image im(640, 400, kOverviewKey);
    im.Fill(8, 0, 624, 392, Ramp(land, 6));
    Speckle sp{0x5EED0000u + static_cast<uint32_t>(count)};
    for (int n = 0; n < 3000; ++n) {
        // One number at a time: the order of a call's arguments differs between compilers.
        const int x = 8 + static_cast<int>(sp.Next() % 624);
        const int y = static_cast<int>(sp.Next() % 392);
        im.Set(x, y, Ramp(land, 5));
    }
    if (river) {
        im.Fill(8, 236, 624, 14, Ramp(kAzure, 5));
        im.Fill(136, 232, 20, 22, Ramp(kBrown, 5));
        im.Fill(316, 232, 20, 22, Ramp(kBrown, 5));
    }
    for (int y = 36; y < 392; y += 100) im.Fill(8, y, 624, 6, Ramp(kSandy, 3));
    for (int x = 60; x < 632; x += 140) im.Fill(x, 0, 6, 392, Ramp(kSandy, 3));
    for (int i = 0; i < count; ++i) {
        const Spot& s = spots[i];
        im.Fill(s.left, s.top, s.right - s.left + 1, s.bottom - s.top + 1, Ramp(roof, 4));
        im.Frame(s.left, s.top, s.right - s.left + 1, s.bottom - s.top + 1, 1, Grey(0));
        char number[12];
        std::snprintf(number, sizeof(number), "%d", i);
        im.Label(s.left + 2, s.top + 2, number, Grey(0), Ramp(kYellow, 6), 1);
    }
    im.Frame(8, 0, 624, 392, 2, Grey(1));
    im.Label(16, 352, file, Grey(0), Ramp(kYellow, 6), 3);
    im.Text(360, 364, title, Grey(0), 2, 2);
    Save(im, file);
}

// ---- tile sheets ----------------------------------------------------------------------------------

struct SheetTones {
    Hue grass, water, roof, wall, road, plate;
};

void DrawTile(Image& im, int tile, const SheetTones& t) {
    using namespace demoart;
    const int x = (tile % kSheetColumns) * kTileSize, y = (tile / kSheetColumns) * kTileSize;
    const int s = kTileSize;
    Speckle sp{static_cast<uint32_t>(tile) * 7919u + 17u};
    auto speckle = [&](uint8_t c, int n) {
        for (int k = 0; k < n; ++k) {
            const int px = x + static_cast<int>(sp.Next() % s);
            const int py = y + static_cast<int>(sp.Next() % s);
            im.Set(px, py, c);
        }
    };
    const uint8_t grass = Ramp(t.grass, 4);
    switch (tile) {
        case kGrass:
            im.Fill(x, y, s, s, grass);
            speckle(Ramp(t.grass, 5), 10);
            break;
        case kGrassTufts:
            im.Fill(x, y, s, s, grass);
            for (int k = 0; k < 4; ++k) {
                const int tx = x + 2 + (k % 2) * 8, ty = y + 3 + (k / 2) * 8;
                im.Fill(tx, ty, 1, 3, Ramp(t.grass, 2));
                im.Fill(tx + 2, ty - 1, 1, 4, Ramp(t.grass, 2));
            }
            break;
        case kFlowers:
            im.Fill(x, y, s, s, grass);
            for (int k = 0; k < 6; ++k) {
                const int fx = x + 2 + static_cast<int>(sp.Next() % 12),
                          fy = y + 2 + static_cast<int>(sp.Next() % 12);
                im.Fill(fx, fy, 2, 2, k % 2 ? Ramp(kRose, 5) : Ramp(kYellow, 5));
            }
            break;
        case kTree:
            im.Fill(x, y, s, s, grass);
            im.Fill(x + 6, y + 10, 4, 6, Ramp(kBrown, 2));
            im.Fill(x + 2, y + 1, 12, 10, Ramp(t.grass, 1));
            im.Fill(x + 4, y + 2, 6, 4, Ramp(t.grass, 3));
            break;
        case kBush:
            im.Fill(x, y, s, s, grass);
            im.Fill(x + 2, y + 4, 12, 9, Ramp(t.grass, 2));
            im.Fill(x + 4, y + 5, 4, 3, Ramp(t.grass, 3));
            break;
        case kRoad:
            im.Fill(x, y, s, s, Ramp(t.road, 4));
            for (int k = 0; k < s; k += 4) im.Fill(x + k, y + ((k / 4) % 2) * 8, 1, 8, Ramp(t.road, 3));
            im.Fill(x, y, s, 1, Ramp(t.road, 3));
            break;
        case kPath:
            im.Fill(x, y, s, s, Ramp(kSandy, 4));
            speckle(Ramp(kSandy, 3), 12);
            break;
        case kSand:
            im.Fill(x, y, s, s, Ramp(kSandy, 5));
            speckle(Ramp(kSandy, 6), 12);
            break;
        case kWater:
            im.Fill(x, y, s, s, Ramp(t.water, 3));
            break;
        case kRipple:
            im.Fill(x, y, s, s, Ramp(t.water, 3));
            im.Fill(x + 2, y + 4, 5, 1, Ramp(t.water, 5));
            im.Fill(x + 9, y + 11, 5, 1, Ramp(t.water, 5));
            break;
        case kBridge:
            im.Fill(x, y, s, s, Ramp(kBrown, 4));
            for (int k = 0; k < s; k += 4) im.Fill(x, y + k, s, 1, Ramp(kBrown, 2));
            im.Fill(x, y, 2, s, Ramp(kBrown, 1));
            im.Fill(x + s - 2, y, 2, s, Ramp(kBrown, 1));
            break;
        case kWall:
        case kWindow:
            im.Fill(x, y, s, s, Ramp(t.wall, 5));
            for (int k = 0; k < s; k += 4) im.Fill(x, y + k, s, 1, Ramp(t.wall, 3));
            if (tile == kWindow) {
                im.Fill(x + 4, y + 4, 8, 7, Ramp(kAzure, 6));
                im.Frame(x + 4, y + 4, 8, 7, 1, Ramp(t.wall, 1));
            }
            break;
        case kRoof:
            im.Fill(x, y, s, s, Ramp(t.roof, 4));
            for (int k = 0; k < s; k += 3) im.Fill(x, y + k, s, 1, Ramp(t.roof, 2));
            break;
        case kRoofRidge:
            im.Fill(x, y, s, s, Ramp(t.roof, 4));
            im.Fill(x, y + 6, s, 4, Ramp(t.roof, 1));
            break;
        case kDoor:
            im.Fill(x, y, s, s, Ramp(t.wall, 5));
            im.Fill(x + 3, y + 1, 10, 15, Ramp(kBrown, 2));
            im.Fill(x + 10, y + 8, 2, 2, Ramp(kYellow, 4));
            im.Fill(x, y + 14, s, 2, Ramp(kAmber, 4));
            break;
        case kFence:
            im.Fill(x, y, s, s, grass);
            im.Fill(x, y + 5, s, 2, Ramp(kBrown, 5));
            im.Fill(x, y + 10, s, 2, Ramp(kBrown, 5));
            for (int k = 1; k < s; k += 5) im.Fill(x + k, y + 2, 2, 12, Ramp(kBrown, 3));
            break;
        case kRock:
            im.Fill(x, y, s, s, grass);
            im.Fill(x + 2, y + 4, 12, 10, Grey(6));
            im.Fill(x + 4, y + 5, 5, 3, Grey(9));
            break;
        case kField:
            im.Fill(x, y, s, s, Ramp(kBrown, 3));
            for (int k = 1; k < s; k += 4) im.Fill(x, y + k, s, 2, Ramp(t.grass, 3));
            break;
        case kPlaza:
            im.Fill(x, y, s, s, Grey(9));
            im.Frame(x, y, 8, 8, 1, Grey(7));
            im.Frame(x + 8, y + 8, 8, 8, 1, Grey(7));
            break;
        case kLamp:
            im.Fill(x, y, s, s, Ramp(t.road, 4));
            im.Fill(x + 7, y + 4, 2, 11, Grey(2));
            im.Fill(x + 5, y + 1, 6, 4, Ramp(kYellow, 6));
            break;
        case kHedge:
            im.Fill(x, y, s, s, Ramp(t.grass, 2));
            speckle(Ramp(t.grass, 1), 20);
            break;
        case kShore:
            im.Fill(x, y, s, s, Ramp(t.water, 3));
            im.Fill(x, y, s, 5, Ramp(kSandy, 5));
            break;
        default:
            break;
    }
}

// 320 x 128 of 16 x 16 tiles: ground and buildings, the character plates, the sheet's name.
void DrawTileSheet(const char* file, const SheetTones& t) {
    using namespace demoart;
    Image im(kSheetWidth, kSheetHeight, Grey(3));
    for (int tile = 0; tile < kCount; ++tile) DrawTile(im, tile, t);
    for (int n = 0; n < kFontTileCount; ++n) {
        const int tile = kFontTileBase + n;
        const int x = (tile % kSheetColumns) * kTileSize, y = (tile / kSheetColumns) * kTileSize;
        im.Fill(x, y, kTileSize, kTileSize, Ramp(t.plate, 2));
        im.Fill(x, y + kTileSize - 1, kTileSize, 1, Ramp(t.plate, 0));
        const char c[2] = {static_cast<char>(0x20 + n), 0};
        im.Text(x + 3, y + 1, c, Ramp(kYellow, 6), 2, 2);
    }
    const int ly = (kLabelTileBase / kSheetColumns) * kTileSize;
    im.Fill(0, ly, kLabelTileCount * kTileSize, kTileSize, Ramp(t.plate, 6));
    im.Text(3, ly + 4, file, Grey(0), 1, 1);
    Save(im, file);
}

// ---- FRAME.BMP ------------------------------------------------------------------------------------

// 640 x 480, keyed on 0: only the borders and the panel are drawn, so the picture window, the
// message window and the rest of the play area keep what the page holds.
void DrawFrame() {
    Image im(640, 480, kBlack);
    const uint8_t edge = Ramp(kSteel, 5), panel = Ramp(kNavy, 3), plate = Ramp(kNavy, 2);
    // Left, right and bottom edges of the picture window; its own rows stay clear.
    im.Fill(62, 0, 2, 306, edge);
    im.Fill(576, 0, 2, 306, edge);
    im.Fill(62, 304, 516, 2, edge);
    im.Frame(94, 318, 454, 68, 2, edge);
    // The clock plates behind the time (left) and date (right) glyphs.
    im.Fill(0, 344, 88, 48, plate);
    im.Frame(0, 344, 88, 48, 2, edge);
    im.Fill(552, 344, 88, 48, plate);
    im.Frame(552, 344, 88, 48, 2, edge);
    im.Fill(0, 400, 640, 80, panel);
    im.Frame(0, 400, 640, 80, 2, edge);
    im.Label(16, 416, "FRAME.BMP", Ramp(kYellow, 6), Ramp(kNavy, 1), 3);
    im.Text(224, 424, "status panel", Ramp(kSteel, 6), 2, 2);
    im.Text(224, 448, "play area above 400", Ramp(kSteel, 6), 1, 1);
    Save(im, "FRAME.BMP");
}

// ---- moji.bmp -------------------------------------------------------------------------------------

void DrawSlotCels(Image& im);

// 640 x 112, unkeyed: the glyphs of the status panel at the places the glyph cels cut them from,
// the menu window's frame pieces, and the sheet's name where no cel is drawn.
void DrawGlyphSheet() {
    Image im(640, 112, Ramp(kNavy, 2));
    const uint8_t fg = Ramp(kYellow, 6);
    const char* days[7] = {"SUN", "MON", "TUE", "WED", "THU", "FRI", "SAT"};
    for (int i = 0; i < 7; ++i) {
        im.Fill(80 * i, 0, 80, 15, Ramp(kNavy, 3));
        im.Fill(80 * i, 0, 1, 15, Ramp(kSteel, 4));
        im.Fill(80 * i + 79, 0, 1, 15, Ramp(kSteel, 4));
        const uint8_t c = i == 0 ? Ramp(kRose, 6) : i == 6 ? Ramp(kAzure, 6) : fg;
        im.Text(80 * i + 40 - demofont::TextWidth(days[i], 2) / 2, 1, days[i], c, 2, 2);
    }
    // Large glyphs, 16 x 15 from (16i, 16): "1".."9", "0", before noon, the noon mark, -, separator.
    const char* large[14] = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "0", "A", "M", "", ":"};
    for (int i = 0; i < 14; ++i) im.Text(16 * i + 3, 17, large[i], fg, 2, 2);
    im.Text(336 + 3, 17, "P", fg, 2, 2);  // after noon
    // Small glyphs, 8 x 15 from (224 + 8i, 16): "1".."9", "0", the month and day marks.
    const char* small[12] = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "0", "/", "."};
    for (int i = 0; i < 12; ++i) im.Text(224 + 8 * i + 1, 17, small[i], fg, 1, 2);
    // Menu frame pieces: a 48 x 48 box at (176, 32) cut into 16 x 20 pieces whose rows overlap, so
    // the borders sit where every cut sees them: top border in rows 33-35, bottom in 76-78.
    im.Fill(176, 32, 48, 48, kBlack);
    const uint8_t edge = Ramp(kSteel, 6);
    im.Fill(177, 33, 46, 3, edge);
    im.Fill(177, 76, 46, 3, edge);
    im.Fill(177, 33, 3, 46, edge);
    im.Fill(220, 33, 3, 46, edge);
    im.Label(400, 84, "moji.bmp", fg, Ramp(kNavy, 1), 2);
    im.Text(356, 20, "GLYPH SHEET", Ramp(kSteel, 6), 1, 1);
    im.Text(356, 32, "57 CELS", Ramp(kSteel, 6), 1, 1);
    DrawSlotCels(im);
    Save(im, "moji.bmp");
}

// ---- scene pictures, layers and sprite sheets -------------------------------------------------------

struct SceneLayer {
    const char* file;
    int key;
};
struct SceneSheet {
    const char* file;
    int key;
    int celW, celH, celX, celY;
};

const char* const kScenePictures[] = {
    "H01.BMP", "H05.BMP", "H06.BMP", "H13.BMP", "H14.BMP", "H15.BMP", "H16.BMP", "H17.BMP", "H19.BMP",
    "H21.BMP", "H23.BMP", "H29.BMP", "H30.BMP", "H32.BMP", "H33.BMP", "H34.BMP", "H35.BMP", "H36.BMP",
    "H37.BMP", "H70.BMP", "H18.BMP", "H08.BMP", "H09.BMP", "H07.BMP", "H24.BMP", "H39.BMP", "H04.BMP",
    "H22.BMP", "H12.BMP", "H20.BMP", "H38.BMP", "H27.BMP", "H26.BMP", "H31.BMP", "H10.BMP", "H03.BMP",
    "H02.BMP", "H28.BMP", "H11.BMP", "H25.BMP", "H58.BMP", "H62.BMP", "H65.BMP", "H56.BMP", "H51.BMP",
    "H55.BMP", "H54.BMP", "H52.BMP", "H43.BMP",
};

// {file, key of the first layer record naming it}
const SceneLayer kSceneLayers[] = {
    {"QOR02A.BMP", 80}, {"MC01.BMP", 63},  {"MC02.BMP", 63},  {"MA30_A.BMP", 194}, {"MA30_B.BMP", 194},
    {"MC06.BMP", 200},  {"MC07.BMP", 63},  {"MC08.BMP", 63},  {"MC09.BMP", 63},    {"MC10.BMP", 200},
    {"MC11.BMP", 63},   {"MC12.BMP", 194}, {"MC30.BMP", 63},  {"MC14.BMP", 63},    {"SK04.BMP", 0},
    {"MC16.BMP", 63},   {"MC17.BMP", 63},  {"MC39.BMP", 194}, {"MC20.BMP", 63},    {"MC21.BMP", 63},
    {"MC22.BMP", 63},   {"MC23.BMP", 200}, {"MC24.BMP", 200}, {"WAKU.BMP", 10},    {"K05_B.BMP", 63},
    {"MC27.BMP", 63},   {"MC28.BMP", 1},   {"MC13.BMP", 63},  {"MC31.BMP", 63},    {"MC32.BMP", 63},
    {"MC33.BMP", 238},  {"MC80.BMP", 63},  {"MC33A.BMP", 63}, {"MC36.BMP", 63},    {"MC37.BMP", 63},
    {"MC38.BMP", 63},   {"MC40.BMP", 200}, {"MC41.BMP", 63},  {"MC42.BMP", 238},   {"MC43.BMP", 63},
    {"SK04A.BMP", 0},   {"MC45.BMP", 63},  {"MC82.BMP", 63},  {"RN16.BMP", 63},    {"SIN30A.BMP", 63},
    {"EN02B.BMP", 188}, {"EN02.BMP", 162},
};

// {file, key, cel width, cel height, first cel x, y} of the descriptor with the sheet's own number
const SceneSheet kSceneSheets[] = {
    {"MA01.BMP", 63, 96, 80, 0, 160},   {"MA02.BMP", 63, 96, 80, 0, 80},   {"MA30A_A.BMP", 200, 80, 64, 0, 0},
    {"MA30B_B.BMP", 10, 112, 48, 0, 0}, {"MA30C.BMP", 63, 80, 64, 0, 0},   {"MA06.BMP", 63, 80, 64, 0, 64},
    {"MA07.BMP", 63, 80, 64, 0, 128},   {"MA08.BMP", 63, 80, 64, 0, 192},  {"MA09.BMP", 125, 80, 48, 0, 0},
    {"MA10.BMP", 200, 112, 48, 0, 0},   {"MA11.BMP", 63, 80, 48, 0, 0},    {"MA12.BMP", 194, 96, 64, 0, 0},
    {"MA14.BMP", 194, 80, 64, 0, 0},    {"MA16.BMP", 194, 80, 64, 0, 64},  {"MA17.BMP", 63, 80, 48, 0, 0},
    {"MA39.BMP", 194, 80, 64, 0, 0},    {"MA20.BMP", 63, 80, 64, 0, 0},    {"MA21.BMP", 200, 64, 48, 0, 0},
    {"MA22.BMP", 63, 80, 48, 0, 0},     {"MA23.BMP", 1, 160, 60, 0, 0},    {"MA24.BMP", 200, 80, 80, 0, 0},
    {"MA27.BMP", 63, 80, 80, 0, 80},    {"MA28.BMP", 63, 80, 80, 0, 160},  {"MA13.BMP", 63, 80, 80, 0, 240},
    {"MA30.BMP", 63, 80, 48, 0, 0},     {"MA31.BMP", 63, 48, 48, 0, 0},    {"MA32.BMP", 63, 48, 48, 144, 0},
    {"MA33.BMP", 63, 64, 32, 0, 0},     {"MA33A.BMP", 194, 64, 64, 0, 64}, {"MA36.BMP", 194, 64, 48, 0, 0},
    {"MA37.BMP", 194, 64, 48, 0, 0},    {"MA38.BMP", 194, 64, 48, 0, 0},   {"MA41.BMP", 10, 64, 32, 0, 0},
    {"MA42.BMP", 45, 64, 48, 0, 0},     {"MA43.BMP", 181, 64, 32, 0, 0},   {"MA45.BMP", 234, 80, 64, 0, 0},
    {"MA82.BMP", 238, 112, 64, 0, 0},
};

// A colour for a picture keyed on `key`: never the key itself, nor 1 or white.
uint8_t Safe(uint8_t c, int key) {
    while (c == key || c == kUnused || c == kWhite) c = static_cast<uint8_t>(c == 254 ? 2 : c + 1);
    return c;
}

// A hue of its own for each name, from its letters.
Hue NameHue(const char* name) {
    uint32_t h = 2166136261u;
    for (const char* c = name; *c; ++c) h = (h ^ static_cast<uint8_t>(*c)) * 16777619u;
    return static_cast<Hue>(h % kHues);
}

// 640 x 400, shown whole or from column 64 on: sky, ground, a row of houses and the name large. No
// pixel is white, the key of full-screen pictures, unless `window`: then only the picture window
// (64, 0)-(576, 304) is drawn and the rest is that key, so the picture changes nothing around the
// window when it is drawn into it (the frame, the message window and the clock stay as they were).
void DrawScenePicture(const char* file, int n, bool window = false) {
    const Hue hue = NameHue(file);
    Image im(640, 400, Ramp(hue, 6));
    for (int band = 0; band < 4; ++band) im.Fill(0, 40 * band, 640, 40, Ramp(hue, 7 - band % 2));
    im.Fill(0, 250, 640, 150, Ramp(kForest, 3 + n % 2));
    im.Fill(0, 250, 640, 4, Ramp(kForest, 1));
    for (int k = 0; k < 6; ++k) {
        const int x = 40 + k * 100 + (n * 13 + k * 7) % 30, h = 60 + (n * 17 + k * 23) % 60;
        const Hue wall = static_cast<Hue>((hue + 3 + k) % kHues);
        im.Fill(x, 250 - h, 60, h, Ramp(wall, 5));
        im.Frame(x, 250 - h, 60, h, 1, Grey(1));
        im.Fill(x - 4, 250 - h - 12, 68, 12, Ramp(kRed, 2 + k % 3));
        im.Fill(x + 22, 250 - 24, 16, 24, Ramp(kBrown, 2));
    }
    // The picture window's edges, so a capture shows which columns were drawn.
    im.Fill(64, 0, 2, 304, Grey(2));
    im.Fill(574, 0, 2, 304, Grey(2));
    if (window) {
        im.Label(120, 256, file, Grey(0), Ramp(kYellow, 6), 4);
        Image keyed(640, 400, kWhite);
        for (int y = 0; y < kWindowBottom; ++y)
            for (int x = kWindowLeft; x < kWindowRight; ++x) keyed.Set(x, y, im.Get(x, y));
        Save(keyed, file);
        return;
    }
    im.Label(120, 290, file, Grey(0), Ramp(kYellow, 6), 5);
    im.Text(120, 360, "SCENE PICTURE", Grey(0), 2, 2);
    Save(im, file);
}

// 320 x 200 on the layer's key: a rounded plate of its own colour with its name. The key shows
// through around it, and in the first `left` columns: a layer placed at the screen's left edge
// keeps its plate inside the picture window that way.
void DrawSceneLayer(const SceneLayer& l, int n, int left = 0) {
    const Hue hue = NameHue(l.file);
    Image im(320, 200, static_cast<uint8_t>(l.key));
    const int cx = (320 + left) / 2, cy = 100, rx = 150 - left / 2;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) {
            const int dx = (x - cx) * 100 / rx, dy = (y - cy) * 100 / 90;
            const int d2 = dx * dx + dy * dy;
            if (d2 <= 10000)
                im.Set(x, y, Safe(d2 > 8400 ? Ramp(hue, 1) : Ramp(hue, 4 + (x / 40 + y / 40) % 2), l.key));
        }
    im.Label(cx - 90, 80, l.file, Safe(Grey(0), l.key), Safe(Ramp(kYellow, 6), l.key), 3);
    char key[24];
    std::snprintf(key, sizeof key, "LAYER %d KEY %d", n, l.key);
    im.Text(cx - 60, 120, key, Safe(Grey(0), l.key), 1, 1);
    Save(im, l.file);
}

// One cel of a sprite: a figure whose arm and eyes move from cel to cel, and the cel's number.
void DrawSpriteCel(Image& im, int x0, int y0, int w, int h, int row, int cel, const char* file, int key) {
    const Hue hue = static_cast<Hue>((NameHue(file) + row * 5) % kHues);
    const int bw = w * 2 / 3, bh = h * 2 / 3, bx = x0 + (w - bw) / 2, by = y0 + h - bh - 2;
    for (int y = 0; y < bh; ++y)
        for (int x = 0; x < bw; ++x) {
            const int dx = (2 * x - bw) * 100 / std::max(bw, 1), dy = (2 * y - bh) * 100 / std::max(bh, 1);
            if (dx * dx + dy * dy <= 10000)
                im.Set(bx + x, by + y, Safe(Ramp(hue, 4), key));
        }
    const int eyeY = by + bh / 3, eyeDx = bw / 5;
    const int open = cel % 4 == 3 ? 1 : 3;
    im.Fill(bx + bw / 2 - eyeDx - 1, eyeY, 3, open, Safe(Grey(0), key));
    im.Fill(bx + bw / 2 + eyeDx - 1, eyeY, 3, open, Safe(Grey(0), key));
    // The arm swings one step a cel, inside a plate every cel fills, so no cel leaves a trace of
    // another behind.
    const int plateW = std::max(w / 6, 2), plateY = by + bh / 4, plateH = std::max(bh / 2, 4);
    im.Fill(bx + bw - 2, plateY, plateW, plateH, Safe(Ramp(hue, 6), key));
    const int armY = plateY + plateH - 3 - (cel % 4) * (plateH - 3) / 3;
    im.Fill(bx + bw - 2, armY, plateW, 3, Safe(Ramp(hue, 2), key));
    char number[12];
    std::snprintf(number, sizeof number, "%d", cel);
    im.Text(x0 + 2, y0 + 2, number, Safe(Ramp(kYellow, 6), key), 1, 1);
    if (demofont::TextWidth(file, 1) + 4 <= w && h >= 24)
        im.Text(x0 + 2, y0 + h - 10, file, Safe(Grey(1), key), 1, 1);
}

// 480 x 400 on the sheet's key, so every descriptor's cels lie inside it; cels laid out as the
// descriptor of the sheet's own number cuts them (the three sprite sets as their loaders cut them),
// the name in the corner no descriptor reaches.
void DrawSceneSheet(const SceneSheet& s) {
    Image im(480, 400, static_cast<uint8_t>(s.key));
    struct Row {
        int y, h, celW, cels;
    };
    std::vector<Row> rows;
    const std::string file = s.file;
    if (file == "MA01.BMP") {
        rows = {{0, 48, 96, 3}, {80, 80, 96, 3}, {160, 80, 96, 3}};
    } else if (file == "MA08.BMP") {
        for (int r = 0; r < 4; ++r) rows.push_back({64 * r, 64, 80, 4});
    } else if (file == "MA32.BMP") {
        for (int r = 0; r < 4; ++r) rows.push_back({80 * r, 80, 80, 4});
        rows.push_back({320, 80, 80, 1});
    } else {
        for (int y = s.celY % s.celH; y + s.celH <= 400; y += s.celH) rows.push_back({y, s.celH, s.celW, -1});
    }
    for (size_t r = 0; r < rows.size(); ++r) {
        const Row& row = rows[r];
        const int x0 = row.cels < 0 ? s.celX % row.celW : 0;
        const int cels = row.cels < 0 ? (480 - x0) / row.celW : row.cels;
        for (int c = 0; c < cels; ++c)
            DrawSpriteCel(im, x0 + c * row.celW, row.y, row.celW, row.h, static_cast<int>(r), c, s.file,
                          s.key);
    }
    im.Fill(400, 384, 80, 16, static_cast<uint8_t>(s.key));
    im.Label(401, 385, s.file, Safe(Grey(0), s.key), Safe(Ramp(kYellow, 6), s.key), 1);
    Save(im, s.file);
}

// ---- GMF.BMP --------------------------------------------------------------------------------------

// 640 x 480, the logo shown before the title menu. White (255) is the full-screen pictures' key, so the
// logo draws none: every pixel of it is its own.
void DrawLogo() {
    Image im(640, 480, Grey(0));
    for (int r = 0; r < 8; ++r) {
        const int size = 360 - 40 * r;
        im.Fill(320 - size / 2, 220 - size / 2, size, size,
                Ramp(static_cast<Hue>(kIndigo + (r % 3)), 1 + r % 6));
    }
    im.Frame(100, 40, 440, 360, 3, Ramp(kAmber, 5));
    im.Text(320 - demofont::TextWidth("DEMO", 8) / 2, 170, "DEMO", Ramp(kYellow, 6), 8, 8);
    im.Text(320 - demofont::TextWidth("A GAME OF OUR OWN", 3) / 2, 250, "A GAME OF OUR OWN", Ramp(kAmber, 6),
            3, 3);
    im.Label(16, 432, "GMF.BMP", Ramp(kYellow, 6), Ramp(kNavy, 1), 3);
    Save(im, "GMF.BMP");
}

// ---- the title menu -------------------------------------------------------------------------------

// 336 x 144, unkeyed: the box's top (rows 0-46), its bottom (rows 96-142) and the 16 x 16 side piece
// at (0, 63), the three cuts the title menu takes.
void DrawTitleFrame() {
    Image im(336, 144, Grey(1));
    const uint8_t panel = Ramp(kWine, 2), edge = Ramp(kAmber, 5);
    im.Fill(0, 0, 335, 47, panel);
    im.Frame(0, 0, 335, 47, 2, edge);
    im.Fill(16, 44, 304, 3, edge);
    im.Text(168 - demofont::TextWidth("TITLE MENU", 3) / 2, 10, "TITLE MENU", Ramp(kYellow, 6), 3, 3);
    im.Text(4, 36, "MENUE1.BMP", Ramp(kAmber, 6), 1, 1);
    im.Fill(0, 96, 335, 47, panel);
    im.Frame(0, 96, 335, 47, 2, edge);
    im.Fill(16, 96, 304, 3, edge);
    im.Text(168 - demofont::TextWidth("CHOOSE ONE", 2) / 2, 116, "CHOOSE ONE", Ramp(kAmber, 6), 2, 2);
    im.Fill(0, 63, 16, 16, panel);
    im.Fill(6, 63, 4, 16, edge);
    Save(im, "MENUE1.BMP");
}

// 540 x 192: eight tiles of 268 x 48 (the buttons are cut at 270, which the picture class rounds
// down), two a row: tile 0 the button at rest, tiles 1-7 its blink, bright and dim in turn.
void DrawTitleButton(const char* file, const char* caption, Hue hue) {
    Image im(540, 192, Grey(1));
    for (int t = 0; t < 8; ++t) {
        const int x = 268 * (t % 2), y = 48 * (t / 2);
        const bool lit = t % 2 == 1;
        const uint8_t face = t == 0 ? Ramp(hue, 2) : lit ? Ramp(hue, 6) : Ramp(hue, 3);
        const uint8_t ink = lit ? Grey(0) : Ramp(kYellow, 6);
        im.Fill(x, y, 268, 48, face);
        im.Frame(x, y, 268, 48, 2, Ramp(hue, lit ? 1 : 5));
        im.Text(x + 134 - demofont::TextWidth(caption, 3) / 2, y + 10, caption, ink, 3, 3);
        char tag[32];
        std::snprintf(tag, sizeof tag, "%s %d", file, t);
        im.Text(x + 6, y + 38, tag, ink, 1, 1);
    }
    Save(im, file);
}

// ---- FONT.BMP: the day-title card's glyph sheet -----------------------------------------------------

// 640 x 400, shown whole and grabbed as the play area: 13 cells of 80 x 30 whose top-left corners are
// the card's cell codes (x in 8-pixel columns): the digits 0-9, the two title glyphs and a blank.
void DrawDayTitleFont() {
    Image im(640, 400, Grey(1));
    const int cells[13][2] = {{0, 0},   {10, 0},  {20, 0}, {0, 30},  {10, 30}, {20, 30}, {0, 60},
                              {10, 60}, {20, 60}, {30, 0}, {30, 30}, {30, 60}, {40, 0}};
    const char* glyphs[13] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "/", "DAY", ""};
    for (int i = 0; i < 13; ++i) {
        const int x = cells[i][0] * 8, y = cells[i][1];
        im.Fill(x, y, 80, 30, Ramp(kNavy, 2));
        im.Frame(x, y, 80, 30, 1, Ramp(kSteel, 3));
        const int scale = i == 11 ? 2 : 3;
        im.Text(x + 40 - demofont::TextWidth(glyphs[i], scale) / 2, y + 4, glyphs[i], Ramp(kYellow, 6), scale,
                3);
    }
    im.Text(8, 120, "FONT.BMP", Ramp(kAmber, 6), 2, 2);
    im.Text(8, 144, "DAY TITLE GLYPHS", Ramp(kSteel, 6), 1, 1);
    Save(im, "FONT.BMP");
}

// ---- the slot screens and the title card ---------------------------------------------------------

// The slot screens' cels of moji.bmp, from (0, 80): the slot bar (192 x 32, shown at (224, 320) under
// the five slots' spots and the cancel spot) and six slot markers of 32 x 32 at (192 + 32i, 80).
void DrawSlotCels(Image& im) {
    const uint8_t bar = Ramp(kSlate, 2), edge = Ramp(kSteel, 6), cell = Ramp(kNavy, 1);
    im.Fill(0, 80, 192, 32, bar);
    im.Frame(0, 80, 192, 32, 1, edge);
    const char* numbers[6] = {"1", "2", "3", "4", "5", "X"};
    for (int i = 0; i < 6; ++i) {
        // Each spot's square, where the plates above it are lit by hovering.
        im.Fill(32 * i + 8, 86, 17, 19, cell);
        im.Frame(32 * i + 8, 86, 17, 19, 1, edge);
        im.Text(32 * i + 13, 90, numbers[i], Ramp(kYellow, 6), 1, 1);
    }
    for (int i = 0; i < 6; ++i) {
        const int x = 192 + 32 * i;
        im.Fill(x, 80, 32, 32, Ramp(kRose, 2 + i % 4));
        im.Frame(x + 6, 84, 20, 24, 2, Ramp(kYellow, 6));
    }
}

// 640 x 480: the card between the title menu and the game.
void DrawTitleCard() {
    Image im(640, 480, Ramp(kNavy, 1));
    for (int r = 0; r < 6; ++r)
        im.Frame(60 + 20 * r, 60 + 20 * r, 520 - 40 * r, 360 - 40 * r, 2, Ramp(kAmber, 1 + r));
    im.Text(320 - demofont::TextWidth("THE STORY", 6) / 2, 190, "THE STORY", Ramp(kYellow, 6), 6, 6);
    im.Text(320 - demofont::TextWidth("BEGINS", 4) / 2, 260, "BEGINS", Ramp(kAmber, 6), 4, 4);
    im.Label(16, 432, "TITLE.BMP", Ramp(kYellow, 6), Ramp(kNavy, 2), 3);
    Save(im, "TITLE.BMP");
}

// ---- the prologue and the walk sequence -----------------------------------------------------------

const char* const kProloguePictures[] = {
    "PRO.BMP",   "T01A.BMP", "OP01.BMP", "OP01D.BMP", "OP01C.BMP", "OP02.BMP",
    "OP02A.BMP", "OP05.BMP", "OP03.BMP", "OP03A.BMP", "OP07.BMP",  "OP07A.BMP",
    "OP07B.BMP", "OP09.BMP", "OP10.BMP", "OP10A.BMP", "OP11A.BMP", "OP300.BMP",
};
const SceneLayer kPrologueLayers[] = {{"OP01A.BMP", 106}, {"OP01B.BMP", 106}, {"FLASH_.BMP", 0}};

// A row of sprite cels of one size side by side from (x, y).
struct CelRow {
    int x, y, w, h, cels;
};
struct PrologueSheet {
    const char* file;
    int key;  // -1: unkeyed
    int w, h;
    CelRow rows[2];
};
// The sheets as the prologue's descriptors cut them (key 162, the animation loader's).
const PrologueSheet kPrologueSheets[] = {
    {"OP01D_AN.BMP", 162, 160, 64, {{0, 0, 80, 64, 2}, {}}},
    {"OP01C_AN.BMP", 162, 352, 112, {{0, 0, 176, 112, 2}, {}}},
    {"OP02_AN.BMP", 162, 240, 128, {{0, 0, 80, 128, 3}, {}}},
    {"OP02A_AN.BMP", 162, 576, 96, {{0, 0, 192, 96, 3}, {}}},
    {"OP03_AN.BMP", 162, 96, 48, {{0, 0, 32, 48, 3}, {}}},
    {"OP03A_AN.BMP", 162, 256, 48, {{0, 0, 64, 48, 2}, {128, 0, 64, 32, 2}}},
    {"OP07_AN.BMP", 162, 480, 64, {{0, 0, 160, 64, 3}, {}}},
    {"OP07A_AN.BMP", 162, 336, 64, {{0, 0, 112, 64, 3}, {}}},
    {"OP09_AN.BMP", 162, 336, 96, {{0, 0, 112, 96, 3}, {}}},
    {"OP10_AN.BMP", 162, 384, 112, {{0, 0, 128, 112, 3}, {}}},
    {"OP10A_AN.BMP", 162, 480, 144, {{0, 0, 160, 144, 3}, {}}},
    {"OP300_AN.BMP", 162, 480, 288, {{0, 0, 160, 144, 3}, {0, 144, 160, 144, 3}}},
    {"OP300_A2.BMP", 162, 352, 272, {{192, 128, 160, 144, 1}, {}}},
    // The OP05 animation: four unkeyed strips of the picture window's height, the last one wide.
    {"OP05_AN1.BMP", -1, 640, 304, {{0, 0, 128, 304, 3}, {384, 0, 256, 304, 1}}},
    {"OP05_AN2.BMP", -1, 256, 304, {{0, 0, 256, 304, 1}, {}}},
    // The walk sequence's walker: poses 0-3 in 64 x 80 tiles on index 63.
    {"SK1.BMP", 63, 256, 80, {{0, 0, 64, 80, 4}, {}}},
};

void DrawPrologueSheet(const PrologueSheet& s) {
    const int key = s.key < 0 ? 1 : s.key;
    Image im(s.w, s.h, s.key < 0 ? Ramp(NameHue(s.file), 1) : static_cast<uint8_t>(s.key));
    int row = 0;
    for (const CelRow& r : s.rows) {
        for (int c = 0; c < r.cels; ++c) {
            if (s.key < 0)
                im.Frame(r.x + c * r.w, r.y, r.w, r.h, 2, Ramp(NameHue(s.file), 5));
            DrawSpriteCel(im, r.x + c * r.w, r.y, r.w, r.h, row, c, s.file, key);
        }
        ++row;
    }
    Save(im, s.file);
}

void DrawProloguePictures() {
    // "PRO.BMP" and "T01A.BMP" are shown whole, before the frame stands; the others go into its
    // picture window, and the layers lie over the window from the screen's left edge.
    constexpr int kShownWhole = 2;
    int n = 0;
    for (const char* file : kProloguePictures) {
        DrawScenePicture(file, n, n >= kShownWhole);
        ++n;
    }
    n = 0;
    for (const SceneLayer& l : kPrologueLayers) DrawSceneLayer(l, n++, kWindowLeft);
    for (const PrologueSheet& s : kPrologueSheets) DrawPrologueSheet(s);
}

// ---- the gallery's picture scenes ----------------------------------------------------------------

// 640 x 400, shown whole: large blocks of a few plain colours, so a capture shows at once which
// picture a page holds and where a layer, a sprite or a cleared window lies over it. No pixel is
// white, the key of full-screen pictures.
void DrawGalleryRoom() {
    Image im(640, 400, Ramp(kLavender, 5));
    im.Fill(0, 260, 640, 140, Ramp(kCoffee, 3));  // the floor
    im.Fill(0, 256, 640, 4, Ramp(kCoffee, 1));
    im.Fill(360, 48, 176, 128, Ramp(kAzure, 6));  // a window onto the sky
    im.Frame(360, 48, 176, 128, 6, Ramp(kBrown, 2));
    im.Fill(444, 48, 8, 128, Ramp(kBrown, 2));
    im.Fill(80, 150, 200, 110, Ramp(kRose, 3));  // a sofa
    im.Fill(80, 130, 36, 130, Ramp(kRose, 2));
    im.Fill(244, 130, 36, 130, Ramp(kRose, 2));
    im.Fill(8, 8, 48, 240, Ramp(kOlive, 4));    // left of the picture window
    im.Fill(584, 8, 48, 240, Ramp(kOlive, 2));  // right of it
    im.Label(120, 290, "GP_ROOM.BMP", Grey(0), Ramp(kYellow, 6), 4);
    Save(im, "GP_ROOM.BMP");
}

// 640 x 400, shown whole: an evening street in colours none of GP_ROOM's blocks has.
void DrawGalleryDusk() {
    Image im(640, 400, Ramp(kWine, 2));
    for (int band = 0; band < 5; ++band) im.Fill(0, 30 * band, 640, 30, Ramp(kWine, 1 + band % 2));
    im.Fill(0, 240, 640, 160, Ramp(kNavy, 1));
    for (int k = 0; k < 5; ++k) {
        const int x = 70 + 100 * k, h = 70 + 20 * (k % 3);
        im.Fill(x, 240 - h, 70, h, Ramp(kSlate, 2));
        im.Fill(x + 20, 240 - h + 20, 14, 14, Ramp(kAmber, 5));  // a lit window
    }
    im.Fill(480, 30, 40, 40, Ramp(kYellow, 6));  // the moon
    im.Fill(8, 8, 48, 240, Ramp(kTeal, 3));
    im.Fill(584, 8, 48, 240, Ramp(kTeal, 5));
    im.Label(120, 290, "GP_DUSK.BMP", Grey(0), Ramp(kPeach, 6), 4);
    Save(im, "GP_DUSK.BMP");
}

// 320 x 112 on the cel key 162, the sheet of the animation files the gallery scripts load by name:
// row A (y 0) three cels of 80 x 48 as animation record 8 cuts them, row B (y 48) four cels of
// 64 x 64 for the inline descriptors. Every cel is one plain colour of its own with its number, so
// a capture tells which cel was drawn.
constexpr Hue kGalleryCelHues[7] = {kRed, kGreen, kBlue, kOrange, kCyan, kMagenta, kSkin};
void DrawGalleryCels() {
    Image im(320, 112, kCelKey);
    for (int c = 0; c < 3; ++c) {
        im.Fill(80 * c + 4, 4, 72, 40, Ramp(kGalleryCelHues[c], 4));
        char n[4];
        std::snprintf(n, sizeof n, "A%d", c);
        im.Text(80 * c + 8, 8, n, Grey(0), 2, 2);
    }
    for (int c = 0; c < 4; ++c) {
        im.Fill(64 * c + 6, 54, 52, 52, Ramp(kGalleryCelHues[3 + c], 4));
        char n[4];
        std::snprintf(n, sizeof n, "B%d", c);
        im.Text(64 * c + 10, 60, n, Grey(0), 2, 2);
    }
    im.Text(260, 100, "GP_CELS", Grey(0), 1, 1);
    Save(im, "GP_CELS.BMP");
}

void DrawGalleryPictures() {
    DrawGalleryRoom();
    DrawGalleryDusk();
    DrawGalleryCels();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: demo_pictures OUTDIR\n");
        return 2;
    }
    g_OutDir = argv[1];
    DrawMouse();
    for (const Character& ch : kCharacters) DrawCharacterSheet(ch);
    DrawOverview("map_b.BMP", "TOWN 1", kTown1Spots, 21, kSandy, kRed, true);
    DrawOverview("map2_s.bmp", "TOWN 2", kTown2Spots, 9, kMint, kIndigo, false);
    DrawTileSheet("map_data.BMP", {kGreen, kAzure, kRed, kSandy, kSlate, kNavy});
    DrawTileSheet("map_dat2.bmp", {kOlive, kTeal, kIndigo, kPeach, kCoffee, kWine});
    DrawFrame();
    DrawGlyphSheet();
    int n = 0;
    for (const char* file : kScenePictures) DrawScenePicture(file, n++);
    n = 0;
    for (const SceneLayer& l : kSceneLayers) DrawSceneLayer(l, n++);
    for (const SceneSheet& sh : kSceneSheets) DrawSceneSheet(sh);
    DrawLogo();
    DrawTitleFrame();
    DrawTitleButton("MENUE2.BMP", "NEW GAME", kBlue);
    DrawTitleButton("MENUE3.BMP", "LOAD GAME", kEmerald);
    DrawTitleButton("MENUE4.BMP", "GALLERY", kPurple);
    DrawTitleButton("MENUE5.BMP", "MUSIC ROOM", kTeal);
    DrawDayTitleFont();
    DrawTitleCard();
    DrawProloguePictures();
    DrawGalleryPictures();
    return g_Failed ? 1 : 0;
}
