// The demo's two towns on the headless host, through the real frame loop: walking in the first town,
// the town-map picker to its gate and the journey to the second town, the second town's places with
// their own ways (a greeting once, a tour, a ride that goes round twice, a companion, a tale from a file
// of its own, a photograph, the way back), and the first town's walks with a friend and a nurse.
// Captures are checked against the demo data: the map's tiles, the walker's sheet, the texts' extents
// and the place pictures. Two runs present the same frames.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "field/field.h"
#include "filemgr/filemgr.h"
#include "graphics/graphics.h"
#include "script/event_mode.h"
#include "script/schedule.h"
#include "script/script.h"
#include "scenes/scenes.h"
#include "shell/shell.h"
#include "shell/shell_calls.h"
#include "support/demo_images.h"
#include "support/headless_run.h"
#include "support/state_run.h"

namespace {

using demoimg::Image;

const std::string kDemo = std::string(VELUNOR_BIN_DIR) + "/demo";

// Where a run starts: the town, the walker, the story words 0 and 13. The child gets the parent's copy.
struct Start {
    int town = 1;
    uint8_t x = 114, y = 64;
    uint32_t word0 = 1;  // the day is under way: the day's script has sent the party out
    uint32_t word5 = 0;
    uint32_t word13 = 0;
};
Start g_Start;

// One line per presented frame: what the field, the event mode and the script are doing.
struct Frame {
    int index = 0, mode = 0, field = 0, event = 0, state = 0;
    int wx = 0, wy = 0, ox = 0, oy = 0, cellX = 0, cellY = 0, px = 0, py = 0;
    unsigned word0 = 0, word5 = 0, word13 = 0, text = 0;
    int area = 0, place = 0, walking = 0, party = 0, speed = 0, buttonsOff = 0, costume = 0, sequence = 0;
    int track = 0, hour = 0, minute = 0, counterA = 0;
    unsigned mainSize = 0;
    int cursor = 0;
};

std::vector<std::string>& Lines() {
    static std::vector<std::string> lines;
    return lines;
}

void RecordFrame() {
    char line[400];
    std::snprintf(line, sizeof line,
                  "%zu %d %d %d %d %d %d %u %u %u %u %d %d %x %x %x %x %d %d %d %d %d %d %d %d %d %d %d %d "
                  "%u %d",
                  Lines().size(), g_GameMode.load(), g_FieldState, g_EventModeState, g_ScriptState.load(),
                  g_WalkerPos.x, g_WalkerPos.y, g_ViewOrigin.x & 0xFFFF, unsigned{g_ViewOrigin.y},
                  unsigned{g_PlayerCell.x}, unsigned{g_PlayerCell.y}, g_PointerX.load(), g_PointerY.load(),
                  g_SaveBlock.StoryFlags[0], g_SaveBlock.StoryFlags[5], g_SaveBlock.StoryFlags[13],
                  g_TextNumber, g_CurrentArea, g_CurrentPlace, g_Walking != 0, g_WalkerFlags & 0x0FFF,
                  g_WalkSpeed, g_FieldButtonsOff, g_CostumeFlags, g_WalkSequenceState, g_CurrentTrack,
                  g_Calendar.Hour, g_Calendar.Minute, g_CounterA, g_ScriptFileSize, g_CursorVisible.load());
    Lines().push_back(line);
}

// Each change of what the script's steps wait for is also a log line: the modes by name, the text on
// show and the place.
void NoteState() {
    static std::string last;
    char line[160];
    std::snprintf(line, sizeof line, "state: mode %s field %s event %s text %04X place %d.",
                  staterun::Named(g_GameMode.load()), staterun::Named(g_FieldState),
                  staterun::Named(g_EventModeState), g_TextNumber, g_CurrentPlace);
    if (line != last) {
        last = line;
        host::Current().Log(line);
    }
}

Frame Parse(const std::string& s) {
    Frame f;
    std::sscanf(
        s.c_str(),
        "%d %d %d %d %d %d %d %d %d %d %d %d %d %x %x %x %x %d %d %d %d %d %d %d %d %d %d %d %d %u %d",
        &f.index, &f.mode, &f.field, &f.event, &f.state, &f.wx, &f.wy, &f.ox, &f.oy, &f.cellX, &f.cellY,
        &f.px, &f.py, &f.word0, &f.word5, &f.word13, &f.text, &f.area, &f.place, &f.walking, &f.party,
        &f.speed, &f.buttonsOff, &f.costume, &f.sequence, &f.track, &f.hour, &f.minute, &f.counterA,
        &f.mainSize, &f.cursor);
    return f;
}

// The game as the new game's script leaves it once the party is out, in the chosen town: the main
// file with the day's script behind it, the day's schedule and texts.
void EnterTown() {
    RestorePalette();  // captures the colours text is drawn in, as the logo scene does
    g_SaveBlock = {};
    g_SaveBlock.StoryFlags[0] = g_Start.word0;
    g_SaveBlock.StoryFlags[5] = g_Start.word5;
    g_SaveBlock.StoryFlags[13] = g_Start.word13;
    g_WalkerFlags = 1;
    g_WalkerPos = {g_Start.x, g_Start.y};
    g_Calendar = {4, 2, 10, 0, 1, 0xFFFF};
    LoadEventFile(g_Start.town == 2 ? "P_MAIN2.DAT" : "P_MAIN.DAT");
    OpAppendEventFile("P_402.DAT");
    LoadScheduleFile("P_SCHED.DAT");
    LoadMessageFile("P_MAIN.MSG");
    InvalidateDrawnOrigins();
    g_FieldState = kFieldSetUp;
    g_GameMode = kModeField;
}

struct TownRun : headless::Run {
    std::vector<Frame> at;  // by presented frame
    std::string Trace() const;
    // The first frame from `from` on that satisfies `p`, or -1.
    template <class P>
    int First(P p, int from = 0) const {
        for (int i = from; i < static_cast<int>(at.size()); ++i)
            if (p(at[i]))
                return i;
        return -1;
    }
};

// The frames where something the tests follow changed, for the failure messages.
std::string TownRun::Trace() const {
    std::string out;
    for (size_t i = 0; i < at.size(); ++i) {
        const Frame& f = at[i];
        if (i > 0) {
            const Frame& p = at[i - 1];
            if (f.mode == p.mode && f.field == p.field && f.event == p.event && f.state == p.state &&
                f.text == p.text && f.word0 == p.word0 && f.area == p.area && f.walking == p.walking &&
                f.sequence == p.sequence && f.party == p.party && f.word13 == p.word13)
                continue;
        }
        char line[240];
        std::snprintf(
            line, sizeof line,
            "%d: mode %d field %d event %d state %d at %d,%d origin %d,%d text %04X area %d place %d "
            "walking %d party %d speed %d off %d costume %d seq %d track %d %02d:%02d w0 %x w13 %x\n",
            f.index, f.mode, f.field, f.event, f.state, f.wx, f.wy, f.ox, f.oy, f.text, f.area, f.place,
            f.walking, f.party, f.speed, f.buttonsOff, f.costume, f.sequence, f.track, f.hour, f.minute,
            f.word0, f.word13);
        out += line;
    }
    return out;
}

TownRun RunTown(const Start& start, const std::string& input, int maxFrames) {
    g_Start = start;
    TownRun r;
    headless::RunInto(
        r, kDemo, input, maxFrames,
        [](const std::string&) {
            g_ShellCalls.SceneModeTick = EnterTown;
            g_ShellCalls.PresentShownPage = [] {
                RecordFrame();
                NoteState();
                PresentShownPage();
            };
        },
        [](const std::string& dir) {
            std::string out;
            for (const std::string& s : Lines()) out += s + "\n";
            proc::WriteFile(dir + "/at.txt", out);
        });
    for (const std::string& s : proc::Lines(proc::ReadFile(r.dir + "/at.txt"))) r.at.push_back(Parse(s));
    return r;
}

using headless::After;
using headless::When;

// A click at (x, y) f frames after the last wait met: the pointer there, the button down the next
// frame and up two frames later.
std::string Click(int f, int x, int y) {
    return After(f, "move " + std::to_string(x) + " " + std::to_string(y)) + After(f + 1, "down left") +
           After(f + 3, "up left");
}

// A click that only dismisses a text: in the field it is below the walking area and off the buttons.
std::string Dismiss(int f) {
    return Click(f, 300, 345);
}

std::string Png(int f, const char* name) {
    return After(f, std::string("png ") + name);
}

std::string Quit(int f) {
    return After(f, "key 1");
}

// What the steps wait for: the field walking (set up, or back from a place), the town-map picker
// open, a text on show.
const std::string kWalking = When("mode FieldModeTick field FieldTick");
const std::string kPickerOpen = When("field MapPickerInput");
std::string Showing(const char* text) {
    return When(std::string("text ") + text);
}

}  // namespace

