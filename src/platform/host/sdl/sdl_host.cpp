// The SDL host: a real window (full screen, letterboxed, or a window), mouse and keyboard as window
// messages, and presentation of the newest flipped frame by the UI thread.
#include "platform/host/sdl/sdl_lib.h"

#include <dlfcn.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/host/convert.h"
#include "platform/host/host.h"
#include "platform/host/line_log.h"
#include "platform/host/scancodes.h"
#include "platform/host/sdl/full_screen.h"
#include "platform/host/sdl/gpu_probe.h"
#include "platform/host/window_icon.h"
#include "platform/mci/mixer.h"
#include "platform/win32/queue_internal.h"
#include "platform/win32/sched.h"

namespace host {
namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;

bool EnvIs(const char* name, const char* value) {
    const char* v = std::getenv(name);
    return v && std::strcmp(v, value) == 0;
}

// SDL's scan codes (USB usage numbers) to set 1; extended keys share their plain key's number.
int Set1FromSdl(SDL_Scancode sc) {
    if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z) {
        static const unsigned char kLetters[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                                   49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};
        return kLetters[sc - SDL_SCANCODE_A];
    }
    if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9)
        return 2 + (sc - SDL_SCANCODE_1);
    if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F10)
        return 59 + (sc - SDL_SCANCODE_F1);
    switch (sc) {
        case SDL_SCANCODE_0:
            return 11;
        case SDL_SCANCODE_ESCAPE:
            return 1;
        case SDL_SCANCODE_MINUS:
            return 12;
        case SDL_SCANCODE_EQUALS:
            return 13;
        case SDL_SCANCODE_BACKSPACE:
            return 14;
        case SDL_SCANCODE_TAB:
            return 15;
        case SDL_SCANCODE_LEFTBRACKET:
            return 26;
        case SDL_SCANCODE_RIGHTBRACKET:
            return 27;
        case SDL_SCANCODE_RETURN:
        case SDL_SCANCODE_KP_ENTER:
            return 28;
        case SDL_SCANCODE_LCTRL:
        case SDL_SCANCODE_RCTRL:
            return 29;
        case SDL_SCANCODE_SEMICOLON:
            return 39;
        case SDL_SCANCODE_APOSTROPHE:
            return 40;
        case SDL_SCANCODE_GRAVE:
            return 41;
        case SDL_SCANCODE_LSHIFT:
            return 42;
        case SDL_SCANCODE_BACKSLASH:
            return 43;
        case SDL_SCANCODE_COMMA:
            return 51;
        case SDL_SCANCODE_PERIOD:
            return 52;
        case SDL_SCANCODE_SLASH:
        case SDL_SCANCODE_KP_DIVIDE:
            return 53;
        case SDL_SCANCODE_RSHIFT:
            return 54;
        case SDL_SCANCODE_KP_MULTIPLY:
            return 55;
        case SDL_SCANCODE_LALT:
        case SDL_SCANCODE_RALT:
            return 56;
        case SDL_SCANCODE_SPACE:
            return 57;
        case SDL_SCANCODE_CAPSLOCK:
            return 58;
        case SDL_SCANCODE_NUMLOCKCLEAR:
            return 69;
        case SDL_SCANCODE_SCROLLLOCK:
            return 70;
        case SDL_SCANCODE_HOME:
        case SDL_SCANCODE_KP_7:
            return 71;
        case SDL_SCANCODE_UP:
        case SDL_SCANCODE_KP_8:
            return 72;
        case SDL_SCANCODE_PAGEUP:
        case SDL_SCANCODE_KP_9:
            return 73;
        case SDL_SCANCODE_KP_MINUS:
            return 74;
        case SDL_SCANCODE_LEFT:
        case SDL_SCANCODE_KP_4:
            return 75;
        case SDL_SCANCODE_KP_5:
            return 76;
        case SDL_SCANCODE_RIGHT:
        case SDL_SCANCODE_KP_6:
            return 77;
        case SDL_SCANCODE_KP_PLUS:
            return 78;
        case SDL_SCANCODE_END:
        case SDL_SCANCODE_KP_1:
            return 79;
        case SDL_SCANCODE_DOWN:
        case SDL_SCANCODE_KP_2:
            return 80;
        case SDL_SCANCODE_PAGEDOWN:
        case SDL_SCANCODE_KP_3:
            return 81;
        case SDL_SCANCODE_INSERT:
        case SDL_SCANCODE_KP_0:
            return 82;
        case SDL_SCANCODE_DELETE:
        case SDL_SCANCODE_KP_PERIOD:
            return 83;
        case SDL_SCANCODE_F11:
            return 87;
        case SDL_SCANCODE_F12:
            return 88;
        default:
            return 0;
    }
}

