// SDL and its mixer, loaded on first use: only the window host and an audible disc (or a track whose
// length only a decoder knows) need them, so a headless run loads neither, nor the seventy-odd
// libraries they bring with them. The headers give the calls' types; nothing links the libraries.
#pragma once

#include <SDL.h>
#include <SDL_mixer.h>

#include <atomic>
#include <mutex>
#include <string>

struct SDL_SysWMinfo;

namespace sdl {

// clang-format off
#define VELUNOR_SDL_CALLS(X)              \
    X(SDL_CloseAudioDevice)               \
    X(SDL_CreateRenderer)                 \
    X(SDL_CreateTexture)                  \
    X(SDL_CreateWindow)                   \
    X(SDL_DestroyRenderer)                \
    X(SDL_DestroyTexture)                 \
    X(SDL_DestroyWindow)                  \
    X(SDL_GetError)                       \
    X(SDL_GetHint)                        \
    X(SDL_GetMouseState)                  \
    X(SDL_GetRendererInfo)                \
    X(SDL_GetWindowFlags)                 \
    X(SDL_HideWindow)                     \
    X(SDL_InitSubSystem)                  \
    X(SDL_LoadFunction)                   \
    X(SDL_LoadObject)                     \
    X(SDL_OpenAudioDevice)                \
    X(SDL_PauseAudioDevice)               \
    X(SDL_PollEvent)                      \
    X(SDL_PushEvent)                      \
    X(SDL_QuitSubSystem)                  \
    X(SDL_RegisterEvents)                 \
    X(SDL_RenderClear)                    \
    X(SDL_RenderCopy)                     \
    X(SDL_RenderPresent)                  \
    X(SDL_RenderSetLogicalSize)           \
    X(SDL_ResetHint)                      \
    X(SDL_SetHint)                        \
    X(SDL_SetRenderDrawColor)             \
    X(SDL_SetWindowFullscreen)            \
    X(SDL_ShowCursor)                     \
    X(SDL_ShowMessageBox)                 \
    X(SDL_ShowWindow)                     \
    X(SDL_ShowSimpleMessageBox)           \
    X(SDL_UnloadObject)                   \
    X(SDL_UpdateTexture)                  \
    X(SDL_WaitEventTimeout)               \
    X(SDL_WasInit)                        \
    X(SDL_CreateRGBSurfaceWithFormatFrom) \
    X(SDL_FreeSurface)                    \
    X(SDL_SetWindowIcon)                  \
    X(SDL_RWFromFP)

#define VELUNOR_MIX_CALLS(X) \
    X(Mix_CloseAudio)        \
    X(Mix_FreeMusic)         \
    X(Mix_HaltMusic)         \
    X(Mix_Init)              \
    X(Mix_LoadMUSType_RW)    \
    X(Mix_MusicDuration)     \
    X(Mix_OpenAudio)         \
    X(Mix_PauseMusic)        \
    X(Mix_PlayMusic)         \
    X(Mix_ResumeMusic)       \
    X(Mix_SetMusicPosition)  \
    X(Mix_SetPostMix)

// clang-format on

#define VELUNOR_SDL_MEMBER(name) decltype(&::name) name = nullptr;
struct Calls {
    VELUNOR_SDL_CALLS(VELUNOR_SDL_MEMBER)
    // Declared by SDL_syswm.h, which brings the window system's own headers; only its type is needed.
    SDL_bool(SDLCALL* SDL_GetWindowWMInfo)(SDL_Window*, SDL_SysWMinfo*) = nullptr;
};
struct MixCalls {
    VELUNOR_MIX_CALLS(VELUNOR_SDL_MEMBER)
};
#undef VELUNOR_SDL_MEMBER

// Loads SDL the first time (any thread); nullptr, with the reason, when it cannot be loaded. The
// hints this program gives SDL are set as it loads, before any thread can call into it: SDL keeps them
// in a list it does not guard, which its calls read on every thread.
const Calls* Load(std::string* why);
// Loads the mixer (and SDL with it) the first time; nullptr, with the reason, when it cannot.
const MixCalls* LoadMixer(std::string* why);

// Held around each call that starts or stops one of SDL's subsystems (SDL does not guard their counts),
// and around the window's opening and the mixer's start, which would otherwise run at once: the window
// opens on the UI thread while the disc's mixer starts its device on a thread of its own. Never held
// while waiting for another thread.
std::mutex& StateLock();

// The window's opening asks the system's loader for much of SDL's video, and a library's load holds the
// loader's lock throughout: the mixer's (its decoders, some 60 ms on two cores) would hold up the first
// frame. So the window host says while a window it was asked for is opening, and the mixer's loader
// waits for that first: until the window is open (or will not be), `hurry` is set (someone waits for
// the loader), or a second has passed.
void SetWindowOpening(bool opening);
void WaitWhileWindowOpens(const std::atomic<bool>& hurry);

// SDL's calls once Load has succeeded.
const Calls& Sdl();
// The mixer's calls once LoadMixer has succeeded.
const MixCalls& Mix();

}  // namespace sdl