namespace {

// The demo data the captures are held against: each town's tile sheet and map cells, read from the
// demo archive.
struct TownData {
    Image sheet[2];
    std::vector<uint16_t> cells[2];  // 50 rows of 80
    bool ok = false;
};

bool ReadMember(const char* name, std::vector<uint8_t>* out) {
    FilexHandle f;
    if (FilexOpen(name, &f, kOpenReadOnly) != kFileOk)
        return false;
    out->assign(static_cast<size_t>(f.size), 0);
    const bool read =
        FilexRead(&f, out->data(), static_cast<int>(out->size())) == static_cast<int>(out->size());
    FilexClose(&f);
    return read;
}

const TownData& Data() {
    static const TownData d = [] {
        TownData t;
        const std::string archive = kDemo + "/qor1.quv";
        t.ok = demoimg::ReadArchiveBmp(archive, "map_data.BMP", &t.sheet[0]) &&
               demoimg::ReadArchiveBmp(archive, "map_dat2.bmp", &t.sheet[1]);
        if (OpenArchive(archive.c_str()) != kFileOk)
            return TownData{};
        const char* maps[2] = {"qor1_1.map", "qor1_2.map"};
        for (int i = 0; i < 2; ++i) {
            std::vector<uint8_t> b;
            t.ok = t.ok && ReadMember(maps[i], &b) && b.size() >= 8000;
            for (size_t c = 0; t.ok && c < 4000; ++c)
                t.cells[i].push_back(uint16_t(b[2 * c] | b[2 * c + 1] << 8));
        }
        CloseArchive(archive.c_str());
        return t;
    }();
    return d;
}

Image Capture(const TownRun& r, const char* name) {
    Image im;
    EXPECT_TRUE(demoimg::ReadPng(r.dir + "/" + name + ".png", &im)) << name;
    return im;
}

struct Box {
    int l, t, r, b;
    bool Meets(int x, int y, int w, int h) const { return x < r && l < x + w && y < b && t < y + h; }
};

// What covers the window besides the map: the walker's marker with its companions' trail, and the cursor.
std::vector<Box> Overlays(const Frame& f) {
    return {{f.cellX * 8 - 48, f.cellY * 8 - 48, f.cellX * 8 + 72, f.cellY * 8 + 80},
            {f.px, f.py, f.px + 20, f.py + 20}};
}

// The window's cells that do not show their map tile in the capture, out of the 608 it holds, overlays
// left aside; `checked` counts the cells compared.
int MapMismatches(const Image& shot, int town, const Frame& f, int* checked) {
    const TownData& d = Data();
    const Image& sheet = d.sheet[town - 1];
    const int perRow = sheet.width / 16;
    const std::vector<Box> skip = Overlays(f);
    int bad = 0;
    *checked = 0;
    for (int r = 0; r < 19; ++r)
        for (int c = 0; c < 32; ++c) {
            const int x = 64 + 16 * c, y = 16 * r;
            bool covered = false;
            for (const Box& b : skip) covered |= b.Meets(x, y, 16, 16);
            if (covered)
                continue;
            ++*checked;
            const int tile = d.cells[town - 1][(f.oy + r) * 80 + f.ox + c] & 0x3FF;
            const int sx = tile % perRow * 16, sy = tile / perRow * 16;
            bool same = true;
            for (int ty = 0; ty < 16 && same; ++ty)
                for (int tx = 0; tx < 16 && same; ++tx)
                    same = shot.At(x + tx, y + ty) == sheet.At(sx + tx, sy + ty);
            bad += !same;
        }
    return bad;
}

// The colours of a character sheet's drawn pixels (its white background left out).
std::set<uint8_t> SheetColours(const char* name) {
    Image im;
    EXPECT_TRUE(demoimg::ReadArchiveBmp(kDemo + "/qor1.quv", name, &im)) << name;
    std::set<uint8_t> s(im.indexes.begin(), im.indexes.end());
    s.erase(255);
    return s;
}

// How many pixels of the walker's marker box in the capture have a colour of `only`.
int MarkerPixelsIn(const Image& shot, const Frame& f, const std::set<uint8_t>& only) {
    int n = 0;
    for (int y = f.cellY * 8; y < f.cellY * 8 + 32; ++y)
        for (int x = f.cellX * 8; x < f.cellX * 8 + 24; ++x) n += only.count(shot.At(x, y));
    return n;
}

// Pixels of the picture window that differ from the place picture where it is not transparent.
int PictureMismatches(const Image& shot, const char* picture, const Frame& f, int* checked) {
    Image pic;
    EXPECT_TRUE(demoimg::ReadArchiveBmp(kDemo + "/qor1.quv", picture, &pic)) << picture;
    const Box cursor{f.px, f.py, f.px + 20, f.py + 20};
    int bad = 0;
    *checked = 0;
    for (int y = 0; y < 304 && y < pic.height; ++y)
        for (int x = 64; x < 576 && x < pic.width; ++x) {
            if (pic.At(x, y) == 255 || cursor.Meets(x, y, 1, 1))
                continue;
            ++*checked;
            bad += shot.At(x, y) != pic.At(x, y);
        }
    return bad;
}

// Text ink (palette index 255's colour) in a box of the message window.
int Ink(const Image& shot, int l, int r, int line = 324) {
    const uint32_t ink = shot.Colour(255);
    int n = 0;
    for (int y = line; y < line + 18; ++y)
        for (int x = l; x < r; ++x) n += shot.Rgb(x, y) == ink;
    return n;
}

// A text of `chars` double-byte characters on the window's first line: ink along its whole run and
// none behind it. Texts with a speaker start behind the name plate.
void ExpectTextRun(const Image& shot, int chars, bool plate, const char* what) {
    const int from = plate ? 200 : 104, to = from + 16 * chars;
    EXPECT_GT(Ink(shot, from, from + 16), 0) << what << ": its first character";
    EXPECT_GT(Ink(shot, to - 16, to), 0) << what << ": its last character";
    EXPECT_EQ(Ink(shot, to, 546), 0) << what << ": nothing behind it";
    if (plate)
        EXPECT_GT(Ink(shot, 104, 184), 0) << what << ": the name plate";
    else
        EXPECT_EQ(Ink(shot, 96, 104), 0) << what;
}

bool Has(const TownRun& r, const char* what) {
    return r.log.find(what) != std::string::npos;
}

}  // namespace

