// The whole program on the headless host in a game folder of the test's own, with the real scene,
// field, event and Load/Save menu steps, and a state line of the test's choosing taken after each of
// them: every change of the line is kept, with the frame it was first seen at. Hands back the frame
// record, the log, the changes of the state line (states.txt) and the same with their frames
// (framed.txt, for a person reading a failure).
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "field/field.h"
#include "frame/frame.h"
#include "scenes/scenes.h"
#include "script/event_mode.h"
#include "script/script.h"
#include "script/script_signatures.h"
#include "shell/shell.h"
#include "support/headless_run.h"
#include "support/process.h"

namespace staterun {

struct Run : headless::Run {
    std::vector<std::string> states;
};

using StateLine = std::string (*)();

// A machine's state by name, the step it runs as its list gives it (as SceneModeNames does for the
// scene modes), so that a state line, and the tests reading it, say which state rather than its number.
template <size_t N>
const char* NameIn(const char* const (&names)[N], int32_t state) {
    return state >= 0 && static_cast<size_t>(state) < N ? names[state] : "?";
}
#define STATERUN_STEP_NAME(state, step) #step,
#define STATERUN_NAMED(Type, LIST)                                     \
    inline const char* Named(Type s) {                                 \
        static const char* const names[] = {LIST(STATERUN_STEP_NAME)}; \
        return NameIn(names, s);                                       \
    }
STATERUN_NAMED(GameMode, VELUNOR_GAME_MODES)
STATERUN_NAMED(FieldState, VELUNOR_FIELD_STATES)
STATERUN_NAMED(EventModeState, VELUNOR_EVENT_MODE_STATES)
STATERUN_NAMED(SaveLoadState, VELUNOR_SAVE_LOAD_STATES)
STATERUN_NAMED(GalleryState, VELUNOR_GALLERY_STATES)
STATERUN_NAMED(MessageState, VELUNOR_MESSAGE_STATES)
#undef STATERUN_NAMED
#undef STATERUN_STEP_NAME
inline const char* Named(SceneMode m) {
    return NameIn(SceneModeNames, m);
}
inline const char* Named(ScriptState s) {
    return NameIn(script::kWaitStateNames, s);
}

using SetUp = void (*)();

struct Child {
    StateLine state = nullptr;
    SetUp setUp = nullptr;
    std::vector<std::string> lines;
    std::vector<int> frames;
    int presented = 0;
};

inline Child& C() {
    static Child c;
    return c;
}

// Each change of the state line is also a log line ("state: " and the line, then "."), for the
// input script's waits.
inline void Record() {
    std::string line = C().state();
    if (C().lines.empty() || C().lines.back() != line) {
        host::Current().Log("state: " + line + ".");
        C().lines.push_back(line);
        C().frames.push_back(C().presented);
    }
}

// Fills `r` (made by the caller, so its folder can hold the game folder too). With `setUp`, that runs in
// place of the scene step (it sets g_GameMode to leave it), and only the field and event steps take
// the state line.
inline void RunInto(Run& r, const std::string& gameDir, const std::string& input, int maxFrames,
                    StateLine state, SetUp setUp = nullptr) {
    headless::RunInto(
        r, gameDir, input, maxFrames,
        [state, setUp](const std::string&) {
            C().state = state;
            C().setUp = setUp;
            g_ShellCalls.PresentShownPage = [] {
                ++C().presented;
                PresentShownPage();
            };
            g_ShellCalls.FieldModeTick = [] {
                FieldModeTick();
                Record();
            };
            g_ShellCalls.EventModeTick = [] {
                EventModeTick();
                Record();
            };
            if (setUp) {
                g_ShellCalls.SceneModeTick = [] { C().setUp(); };
                return;
            }
            g_ShellCalls.SceneModeTick = [] {
                SceneModeTick();
                headless::NoteSceneMode();
                Record();
            };
            g_ShellCalls.SaveLoadMenuTick = [] {
                SaveLoadMenuTick();
                Record();
            };
        },
        [](const std::string& dir) {
            std::string out, framed;
            for (size_t i = 0; i < C().lines.size(); ++i) {
                out += C().lines[i] + "\n";
                framed += std::to_string(C().frames[i]) + ": " + C().lines[i] + "\n";
            }
            proc::WriteFile(dir + "/states.txt", out);
            proc::WriteFile(dir + "/framed.txt", framed);
        });
    r.states = proc::Lines(proc::ReadFile(r.dir + "/states.txt"));
}

using headless::After;
using headless::ClickAfter;
using headless::SceneReached;
using headless::When;

// A click: the pointer goes there two frames before, the button is held two frames.
inline std::string Click(int f, int x, int y, const char* button = "left") {
    return "at " + std::to_string(f - 2) + " move " + std::to_string(x) + " " + std::to_string(y) + "\nat " +
           std::to_string(f) + " down " + button + "\nat " + std::to_string(f + 2) + " up " + button + "\n";
}

inline int Find(const std::vector<std::string>& states, const std::string& part, int from = 0) {
    for (int i = std::max(from, 0); i < static_cast<int>(states.size()); ++i)
        if (states[i].find(part) != std::string::npos)
            return i;
    return -1;
}

inline std::string Joined(const std::vector<std::string>& lines) {
    std::string all;
    for (const std::string& s : lines) all += s + "\n";
    return all;
}

}  // namespace staterun