// Ends the game at once with a line on standard error and status 1, without the static destructors
// that would run while the game thread still draws. Saves are written whole or not at all, so nothing
// is lost.
[[noreturn]] void EndWithLine(const std::string& why) {
    const std::string line = "velunor: " + why + "\n";
    if (write(STDERR_FILENO, line.data(), line.size()) < 0) {
        // Nobody hears it; the status says it all the same.
    }
    _exit(1);
}

// The X server went away (killed, or our connection cut from outside, as a window-kill does). The X
// library would end the process from inside whatever call noticed; we end it here instead, with a line
// that says why.
int DisplayLost(void*) {
    EndWithLine("the display went away (the X connection closed); ending");
}

// Only when SDL shows the game through X: the library is then loaded already.
void WatchDisplayConnection() {
    void* x11 = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
    if (!x11)
        return;
    using IoErrorHandler = int (*)(void*);
    if (auto set = reinterpret_cast<IoErrorHandler (*)(IoErrorHandler)>(dlsym(x11, "XSetIOErrorHandler")))
        set(&DisplayLost);
    dlclose(x11);
}

class SdlHost final : public Host {
  public:
    SdlHost() {
        boxesToLog_ = EnvIs("VELUNOR_BOXES", "log");
        fullscreen_ = !EnvIs("VELUNOR_WINDOW", "1");
        uiThread_ = std::this_thread::get_id();
        mailbox_.pixels.assign(static_cast<size_t>(kWidth) * kHeight, 0);
        mailbox_.palette.assign(256 * 3, 0);
        shown_.pixels.assign(static_cast<size_t>(kWidth) * kHeight, 0);
        shown_.palette.assign(256 * 3, 0);
        paceOrigin_ = sched::NowMicros();
        // For bench/measure.py: when each of the game thread's flips went out, in microseconds.
        if (const char* path = std::getenv("VELUNOR_PRESENT_TIMES"))
            presentTimes_ = std::fopen(path, "w");
    }

    ~SdlHost() override {
        win32::SetUiWakeUp(nullptr);
        if (texture_)
            sdl::Sdl().SDL_DestroyTexture(texture_);
        if (renderer_)
            sdl::Sdl().SDL_DestroyRenderer(renderer_);
        if (window_)
            sdl::Sdl().SDL_DestroyWindow(window_);
        // The disc's audio shut-down touches the same counts of SDL's as ours.
        mci::SettleAudio();
        if (sdlUp_) {
            std::lock_guard<std::mutex> state(sdl::StateLock());
            sdl::Sdl().SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        }
        if (presentTimes_)
            std::fclose(presentTimes_);
    }

    bool AudioHeard() const override { return true; }

