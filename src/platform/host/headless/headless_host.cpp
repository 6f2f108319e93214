// The headless host: a virtual clock, input from a script keyed by frame or by log lines, a frame
// record with hashes, and one log. The same data and script give the same frames and log on every run.
#include <algorithm>
#include <atomic>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "platform/host/headless/input_script.h"
#include "platform/host/host.h"
#include "platform/host/line_log.h"
#include "platform/host/png.h"
#include "platform/host/scancodes.h"
#include "platform/win32/queue_internal.h"
#include "platform/win32/sched.h"
// The state on the stack, not allocated per frame.
#define XXH_STATIC_LINKING_ONLY
#include "xxhash.h"

namespace host {
namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr uint64_t kFrameMicros = 16667;  // one frame at 60 Hz

std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

class HeadlessHost final : public Host {
  public:
    HeadlessHost() {
        sched::UseVirtualClock();
        // A run that stops presenting while only timers and timeouts fire would never end.
        sched::SetVirtualStallLimit(300ull * 1000000);
        palette_.assign(256 * 3, 0);
        std::string framesPath = Env("VELUNOR_FRAMES");
        if (!framesPath.empty()) {
            frames_ = std::fopen(framesPath.c_str(), "wb");
            if (!frames_)
                startErrors_.push_back("headless: cannot write the frame record (VELUNOR_FRAMES)");
        }
        pngDir_ = Env("VELUNOR_PNG");
        std::string max = Env("VELUNOR_MAX_FRAMES");
        if (!max.empty() && !ParseFrameCount(max, &maxFrames_))
            startErrors_.push_back("headless: VELUNOR_MAX_FRAMES \"" + max +
                                   "\" is not a frame count; using " + std::to_string(maxFrames_));
        std::string input = Env("VELUNOR_INPUT");
        if (!input.empty()) {
            std::vector<std::string> errors;
            InputScript loaded;
            LoadInputScript(input, &loaded, &errors);
            script_ = std::move(loaded.at);
            waits_ = std::move(loaded.waits);
            for (const std::string& e : errors) Log(e);
        }
        for (const std::string& e : startErrors_) Log(e);
        // Only the frame record and the script's pictures look at the presented frames.
        keepFrames_ = frames_ != nullptr;
        for (const auto& [at, e] : script_)
            if (e.kind == InputEvent::Png)
                keepFrames_ = true;
        for (const InputWait& w : waits_)
            for (const auto& [after, e] : w.events)
                if (e.kind == InputEvent::Png)
                    keepFrames_ = true;
        // A run that keeps no frame never reads the front buffer: it is not even cleared.
        if (keepFrames_)
            front_.assign(static_cast<size_t>(kWidth) * kHeight, 0);
    }

    ~HeadlessHost() override {
        if (frames_)
            std::fclose(frames_);
    }

    bool CommandsLogged() const override { return true; }

    void Present(const FrameData& f) override {
        {
            std::lock_guard<std::mutex> lock(frameLock_);
            if (keepFrames_)
                Keep(f);
            presentedThisFrame_ = true;
        }
        sched::SleepMicros(kFrameMicros);
    }

    void FrameBegin() override {
        // The UI thread rests until a message comes, so a stop signal is looked at here.
        win32::CloseOnStopSignal();
        uint64_t index = frameIndex_;
        if (maxFrames_ && index >= maxFrames_ && !maxReached_) {
            maxReached_ = true;
            Log("headless: frame limit reached, closing the window");
            NotePendingWait();
            PostMessage(win32::MainWindow(), WM_CLOSE, 0, 0);
        }
        {
            // Events of waits met since the last frame began; none is older than this frame.
            std::lock_guard<std::mutex> lock(waitLock_);
            for (const auto& [at, e] : metEvents_) script_.emplace(std::max(at, index), e);
            metEvents_.clear();
        }
        auto range = script_.equal_range(index);
        std::vector<InputEvent> due;
        for (auto it = range.first; it != range.second; ++it) due.push_back(it->second);
        for (const InputEvent& e : due) Deliver(e, index);
    }

