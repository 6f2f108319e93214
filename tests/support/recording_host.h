// A host that records what reaches it, for tests of single modules.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "platform/host/host.h"

// A host for module tests that counts presented frames and frame begins and ends, and stores each
// log line under a mutex. A message box is logged as "box: caption: text" and always answered
// IDOK. ScopedRecordingHost installs a fresh one for its own lifetime; host::Install takes
// ownership, so its raw pointer is good only until the destructor uninstalls it.
class RecordingHost : public host::Host {
public:
    bool IsHeadless() const override { return true; }
    void Present(const host::FrameData&) override { ++presents; }
    void FrameBegin() override { ++frameBegins; }
    void FrameEnd() override { ++frameEnds; }
    void PumpEvents(uint32_t) override {}
    int MessageBox(std::string_view text, std::string_view caption, unsigned) override {
        Log("box: " + std::string(caption) + ": " + std::string(text));
        return IDOK;
    }
    void Log(std::string_view line) override {
        std::lock_guard<std::mutex> lock(m);
        lines.emplace_back(line);
    }
    void MainWindowCreated(HWND, std::string_view, int, int) override {}
    void MainWindowDestroyed() override {}
    void SetSystemCursorVisible(bool) override {}

    // Returns a copy made under the lock, so a test can read while other threads keep logging.
    std::vector<std::string> Lines() {
        std::lock_guard<std::mutex> lock(m);
        return lines;
    }

    std::mutex m;
    std::vector<std::string> lines;
    int presents = 0;
    int frameBegins = 0;
    int frameEnds = 0;
};

// Installs a fresh recording host for the lifetime of the object.
struct ScopedRecordingHost {
    ScopedRecordingHost() {
        auto h = std::make_unique<RecordingHost>();
        // The pointer is taken before the move hands ownership to the host layer.
        host = h.get();
        host::Install(std::move(h));
    }
    ~ScopedRecordingHost() { host::Uninstall(); }
    RecordingHost* host;
};