    void Present(const FrameData& f) override {
        // The UI thread flips too (its background clears); only the game thread's flips are paced, so the
        // UI thread never sleeps here and the pacing clock has one owner. Its own frames show in the pass
        // it is in.
        const bool ui = std::this_thread::get_id() == uiThread_;
        // The game thread's first picture has no rhythm to keep yet: it shows at once, as the UI
        // thread's do.
        const bool atOnce = ui || !pictureBefore_;
        bool changed;
        {
            std::lock_guard<std::mutex> lock(mailboxLock_);
            changed = TakeIfChanged(f);
            if (changed && atOnce)
                mailboxFresh_ = true;
        }
        if (ui)
            return;
        if (changed && atOnce)
            Wake();
        presentedThisFrame_ = true;
        Pace();
        if (presentTimes_) {
            // On the monotonic clock itself (steady_clock here), so the reader can tell which flips fall
            // in the seconds it measured.
            const auto now = std::chrono::duration_cast<std::chrono::microseconds>(
                std::chrono::steady_clock::now().time_since_epoch());
            std::fprintf(presentTimes_, "%llu\n", static_cast<unsigned long long>(now.count()));
            if (++presentTimesLines_ % 30 == 0)
                std::fflush(presentTimes_);
        }
        // The frame is taken in before its deadline and shown from it on, as a flip shows at the next
        // vertical blank: every frame reaches the window at its own 60 Hz deadline, however early in
        // the frame the game flipped it (a wait's flip comes late in its frame, the loop's early), and
        // the UI thread's conversion never runs across the game thread's next wake-up.
        if (changed && !atOnce) {
            {
                std::lock_guard<std::mutex> lock(mailboxLock_);
                mailboxFresh_ = true;
            }
            Wake();
        }
        pictureBefore_ = pictureBefore_ || changed;
    }

    void FrameBegin() override { presentedThisFrame_ = false; }

    void FrameEnd() override {
        // A frame that flipped nothing (window inactive) still takes a frame's time, so an inactive
        // game does not spin a processor.
        if (!presentedThisFrame_)
            Pace();
    }

    void PumpEvents(uint32_t waitMs) override {
        const bool forever = waitMs == kWaitForever;
        if (!windowAsked_) {
            win32::WaitForPostedMessage(forever ? sched::kForever : sched::NowMicros() + waitMs * 1000ull);
            return;
        }
        if (!window_) {
            // The window opens here, the first time the UI thread waits, after the game's own start-up
            // on this thread. Nothing woke anyone while it opened, so what came meanwhile (its first
            // exposure, messages posted, boxes raised, frames flipped) is taken in without a wait and
            // the caller looks at its queue again.
            OpenWindow();
            SDL_Event e;
            while (sdl::Sdl().SDL_PollEvent(&e)) Translate(e);
            ApplyCursor();
            ShowNewestFrame();
            ShowPendingBoxes();
            return;
        }
        ApplyCursor();
        ShowNewestFrame();
        // Sleeps until an input event or a wake-up (a new frame, a cursor change, a posted message).
        SDL_Event e;
        if (sdl::Sdl().SDL_WaitEventTimeout(&e, forever ? -1 : static_cast<int>(waitMs))) {
            Translate(e);
            while (sdl::Sdl().SDL_PollEvent(&e)) Translate(e);
        }
        ApplyCursor();
        ShowNewestFrame();
        ShowPendingBoxes();
    }

    void MessagePosted() override { Wake(); }

    int MessageBox(std::string_view text, std::string_view caption, unsigned type) override {
        Log("box: " + std::string(caption) + ": " + std::string(text));
        return Show(Box{std::string(text), std::string(caption), type, ""});
    }

    int Dialog(std::string_view text, std::string_view caption, std::string_view button) override {
        Log("box: " + std::string(caption) + ": " + std::string(text) + " [" + std::string(button) + "]");
        return Show(Box{std::string(text), std::string(caption), MB_OK, std::string(button)});
    }

    void Log(std::string_view line) override { log_.Write(line); }
    void Debug(std::string_view line) override { log_.WriteDebug(line); }
    bool DebugHeard() const override { return log_.DebugKept(); }

    // The window is only asked for here: it opens when the UI thread first waits for events (or shows a
    // box), so that SDL's start and the window's (tens of milliseconds of round trips to the display)
    // go on beside the game thread's start-up instead of before it.
    void MainWindowCreated(HWND, std::string_view title, int w, int h) override {
        windowTitle_ = std::string(title);
        windowWidth_ = w > 0 ? w : kWidth;
        windowHeight_ = h > 0 ? h : kHeight;
        windowAsked_ = true;
        sdl::SetWindowOpening(true);
    }