    void FrameEnd() override {
        bool presented;
        {
            std::lock_guard<std::mutex> lock(frameLock_);
            presented = presentedThisFrame_;
            presentedThisFrame_ = false;
        }
        // A frame that showed nothing still takes its time, so waits end and later events arrive.
        if (!presented)
            sched::SleepMicros(kFrameMicros);
        uint64_t hash = 0;
        {
            std::lock_guard<std::mutex> lock(frameLock_);
            // Only the frame record shows the hash; a run without one skips it. A frame like the one
            // before has its hash.
            if (frames_) {
                if (!hashKnown_) {
                    hash_ = Hash();
                    hashKnown_ = true;
                }
                hash = hash_;
            }
            auto png = pngAt_.find(frameIndex_);
            if (png != pngAt_.end()) {
                if (!pngDir_.empty()) {
                    std::string path = pngDir_ + "/" + png->second + ".png";
                    if (!WritePng8(path, front_.data(), kWidth, kWidth, kHeight, palette_.data()))
                        Log("headless: cannot write " + png->second + ".png (VELUNOR_PNG)");
                }
                pngAt_.erase(png);
            }
        }
        sched::NoteVirtualProgress();
        if (frames_) {
            std::fprintf(frames_, "%" PRIu64 " %" PRIu64 " %016" PRIx64 "\n", frameIndex_.load(),
                         sched::NowMicros(), hash);
            std::fflush(frames_);
        }
        ++frameIndex_;
    }

    void PumpEvents(uint32_t) override {
        // Nothing arrives from outside: the UI thread rests until a message is posted.
        win32::WaitForPostedMessage(sched::kForever);
    }

    int MessageBox(std::string_view text, std::string_view caption, unsigned) override {
        Log("box: " + std::string(caption) + ": " + std::string(text));
        return IDOK;
    }

    void Log(std::string_view line) override {
        log_.Write(line);
        Watch(line);
    }
    void Debug(std::string_view line) override {
        log_.WriteDebug(line);
        Watch(line);
    }

    void MainWindowCreated(HWND, std::string_view title, int w, int h) override {
        Log("window: created \"" + std::string(title) + "\" " + std::to_string(w) + "x" + std::to_string(h));
    }
    void MainWindowDestroyed() override {
        Log("window: destroyed");
        NotePendingWait();
    }
    void SetSystemCursorVisible(bool visible) override {
        Log(visible ? "cursor: system cursor shown" : "cursor: system cursor hidden");
    }

  private:
    // Frame lock held. Copies what differs from the frame kept: nothing when the pixels are the ones
    // kept (the same content id) and the palette is the same.
    void Keep(const FrameData& f) {
        const bool samePixels = f.content != 0 && f.content == keptContent_ && f.width == keptWidth_ &&
                                f.height == keptHeight_ && f.pixels;
        if (samePixels) {
            if (f.palette && std::memcmp(palette_.data(), f.palette, 256 * 3) != 0) {
                std::memcpy(palette_.data(), f.palette, 256 * 3);
                hashKnown_ = false;
            }
            return;
        }
        const RECT* changed = f.width == keptWidth_ && f.height == keptHeight_
                                  ? ChangedSince(keptContent_, f.deltas, f.deltaCount)
                                  : nullptr;
        if (!changed && f.store && f.width == kWidth && f.height == kHeight &&
            f.store->size() == front_.size() && f.pixels == f.store->data()) {
            // A whole new frame: take the presenter's copy instead of copying it again.
            const bool whole = keptWidth_ == kWidth && keptHeight_ == kHeight;
            front_.swap(*f.store);
            if (f.storeContent)
                *f.storeContent = whole ? keptContent_ : 0;
            if (f.palette)
                std::memcpy(palette_.data(), f.palette, 256 * 3);
        } else {
            CopyFrame(f, changed ? *changed : RECT{0, 0, f.width, f.height});
        }
        keptContent_ = f.content;
        keptWidth_ = f.width;
        keptHeight_ = f.height;
        hashKnown_ = false;
    }

    // The script's next wait, met by a log line holding its text: its events are due from the frame
    // the line was written in. The notes go to the log directly, so a wait never meets on them.
    void Watch(std::string_view line) {
        std::lock_guard<std::mutex> lock(waitLock_);
        if (nextWait_ >= waits_.size() || line.find(waits_[nextWait_].text) == std::string_view::npos)
            return;
        const uint64_t frame = frameIndex_.load();
        const InputWait& w = waits_[nextWait_++];
        for (const auto& [after, e] : w.events) metEvents_.emplace_back(frame + after, e);
        log_.Write("input: line " + std::to_string(w.line) + ": wait met at frame " + std::to_string(frame));
    }

    // Once, when the run ends with a wait not met: which one held the rest of the script back.
    void NotePendingWait() {
        std::lock_guard<std::mutex> lock(waitLock_);
        if (nextWait_ >= waits_.size() || pendingNoted_)
            return;
        pendingNoted_ = true;
        const InputWait& w = waits_[nextWait_];
        log_.Write("input: line " + std::to_string(w.line) +
                   ": the run ended waiting for a log line with \"" + w.text + "\"");
    }

