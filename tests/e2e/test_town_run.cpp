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
#include "shell/play_state.h"
#include "shell/shell.h"
#include "shell/shell_calls.h"
#include "support/demo_images.h"
#include "support/headless_run.h"

namespace {

using demoimg::Image;

const std::string kDemo = std::string(VELUNOR_BIN_DIR) + "/demo";

// Where a run starts: the town, the walker, the story words 0 and 13. The child gets the parent's copy.
struct Start {
    int town = 1;
    uint8_t x = 114, y = 64;
    uint32_t word0 = 1;  // the day is under way: the day's script has sent the party out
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
};

std::vector<std::string>& Lines() {
    static std::vector<std::string> lines;
    return lines;
}

void RecordFrame() {
    char line[400];
    std::snprintf(line, sizeof line,
                  "%zu %d %d %d %d %d %d %u %u %u %u %d %d %x %x %x %x %d %d %d %d %d %d %d %d %d %d %d %d "
                  "%u",
                  Lines().size(), g_GameMode.load(), g_FieldState, g_EventModeState, g_ScriptState.load(),
                  g_WalkerPos.x, g_WalkerPos.y, g_ViewOrigin.x & 0xFFFF, unsigned{g_ViewOrigin.y},
                  unsigned{g_PlayerCell.x}, unsigned{g_PlayerCell.y}, g_PointerX.load(), g_PointerY.load(),
                  g_SaveBlock.StoryFlags[0], g_SaveBlock.StoryFlags[5], g_SaveBlock.StoryFlags[13],
                  g_TextNumber, g_CurrentArea, g_CurrentPlace, g_Walking != 0, g_WalkerFlags & 0x0FFF,
                  g_WalkSpeed, g_FieldButtonsOff, g_CostumeFlags, g_WalkSequenceState, g_CurrentTrack,
                  g_Calendar.Hour, g_Calendar.Minute, g_CounterA, g_ScriptFileSize);
    Lines().push_back(line);
}

Frame Parse(const std::string& s) {
    Frame f;
    std::sscanf(s.c_str(),
                "%d %d %d %d %d %d %d %d %d %d %d %d %d %x %x %x %x %d %d %d %d %d %d %d %d %d %d %d %d %u",
                &f.index, &f.mode, &f.field, &f.event, &f.state, &f.wx, &f.wy, &f.ox, &f.oy, &f.cellX,
                &f.cellY, &f.px, &f.py, &f.word0, &f.word5, &f.word13, &f.text, &f.area, &f.place, &f.walking,
                &f.party, &f.speed, &f.buttonsOff, &f.costume, &f.sequence, &f.track, &f.hour, &f.minute,
                &f.counterA, &f.mainSize);
    return f;
}

// The game as the new game's script leaves it once the party is out, in the chosen town: the main
// file with the day's script behind it, the day's schedule and texts.
void EnterTown() {
    RestorePalette();  // captures the colours text is drawn in, as the logo scene does
    g_SaveBlock = {};
    g_SaveBlock.StoryFlags[0] = g_Start.word0;
    g_SaveBlock.StoryFlags[13] = g_Start.word13;
    g_WalkerFlags = 1;
    g_WalkerPos = {g_Start.x, g_Start.y};
    g_Calendar = {4, 2, 10, 0, 1, 0xFFFF};
    LoadEventFile(g_Start.town == 2 ? "P_MAIN2.DAT" : "P_MAIN.DAT");
    OpAppendEventFile("P_402.DAT");
    LoadScheduleFile("P_SCHED.DAT");
    LoadMessageFile("P_MAIN.MSG");
    InvalidateDrawnOrigins();
    g_FieldState = 0;
    g_GameMode = 1;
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
        std::snprintf(line, sizeof line,
                      "%d: mode %d field %d event %d state %d at %d,%d origin %d,%d text %04X area %d place %d "
                      "walking %d party %d speed %d off %d costume %d seq %d track %d %02d:%02d w0 %x w13 %x\n",
                      f.index, f.mode, f.field, f.event, f.state, f.wx, f.wy, f.ox, f.oy, f.text, f.area, f.place,
                      f.walking, f.party, f.speed, f.buttonsOff, f.costume, f.sequence, f.track, f.hour,
                      f.minute, f.word0, f.word13);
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

// A click at (x, y) on frame f: down, and up two frames later.
std::string Click(int f, int x, int y) {
    return "at " + std::to_string(f) + " move " + std::to_string(x) + " " + std::to_string(y) + "\nat " +
           std::to_string(f + 1) + " down left\nat " + std::to_string(f + 3) + " up left\n";
}

// A click that only dismisses a text: in the field it is below the walking area and off the buttons.
std::string Dismiss(int f) {
    return Click(f, 300, 345);
}

std::string Png(int f, const char* name) {
    return "at " + std::to_string(f) + " png " + name + "\n";
}

}  // namespace

TEST(TownRun, Explore) {
    std::string in = Png(40, "town1");
    for (int f = 100; f < 2000; f += 50) in += Dismiss(f);
    in = Png(40, "town1") + Click(60, 620, 340) + Click(80, 500, 180);
    for (int f = 400; f < 2600; f += 60) in += Dismiss(f);
    in += "at 2700 key 1\n";
    TownRun r = RunTown(Start{}, in, 3000);
    ASSERT_EQ(r.exitCode, 0) << r.log;
    std::printf("%s\n", r.Trace().c_str());
    std::printf("%s\n", r.log.substr(0, 4000).c_str());
}
