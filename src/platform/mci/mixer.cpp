#include "platform/mci/mixer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>

#include "platform/host/sdl/sdl_lib.h"

namespace mci {

namespace {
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

bool Mixer::Open(bool silent, std::string* why) {
    if (open_)
        return true;
    std::string loadWhy;
    if (!sdl::Load(&loadWhy)) {
        if (why)
            *why = loadWhy;
        return false;
    }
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
            if (why)
                *why = sdl::Sdl().SDL_GetError();
            ok = false;
        } else {
            quitAudio_ = true;
        }
    }
    // The mixer library (and every decoder it brings) is loaded only once there is an audio device to
    // play through, so a machine without one hears so at once.
    if (ok && !sdl::LoadMixer(&loadWhy)) {
        if (why)
            *why = loadWhy;
        ok = false;
        if (quitAudio_)
            sdl::Sdl().SDL_QuitSubSystem(SDL_INIT_AUDIO);
        quitAudio_ = false;
    }
    if (ok) {
        sdl::Mix().Mix_Init(MIX_INIT_OGG | MIX_INIT_FLAC | MIX_INIT_MP3);
        if (sdl::Mix().Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 2048) != 0) {
            if (why)
                *why = sdl::Sdl().SDL_GetError();
            ok = false;
            if (quitAudio_)
                sdl::Sdl().SDL_QuitSubSystem(SDL_INIT_AUDIO);
            quitAudio_ = false;
        }
    }
    if (silent) {
        if (hadDriver)
            sdl::Sdl().SDL_SetHint(SDL_HINT_AUDIODRIVER, savedDriver.c_str());
        else
            sdl::Sdl().SDL_ResetHint(SDL_HINT_AUDIODRIVER);
    }
    open_ = ok;
    return ok;
}

void Mixer::Close() {
    if (!open_)
        return;
    Halt();
    sdl::Mix().Mix_CloseAudio();
    if (quitAudio_)
        sdl::Sdl().SDL_QuitSubSystem(SDL_INIT_AUDIO);
    quitAudio_ = false;
    open_ = false;
}

double Mixer::ProbeLength(const std::string& path) {
    if (!open_)
        return -1.0;
    Mix_Music* m = LoadTrack(path);
    if (!m)
        return -1.0;
    double seconds = sdl::Mix().Mix_MusicDuration(m);
    sdl::Mix().Mix_FreeMusic(m);
    return seconds;
}

bool Mixer::Play(const std::string& path, double offsetSeconds) {
    if (!open_)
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
