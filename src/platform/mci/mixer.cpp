#include "platform/mci/mixer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstring>
#include <cstdio>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/host/sdl/sdl_lib.h"

namespace mci {

namespace {
constexpr int kRate = 44100;
constexpr int kChannels = 2;
// The mixer's buffer, 93 ms: it plays only the disc's music, where a start or a pause that late goes
// unheard, and every buffer wakes the audio thread (11 times a second, not 22, in an idle game).
constexpr int kChunk = 4096;
constexpr int kTrialSamples = 64;

Mix_Music* AsMusic(void* p) {
    return static_cast<Mix_Music*>(p);
}

// The decoder a name asks for, as loading by name would choose it.
Mix_MusicType TypeOf(const std::string& path) {
    size_t dot = path.rfind('.');
    std::string ext = dot == std::string::npos ? "" : path.substr(dot + 1);
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (ext == "ogg")
        return MUS_OGG;
    if (ext == "flac")
        return MUS_FLAC;
    if (ext == "wav")
        return MUS_WAV;
    if (ext == "mp3")
        return MUS_MP3;
    return MUS_NONE;
}

// A track through a descriptor we opened ourselves, never by name: a FIFO put in the file's place since
// the folder was read must not hold the game in open(). Only a regular file is taken.
Mix_Music* LoadTrack(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return nullptr;
    struct stat st {};
    int flags = ::fcntl(fd, F_GETFL);
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || flags < 0 ||
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        ::close(fd);
        return nullptr;
    }
    FILE* f = ::fdopen(fd, "rb");
    if (!f) {
        ::close(fd);
        return nullptr;
    }
    SDL_RWops* rw = sdl::Sdl().SDL_RWFromFP(f, SDL_TRUE);
    if (!rw) {
        std::fclose(f);
        return nullptr;
    }
    // The stream is closed whether the load succeeds or not.
    return sdl::Mix().Mix_LoadMUSType_RW(rw, TypeOf(path), 1);
}
}  // namespace

struct Mixer::Job {
    std::mutex lock;
    std::condition_variable finished;
    bool done = false;
    bool ok = false;
    std::string why;

    // Runs `work` (which returns whether it succeeded and says why not) on a thread of its own.
    template <typename Work>
    static std::shared_ptr<Job> Start(Work work) {
        auto job = std::make_shared<Job>();
        std::thread([job, work] {
            std::string why;
            bool ok = work(&why);
            std::lock_guard<std::mutex> hold(job->lock);
            job->ok = ok;
            job->why = why;
            job->done = true;
            job->finished.notify_all();
        }).detach();
        return job;
    }
    void Wait() {
        std::unique_lock<std::mutex> hold(lock);
        finished.wait(hold, [this] { return done; });
    }
};

namespace {

// SDL's audio, left up by a failed open, to be taken down by the next open or the window host's
// shut-down. Not on a thread of its own: taking it down also counts SDL's events down, which the
// window thread counts up and down meanwhile.
std::mutex g_quitLock;
bool g_quitPending = false;

// An audio device's thread reads SDL's hints as it starts, and the window's opening on the UI thread
// adds hints as it goes (SDL lists a hint as it first watches it). So a device is opened with SDL's
// state lock held, and the lock kept until the device's thread has called back once: it is past its
// start by then.
class FirstCallback {
  public:
    static void SDLCALL Note(void* self, Uint8*, int) {
        auto* f = static_cast<FirstCallback*>(self);
        std::lock_guard<std::mutex> hold(f->lock_);
        f->seen_ = true;
        f->called_.notify_all();
    }
    // A device that never calls back (its thread stuck in the sound system) does not hold start-up.
    void Wait() {
        std::unique_lock<std::mutex> hold(lock_);
        called_.wait_for(hold, std::chrono::seconds(2), [this] { return seen_; });
    }

  private:
    std::mutex lock_;
    std::condition_variable called_;
    bool seen_ = false;
};

// The trial device's own callback: silence, as SDL plays for a paused device.
struct Trial {
    FirstCallback first;
    Uint8 silence = 0;
    static void SDLCALL Fill(void* self, Uint8* stream, int len) {
        auto* t = static_cast<Trial*>(self);
        std::memset(stream, t->silence, static_cast<size_t>(len));
        FirstCallback::Note(&t->first, stream, len);
    }
};

// Loads the mixer library and opens its device; SDL's state lock held.
bool OpenMixer(std::string* why) {
    // The mixer library (and every decoder it brings) is loaded only once there is an audio device to
    // play through, so a machine without one hears so at once.
    if (!sdl::LoadMixer(why))
        return false;
    sdl::Mix().Mix_Init(MIX_INIT_OGG | MIX_INIT_FLAC | MIX_INIT_MP3);
    FirstCallback first;
    sdl::Mix().Mix_SetPostMix(&FirstCallback::Note, &first);
    if (sdl::Mix().Mix_OpenAudio(kRate, AUDIO_S16SYS, kChannels, kChunk) != 0) {
        sdl::Mix().Mix_SetPostMix(nullptr, nullptr);
        *why = sdl::Sdl().SDL_GetError();
        return false;
    }
    first.Wait();
    sdl::Mix().Mix_SetPostMix(nullptr, nullptr);
    return true;
}

}  // namespace