    // The exit operation's steps, in the log as the headless host writes them.
    void MainWindowDestroyed() override {
        Log("window: destroyed");
        sdl::SetWindowOpening(false);
        if (window_)
            sdl::Sdl().SDL_HideWindow(window_);
    }

    void SetSystemCursorVisible(bool visible) override {
        Log(visible ? "cursor: system cursor shown" : "cursor: system cursor hidden");
        cursorVisible_ = visible;
        Wake();
    }

  private:
    // UI thread, once, with the window asked for: SDL's video started and the window opened, shown black.
    // Under SDL's state lock: the disc's mixer may be starting its device on a thread of its own
    // meanwhile, and SDL orders neither its subsystem counts nor the rest of its start-up between
    // threads. Failing, it ends the game as a lost display does, at once: the game thread may be
    // drawing by now.
    void OpenWindow() {
        std::unique_lock<std::mutex> state(sdl::StateLock(), std::defer_lock);
        std::string why;
        if (!sdl::Load(&why))
            EndWithLine("cannot open a display: " + why);
        state.lock();
        if (sdl::Sdl().SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
            EndWithLine(std::string("cannot open a display: ") + sdl::Sdl().SDL_GetError());
        sdlUp_ = true;
        WatchDisplayConnection();
        window_ = sdl::Sdl().SDL_CreateWindow(windowTitle_.c_str(), SDL_WINDOWPOS_CENTERED,
                                              SDL_WINDOWPOS_CENTERED, windowWidth_, windowHeight_,
                                              SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN);
        if (!window_)
            EndWithLine(std::string("cannot open a window: ") + sdl::Sdl().SDL_GetError());
        // Full screen is asked for before the window is first shown, and again once it shows: a window
        // manager may read the first request, or take only the second.
        if (fullscreen_)
            SetFullScreen(true);
        fullScreenOnShow_ = fullscreen_;
        sdl::Sdl().SDL_ShowWindow(window_);
        SetIcon();
        renderer_ = CreateRenderer();
        if (!renderer_)
            EndWithLine(std::string("cannot draw in the window: ") + sdl::Sdl().SDL_GetError());
        // The game's 640 x 480 keeps its aspect inside whatever the window is; mouse positions come
        // back in game coordinates.
        sdl::Sdl().SDL_RenderSetLogicalSize(renderer_, kWidth, kHeight);
        texture_ = sdl::Sdl().SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                                SDL_TEXTUREACCESS_STREAMING, kWidth, kHeight);
        rgb_.assign(static_cast<size_t>(kWidth) * kHeight, 0xFF000000u);
        // Redraws before the first frame show black, not whatever the texture held.
        sdl::Sdl().SDL_UpdateTexture(texture_, nullptr, rgb_.data(), kWidth * 4);
        sdl::Sdl().SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        sdl::Sdl().SDL_RenderClear(renderer_);
        sdl::Sdl().SDL_RenderPresent(renderer_);
        wakeEvent_ = sdl::Sdl().SDL_RegisterEvents(1);
        state.unlock();
        sdl::SetWindowOpening(false);
        // A stop signal wakes the event wait from the signal watcher's thread.
        win32::SetUiWakeUp([this] { Wake(); });
    }

    struct Box {
        std::string text;
        std::string caption;
        unsigned type = MB_OK;
        std::string button;  // empty: the window system's own OK
    };

    // Only the UI thread shows a box, modally, as the window system would. A box raised on another
    // thread (the disc's watch thread, the game thread) is handed to the UI thread and answered OK at
    // once, so the thread that raised it never waits for the player's click.
    int Show(Box box) {
        // Once asked to stop, a box would only hold the close up: it stays in the log.
        if (boxesToLog_ || win32::StopRequested())
            return IDOK;
        if (std::this_thread::get_id() != uiThread_) {
            {
                std::lock_guard<std::mutex> lock(boxesLock_);
                pendingBoxes_.push_back(std::move(box));
            }
            Wake();
            return IDOK;
        }
        ShowNow(box);
        return IDOK;
    }

