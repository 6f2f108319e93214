// Runs the whole program on the headless host with the demo data, in a child process: the scene step
// replaced by a set-up of the test's own, and a state line taken after every field and event step.
// Hands back the frame record, the log and the changes of the state line, in order.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "field/field.h"
#include "script/event_mode.h"
#include "shell/shell.h"
#include "support/headless_run.h"

namespace demorun {

struct Run : headless::Run {
    std::vector<std::string> states;
};

using SetUp = void (*)();
using StateLine = std::string (*)();

struct Child {
    SetUp setUp = nullptr;
    StateLine state = nullptr;
    std::vector<std::string> states;
};

inline Child& C() {
    static Child c;
    return c;
}

inline void Record() {
    std::string line = C().state();
    if (C().states.empty() || C().states.back() != line)
        C().states.push_back(line);
}

// `setUp` runs in place of the scene step (it sets g_GameMode to leave it); `state` names what the
// test follows, and each change of it is one line of Run::states.
inline Run RunDemo(const std::string& input, SetUp setUp, StateLine state) {
    Run r;
    headless::RunInto(
        r, std::string(VELUNOR_BIN_DIR) + "/demo", input, 0,
        [setUp, state](const std::string&) {
            C().setUp = setUp;
            C().state = state;
            g_ShellCalls.SceneModeTick = [] { C().setUp(); };
            g_ShellCalls.FieldModeTick = [] {
                FieldModeTick();
                Record();
            };
            g_ShellCalls.EventModeTick = [] {
                EventModeTick();
                Record();
            };
        },
        [](const std::string& dir) {
            std::string out;
            for (const std::string& s : C().states) out += s + "\n";
            proc::WriteFile(dir + "/states.txt", out);
        });
    r.states = proc::Lines(proc::ReadFile(r.dir + "/states.txt"));
    return r;
}

inline int Find(const std::vector<std::string>& states, const std::string& part, int from = 0) {
    for (int i = from; i < static_cast<int>(states.size()); ++i)
        if (states[i].find(part) != std::string::npos)
            return i;
    return -1;
}

}  // namespace demorun
