#include "platform/host/sdl/gpu_probe.h"

#include "platform/host/sdl/sdl_lib.h"

#include <SDL_syswm.h>

#include <filesystem>
#include <system_error>

namespace host {
namespace {

// A kernel graphics driver shows itself as a render node.
bool RenderNodePresent() {
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator("/dev/dri", ec))
        if (e.path().filename().string().rfind("renderD", 0) == 0)
            return true;
    return false;
}

#if defined(SDL_VIDEO_DRIVER_X11)
// An X server offers direct rendering (DRI3, DRI2, or the NVIDIA driver's own GLX) only on a graphics
// driver; on a virtual server (Xvfb, most VNC servers) Mesa draws OpenGL in software. SDL loads
// libX11 itself; its query function is taken from there rather than linked, so the headless host
// never loads the library.
bool XServerRendersDirectly(Display* display) {
    void* lib = sdl::Sdl().SDL_LoadObject("libX11.so.6");
    if (!lib)
        return false;
    using QueryExtension = int (*)(Display*, const char*, int*, int*, int*);
    auto query = reinterpret_cast<QueryExtension>(sdl::Sdl().SDL_LoadFunction(lib, "XQueryExtension"));
    bool direct = false;
    for (const char* name : {"DRI3", "DRI2", "NV-GLX"}) {
        int opcode = 0, event = 0, error = 0;
        if (query && query(display, name, &opcode, &event, &error))
            direct = true;
    }
    sdl::Sdl().SDL_UnloadObject(lib);
    return direct;
}
#endif

}  // namespace

bool GraphicsDriverPresent(SDL_Window* window, std::string* why) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!sdl::Sdl().SDL_GetWindowWMInfo(window, &info)) {
        *why = "window system unknown";
        return false;
    }
    switch (info.subsystem) {
#if defined(SDL_VIDEO_DRIVER_X11)
        case SDL_SYSWM_X11:
            if (!XServerRendersDirectly(info.info.x11.display)) {
                *why = "the X server has no direct rendering, OpenGL is only emulated";
                return false;
            }
            *why = "the X server renders directly";
            return true;
#endif
        case SDL_SYSWM_WAYLAND:
            if (!RenderNodePresent()) {
                *why = "no graphics driver, OpenGL is only emulated";
                return false;
            }
            *why = "a graphics driver is present";
            return true;
        default:
            *why = "the window system draws in hardware";
            return true;
    }
}

}  // namespace host
