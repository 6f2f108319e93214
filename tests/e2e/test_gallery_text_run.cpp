// The gallery's scenes of texts, waits and control (portraits 0-4) and the endings' replay, each from
// the title menu (the unlock file's bit 0 set) into the gallery, replayed to its end and back. The
// child records every change of the state a player's screen follows (gallery and script state, the
// text being typed and the typewriter's state, the shown page, story-flag words 9 and 14, the
// selector) with the frame it was presented in, and ends the run a few frames after the replay came
// back. A second run with the same input writes PNG captures at the frames the first one recorded and
// must present the same frames. The captures are checked against the demo data: the pictures' pixels,
// the texts' glyph cells as the message file lays them out, the text colour.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "filemgr/filemgr.h"
#include "graphics/graphics.h"
#include "scenes/gallery.h"
#include "script/script.h"
#include "scenes/scenes.h"
#include "shell/shell.h"
#include "support/demo_images.h"
#include "support/headless_run.h"
#include "support/state_run.h"

namespace {

using demoimg::Image;

const std::string kDemo = std::string(VELUNOR_BIN_DIR) + "/demo";
const std::string kArchive = kDemo + "/qor1.quv";

// ---- the child's recorder ---------------------------------------------------------------------------

struct Snap {
    int frame = 0;
    int gallery = 0, script = 0, text = 0, message = 0, shown = 0;
    uint32_t word9 = 0, word14 = 0, selector = 0;
    bool SameState(const Snap& o) const {
        return gallery == o.gallery && script == o.script && text == o.text && message == o.message &&
               shown == o.shown && word9 == o.word9 && word14 == o.word14 && selector == o.selector;
    }
};

std::string g_RecordPath;
int g_Frame = 0;
bool g_Recorded = false, g_Replayed = false;
int g_EndIn = -1;
Snap g_Last;
void (*g_Present)() = nullptr;

constexpr int kGalleryScriptState = 4;
constexpr int kFramesAfterReturn = 40;

void RecordFrame() {
    Snap s;
    s.frame = g_Frame;
    s.gallery = g_GalleryState;
    s.script = static_cast<int>(g_ScriptState);
    s.text = static_cast<int>(g_TextNumber);
    s.message = static_cast<int>(g_MessageState);
    s.shown = g_ShownPage;
    s.word9 = g_SaveBlock.StoryFlags[9];
    s.word14 = g_SaveBlock.StoryFlags[14];
    s.selector = static_cast<uint32_t>(g_ScriptVars[7]);
    if (!g_Recorded || !s.SameState(g_Last)) {
        if (FILE* f = std::fopen(g_RecordPath.c_str(), "a")) {
            std::fprintf(f, "%d %d %d %d %d %d %u %u %u\n", s.frame, s.gallery, s.script, s.text, s.message,
                         s.shown, s.word9, s.word14, s.selector);
            std::fclose(f);
        }
        g_Last = s;
        g_Recorded = true;
    }
    // Once the replay has handed back to the gallery, a few more frames, then Esc.
    if (s.gallery == kGalleryScriptState)
        g_Replayed = true;
    else if (g_Replayed && g_EndIn < 0)
        g_EndIn = kFramesAfterReturn;
    if (g_EndIn > 0 && --g_EndIn == 0)
        g_KeyTable[1] = 1;
}

// Each change of the gallery's state is a log line, for the input script's waits.
void NoteGalleryState() {
    static int32_t last = -1;
    if (g_GalleryState != last) {
        last = g_GalleryState;
        host::Current().Log(std::string("state: gallery ") + staterun::Named(g_GalleryState) + ".");
    }
}

void PresentAndRecord() {
    RecordFrame();
    NoteGalleryState();
    ++g_Frame;
    g_Present();
}

// ---- runs -------------------------------------------------------------------------------------------

struct GalleryRun {
    headless::Run run;
    std::string game;
    std::vector<Snap> snaps;
};

// The title's gallery item, the gallery menu's item, a portrait (or none for the endings); then the
// pointer rests where nothing is and a short click every 40 frames ends whatever waits for one.
struct Pick {
    int menuY;           // the gallery menu item: 152 the portraits, 172 the endings
    int portraitX = -1;  // the portrait's hot spot, or -1
    int portraitY = -1;
};

// Each step waits for the state it needs: the title menu, the gallery's menu, the portraits (or the
// ending's script under way); the clicks are timed from the last.
std::string BaseInput(const Pick& p) {
    using headless::After;
    using headless::When;
    std::string s = When(headless::SceneReached(kSceneTitleMenuInput)) + After(20, "move 300 60") +
                    After(25, "move 430 226") + After(30, "down left") + After(32, "up left") +
                    When("gallery GalleryMenuInput") + After(12, "move 320 " + std::to_string(p.menuY)) +
                    After(17, "down left") + After(19, "up left");
    int rest = 18;
    if (p.portraitX >= 0) {
        s += When("gallery GalleryPortraitInput") +
             After(18, "move " + std::to_string(p.portraitX) + " " + std::to_string(p.portraitY)) +
             After(38, "down left") + After(40, "up left");
        rest = 48;
    } else {
        s += When("gallery GalleryRunScript");
    }
    s += After(rest, "move 600 20");
    for (int f = 78; f < 2678; f += 40) s += After(f, "down left") + After(f + 1, "up left");
    return s;
}

void RunGallery(GalleryRun& r, const std::string& input) {
    r.game = r.run.folder.path() + "/game";
    std::filesystem::create_directories(r.game);
    std::filesystem::copy_file(kArchive, r.game + "/qor1.quv");
    proc::WriteFile(r.game + "/FLAG0", std::string(1, '\x01'));
    r.run.timeoutSeconds = 300;
    headless::RunInto(r.run, r.game, input, 3000, [](const std::string& dir) {
        g_RecordPath = dir + "/record.txt";
        g_Present = g_ShellCalls.PresentShownPage;
        g_ShellCalls.PresentShownPage = PresentAndRecord;
        g_ShellCalls.SceneModeTick = [] {
            SceneModeTick();
            headless::NoteSceneMode();
        };
    });
    for (const std::string& line : proc::Lines(proc::ReadFile(r.run.dir + "/record.txt"))) {
        Snap s;
        if (std::sscanf(line.c_str(), "%d %d %d %d %d %d %u %u %u", &s.frame, &s.gallery, &s.script, &s.text,
                        &s.message, &s.shown, &s.word9, &s.word14, &s.selector) == 9)
            r.snaps.push_back(s);
    }
}

// A text typed to its end: the typewriter waits for the click (state 4) or for its timed close (7).
struct Typed {
    int text, frame;
    uint32_t selector;
};

std::vector<Typed> TypedTexts(const std::vector<Snap>& snaps) {
    std::vector<Typed> out;
    for (size_t i = 0; i < snaps.size(); ++i) {
        const Snap& s = snaps[i];
        const bool done = s.text != 0 && (s.message == 4 || s.message == 7);
        const bool before =
            i > 0 && snaps[i - 1].text == s.text && (snaps[i - 1].message == 4 || snaps[i - 1].message == 7);
        if (done && !before)
            out.push_back({s.text, s.frame, s.selector});
    }
    return out;
}

// The first frame at which `pred` holds, or -1.
int FirstFrame(const std::vector<Snap>& snaps, const std::function<bool(const Snap&)>& pred, int from = 0) {
    for (const Snap& s : snaps)
        if (s.frame >= from && pred(s))
            return s.frame;
    return -1;
}

// The state at a frame: the last change at or before it.
Snap At(const std::vector<Snap>& snaps, int frame) {
    Snap out;
    for (const Snap& s : snaps)
        if (s.frame <= frame)
            out = s;
    return out;
}

int Microseconds(const std::string& frameLine) {
    int index = 0;
    long long us = 0;
    std::sscanf(frameLine.c_str(), "%d %lld", &index, &us);
    return static_cast<int>(us);
}

std::string Hash(const std::string& frameLine) {
    return frameLine.substr(frameLine.rfind(' ') + 1);
}

// ---- the demo data ----------------------------------------------------------------------------------

// The first line of message entry n of GR_TEXT.MSG, after its speaker digit, as the archive holds it.
std::string MessageLine(int n) {
    if (OpenArchive(kArchive.c_str()) != kFileOk)
        return {};
    std::string file;
    FilexHandle f;
    if (FilexOpen("GR_TEXT.MSG", &f, kOpenReadOnly) == kFileOk) {
        file.resize(static_cast<size_t>(f.size));
        const int got = FilexRead(&f, file.data(), static_cast<int>(file.size()));
        file.resize(got > 0 ? static_cast<size_t>(got) : 0);
        FilexClose(&f);
    }
    CloseArchive(kArchive.c_str());
    char key[8];
    std::snprintf(key, sizeof key, "$%04X", n);
    const size_t at = file.find(key);
    if (at == std::string::npos)
        return {};
    const size_t start = at + 5 + 2 + 1;  // the key, CR LF, the speaker digit
    const size_t end = file.find_first_of("\r%", start);
    return file.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// Each character's cell on the line: 16 pixels for a double-byte character, 8 for a single byte.
std::vector<int> CellWidths(const std::string& line) {
    std::vector<int> w;
    for (size_t i = 0; i < line.size(); ++i) {
        if (static_cast<uint8_t>(line[i]) > 0x7F) {
            w.push_back(16);
            ++i;
        } else {
            w.push_back(8);
        }
    }
    return w;
}

Image Shot(const GalleryRun& r, const std::string& name) {
    Image im;
    EXPECT_TRUE(demoimg::ReadPng(r.run.dir + "/" + name + ".png", &im)) << name;
    return im;
}

Image Bmp(const char* member) {
    Image im;
    EXPECT_TRUE(demoimg::ReadArchiveBmp(kArchive, member, &im)) << member;
    return im;
}

constexpr int kLineY = 324, kLineH = 18, kLineX = 104;
constexpr int kAreaLeft = 96, kAreaRight = 546;  // the message window's cleared area
constexpr uint8_t kTextIndex = 255, kBackIndex = 0;

// Pixels of a block drawn over what was there before: not black, or, over a picture, not the
// picture's own.
int InkIn(const Image& im, int x0, int y0, int w, int h, const Image* under = nullptr) {
    int n = 0;
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x)
            n += (under ? im.Rgb(x, y) != under->Rgb(x, y) : im.At(x, y) != kBackIndex) ? 1 : 0;
    return n;
}

// Entry n's first line on the message window's first line from x: every character's cell holds ink,
// in the text colour on black, and nothing else is drawn on the line of the window.
void ExpectLine(const Image& im, int n, int x = kLineX, const Image* under = nullptr) {
    SCOPED_TRACE(testing::Message() << "text 0x" << std::hex << n);
    const std::vector<int> cells = CellWidths(MessageLine(n));
    ASSERT_FALSE(cells.empty());
    int cx = x;
    for (size_t i = 0; i < cells.size(); ++i) {
        EXPECT_GT(InkIn(im, cx, kLineY, cells[i], kLineH, under), 4) << "character " << i << " at x " << cx;
        cx += cells[i];
    }
    EXPECT_EQ(InkIn(im, cx, kLineY, kAreaRight - cx, kLineH, under), 0) << "behind the text";
    EXPECT_EQ(InkIn(im, kAreaLeft, kLineY, x - kAreaLeft, kLineH, under), 0) << "before the text";
    for (int y = kLineY; y < kLineY + kLineH; ++y)
        for (int px = x; px < cx; ++px) {
            const uint8_t i = im.At(px, y);
            ASSERT_TRUE(i == kTextIndex || i == kBackIndex) << px << "," << y << " index " << int{i};
        }
    EXPECT_EQ(im.Colour(kTextIndex), Bmp("Mouse.BMP").Colour(kTextIndex)) << "the text colour of the palette";
}

// The picture window (x 64-575, y 0-303) as the picture has it, colour for colour.
void ExpectWindow(const Image& shot, const char* member) {
    SCOPED_TRACE(member);
    const Image pic = Bmp(member);
    ASSERT_EQ(pic.width, 640);
    for (int y = 4; y < 304; y += 17)
        for (int x = 66; x < 574; x += 23) ASSERT_EQ(shot.Rgb(x, y), pic.Rgb(x, y)) << x << "," << y;
}

size_t Count(const std::string& log, const std::string& what) {
    size_t n = 0;
    for (size_t at = log.find(what); at != std::string::npos; at = log.find(what, at + 1)) ++n;
    return n;
}

// ---- the cases --------------------------------------------------------------------------------------

struct Case {
    const char* name;
    Pick pick;
    int backState;  // the gallery state the replay hands back to: 2 the portraits, 0 the menu
};

const Case kYuma{"yuma", {152, 206, 85}, 2};
const Case kSae{"sae", {152, 388, 72}, 2};
const Case kQor{"qor", {152, 75, 200}, 2};
const Case kHito{"hito", {152, 200, 200}, 0};
const Case kMaki{"maki", {152, 308, 198}, 2};
const Case kEndings{"endings", {172}, 0};

// Two runs of a case: the first records, the second captures the frames `shots` names from the first
// one's record (name -> frame) and must present the same frames.
struct CaseRuns {
    GalleryRun first, second;
    std::vector<Typed> typed;
};

using Shots = std::function<std::map<std::string, int>(const std::vector<Snap>&)>;

std::unique_ptr<CaseRuns> RunCase(const Case& c, const Shots& shots) {
    auto r = std::make_unique<CaseRuns>();
    RunGallery(r->first, BaseInput(c.pick));
    std::string input = BaseInput(c.pick);
    r->typed = TypedTexts(r->first.snaps);
    for (size_t i = 0; i < r->typed.size(); ++i)
        input += "at " + std::to_string(r->typed[i].frame + 1) + " png text" + std::to_string(i) + "\n";
    for (const auto& [name, frame] : shots(r->first.snaps))
        if (frame >= 0)
            input += "at " + std::to_string(frame) + " png " + name + "\n";
    RunGallery(r->second, input);
    return r;
}

// What every case shares: both runs ended well and alike, no script error, the replay came back
// to the state its last instruction names, and each typed text shows its glyph cells.
void ExpectReplayed(const Case& c, const CaseRuns& r, const std::vector<int>& texts) {
    ASSERT_EQ(r.first.run.exitCode, 0) << r.first.run.log;
    ASSERT_EQ(r.second.run.exitCode, 0) << r.second.run.log;
    EXPECT_EQ(Count(r.first.run.log, "script error"), 0u) << r.first.run.log;
    EXPECT_EQ(Count(r.first.run.log, "not found"), 0u) << r.first.run.log;
    EXPECT_EQ(Count(r.first.run.log, "GR_TEXT.MSG"), 1u) << r.first.run.log;
    const int start =
        FirstFrame(r.first.snaps, [](const Snap& s) { return s.gallery == kGalleryScriptState; });
    ASSERT_GT(start, 0) << "the replay started";
    const int back = FirstFrame(
        r.first.snaps, [](const Snap& s) { return s.gallery != kGalleryScriptState; }, start);
    ASSERT_GT(back, start) << "the replay came back";
    EXPECT_EQ(At(r.first.snaps, back).gallery, c.backState);
    EXPECT_EQ(At(r.first.snaps, back + 5).gallery, c.backState + 1) << "and waits for the player there";
    EXPECT_EQ(At(r.first.snaps, back).word9, 0u) << "the scene left word 9 as it found it";
    EXPECT_EQ(At(r.first.snaps, back).word14, 0u) << "and word 14";
    std::vector<int> shown;
    for (const Typed& t : r.typed) shown.push_back(t.text);
    EXPECT_EQ(shown, texts);
    for (size_t i = 0; i < r.typed.size(); ++i)
        ExpectLine(Shot(r.second, "text" + std::to_string(i)), r.typed[i].text);
    // The second run, with its captures, presented the same frames.
    ASSERT_GT(r.first.run.frames.size(), 300u);
    EXPECT_EQ(r.first.run.frames, r.second.run.frames);
    std::set<std::string> hashes;
    for (const std::string& f : r.first.run.frames) hashes.insert(Hash(f));
    EXPECT_GT(hashes.size(), 10u) << "the replay shows more than a still screen";
}

std::map<std::string, int> NoShots(const std::vector<Snap>&) {
    return {};
}

// The first frame after the replay that the gallery is back.
int Back(const std::vector<Snap>& snaps) {
    const int start = FirstFrame(snaps, [](const Snap& s) { return s.gallery == kGalleryScriptState; });
    return FirstFrame(
        snaps, [](const Snap& s) { return s.gallery != kGalleryScriptState; }, start);
}

// The first frame that word 14 holds `bit`.
int Marked(const std::vector<Snap>& snaps, uint32_t bit) {
    return FirstFrame(snaps, [bit](const Snap& s) { return (s.word14 & bit) != 0; });
}

TEST(GalleryText, PortraitZeroChoosesItsTextsByTheStoryFlagsAndTheSelector) {
    const auto run = RunCase(kYuma, NoShots);
    const CaseRuns& r = *run;
    ASSERT_EQ(r.typed.size(), 4u) << r.first.run.log;
    // Word 9 bit 0x1 set: B; word 6 clear: A; word 9 bit 0x2 set: B; the selector's low bits: one of four.
    const int bySelector = 0x0206 + static_cast<int>(r.typed[3].selector & 3);
    ExpectReplayed(kYuma, r, {0x0201, 0x0202, 0x0205, bySelector});
}

TEST(GalleryText, PortraitOneRotatesItsTextsAndThePairFollowsWordNine) {
    const auto run = RunCase(kSae, NoShots);
    const CaseRuns& r = *run;
    // Two of a rotation of two, the second kept; the pair's first on a fresh rotation, its fourth with
    // word 9 bit 0x1 set after one visit.
    ExpectReplayed(kSae, r, {0x0300, 0x0301, 0x0301, 0x0302, 0x0305});
}

TEST(GalleryText, PortraitTwoShowsItsPictureAfterTheClickThenCaptionsAndTexts) {
    const auto run = RunCase(kQor, [](const std::vector<Snap>& s) {
        const int click =
            FirstFrame(s, [](const Snap& x) { return x.gallery == kGalleryScriptState && x.script == 11; });
        return std::map<std::string, int>{
            {"picture", click + 1},
            {"caption", Marked(s, 0x0002) - 1},
            {"cardflash", Marked(s, 0x0002)},
            {"card", Marked(s, 0x0004) - 1},
            {"closed", Back(s)},
        };
    });
    const CaseRuns& r = *run;
    ExpectReplayed(kQor, r, {0x0402, 0x0403});
    // The click wait copied the hidden page's window to the shown page; the palette restore and the
    // fade that came with it left every colour as the picture has it.
    const Image picture = Shot(r.second, "picture");
    ExpectWindow(picture, "H06.BMP");
    EXPECT_EQ(InkIn(picture, 0, 0, 60, 300), 0) << "left of the window nothing was copied";
    // The caption's line stands on the message window's first line to the end of its wait; the card
    // flashes its own page (restored where it was drawn, for v = 1) and ends on the line as well.
    ExpectLine(Shot(r.second, "caption"), 0x0400);
    ExpectLine(Shot(r.second, "cardflash"), 0x0401);
    ExpectLine(Shot(r.second, "card"), 0x0401);
    // Closed and cleared: the message window and the picture window are empty.
    const Image closed = Shot(r.second, "closed");
    EXPECT_EQ(InkIn(closed, 64, 0, 512, 304), 0);
    EXPECT_EQ(InkIn(closed, 96, 320, 450, 64), 0);
}

TEST(GalleryText, PortraitThreeWaitsBesideTheListThenPausesAndGoesBackToTheMenu) {
    const auto run = RunCase(kHito, [](const std::vector<Snap>& s) {
        return std::map<std::string, int>{{"menu", Back(s) + 10}};
    });
    const CaseRuns& r = *run;
    ExpectReplayed(kHito, r, {0x0500, 0x0501, 0x0502});
    const std::vector<Snap>& s = r.first.snaps;
    // The list wait ended one frame after it began, while the second text was still being typed.
    const int list = FirstFrame(s, [](const Snap& x) { return x.script == 7 && x.text == 0x0501; });
    ASSERT_GT(list, 0);
    EXPECT_EQ(At(s, list + 1).script, 0);
    // Each pause lasts its ticks of 16 ms on the virtual clock: 30 ticks, two of 60 rounds of at
    // least a tick each, then 200 ticks.
    struct Pause {
        uint32_t from, to;
        int minUs, maxUs;
    };
    const Pause pauses[] = {
        {0x01, 0x02, 30 * 16000 - 20000, 30 * 16000 + 40000},
        {0x02, 0x04, 60 * 16000, 60 * 34000},
        {0x04, 0x08, 60 * 16000, 60 * 34000},
        {0x08, 0x10, 200 * 16000 - 20000, 200 * 16000 + 40000},
    };
    const std::vector<std::string>& frames = r.first.run.frames;
    for (const Pause& p : pauses) {
        const int a = Marked(s, p.from), b = Marked(s, p.to);
        ASSERT_GT(a, 0);
        ASSERT_GT(b, a);
        ASSERT_LT(static_cast<size_t>(b), frames.size());
        const int us = Microseconds(frames[b]) - Microseconds(frames[a]);
        EXPECT_GE(us, p.minUs) << "pause ending on bit " << p.to;
        EXPECT_LE(us, p.maxUs) << "pause ending on bit " << p.to;
    }
    // Op 0x94 opened the gallery's two-item menu again.
    EXPECT_GT(InkIn(Shot(r.second, "menu"), 250, 138, 156, 56), 300);
}

TEST(GalleryText, PortraitFourBlinksItsTwoPicturesWaitsForClicksAndJumpsPastALabel) {
    const auto run = RunCase(kMaki, [](const std::vector<Snap>& s) {
        const int blink = FirstFrame(s, [](const Snap& x) { return x.script == 8; });
        const int startPage = blink >= 0 ? At(s, blink - 1).shown : 0;
        const int other = FirstFrame(s, [&](const Snap& x) { return x.script == 8 && x.shown != startPage; });
        const int again = FirstFrame(
            s, [&](const Snap& x) { return x.script == 8 && x.shown == startPage; }, other);
        const int ended = FirstFrame(
            s, [](const Snap& x) { return x.script == 11; }, blink);
        return std::map<std::string, int>{{"blinkother", other}, {"blinkstart", again}, {"blinkend", ended}};
    });
    const CaseRuns& r = *run;
    ExpectReplayed(kMaki, r, {0x0600, 0x0602});
    const std::vector<Snap>& s = r.first.snaps;
    // The pages flipped at least four times while the text ran (after 0, 3, 33 and 36 ticks).
    int flips = 0;
    for (size_t i = 1; i < s.size(); ++i) flips += s[i].script == 8 && s[i].shown != s[i - 1].shown ? 1 : 0;
    EXPECT_GE(flips, 4);
    // Picture 4 was copied to the shown page's window, picture 5 drawn on the hidden page: the blink
    // shows one and the other.
    ExpectWindow(Shot(r.second, "blinkother"), "H15.BMP");
    ExpectWindow(Shot(r.second, "blinkstart"), "H14.BMP");
    // At its end the page that was hidden when it began is shown, and the text, typed on both pages,
    // is gone from both.
    const Image end = Shot(r.second, "blinkend");
    ExpectWindow(end, "H15.BMP");
    EXPECT_EQ(InkIn(end, kAreaLeft, 320, kAreaRight - kAreaLeft, 64), 0);
    // Both click waits came and went with a click.
    EXPECT_GT(FirstFrame(s, [](const Snap& x) { return x.script == 11; }), 0);
    EXPECT_GT(FirstFrame(s, [](const Snap& x) { return x.script == 15; }), 0);
}

TEST(GalleryText, TheEndingsReplayFlashesItsCardWithoutItsFirstColumnsShowsItsPicturesAndGoesBackToTheMenu) {
    const auto run = RunCase(kEndings, [](const std::vector<Snap>& s) {
        const int click =
            FirstFrame(s, [](const Snap& x) { return x.gallery == kGalleryScriptState && x.script == 11; });
        return std::map<std::string, int>{
            {"cardflash", Marked(s, 0x0001)},
            {"card", Marked(s, 0x0002) - 1},
            {"picture", click + 1},
        };
    });
    const CaseRuns& r = *run;
    ExpectReplayed(kEndings, r, {0x0901, 0x0902});
    // The card's line over the whole picture. Its flashed page (v = 0) was restored from 16 pixels
    // to the right, so its first 16 columns are clear; the page it ends on has them.
    const Image h16 = Bmp("H16.BMP"), flash = Shot(r.second, "cardflash"), card = Shot(r.second, "card");
    ExpectLine(flash, 0x0900, kLineX, &h16);
    ExpectLine(card, 0x0900, kLineX, &h16);
    EXPECT_EQ(InkIn(flash, 0, 0, 16, 400), 0);
    EXPECT_EQ(InkIn(flash, 16, 0, 48, 400, &h16), 0);
    EXPECT_EQ(InkIn(card, 0, 0, 64, 400, &h16), 0);
    ExpectWindow(Shot(r.second, "picture"), "H17.BMP");
    EXPECT_EQ(Count(r.first.run.log, "P_414.DAT"), 1u) << r.first.run.log;
}

}  // namespace