void SettleAudio() {
    std::lock_guard<std::mutex> hold(g_quitLock);
    if (g_quitPending) {
        std::lock_guard<std::mutex> state(sdl::StateLock());
        sdl::Sdl().SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    g_quitPending = false;
}

void Mixer::QuitAudioLater() {
    if (!quitAudio_)
        return;
    quitAudio_ = false;
    std::lock_guard<std::mutex> hold(g_quitLock);
    g_quitPending = true;
}

bool Mixer::Open(bool silent, std::string* why) {
    if (open_)
        return true;
    std::string loadWhy;
    if (!sdl::Load(&loadWhy)) {
        if (why)
            *why = loadWhy;
        return false;
    }
    // What a failed open left up is taken down first, so this open counts SDL's audio afresh.
    SettleAudio();
    // Released before the quit lock is taken below, which is taken before it where both are held.
    std::unique_lock<std::mutex> state(sdl::StateLock());
    std::string savedDriver;
    bool hadDriver = false;
    if (silent) {
        // Only for this device: the silent disc must never reach a real sound card.
        if (const char* d = sdl::Sdl().SDL_GetHint(SDL_HINT_AUDIODRIVER)) {
            savedDriver = d;
            hadDriver = true;
        }
        sdl::Sdl().SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
    }
    bool ok = true;
    if (!sdl::Sdl().SDL_WasInit(SDL_INIT_AUDIO)) {
        if (sdl::Sdl().SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            loadWhy = sdl::Sdl().SDL_GetError();
            ok = false;
        } else {
            quitAudio_ = true;
        }
    }
    if (ok && silent) {
        ok = OpenMixer(&loadWhy);
        loaded_ = ok;
    } else if (ok) {
        // The device the mixer will ask for, tried by SDL alone: it answers at once, where loading the
        // mixer's decoders takes a while that start-up need not wait for. A short buffer, as closing a
        // device waits for two of them to drain; closed by the loader, off the caller's way too.
        Trial t;
        SDL_AudioSpec want{}, have{};
        want.freq = kRate;
        want.format = AUDIO_S16SYS;
        want.channels = kChannels;
        want.samples = kTrialSamples;
        want.callback = &Trial::Fill;
        want.userdata = &t;
        SDL_AudioDeviceID trial =
            sdl::Sdl().SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_ANY_CHANGE);
        if (trial == 0) {
            loadWhy = sdl::Sdl().SDL_GetError();
            ok = false;
        } else {
            t.silence = have.silence;
            sdl::Sdl().SDL_PauseAudioDevice(trial, 0);
            t.first.Wait();
            // Paused again before `t` goes: the loader closes the device later.
            sdl::Sdl().SDL_PauseAudioDevice(trial, 1);
            lateWhy_.clear();
            auto hurry = std::make_shared<std::atomic<bool>>(false);
            hurry_ = hurry;
            loader_ = Job::Start([trial, hurry](std::string* why) {
                sdl::Sdl().SDL_CloseAudioDevice(trial);
                sdl::WaitWhileWindowOpens(*hurry);
                std::lock_guard<std::mutex> state(sdl::StateLock());
                return OpenMixer(why);
            });
        }
    }
    if (silent) {
        if (hadDriver)
            sdl::Sdl().SDL_SetHint(SDL_HINT_AUDIODRIVER, savedDriver.c_str());
        else
            sdl::Sdl().SDL_ResetHint(SDL_HINT_AUDIODRIVER);
    }
    state.unlock();
    if (!ok) {
        if (why)
            *why = loadWhy;
        QuitAudioLater();
    }
    open_ = ok;
    return ok;
}

void Mixer::Settle() {
    if (!loader_)
        return;
    *hurry_ = true;
    loader_->Wait();
    hurry_.reset();
    loaded_ = loader_->ok;
    lateWhy_ = loader_->why;
    loader_.reset();
    if (!loaded_)
        QuitAudioLater();
}

const std::string& Mixer::LateFailure() {
    Settle();
    return lateWhy_;
}

void Mixer::Close() {
    Settle();
    if (!open_)
        return;
    Halt();
    {
        std::lock_guard<std::mutex> state(sdl::StateLock());
        if (loaded_)
            sdl::Mix().Mix_CloseAudio();
        if (quitAudio_)
            sdl::Sdl().SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    loaded_ = false;
    quitAudio_ = false;
    open_ = false;
}

double Mixer::ProbeLength(const std::string& path) {
    Settle();
    if (!loaded_)
        return -1.0;
    Mix_Music* m = LoadTrack(path);
    if (!m)
        return -1.0;
    double seconds = sdl::Mix().Mix_MusicDuration(m);
    sdl::Mix().Mix_FreeMusic(m);
    return seconds;
}

bool Mixer::Play(const std::string& path, double offsetSeconds) {
    Settle();
    if (!loaded_)
        return false;
    Halt();
    Mix_Music* m = LoadTrack(path);
    if (!m)
        return false;
    if (sdl::Mix().Mix_PlayMusic(m, 1) != 0) {
        sdl::Mix().Mix_FreeMusic(m);
        return false;
    }
    if (offsetSeconds > 0.0)
        sdl::Mix().Mix_SetMusicPosition(offsetSeconds);
    music_ = m;
    loadedPath_ = path;
    return true;
}

void Mixer::Pause() {
    if (music_)
        sdl::Mix().Mix_PauseMusic();
}

void Mixer::Resume() {
    if (music_)
        sdl::Mix().Mix_ResumeMusic();
}

void Mixer::Halt() {
    if (!music_)
        return;
    sdl::Mix().Mix_HaltMusic();
    sdl::Mix().Mix_FreeMusic(AsMusic(music_));
    music_ = nullptr;
    loadedPath_.clear();
}

}  // namespace mci