namespace {

// The first town: a short drag, the picker to the town gate (place 20), its line, the gatekeeper, the
// walk across the country; then the second town's field and the picker to the friend's apartment
// (place 3), which greets the party once before its own line.
std::string RoadScript() {
    std::string in = kWalking + Png(28, "town1") + After(30, "move 420 168") + After(31, "down left") +
                     After(42, "up left") + Click(58, 620, 340);
    in += kPickerOpen + Png(12, "picker") + Click(17, 500, 180);
    in += Showing("0114") + Png(162, "gate") + Dismiss(182) + Showing("0210") + Png(107, "keeper") +
          Dismiss(117) + Showing("0211") + Png(107, "country") + Dismiss(117) + Png(377, "journey");
    in += kWalking + Png(40, "town2") + Click(60, 620, 340) + kPickerOpen + Click(17, 360, 45);
    in += Showing("0220") + Png(82, "greeting") + Dismiss(102) + Showing("0123") + Png(77, "apartment") +
          Dismiss(97);
    in += kWalking + Quit(95);
    return in;
}

TownRun RunRoad() {
    return RunTown(Start{}, RoadScript(), 2000);
}

}  // namespace

TEST(TownRun, TheGateLeadsAcrossTheCountryToTheSecondTownWhereTheFriendGreetsOnce) {
    ASSERT_TRUE(Data().ok);
    const TownRun r = RunRoad();
    ASSERT_EQ(r.exitCode, 0) << r.log;
    SCOPED_TRACE(r.Trace());
    EXPECT_FALSE(Has(r, "script error")) << r.log;
    EXPECT_FALSE(Has(r, "not found")) << r.log;
    // The first town's field, then a drag to the right.
    ASSERT_GT(r.at.size(), 1800u);
    const int dragged = r.First([](const Frame& f) { return f.mode == 1 && f.wx > 114; });
    ASSERT_GE(dragged, 0);
    // The gate's line, the gatekeeper (whose words change the gate's plate), then the country.
    const int gate = r.First([](const Frame& f) { return f.area == 20 && f.text == 0x0114; }, dragged);
    ASSERT_GE(gate, 0);
    EXPECT_EQ(r.at[gate].minute, 10) << "ten minutes on at the gate";
    const int keeper = r.First([](const Frame& f) { return f.text == 0x0210; }, gate);
    ASSERT_GE(keeper, 0);
    const int country = r.First([](const Frame& f) { return f.state == 9 && f.text == 0x0211; }, keeper);
    ASSERT_GE(country, 0);
    EXPECT_EQ(r.at[country].word5 & 1, 1u);
    const int scroll = r.First([](const Frame& f) { return f.sequence == 3; }, country);
    ASSERT_GE(scroll, 0) << "the window did not scroll across the country";
    // The second town: its map, the party on its northern road, its own music.
    const int town2 = r.First([](const Frame& f) { return f.mode == 1 && f.field == 1; }, scroll);
    ASSERT_GE(town2, 0);
    const Frame& t2 = r.at[town2];
    EXPECT_EQ(t2.word0 & 0x2002u, 0x2002u);
    EXPECT_EQ(t2.wx, 88);
    EXPECT_EQ(t2.wy, 33);
    EXPECT_EQ(t2.track, 10) << "the second town's music";
    EXPECT_EQ(r.First([](const Frame& f) { return f.state == 9; }, town2), -1);
    // The apartment: the greeting, once (its story bit is gone), then the place's own line.
    const int greeting = r.First([](const Frame& f) { return f.area == 3 && f.text == 0x0220; }, town2);
    ASSERT_GE(greeting, 0);
    EXPECT_EQ(r.at[greeting].word0 & 0x2000u, 0u);
    const int line = r.First([](const Frame& f) { return f.text == 0x0123; }, greeting);
    ASSERT_GE(line, 0);
    EXPECT_GE(r.First([](const Frame& f) { return f.mode == 1 && f.wy == 26; }, line), 0)
        << "stepped out of the apartment's door";

    // The captures, held against the demo data.
    struct Shot {
        const char* name;
        int town;
    } maps[] = {{"town1", 1}, {"town2", 2}};
    const std::set<uint8_t> player = SheetColours("c_sin.BMP");
    for (const Shot& s : maps) {
        SCOPED_TRACE(s.name);
        const Image shot = Capture(r, s.name);
        ASSERT_EQ(shot.width, 640);
        const Frame& f = r.at[s.name == std::string("town1") ? 30 : 1420];
        ASSERT_EQ(f.mode, 1);
        int checked = 0;
        EXPECT_EQ(MapMismatches(shot, s.town, f, &checked), 0);
        EXPECT_GT(checked, 500);
        EXPECT_GT(MarkerPixelsIn(shot, f, player), 40) << "the player's marker";
    }
    EXPECT_NE(Capture(r, "town1").indexes, Capture(r, "picker").indexes);
    int checked = 0;
    const Image gateShot = Capture(r, "gate");
    EXPECT_EQ(PictureMismatches(gateShot, "H25.BMP", r.at[380], &checked), 0) << "the gate's picture";
    EXPECT_GT(checked, 10000);
    ExpectTextRun(gateShot, 6, false, "這裡是南門。");
    ExpectTextRun(Capture(r, "keeper"), 15, true, "守門人：往東走就是另一個城鎮。");
    ExpectTextRun(Capture(r, "greeting"), 15, true, "你終於來了！歡迎來到這個城鎮。");
    ExpectTextRun(Capture(r, "apartment"), 6, false, "這裡是公寓。");
    EXPECT_NE(Capture(r, "country").indexes, Capture(r, "journey").indexes) << "the country went by";
}

