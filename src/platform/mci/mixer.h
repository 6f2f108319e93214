// SDL2_mixer for the virtual disc: the tracks' lengths on both hosts, playback on the SDL host only.
#pragma once

#include <string>

namespace mci {

class Mixer {
  public:
    Mixer() = default;
    ~Mixer() { Close(); }
    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;

    // `silent`: the dummy audio driver, only to read lengths (the headless host plays nothing).
    // False with the reason when no audio device can be opened.
    bool Open(bool silent, std::string* why);
    void Close();
    bool IsOpen() const { return open_; }

    // Length in seconds; negative when the file cannot be read as music.
    double ProbeLength(const std::string& path);

    // Plays `path` once from `offsetSeconds`; false when it cannot be loaded or started.
    bool Play(const std::string& path, double offsetSeconds);
    void Pause();
    void Resume();
    void Halt();
    // The file now playing or paused, empty when none.
    const std::string& Loaded() const { return loadedPath_; }

  private:
    bool open_ = false;
    bool quitAudio_ = false;  // we brought SDL's audio subsystem up, so we take it down
    void* music_ = nullptr;   // Mix_Music*, kept out of this header
    std::string loadedPath_;
};

}  // namespace mci