    void ShowNow(const Box& box) {
        if (win32::StopRequested())
            return;
        // A box stands in front of the game's window, as it did before the window opened lazily.
        if (windowAsked_ && !window_)
            OpenWindow();
        if (!sdl::Load(nullptr))
            return;
        Uint32 flags = (box.type & 0xF0) == MB_ICONERROR     ? SDL_MESSAGEBOX_ERROR
                       : (box.type & 0xF0) == MB_ICONWARNING ? SDL_MESSAGEBOX_WARNING
                                                             : SDL_MESSAGEBOX_INFORMATION;
        if (box.button.empty()) {
            sdl::Sdl().SDL_ShowSimpleMessageBox(flags, box.caption.c_str(), box.text.c_str(), window_);
            return;
        }
        SDL_MessageBoxButtonData button{
            SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, IDOK,
            box.button.c_str()};
        SDL_MessageBoxData data{flags, window_, box.caption.c_str(), box.text.c_str(), 1, &button, nullptr};
        int pressed = 0;
        sdl::Sdl().SDL_ShowMessageBox(&data, &pressed);
    }

    // UI thread: the boxes other threads raised, oldest first.
    void ShowPendingBoxes() {
        for (;;) {
            Box box;
            {
                std::lock_guard<std::mutex> lock(boxesLock_);
                if (pendingBoxes_.empty())
                    return;
                box = std::move(pendingBoxes_.front());
                pendingBoxes_.erase(pendingBoxes_.begin());
            }
            ShowNow(box);
        }
    }

    struct Mailbox {
        std::vector<uint8_t> pixels;
        std::vector<uint8_t> palette;
        uint64_t content = 0;  // the content id of `pixels` (0: none known)
        int width = 0;
        int height = 0;
        int top = 0;  // rows [top, bottom) changed since the UI thread last took them
        int bottom = 0;
        void Widen(int from, int to) {
            if (top == bottom) {
                top = from;
                bottom = to;
            } else {
                top = std::min(top, from);
                bottom = std::max(bottom, to);
            }
        }
    };

    // Flips come at most 60 times a second, each at its own deadline: frame n of the schedule is due
    // n / 60 s after its start, so a wake-up's lateness never carries over to the next ones. A late
    // frame moves on to the next deadline still ahead rather than hurrying through the ones missed.
    void Pace() {
        const uint64_t now = sched::NowMicros();
        ++frameNumber_;
        uint64_t due = paceOrigin_ + frameNumber_ * 1000000 / 60;
        if (due <= now) {
            frameNumber_ = (now - paceOrigin_) * 60 / 1000000 + 1;
            due = paceOrigin_ + frameNumber_ * 1000000 / 60;
        }
        sched::SleepUntilMicros(due);
    }

    void SetIcon() {
        constexpr int kIconSize = 64;
        std::vector<uint32_t> icon = DrawWindowIcon(kIconSize);
        SDL_Surface* surface = sdl::Sdl().SDL_CreateRGBSurfaceWithFormatFrom(
            icon.data(), kIconSize, kIconSize, 32, kIconSize * 4, SDL_PIXELFORMAT_ARGB8888);
        if (!surface)
            return;
        sdl::Sdl().SDL_SetWindowIcon(window_, surface);
        sdl::Sdl().SDL_FreeSurface(surface);
    }

    // Full screen fills what the window really becomes: the picture keeps its shape at the largest size
    // the window holds (the renderer's logical size), and SDL's size of the window must therefore be the
    // real one. SDL's own full screen on X takes the screen's size for granted even where no window
    // manager grants it, so there the window manager is asked directly.
    void SetFullScreen(bool on) {
        if (!AskWindowManagerForFullScreen(window_, on))
            sdl::Sdl().SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    }