TEST(TownRun, TwoRunsPresentTheSameFrames) {
    const TownRun a = RunRoad();
    const TownRun b = RunRoad();
    ASSERT_EQ(a.exitCode, 0) << a.log;
    ASSERT_EQ(b.exitCode, 0) << b.log;
    ASSERT_GT(a.frames.size(), 1800u);
    EXPECT_EQ(a.frames, b.frames);
    EXPECT_EQ(a.log, b.log);
}

namespace {

// Visits by the picker, from the field's first walking frame: for each place the picker, its hot
// spot, then text dismissals through its stretch, a visit every `every` frames. (The picker opens three
// or four frames after its click as the field's steps fall, so a wait for each would move the frames.)
std::string Visits(const std::vector<std::pair<int, int>>& spots, int first, int every, int dismissals) {
    std::string in = kWalking;
    int b = first;
    for (const auto& [x, y] : spots) {
        in += Click(b, 620, 340) + Click(b + 20, x, y);
        for (int k = 0; k < dismissals; ++k) in += Dismiss(b + 100 + 40 * k);
        b += every;
    }
    return in;
}

int FirstText(const TownRun& r, unsigned text, int from = 0) {
    return r.First([text](const Frame& f) { return f.text == text; }, from);
}

}  // namespace

// Below the park: the park twice (the tour's first and second stops), the shop (a friend joins), the tea
// shop (the tale from its own file, the day's script put back behind the main file) and the friend's
// house (a photograph of the first town's clock tower).
TEST(TownRun, TheSecondTownsPlacesTourJoinTellAndShow) {
    ASSERT_TRUE(Data().ok);
    Start s;
    s.town = 2;
    s.x = 133;
    s.y = 24;
    s.word0 = 3;
    std::string in = Visits({{500, 40}, {500, 40}, {520, 110}, {500, 200}, {500, 255}}, 38, 600, 12);
    in += Png(2698, "photo") + Quit(3038);
    const TownRun r = RunTown(s, in, 3400);
    ASSERT_EQ(r.exitCode, 0) << r.log;
    SCOPED_TRACE(r.Trace());
    EXPECT_FALSE(Has(r, "script error")) << r.log;
    // The tour: the first stop, then the second, counted by the day's counter.
    const int stop1 = FirstText(r, 0x0201);
    ASSERT_GE(stop1, 0);
    EXPECT_EQ(r.at[stop1].area, 5);
    const int stop2 = FirstText(r, 0x0230, stop1);
    ASSERT_GE(stop2, 0);
    EXPECT_EQ(r.at[stop2].counterA, 2);
    // The shop: a friend joins, and the field shows the party of two.
    const int join = FirstText(r, 0x0224, stop2);
    ASSERT_GE(join, 0);
    const int out = r.First([](const Frame& f) { return f.mode == 1 && f.field == 1; }, join);
    ASSERT_GE(out, 0);
    EXPECT_EQ(r.at[out].party, 5);
    EXPECT_EQ(r.at[out].word13 & 4, 4u);
    // The tea shop: the tale's two lines from its own file behind the main file; afterwards the day's
    // script is back there and the main file keeps its size.
    const int tale = FirstText(r, 0x0228, out);
    ASSERT_GE(tale, 0);
    ASSERT_GE(FirstText(r, 0x0229, tale), 0);
    EXPECT_TRUE(Has(r, "TW_TALE.DAT")) << r.log;
    const size_t told = r.log.find("TW_TALE.DAT");
    EXPECT_NE(r.log.find("P_402.DAT", told), std::string::npos) << "the day's script was not put back";
    const int afterTale = r.First([](const Frame& f) { return f.mode == 1; }, tale);
    ASSERT_GE(afterTale, 0);
    EXPECT_EQ(r.at[afterTale].word13 & 0x4000u, 0u);
    for (const Frame& f : r.at) EXPECT_EQ(f.mainSize, 2048u) << "frame " << f.index;
    // The friend's house: the photograph of the first town's clock tower fills the picture window.
    const int photo = FirstText(r, 0x0226, afterTale);
    ASSERT_GE(photo, 0);
    ASSERT_LE(photo, 2700);
    EXPECT_EQ(r.at[2700].text, 0x0226u);
    int checked = 0;
    EXPECT_EQ(PictureMismatches(Capture(r, "photo"), "H18.BMP", r.at[2700], &checked), 0);
    EXPECT_GT(checked, 10000);
    EXPECT_EQ(r.at.back().mode, 1);
}

