#include "platform/host/sdl/sdl_lib.h"

#include <dlfcn.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace sdl {
namespace {

// The libraries' run-time names, then their development links.
constexpr const char* kSdlNames[] = {"libSDL2-2.0.so.0", "libSDL2.so"};
constexpr const char* kMixerNames[] = {"libSDL2_mixer-2.0.so.0", "libSDL2_mixer.so"};

template <size_t N>
void* Open(const char* const (&names)[N], std::string* why) {
    for (const char* name : names)
        if (void* lib = dlopen(name, RTLD_NOW | RTLD_LOCAL))
            return lib;
    const char* e = dlerror();
    *why = std::string("cannot load ") + names[0] + (e ? std::string(": ") + e : std::string());
    return nullptr;
}

// Fills every call or none; the libraries stay loaded for the process's life (SDL's own exit
// handlers run from them).
template <typename Table>
bool Bind(void* lib, Table* t, std::string* why);

#define VELUNOR_SDL_BIND(name)                                        \
    t->name = reinterpret_cast<decltype(t->name)>(dlsym(lib, #name)); \
    if (!t->name) {                                                   \
        *why = "the library has no " #name;                           \
        return false;                                                 \
    }

template <>
bool Bind(void* lib, Calls* t, std::string* why) {
    VELUNOR_SDL_CALLS(VELUNOR_SDL_BIND)
    VELUNOR_SDL_BIND(SDL_GetWindowWMInfo)
    return true;
}

template <>
bool Bind(void* lib, MixCalls* t, std::string* why) {
    VELUNOR_MIX_CALLS(VELUNOR_SDL_BIND)
    return true;
}
#undef VELUNOR_SDL_BIND

struct Loaded {
    Calls calls;
    bool ok = false;
    std::string why;
};

struct LoadedMixer {
    MixCalls calls;
    bool ok = false;
    std::string why;
};

// The window's: its picture is scaled by whole pixels, and SDL's software renderer draws into the
// window's own pixels rather than through another renderer (which it would first probe OpenGL for).
// Neither touches what the disc's mixer does. At the normal priority, so the player's environment
// variable of the same name still wins.
void SetHints(const Calls& c) {
    c.SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    c.SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
}

const Loaded& SdlOnce() {
    // A function static: its first caller loads, the others wait for it.
    static const Loaded loaded = [] {
        Loaded l;
        if (void* lib = Open(kSdlNames, &l.why))
            l.ok = Bind(lib, &l.calls, &l.why);
        if (l.ok)
            SetHints(l.calls);
        return l;
    }();
    return loaded;
}

const LoadedMixer& MixerOnce() {
    static const LoadedMixer loaded = [] {
        LoadedMixer l;
        if (!SdlOnce().ok) {
            l.why = SdlOnce().why;
            return l;
        }
        if (void* lib = Open(kMixerNames, &l.why))
            l.ok = Bind(lib, &l.calls, &l.why);
        return l;
    }();
    return loaded;
}

}  // namespace

const Calls* Load(std::string* why) {
    const Loaded& l = SdlOnce();
    if (!l.ok && why)
        *why = l.why;
    return l.ok ? &l.calls : nullptr;
}

const MixCalls* LoadMixer(std::string* why) {
    const LoadedMixer& l = MixerOnce();
    if (!l.ok && why)
        *why = l.why;
    return l.ok ? &l.calls : nullptr;
}

namespace {
std::atomic<bool> g_windowOpening{false};
}  // namespace

void SetWindowOpening(bool opening) {
    g_windowOpening = opening;
}

void WaitWhileWindowOpens(const std::atomic<bool>& hurry) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    while (g_windowOpening && !hurry && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

std::mutex& StateLock() {
    static std::mutex* lock = new std::mutex();  // never destroyed: SDL's exit handlers may still run
    return *lock;
}

const Calls& Sdl() {
    return SdlOnce().calls;
}

const MixCalls& Mix() {
    return MixerOnce().calls;
}

}  // namespace sdl
