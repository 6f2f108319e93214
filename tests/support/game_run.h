// Runs the whole program (class library start-up, the application object, the headless host on the
// virtual clock) in a child process with recorders in place of every call the shell makes into the
// other subsystems, and hands back what was called, in order.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "platform/host/host.h"
#include "platform/mfc/afxwin.h"
#include "platform/win32/queue_internal.h"
#include "platform/win32/sched.h"
#include "shell/app.h"
#include "shell/shell.h"
#include "shell/shell_calls.h"

namespace gamerun {

// Callbacks a test sets inside the child to steer the recorders: the void ones run after their
// call is recorded and get its count (1 on the first call), and the int ones, when set, supply the
// recorded call's return value.
struct Hooks {
    // Called at the start of the recorded call with how many times it has been called (1 first).
    std::function<void(int)> sceneTick, animStep, createPages, loadSharedImages;
    // Unset, CreateLayers and SetUpDisplay return 1 and OpenArchive returns 0 cast to FileResult.
    std::function<int()> createLayers, openArchive, setUpDisplay;
};

// One function-local instance, so the setup function and the capture-less recorder lambdas reach
// the same hooks.
inline Hooks& H() {
    static Hooks hooks;
    return hooks;
}

inline std::mutex& RecLock() {
    static std::mutex m;
    return m;
}
// Filled by Rec under RecLock; Run reads it without the lock, only after AfxWinMain has returned.
inline std::vector<std::string>& Records() {
    static std::vector<std::string> r;
    return r;
}
inline void Rec(const std::string& s) {
    std::lock_guard<std::mutex> lock(RecLock());
    Records().push_back(s);
}
// A counter per name behind its own mutex, so the first call for a name returns 1. The recorders
// call it only when their hook is set, so a hook set in setup sees every call.
inline int Count(const char* name) {
    static std::mutex m;
    static std::map<std::string, int> counts;
    std::lock_guard<std::mutex> lock(m);
    return ++counts[name];
}

// Starts from a zeroed ShellCalls, then gives each listed call a lambda that appends its name and
// any arguments to Records before returning a fixed or hook-supplied result.
inline ShellCalls RecordingCalls() {
    ShellCalls c{};
    c.CDStart = [] {
        Rec("CDStart");
        return 0;
    };
    c.CDEnd = [] { Rec("CDEnd"); };
    c.OpenArchive = [](const char* n) {
        Rec(std::string("OpenArchive ") + n);
        return static_cast<FileResult>(H().openArchive ? H().openArchive() : 0);
    };
    c.CloseArchive = [](const char* n) {
        Rec(std::string("CloseArchive ") + n);
        return kFileOk;
    };
    c.SetUpDisplay = [](HWND, int a, int b, int s, int d, int t) {
        // Arguments are joined by single spaces, so values 1, 2, 3, 4, 5 record as "SetUpDisplay 1
        // 2 3 4 5"; the window handle is not recorded.
        Rec("SetUpDisplay " + std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(s) + " " +
            std::to_string(d) + " " + std::to_string(t));
        return H().setUpDisplay ? H().setUpDisplay() : 1;
    };
    c.ShutDownDisplay = [] { Rec("ShutDownDisplay"); };
    c.DDClear = [](COLORREF colour) {
        Rec("DDClear " + std::to_string(colour));
        return HRESULT{0};
    };
    c.DDFlip = [] {
        Rec("DDFlip");
        return 0;
    };
    c.RestoreAllSurfaces = [] { Rec("RestoreAllSurfaces"); };
    c.CreatePages = [] {
        Rec("CreatePages");
        if (H().createPages)
            H().createPages(Count("CreatePages"));
        return 1;
    };
    c.CreateLayers = [] {
        Rec("CreateLayers");
        return H().createLayers ? H().createLayers() : 1;
    };
    c.CreateTextPlane = [] {
        Rec("CreateTextPlane");
        return 1;
    };
    c.LoadSharedImages = [] {
        Rec("LoadSharedImages");
        if (H().loadSharedImages)
            H().loadSharedImages(Count("LoadSharedImages"));
        return 1;
    };
    c.AnimReleaseAll = [] { Rec("AnimReleaseAll"); };
    c.FreeWalkSequenceImages = [] { Rec("FreeWalkSequenceImages"); };
    c.FreeLayerPictures = [] { Rec("FreeLayerPictures"); };
    c.FreeMessageBuffers = [] { Rec("FreeMessageBuffers"); };
    c.FreeSharedImages = [] {
        Rec("FreeSharedImages");
        // Besides recording, this recorder calls StopTickTimer.
        StopTickTimer();
    };
    c.FreeTextPlane = [] { Rec("FreeTextPlane"); };
    c.FreeLayers = [] { Rec("FreeLayers"); };
    c.FreePages = [] { Rec("FreePages"); };
    c.ClearPage = [](int p) { Rec("ClearPage " + std::to_string(p)); };
    c.PlayMusic = [](int m) { Rec("PlayMusic " + std::to_string(m)); };
    c.PresentShownPage = [] { Rec("PresentShownPage"); };
    c.DrawCursorSprite = [](int x, int y) {
        Rec("DrawCursorSprite " + std::to_string(x) + " " + std::to_string(y));
    };
    c.AnimStep = [] {
        Rec("AnimStep");
        if (H().animStep)
            H().animStep(Count("AnimStep"));
    };
    c.ClearStepFlag = [] { Rec("ClearStepFlag"); };
    c.MessageTick = [] { Rec("MessageTick"); };
    c.SyncWalkerPages = [] { Rec("SyncWalkerPages"); };
    c.SaveLoadMenuTick = [] { Rec("SaveLoadMenuTick"); };
    c.SceneModeTick = [] {
        Rec("SceneModeTick");
        if (H().sceneTick)
            H().sceneTick(Count("SceneModeTick"));
    };
    c.FieldModeTick = [] { Rec("FieldModeTick"); };
    c.EventModeTick = [] { Rec("EventModeTick"); };
    return c;
}

// exitCode stays -1 when the child did not exit normally or left no calls file; otherwise it holds
// what AfxWinMain returned.
struct Result {
    int exitCode = -1;
    std::vector<std::string> calls;
    std::string log;
};

// A missing file gives an empty string.
inline std::string ReadAll(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

// `setup` runs in the child before the program starts (set hooks there).
inline Result Run(const std::function<void()>& setup) {
    char dir[] = "/tmp/velunor-run-XXXXXX";
    // Without a folder there is nowhere for the child to write, so a default Result comes back.
    if (!mkdtemp(dir))
        return {};
    std::string recPath = std::string(dir) + "/calls";
    std::string logPath = std::string(dir) + "/log";
    pid_t pid = fork();
    if (pid == 0) {
        setenv("VELUNOR_HOST", "headless", 1);
        setenv("VELUNOR_LOG", logPath.c_str(), 1);
        unsetenv("VELUNOR_INPUT");
        // Created before AfxWinMain and never deleted; the child ends with _exit.
        auto* app = new CTesvaneApp();  // the program's one static application object
        (void)app;
        // The recorders are installed before setup runs, so setup may still replace single entries
        // of g_ShellCalls as well as set hooks.
        g_ShellCalls = RecordingCalls();
        setup();
        char name[] = "velunor";
        char* argv[] = {name, nullptr};
        int rc = AfxWinMain(1, argv);
        std::ofstream out(recPath);
        // The calls file holds the return code on its first line, then one recorded call per line
        // in order.
        out << rc << "\n";
        for (const std::string& s : Records()) out << s << "\n";
        out.close();
        // _exit skips stdio flushing, static destructors and atexit handlers, so buffered output
        // is flushed here first.
        std::fflush(nullptr);
        _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    Result r;
    std::istringstream in(ReadAll(recPath));
    std::string line;
    // The first line is taken as the exit code only after a normal exit; every following line
    // becomes one entry of calls.
    if (WIFEXITED(status) && std::getline(in, line))
        r.exitCode = std::atoi(line.c_str());
    while (std::getline(in, line)) r.calls.push_back(line);
    r.log = ReadAll(logPath);
    // Removes the temporary folder with both files; its result is ignored.
    std::string cleanup = std::string("rm -rf ") + dir;
    if (std::system(cleanup.c_str()) != 0) {
    }
    return r;
}

}  // namespace gamerun