// Beside the amusement park: the wheel goes round twice, a line each round; then the airport and the way
// back to the first town across the country.
TEST(TownRun, TheSecondTownsWheelGoesRoundTwiceAndTheAirportLeadsBack) {
    ASSERT_TRUE(Data().ok);
    Start s;
    s.town = 2;
    s.x = 19;
    s.y = 36;
    s.word0 = 3;
    std::string in = Visits({{170, 50}, {130, 285}}, 38, 700, 14);
    in += Png(1798, "back") + Quit(1818);
    const TownRun r = RunTown(s, in, 2000);
    ASSERT_EQ(r.exitCode, 0) << r.log;
    SCOPED_TRACE(r.Trace());
    EXPECT_FALSE(Has(r, "script error")) << r.log;
    const int round1 = FirstText(r, 0x0221);
    ASSERT_GE(round1, 0);
    EXPECT_EQ(r.at[round1].area, 0);
    const int round2 = FirstText(r, 0x0222, round1);
    ASSERT_GE(round2, 0);
    EXPECT_EQ(FirstText(r, 0x0221, round2), -1) << "a third round";
    const int out = r.First([](const Frame& f) { return f.mode == 1; }, round2);
    ASSERT_GE(out, 0);
    EXPECT_EQ(r.at[out].word13 & 2, 0u);
    // The airport: its line, the way back, the window scrolled across the joined map, the first town.
    const int leave = FirstText(r, 0x0223, out);
    ASSERT_GE(leave, 0);
    const int scroll = r.First([](const Frame& f) { return f.sequence == 3; }, leave);
    ASSERT_GE(scroll, 0);
    ASSERT_GE(r.First([](const Frame& f) { return f.sequence == 4; }, scroll), 0) << "the walker walked out";
    const int back = r.First([](const Frame& f) { return f.mode == 1 && f.field == 1; }, scroll);
    ASSERT_GE(back, 0);
    ASSERT_LE(back, 1800);
    EXPECT_EQ(r.at[back].word0 & 2, 0u);
    EXPECT_EQ(r.at[back].wx, 144);
    EXPECT_EQ(r.at[back].wy, 60);
    int checked = 0;
    EXPECT_EQ(MapMismatches(Capture(r, "back"), 1, r.at[1800], &checked), 0) << "the first town's map";
    EXPECT_GT(checked, 500);
}

