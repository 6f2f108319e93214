// Shared by the disc tests: a host that keeps the run log and the message boxes, and a game folder
// in a fresh temporary folder with a Music/ folder of synthesised tracks.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "../../tools/wav_write.h"
#include "platform/host/host.h"
#include "platform/win32/sched.h"

namespace disctest {

struct Box {
    std::string text;
    std::string caption;
    unsigned type;
};

class RecordingHost final : public host::Host {
  public:
    explicit RecordingHost(bool headless = true) : headless_(headless) {}
    bool IsHeadless() const override { return headless_; }
    void Present(const host::FrameData&) override {}
    void FrameBegin() override {}
    void FrameEnd() override {}
    void PumpEvents(uint32_t) override {}
    int MessageBox(std::string_view text, std::string_view caption, unsigned type) override {
        {
            std::lock_guard<std::mutex> lock(m_);
            boxes_.push_back(Box{std::string(text), std::string(caption), type});
            lines_.push_back("box: " + std::string(caption) + ": " + std::string(text));
        }
        if (onBox)
            onBox();
        return IDOK;
    }
    void Log(std::string_view line) override {
        {
            std::lock_guard<std::mutex> lock(m_);
            lines_.emplace_back(line);
        }
        if (onLog)
            onLog(std::string(line));
    }
    void MainWindowCreated(HWND, std::string_view, int, int) override {}
    void MainWindowDestroyed() override {}
    void SetSystemCursorVisible(bool) override {}

    std::vector<std::string> Lines() {
        std::lock_guard<std::mutex> lock(m_);
        return lines_;
    }
    std::vector<Box> Boxes() {
        std::lock_guard<std::mutex> lock(m_);
        return boxes_;
    }
    // Lines from `from` on that contain `part`.
    std::vector<std::string> Matching(const std::string& part, size_t from = 0) {
        std::vector<std::string> out;
        auto lines = Lines();
        for (size_t i = from; i < lines.size(); ++i)
            if (lines[i].find(part) != std::string::npos)
                out.push_back(lines[i]);
        return out;
    }
    size_t Size() {
        std::lock_guard<std::mutex> lock(m_);
        return lines_.size();
    }

    std::function<void()> onBox;  // runs on the thread that raised the box, after it is recorded
    std::function<void(const std::string&)> onLog;  // likewise for each log line

  private:
    bool headless_;
    std::mutex m_;
    std::vector<std::string> lines_;
    std::vector<Box> boxes_;
};

// The clock time of a device log line "mci: t=S.UUUUUU ...", in microseconds.
inline uint64_t LineTime(const std::string& line) {
    auto at = line.find("t=");
    if (at == std::string::npos)
        return 0;
    char* end = nullptr;
    uint64_t s = std::strtoull(line.c_str() + at + 2, &end, 10);
    uint64_t us = (end && *end == '.') ? std::strtoull(end + 1, nullptr, 10) : 0;
    return s * 1000000 + us;
}

// Writes a track file of `seconds` of tone (22050 samples a second, so lengths are exact).
inline void WriteTrack(const std::filesystem::path& path, double seconds) {
    ASSERT_TRUE(
        wavwrite::WriteFile(path.string(), wavwrite::Wav(wavwrite::Tones({440.0}, seconds, 22050), 22050)))
        << path;
}

// A game folder made for one test and entered; left and removed at the end.
class GameFolder {
  public:
    GameFolder() {
        char pattern[] = "/tmp/velunor-disc-XXXXXX";
        char* made = mkdtemp(pattern);
        EXPECT_NE(made, nullptr);
        dir_ = made ? made : "/tmp";
        old_ = std::filesystem::current_path();
        std::filesystem::current_path(dir_);
    }
    ~GameFolder() {
        std::filesystem::current_path(old_);
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    std::filesystem::path Music(const std::string& folderName = "Music") {
        std::filesystem::create_directories(dir_ / folderName);
        return dir_ / folderName;
    }

  private:
    std::filesystem::path dir_;
    std::filesystem::path old_;
};

// The virtual clock and the recording host for each test.
class DiscTest : public ::testing::Test {
  protected:
    void SetUp() override {
        sched::UseVirtualClock();
        auto h = std::make_unique<RecordingHost>();
        host_ = h.get();
        host::Install(std::move(h));
    }
    void TearDown() override { host::Uninstall(); }
    // Track files of these lengths (seconds) as Music/TrackNN.wav; 0 leaves a number without a file.
    void MakeDisc(const std::vector<std::pair<int, double>>& tracks) {
        auto music = folder_.Music();
        for (auto [n, seconds] : tracks) {
            std::string name = std::string("Track") + (n < 10 ? "0" : "") + std::to_string(n) + ".wav";
            WriteTrack(music / name, seconds);
        }
    }
    RecordingHost* host_ = nullptr;
    GameFolder folder_;
};

}  // namespace disctest
