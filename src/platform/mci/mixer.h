// SDL2_mixer for the virtual disc: the tracks' lengths on both hosts, playback on the SDL host only.
#pragma once

#include <atomic>
#include <memory>
#include <string>

namespace mci {

class Mixer {
  public:
    // Work left to a thread of its own, which ends by itself: never joined, so a process that ends
    // first (a lost display ends it at once) leaves no thread behind to be waited for.
    struct Job;

    Mixer() = default;
    ~Mixer() { Close(); }
    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;

    // `silent`: the dummy audio driver, only to read lengths (the headless host plays nothing).
    // False with the reason when no audio device can be opened. A device that plays is only tried
    // here; the mixer library and its decoders are loaded behind the caller's back, and the calls
    // below wait for that, so start-up does not.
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
    // Why the mixer loaded behind the caller's back could not be opened after all (empty when it
    // was, or when none was loaded so); waits for the load.
    const std::string& LateFailure();

  private:
    // Waits for the mixer being loaded, if any.
    void Settle();
    // SDL's audio left for `SettleAudio` to take down: a failed device can hold SDL's audio shut-down for
    // a tenth of a second (its hot-plug thread's sleep), which start-up need not wait for.
    void QuitAudioLater();

    bool open_ = false;            // opened, or being opened by `loader_`
    bool quitAudio_ = false;       // we brought SDL's audio subsystem up, so we take it down
    std::shared_ptr<Job> loader_;  // loading the mixer and opening its device; null once settled
    // Set when someone waits for `loader_`: it then loads at once, window or not.
    std::shared_ptr<std::atomic<bool>> hurry_;
    bool loaded_ = false;    // the mixer's device is open
    std::string lateWhy_;    // why `loader_` failed
    void* music_ = nullptr;  // Mix_Music*, kept out of this header
    std::string loadedPath_;
};

// Takes down SDL's audio where a failed open left it up, on the calling thread; the next open and the
// window host's shut-down (before it takes SDL down itself) call it.
void SettleAudio();

}  // namespace mci