// The first town: the garden's friend walks the party to the market in a new coat at a quick pace with
// the buttons and the cursor off; the hospital's stroll ends with the field taking over where it stopped; the
// dock and the clock tower share one way out, each with a line of its own.
TEST(TownRun, TheFirstTownsFriendAndNurseWalkThePartyAndTheHarbourSharesAWayOut) {
    ASSERT_TRUE(Data().ok);
    std::string in = Visits({{440, 60}, {400, 150}, {535, 90}, {545, 15}}, 38, 900, 19);
    in += Png(588, "friend") + Png(680, "market") + Quit(3638);
    const TownRun r = RunTown(Start{}, in, 3700);
    ASSERT_EQ(r.exitCode, 0) << r.log;
    SCOPED_TRACE(r.Trace());
    EXPECT_FALSE(Has(r, "script error")) << r.log;
    // The garden's walk: a party of two, the friend's new coat, the quick pace, the buttons off.
    const int walk = r.First([](const Frame& f) { return f.state == 3; });
    ASSERT_GE(walk, 0);
    ASSERT_LE(walk, 590);
    const Frame& w = r.at[590];
    EXPECT_EQ(w.state, 3);
    EXPECT_EQ(w.party, 3);
    EXPECT_EQ(w.costume, 2);
    EXPECT_EQ(w.speed, 2);
    EXPECT_EQ(w.buttonsOff, 1);
    EXPECT_EQ(w.cursor, 0) << "the walk's field shows no cursor";
    std::set<uint8_t> coat = SheetColours("c_qor.BMP");
    for (uint8_t c : SheetColours("c_sin.BMP")) coat.erase(c);
    ASSERT_FALSE(coat.empty());
    EXPECT_GT(MarkerPixelsIn(Capture(r, "friend"), w, coat), 20) << "the marker is not in the friend's coat";
    // At the market's door its own stretch runs: its picture and its line, then the usual ways again.
    const int market = FirstText(r, 0x0109, walk);
    ASSERT_GE(market, 0);
    ASSERT_LE(market, 682);
    EXPECT_EQ(r.at[market].area, 9);
    EXPECT_EQ(r.at[market].party, 1);
    EXPECT_EQ(r.at[market].speed, 5);
    EXPECT_EQ(r.at[market].buttonsOff, 0);
    EXPECT_EQ(r.at[market].costume, 0);
    int checked = 0;
    EXPECT_EQ(PictureMismatches(Capture(r, "market"), "H38.BMP", r.at[682], &checked), 0);
    EXPECT_GT(checked, 10000);
    // The hospital: two walks, then the field at its walking state with no new set-up.
    const int stroll = r.First([](const Frame& f) { return f.area == 16 && f.state == 4; }, market);
    ASSERT_GE(stroll, 0);
    const int leg2 = r.First([](const Frame& f) { return f.state == 4 && f.wx == 87 && f.wy == 64; }, stroll);
    ASSERT_GE(leg2, 0) << "the second walk did not start where the first ended";
    const int field = r.First([](const Frame& f) { return f.mode == 1; }, leg2);
    ASSERT_GE(field, 0);
    EXPECT_EQ(r.at[field].field, 1) << "the field was set up again";
    EXPECT_EQ(r.at[field].speed, 5);
    EXPECT_EQ(r.at[field].cursor, 1);
    // The harbour: each place's line, then its own extra line.
    const int dock = FirstText(r, 0x010A, field);
    ASSERT_GE(dock, 0);
    ASSERT_GE(FirstText(r, 0x0216, dock), 0);
    const int tower = FirstText(r, 0x010B, dock);
    ASSERT_GE(tower, 0);
    ASSERT_GE(FirstText(r, 0x0217, tower), 0);
    EXPECT_EQ(FirstText(r, 0x0216, tower), -1);
    EXPECT_EQ(r.at.back().mode, 1);
}