    // The frame's pixels inside `box`, then its palette.
    void CopyFrame(const FrameData& f, const RECT& box) {
        const int left = std::max<int>(box.left, 0), top = std::max<int>(box.top, 0);
        const int right = std::min<int>({box.right, f.width, kWidth});
        const int bottom = std::min<int>({box.bottom, f.height, kHeight});
        if (f.pixels && left < right && top < bottom) {
            for (int y = top; y < bottom; ++y)
                std::memcpy(&front_[static_cast<size_t>(y) * kWidth + left],
                            f.pixels + static_cast<ptrdiff_t>(y) * f.pitch + left,
                            static_cast<size_t>(right - left));
        }
        if (f.palette)
            std::memcpy(palette_.data(), f.palette, 256 * 3);
    }

    // The front buffer's indexes, then the palette's bytes.
    uint64_t Hash() const {
        XXH3_state_t state;
        XXH3_INITSTATE(&state);
        XXH3_64bits_reset(&state);
        XXH3_64bits_update(&state, front_.data(), front_.size());
        XXH3_64bits_update(&state, palette_.data(), palette_.size());
        return XXH3_64bits_digest(&state);
    }

    void Deliver(const InputEvent& e, uint64_t index) {
        HWND main = win32::MainWindow();
        switch (e.kind) {
            case InputEvent::Move:
                pointer_ = MAKELPARAM(e.a, e.b);
                SendMessage(win32::InputWindow(), WM_MOUSEMOVE, ButtonFlags(), pointer_);
                break;
            case InputEvent::Down:
            case InputEvent::Up: {
                bool down = e.kind == InputEvent::Down;
                bool left = e.a == 0;
                (left ? leftDown_ : rightDown_) = down;
                UINT msg =
                    left ? (down ? WM_LBUTTONDOWN : WM_LBUTTONUP) : (down ? WM_RBUTTONDOWN : WM_RBUTTONUP);
                SendMessage(win32::InputWindow(), msg, ButtonFlags(), pointer_);
                break;
            }
            case InputEvent::Key:
                SendKey(e.a, true);
                script_.emplace(index + 1, InputEvent{InputEvent::KeyUp, e.a, 0, {}});
                break;
            case InputEvent::KeyDown:
                SendKey(e.a, true);
                break;
            case InputEvent::KeyUp:
                SendKey(e.a, false);
                break;
            case InputEvent::FocusOut:
            case InputEvent::FocusIn: {
                BOOL active = e.kind == InputEvent::FocusIn;
                SendMessage(main, WM_ACTIVATEAPP, static_cast<WPARAM>(active), 0);
                SendMessage(main, WM_ACTIVATE, active ? WA_ACTIVE : WA_INACTIVE, 0);
                break;
            }
            case InputEvent::Png:
                pngAt_[index] = e.name;
                break;
            case InputEvent::Close:
                PostMessage(main, WM_CLOSE, 0, 0);
                break;
        }
    }

    WPARAM ButtonFlags() const { return (leftDown_ ? MK_LBUTTON : 0) | (rightDown_ ? MK_RBUTTON : 0); }

    void SendKey(int scan, bool down) {
        int vk = VirtualKeyFromScanCode(scan);
        if (vk)
            win32::SetKeyDown(vk, down);
        LPARAM l = 1 | (static_cast<LPARAM>(scan & 0xFF) << 16);
        if (!down)
            l |= static_cast<LPARAM>(0xC0000000u);
        SendMessage(win32::InputWindow(), down ? WM_KEYDOWN : WM_KEYUP, static_cast<WPARAM>(vk), l);
    }

    LineLog log_{"VELUNOR_LOG"};
    FILE* frames_ = nullptr;
    std::string pngDir_;
    uint64_t maxFrames_ = 100000;
    std::vector<std::string> startErrors_;
    bool maxReached_ = false;
    std::multimap<uint64_t, InputEvent> script_;
    std::map<uint64_t, std::string> pngAt_;
    std::atomic<uint64_t> frameIndex_{0};
    std::mutex waitLock_;
    std::vector<InputWait> waits_;
    size_t nextWait_ = 0;
    std::vector<std::pair<uint64_t, InputEvent>> metEvents_;
    bool pendingNoted_ = false;
    std::mutex frameLock_;
    bool presentedThisFrame_ = false;
    bool keepFrames_ = false;
    uint64_t keptContent_ = 0;  // the content id of the pixels in front_, 0 when not known
    int keptWidth_ = 0, keptHeight_ = 0;
    bool hashKnown_ = false;  // hash_ is the hash of front_ and palette_
    uint64_t hash_ = 0;
    std::vector<uint8_t> front_;
    std::vector<uint8_t> palette_;
    LPARAM pointer_ = 0;
    bool leftDown_ = false;
    bool rightDown_ = false;
};

}  // namespace

std::unique_ptr<Host> MakeHeadlessHost() {
    return std::make_unique<HeadlessHost>();
}

}  // namespace host
