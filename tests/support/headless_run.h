// The whole program in a child process on the headless host, in the demo game folder, with an input
// script and the recorders a test asks for: the frame record, the log and the PNG captures land in a
// temporary folder that is removed with the result. `prepare` runs in the child after the
// application object exists, to replace shell steps (g_ShellCalls) before the class library starts;
// `after` runs in the child once the program has ended (to write what the test recorded there).
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "platform/host/host.h"
#include "platform/mfc/afxwin.h"
#include "scenes/scenes.h"
#include "shell/app.h"
#include "shell/shell_calls.h"
#include "support/process.h"

namespace headless {

struct Run {
    int exitCode = -1;
    proc::TempFolder folder;  // removed with the result, also after a failed assertion
    std::string dir, log;
    std::vector<std::string> frames;
    int timeoutSeconds = 120;  // a child that takes longer is stopped and counts as failed
};

// Input-script steps that wait for what the run shows rather than count frames from its start: a wait
// for a log line, then events a number of frames after the frame it was written in.
inline std::string When(const std::string& logText) {
    return "when log \"" + logText + "\"\n";
}
inline std::string After(int frames, const std::string& event) {
    return "after " + std::to_string(frames) + " " + event + "\n";
}
// A click `f` frames after the last wait: the pointer there two frames before, the button held two.
inline std::string ClickAfter(int f, int x, int y, const char* button = "left") {
    const std::string at = " " + std::to_string(x) + " " + std::to_string(y);
    return After(f - 2, "move" + at) + After(f, std::string("down ") + button) +
           After(f + 2, std::string("up ") + button);
}

// The log line a change of the scene mode writes when NoteSceneMode runs after each scene step:
// a wait on it is a wait for the named state. Written by the test's child only, never by the game.
inline std::string SceneReached(int mode) {
    return std::string("state: scene ") + SceneModeNames[mode] + ".";
}
inline void NoteSceneMode() {
    static int32_t last = -1;
    if (g_SceneMode != last && g_SceneMode >= 0 && g_SceneMode < kSceneModeCount) {
        last = g_SceneMode;
        host::Current().Log(SceneReached(last));
    }
}

// maxFrames 0 leaves the host's own frame limit.
inline void RunInto(Run& r, const std::string& gameDir, const std::string& input, int maxFrames,
                    const std::function<void(const std::string& dir)>& prepare,
                    const std::function<void(const std::string& dir)>& after = {}) {
    r.dir = r.folder.path();
    proc::WriteFile(r.dir + "/input.txt", input);
    const pid_t pid = fork();
    if (pid == 0) {
        if (chdir(gameDir.c_str()) != 0)
            _exit(127);
        setenv("VELUNOR_HOST", "headless", 1);
        setenv("VELUNOR_INPUT", (r.dir + "/input.txt").c_str(), 1);
        setenv("VELUNOR_LOG", (r.dir + "/log.txt").c_str(), 1);
        setenv("VELUNOR_FRAMES", (r.dir + "/frames.txt").c_str(), 1);
        setenv("VELUNOR_PNG", r.dir.c_str(), 1);
        // A wait that never ends stops the run instead of the test.
        if (maxFrames > 0)
            setenv("VELUNOR_MAX_FRAMES", std::to_string(maxFrames).c_str(), 1);
        auto* app = new CTesvaneApp();  // the program's one application object
        (void)app;
        g_ShellCalls = DefaultShellCalls();
        prepare(r.dir);
        char name[] = "velunor";
        char* argv[] = {name, nullptr};
        const int rc = AfxWinMain(1, argv);
        if (after)
            after(r.dir);
        std::fflush(nullptr);
        _exit(rc);
    }
    r.exitCode = proc::WaitFor(pid, r.timeoutSeconds);
    r.log = proc::ReadFile(r.dir + "/log.txt");
    r.frames = proc::Lines(proc::ReadFile(r.dir + "/frames.txt"));
}

}  // namespace headless