    void ApplyCursor() {
        bool want = cursorVisible_.load();
        if (want != cursorShown_) {
            sdl::Sdl().SDL_ShowCursor(want ? SDL_ENABLE : SDL_DISABLE);
            cursorShown_ = want;
        }
    }

    // Accelerated where a graphics driver renders; where OpenGL is only emulated, SDL's own software
    // renderer, which draws the same picture for a fraction of the processor time and memory. A
    // renderer the player asked SDL for (SDL_RENDER_DRIVER) is left to SDL.
    SDL_Renderer* CreateRenderer() {
        SDL_Renderer* r = nullptr;
        std::string why;
        if (std::getenv("SDL_RENDER_DRIVER")) {
            why = "chosen by SDL_RENDER_DRIVER";
            r = sdl::Sdl().SDL_CreateRenderer(window_, -1, 0);
        } else if (GraphicsDriverPresent(window_, &why)) {
            r = sdl::Sdl().SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED);
            if (!r)
                why += ", but no accelerated renderer could be made";
        }
        if (!r) {
            // It draws into the window's own pixels (a hint set as SDL loaded).
            r = sdl::Sdl().SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
        }
        SDL_RendererInfo info;
        if (r && sdl::Sdl().SDL_GetRendererInfo(r, &info) == 0) {
            Log(std::string("window: renderer ") + info.name + " (" + why + ")");
            clearEachFrame_ = (info.flags & SDL_RENDERER_SOFTWARE) == 0;
        }
        return r;
    }

    // Mailbox lock held: keeps the frame when it differs from the newest one kept, and widens the rows
    // the UI thread has yet to convert by the ones that changed. An unchanged frame is not converted,
    // uploaded or drawn again; one whose pixels carry the content id of the frame kept is not even
    // compared (the flip's page is the same from one idle frame to the next).
    bool TakeIfChanged(const FrameData& f) {
        bool changed = false;
        int w = std::max(std::min(f.width, kWidth), 0);
        int h = std::max(std::min(f.height, kHeight), 0);
        const bool same =
            f.content != 0 && f.content == mailbox_.content && w == mailbox_.width && h == mailbox_.height;
        if (f.pixels && !same) {
            for (int y = 0; y < h; ++y) {
                uint8_t* row = &mailbox_.pixels[static_cast<size_t>(y) * kWidth];
                const uint8_t* src = f.pixels + static_cast<ptrdiff_t>(y) * f.pitch;
                if (std::memcmp(row, src, static_cast<size_t>(w)) != 0) {
                    std::memcpy(row, src, static_cast<size_t>(w));
                    mailbox_.Widen(y, y + 1);
                    changed = true;
                }
            }
            mailbox_.content = f.content;
            mailbox_.width = w;
            mailbox_.height = h;
        }
        if (f.palette && std::memcmp(mailbox_.palette.data(), f.palette, 256 * 3) != 0) {
            std::memcpy(mailbox_.palette.data(), f.palette, 256 * 3);
            mailbox_.Widen(0, kHeight);
            changed = true;
        }
        return changed;
    }

    // Ends the UI thread's wait in PumpEvents. One wake-up event at a time is enough: the UI thread
    // looks at the mailbox, the cursor and the queue after each one.
    void Wake() {
        Uint32 type = wakeEvent_.load();
        if (type == 0 || type == static_cast<Uint32>(-1) || std::this_thread::get_id() == uiThread_)
            return;
        if (wakeQueued_.exchange(true))
            return;
        SDL_Event e{};
        e.type = type;
        if (sdl::Sdl().SDL_PushEvent(&e) <= 0)
            wakeQueued_ = false;
    }

    // UI thread. The rows of a new frame that changed are converted and uploaded; `redraw` draws the
    // last one again (expose, resize) without converting it.
    void ShowNewestFrame(bool redraw = false) {
        bool fresh;
        int top = 0, bottom = 0;
        {
            std::lock_guard<std::mutex> lock(mailboxLock_);
            fresh = mailboxFresh_;
            mailboxFresh_ = false;
            // The changed rows are taken out and converted outside the lock, so the game thread's next
            // flip never waits for the conversion.
            if (fresh) {
                top = mailbox_.top;
                bottom = mailbox_.bottom;
                mailbox_.top = mailbox_.bottom = 0;
                const size_t at = static_cast<size_t>(top) * kWidth;
                std::memcpy(shown_.pixels.data() + at, mailbox_.pixels.data() + at,
                            static_cast<size_t>(bottom - top) * kWidth);
                shown_.palette = mailbox_.palette;
            }
        }
        if (!fresh && !redraw)
            return;
        if (fresh && bottom > top) {
            const size_t at = static_cast<size_t>(top) * kWidth;
            ConvertIndexedToArgb(shown_.pixels.data() + at, kWidth, kWidth, bottom - top,
                                 shown_.palette.data(), rgb_.data() + at, kWidth);
            SDL_Rect rows{0, top, kWidth, bottom - top};
            sdl::Sdl().SDL_UpdateTexture(texture_, &rows, rgb_.data() + at, kWidth * 4);
        }
        // The software renderer draws into pixels that stay: the bars beside the picture need clearing
        // only once the window's size or contents were lost. Other renderers' buffers do not keep.
        if (clearEachFrame_ || mustClear_) {
            sdl::Sdl().SDL_RenderClear(renderer_);
            mustClear_ = false;
        }
        sdl::Sdl().SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
        sdl::Sdl().SDL_RenderPresent(renderer_);
    }

    WPARAM ButtonFlags() const {
        Uint32 b = sdl::Sdl().SDL_GetMouseState(nullptr, nullptr);
        return ((b & SDL_BUTTON_LMASK) ? MK_LBUTTON : 0) | ((b & SDL_BUTTON_RMASK) ? MK_RBUTTON : 0);
    }

    void Translate(const SDL_Event& e) {
        if (e.type == wakeEvent_.load()) {
            // Cleared before the mailbox and the queue are looked at, so a later change wakes again.
            wakeQueued_ = false;
            return;
        }
        HWND main = win32::MainWindow();
        switch (e.type) {
            case SDL_QUIT:
                PostMessage(main, WM_CLOSE, 0, 0);
                break;
            case SDL_WINDOWEVENT:
                switch (e.window.event) {
                    case SDL_WINDOWEVENT_CLOSE:
                        PostMessage(main, WM_CLOSE, 0, 0);
                        break;
                    case SDL_WINDOWEVENT_FOCUS_GAINED:
                    case SDL_WINDOWEVENT_FOCUS_LOST: {
                        BOOL active = e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED;
                        SendMessage(main, WM_ACTIVATEAPP, static_cast<WPARAM>(active), 0);
                        SendMessage(main, WM_ACTIVATE, active ? WA_ACTIVE : WA_INACTIVE, 0);
                        break;
                    }
                    case SDL_WINDOWEVENT_EXPOSED:
                        mustClear_ = true;
                        if (fullScreenOnShow_) {
                            fullScreenOnShow_ = false;
                            SetFullScreen(fullscreen_);
                        }
                        // The window's first exposure is its showing, whose background the game erased
                        // as it showed its main window; only a window uncovered again is erased again.
                        // The game thread may be drawing by the time the window has opened, and an erase
                        // now would wipe out its first picture.
                        if (exposedBefore_)
                            SendMessage(win32::InputWindow(), WM_ERASEBKGND, 0, 0);
                        exposedBefore_ = true;
                        ShowNewestFrame(true);
                        break;
                    case SDL_WINDOWEVENT_SIZE_CHANGED:
                        mustClear_ = true;
                        ShowNewestFrame(true);
                        break;
                    default:
                        break;
                }
                break;
            case SDL_MOUSEMOTION:
                PostMessage(win32::InputWindow(), WM_MOUSEMOVE, ButtonFlags(),
                            MAKELPARAM(e.motion.x, e.motion.y));
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP: {
                bool down = e.type == SDL_MOUSEBUTTONDOWN;
                UINT msg;
                if (e.button.button == SDL_BUTTON_LEFT)
                    msg = down ? WM_LBUTTONDOWN : WM_LBUTTONUP;
                else if (e.button.button == SDL_BUTTON_RIGHT)
                    msg = down ? WM_RBUTTONDOWN : WM_RBUTTONUP;
                else
                    break;
                PostMessage(win32::InputWindow(), msg, ButtonFlags(), MAKELPARAM(e.button.x, e.button.y));
                break;
            }
            case SDL_KEYDOWN:
            case SDL_KEYUP:
                Key(e.key);
                break;
            default:
                break;
        }
    }

    void Key(const SDL_KeyboardEvent& k) {
        bool down = k.type == SDL_KEYDOWN;
        bool alt = (k.keysym.mod & KMOD_ALT) != 0;
        if (down && alt &&
            (k.keysym.scancode == SDL_SCANCODE_RETURN || k.keysym.scancode == SDL_SCANCODE_KP_ENTER)) {
            if (!k.repeat) {
                fullScreenOnShow_ = false;
                fullscreen_ = !fullscreen_;
                SetFullScreen(fullscreen_);
            }
            return;
        }
        int scan = Set1FromSdl(k.keysym.scancode);
        if (!scan)
            return;
        int vk = VirtualKeyFromScanCode(scan);
        if (vk)
            win32::SetKeyDown(vk, down);
        LPARAM l = (k.repeat ? 1 : 1) | (static_cast<LPARAM>(scan) << 16);
        if (k.repeat)
            l |= static_cast<LPARAM>(1) << 30;
        if (!down)
            l |= static_cast<LPARAM>(0xC0000000u);
        // Alt combinations and F10 are system keys: the view does not see them.
        bool system = alt || k.keysym.scancode == SDL_SCANCODE_F10;
        UINT msg = system ? (down ? WM_SYSKEYDOWN : WM_SYSKEYUP) : (down ? WM_KEYDOWN : WM_KEYUP);
        PostMessage(win32::InputWindow(), msg, static_cast<WPARAM>(vk), l);
    }

    LineLog log_{"VELUNOR_LOG"};
    bool boxesToLog_ = false;
    bool fullscreen_ = true;
    bool fullScreenOnShow_ = false;  // UI thread
    bool exposedBefore_ = false;     // UI thread: the window has been exposed once
    bool sdlUp_ = false;
    bool windowAsked_ = false;  // UI thread: the game has made its main window, ours is to open
    std::string windowTitle_;
    int windowWidth_ = kWidth;
    int windowHeight_ = kHeight;
    std::thread::id uiThread_;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    std::vector<uint32_t> rgb_;
    std::mutex mailboxLock_;
    Mailbox mailbox_;
    Mailbox shown_;               // UI thread only: the frame being converted (its pixels and palette)
    bool clearEachFrame_ = true;  // UI thread: the renderer keeps no pixels from one present to the next
    bool mustClear_ = true;       // UI thread: the bars beside the picture are to be cleared again
    bool mailboxFresh_ = false;
    std::atomic<bool> presentedThisFrame_{false};
    uint64_t paceOrigin_ = 0;     // game thread only: when frame 0 of the schedule was due
    uint64_t frameNumber_ = 0;    // game thread only: the frame last due
    bool pictureBefore_ = false;  // game thread only: a frame it flipped has changed the window
    FILE* presentTimes_ = nullptr;
    uint64_t presentTimesLines_ = 0;  // game thread only
    std::atomic<bool> cursorVisible_{true};
    std::atomic<Uint32> wakeEvent_{0};  // the wake-up event's type, once the window exists
    std::atomic<bool> wakeQueued_{false};
    bool cursorShown_ = true;
    std::mutex boxesLock_;
    std::vector<Box> pendingBoxes_;
};

}  // namespace

std::unique_ptr<Host> MakeSdlHost() {
    return std::make_unique<SdlHost>();
}

}  // namespace host