// Once the gatekeeper has spoken (story word 5, bit 0), the gate's line leads straight to the country.
TEST(TownRun, TheGatekeeperSpeaksOnlyTheFirstTime) {
    Start s;
    s.word5 = 1;
    const TownRun r = RunTown(s,
                              kWalking + Click(58, 620, 340) + kPickerOpen + Click(17, 500, 180) +
                                  Showing("0114") + Dismiss(178) + Showing("0211") + Quit(157),
                              700);
    ASSERT_EQ(r.exitCode, 0) << r.log;
    SCOPED_TRACE(r.Trace());
    const int gate = FirstText(r, 0x0114);
    ASSERT_GE(gate, 0);
    EXPECT_EQ(FirstText(r, 0x0210), -1) << "the gatekeeper spoke again";
    EXPECT_GE(r.First([](const Frame& f) { return f.state == 9 && f.text == 0x0211; }, gate), 0);
}

// Either town's main file lies in front of the day's script, which is assembled for one offset behind
// it: both are the same size, so the day's jumps by offset land the same in either town.
TEST(TownRun, BothMainFilesAreOneSize) {
    const std::string archive = kDemo + "/qor1.quv";
    ASSERT_EQ(OpenArchive(archive.c_str()), kFileOk);
    std::vector<uint8_t> one, two;
    EXPECT_TRUE(ReadMember("P_MAIN.DAT", &one));
    EXPECT_TRUE(ReadMember("P_MAIN2.DAT", &two));
    CloseArchive(archive.c_str());
    EXPECT_FALSE(one.empty());
    EXPECT_EQ(one.size(), two.size());
}
