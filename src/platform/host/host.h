// The one interface between the platform stand-in and whatever really shows the game: a window with
// SDL, or the headless host of the tests. Nothing outside src/platform/ includes this file.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win32/win32.h"

namespace host {

// Outside `changed` a frame's pixels are those of the frame whose content id (below) was `base`.
struct FrameDelta {
    uint64_t base = 0;
    RECT changed{};
};
constexpr int kMaxFrameDeltas = 4;
// The smallest box of the deltas over the frame `kept`; null when none is over it.
const RECT* ChangedSince(uint64_t kept, const FrameDelta* deltas, int deltaCount);

// One presented frame: 8-bit indexes and the 256-entry RGB palette in force.
struct FrameData {
    const uint8_t* pixels = nullptr;  // width x height indexes, rows `pitch` bytes apart
    int pitch = 0;
    int width = 0;
    int height = 0;
    const uint8_t* palette = nullptr;  // 256 x {r, g, b}
    // Names the pixels: two frames with the same non-zero id have the same pixels (the palette may
    // differ), so a host need not copy, convert or hash them again. 0: not known.
    uint64_t content = 0;
    // Other frames these pixels differ from only inside a box: a host that kept one of them need copy
    // only that box.
    const FrameDelta* deltas = nullptr;
    int deltaCount = 0;
    // The presenter's own copy of the pixels, rows packed (pitch == width), or null. A host that keeps
    // the whole frame may take it by swapping in a buffer of its own of the same size, and then sets
    // *storeContent to the content id of the pixels it gave (0 when it cannot name them).
    std::vector<uint8_t>* store = nullptr;
    uint64_t* storeContent = nullptr;
};

class Host {
  public:
    virtual ~Host() = default;

    // ---- what this host can do (asked instead of which host it is) ----
    // Audio is heard: the disc plays its tracks through a real audio device. Otherwise the disc is
    // silent and its tracks are only measured.
    virtual bool AudioHeard() const { return false; }
    // Every audio command is written to the log with its clock time, so a run can be checked line by
    // line.
    virtual bool CommandsLogged() const { return false; }

    // The DirectDraw stand-in's flip: the frame is copied out before this returns. SDL: a one-slot
    // mailbox for the UI thread, then 60 Hz pacing; headless: the clock moves on by one 60 Hz frame.
    // Must be called with no display lock held (it may let other threads run).
    virtual void Present(const FrameData&) {}

    // The game's own frame presentation begins and ends. Headless: frames are counted here, scripted
    // input is delivered at FrameBegin, and the frame record is written at FrameEnd.
    virtual void FrameBegin() {}
    virtual void FrameEnd() {}

    // UI thread, when its message queue is empty: take in host events as window messages, waiting
    // at most `waitMs` for one (kWaitForever: until an input event, a new frame, a cursor change or a
    // posted message arrives). A host with no events of its own returns at once.
    static constexpr uint32_t kWaitForever = UINT32_MAX;
    virtual void PumpEvents(uint32_t /*waitMs*/) {}
    // Any thread: a message was posted to the UI thread's queue; a host that waits for its own
    // events in PumpEvents must end that wait.
    virtual void MessagePosted() {}

    // Texts are UTF-8 here (the Win32 calls convert from CP950). A host that shows no boxes writes
    // them to its log and answers OK at once, so nothing ever waits for a click.
    virtual int MessageBox(std::string_view text, std::string_view caption, unsigned /*type*/) {
        Log("box: " + std::string(caption) + ": " + std::string(text));
        return IDOK;
    }
    // A dialog of one push button (`button`, the default and the cancel one), modal on the UI thread;
    // answers IDOK. A host that shows no boxes logs it as MessageBox does, with the button.
    virtual int Dialog(std::string_view text, std::string_view caption, std::string_view button) {
        Log("box: " + std::string(caption) + ": " + std::string(text) + " [" + std::string(button) + "]");
        return IDOK;
    }
    virtual void Log(std::string_view /*line*/) {}
    // The debugger channel (OutputDebugString): nobody sees it unless asked for, as on the original
    // platform without a debugger listening.
    virtual void Debug(std::string_view line) { Log(line); }
    // Whether a debug line goes anywhere: when it does not, the line is not even converted for it.
    virtual bool DebugHeard() const { return true; }

    virtual void MainWindowCreated(HWND /*frame*/, std::string_view /*title*/, int /*width*/,
                                   int /*height*/) {}
    virtual void MainWindowDestroyed() {}
    virtual void SetSystemCursorVisible(bool /*visible*/) {}
};

Host& Current();
bool Installed();
// Chooses the host from VELUNOR_HOST (sdl, the default when unset or empty, or headless) and
// installs it; any other value is refused with a line on standard error (false, nothing installed).
bool InstallFromEnvironment();
void Install(std::unique_ptr<Host> host);
void Uninstall();

}  // namespace host
