// Shared by the disc tests: the fake host set up as they need it, and a game folder in a fresh
// temporary folder with a Music/ folder of synthesised tracks.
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
#include "support/fake_host.h"

namespace disctest {

// The disc tests' host: boxes are logged as the real hosts log them.
inline testhost::Options DiscHostOptions(bool headless = true) {
    return testhost::Options{.boxesInLog = true, .audioHeard = !headless, .commandsLogged = headless};
}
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
    // Ends a death test's child, which made a folder of its own as it started the test again: no
    // destructor runs past _Exit, so the folder is removed first.
    [[noreturn]] void ExitChild(int code) {
        std::error_code ec;
        std::filesystem::current_path(old_, ec);
        std::filesystem::remove_all(dir_, ec);
        std::_Exit(code);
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
        auto h = std::make_unique<testhost::FakeHost>(DiscHostOptions());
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
    testhost::FakeHost* host_ = nullptr;
    GameFolder folder_;
};

}  // namespace disctest
