// Runs the whole program on the headless host with the demo data, in a child process: the scene step
// replaced by a set-up of the test's own, and a state line taken after every field and event step.
// Hands back the frame record, the log and the changes of the state line, in order.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "field/field.h"
#include "platform/mfc/afxwin.h"
#include "script/event_mode.h"
#include "shell/app.h"
#include "shell/shell.h"
#include "shell/shell_calls.h"
#include "support/process.h"

namespace demorun {

struct Run {
    int exitCode = -1;
    proc::TempFolder folder;  // removed with the result, also after a failed assertion
    std::string dir, log;
    std::vector<std::string> frames, states;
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
    r.dir = r.folder.path();
    proc::WriteFile(r.dir + "/input.txt", input);
    const pid_t pid = fork();
    if (pid == 0) {
        const std::string demo = std::string(VELUNOR_BIN_DIR) + "/demo";
        if (chdir(demo.c_str()) != 0)
            _exit(127);
        setenv("VELUNOR_HOST", "headless", 1);
        setenv("VELUNOR_INPUT", (r.dir + "/input.txt").c_str(), 1);
        setenv("VELUNOR_LOG", (r.dir + "/log.txt").c_str(), 1);
        setenv("VELUNOR_FRAMES", (r.dir + "/frames.txt").c_str(), 1);
        setenv("VELUNOR_PNG", r.dir.c_str(), 1);
        C().setUp = setUp;
        C().state = state;
        auto* app = new CTesvaneApp();  // the program's one application object
        (void)app;
        g_ShellCalls = DefaultShellCalls();
        g_ShellCalls.SceneModeTick = [] { C().setUp(); };
        g_ShellCalls.FieldModeTick = [] {
            FieldModeTick();
            Record();
        };
        g_ShellCalls.EventModeTick = [] {
            EventModeTick();
            Record();
        };
        char name[] = "velunor";
        char* argv[] = {name, nullptr};
        const int rc = AfxWinMain(1, argv);
        std::string out;
        for (const std::string& s : C().states) out += s + "\n";
        proc::WriteFile(r.dir + "/states.txt", out);
        std::fflush(nullptr);
        _exit(rc == 0 ? 0 : 1);
    }
    r.exitCode = proc::WaitFor(pid, 120);
    r.log = proc::ReadFile(r.dir + "/log.txt");
    r.frames = proc::Lines(proc::ReadFile(r.dir + "/frames.txt"));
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
