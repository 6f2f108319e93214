// The one stand-in host of the tests and fuzzers: it keeps what reaches it (log lines, message boxes,
// presented frames) so a test can read it back, and says what the test wants it to be able to do.
// Everything it does not override keeps the host interface's do-nothing default.
#pragma once

#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host/host.h"

namespace testhost {

struct Box {
    std::string text;
    std::string caption;
    unsigned type = 0;
};

// A presented frame, copied out row by row (the pitch dropped).
struct Frame {
    std::vector<uint8_t> pixels;
    std::vector<uint8_t> palette;
    int width = 0, height = 0;
    uint64_t content = 0;  // the frame's content id as presented
};

struct Options {
    bool keepLines = true;       // false: log lines and boxes are dropped (fuzzers, which log millions)
    bool boxesInLog = false;     // a box is also logged as "box: CAPTION: TEXT", as the real hosts do
    bool keepFrames = false;     // presented frames are copied into `frames`
    bool audioHeard = false;     // the disc opens a real (or SDL dummy) audio device
    bool commandsLogged = true;  // audio commands are logged with their clock time
};

class FakeHost : public host::Host {
  public:
    explicit FakeHost(Options options = {}) : options_(options) {}

    bool AudioHeard() const override { return options_.audioHeard; }
    bool CommandsLogged() const override { return options_.commandsLogged; }

    void Present(const host::FrameData& f) override {
        if (!options_.keepFrames) {
            std::lock_guard<std::mutex> lock(m_);
            ++presents;
            return;
        }
        Frame c;
        c.width = f.width;
        c.height = f.height;
        c.pixels.resize(static_cast<size_t>(f.width) * f.height);
        for (int y = 0; y < f.height; ++y)
            std::memcpy(c.pixels.data() + static_cast<size_t>(y) * f.width,
                        f.pixels + static_cast<size_t>(y) * f.pitch, static_cast<size_t>(f.width));
        c.palette.assign(f.palette, f.palette + 768);
        c.content = f.content;
        std::lock_guard<std::mutex> lock(m_);
        ++presents;
        frames.push_back(std::move(c));
    }
    void FrameBegin() override {
        std::lock_guard<std::mutex> lock(m_);
        ++frameBegins;
    }
    void FrameEnd() override {
        std::lock_guard<std::mutex> lock(m_);
        ++frameEnds;
    }

    int MessageBox(std::string_view text, std::string_view caption, unsigned type) override {
        if (options_.keepLines) {
            std::lock_guard<std::mutex> lock(m_);
            boxes.push_back(Box{std::string(text), std::string(caption), type});
            if (options_.boxesInLog)
                lines.push_back("box: " + std::string(caption) + ": " + std::string(text));
        }
        if (onBox)
            onBox();
        return IDOK;
    }
    bool DebugHeard() const override { return options_.keepLines || onLog; }
    void Log(std::string_view line) override {
        if (options_.keepLines) {
            std::lock_guard<std::mutex> lock(m_);
            lines.emplace_back(line);
        }
        if (onLog)
            onLog(std::string(line));
    }

    // Copies taken under the lock, for tests that read while other threads still log.
    std::vector<std::string> Lines() {
        std::lock_guard<std::mutex> lock(m_);
        return lines;
    }
    std::vector<Box> Boxes() {
        std::lock_guard<std::mutex> lock(m_);
        return boxes;
    }
    size_t Size() {
        std::lock_guard<std::mutex> lock(m_);
        return lines.size();
    }
    // Lines from `from` on that contain `part`.
    std::vector<std::string> Matching(const std::string& part, size_t from = 0) {
        std::vector<std::string> out;
        auto all = Lines();
        for (size_t i = from; i < all.size(); ++i)
            if (all[i].find(part) != std::string::npos)
                out.push_back(all[i]);
        return out;
    }

    std::vector<std::string> lines;  // UTF-8, as the host receives them
    std::vector<Box> boxes;
    std::vector<Frame> frames;
    int presents = 0;
    int frameBegins = 0;
    int frameEnds = 0;
    std::function<void()> onBox;  // runs on the thread that raised the box, after it is recorded
    std::function<void(const std::string&)> onLog;  // likewise for each log line

  private:
    Options options_;
    std::mutex m_;
};

// Installs a fresh fake host for the life of the object.
class ScopedHost {
  public:
    explicit ScopedHost(Options options = {}) {
        auto h = std::make_unique<FakeHost>(options);
        host_ = h.get();
        host::Install(std::move(h));
    }
    ~ScopedHost() { host::Uninstall(); }
    ScopedHost(const ScopedHost&) = delete;
    ScopedHost& operator=(const ScopedHost&) = delete;
    FakeHost& operator*() const { return *host_; }
    FakeHost* operator->() const { return host_; }
    FakeHost* get() const { return host_; }

  private:
    FakeHost* host_;
};

}  // namespace testhost
