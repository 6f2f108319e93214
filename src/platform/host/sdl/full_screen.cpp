#include "platform/host/sdl/full_screen.h"

#include "platform/host/sdl/sdl_lib.h"

#include <SDL_syswm.h>
#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xatom.h>
#endif

namespace host {

bool AskWindowManagerForFullScreen(SDL_Window* window, bool fullScreen) {
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!sdl::Sdl().SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return false;
    // SDL has loaded libX11 itself; its calls are taken from there, as the renderer probe does.
    void* lib = sdl::Sdl().SDL_LoadObject("libX11.so.6");
    if (!lib)
        return false;
    auto load = [&](const char* name) { return sdl::Sdl().SDL_LoadFunction(lib, name); };
    auto internAtom = reinterpret_cast<Atom (*)(Display*, const char*, Bool)>(load("XInternAtom"));
    auto rootWindow = reinterpret_cast<Window (*)(Display*)>(load("XDefaultRootWindow"));
    auto sendEvent = reinterpret_cast<Status (*)(Display*, Window, Bool, long, XEvent*)>(load("XSendEvent"));
    auto flush = reinterpret_cast<int (*)(Display*)>(load("XFlush"));
    auto changeProperty =
        reinterpret_cast<int (*)(Display*, Window, Atom, Atom, int, int, const unsigned char*, int)>(
            load("XChangeProperty"));
    auto deleteProperty = reinterpret_cast<int (*)(Display*, Window, Atom)>(load("XDeleteProperty"));
    bool asked = false;
    Display* display = info.info.x11.display;
    Window xwindow = info.info.x11.window;
    if ((sdl::Sdl().SDL_GetWindowFlags(window) & SDL_WINDOW_HIDDEN) && internAtom && changeProperty &&
        deleteProperty) {
        // Not shown yet: the state is a property the window manager reads when the window is first shown.
        Atom state = internAtom(display, "_NET_WM_STATE", False);
        Atom full = internAtom(display, "_NET_WM_STATE_FULLSCREEN", False);
        if (fullScreen)
            changeProperty(display, xwindow, state, XA_ATOM, 32, PropModeReplace,
                           reinterpret_cast<const unsigned char*>(&full), 1);
        else
            deleteProperty(display, xwindow, state);
        asked = true;
    } else if (internAtom && rootWindow && sendEvent && flush) {
        // The window manager's protocol for a mapped window: a state change message to the root window.
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = xwindow;
        e.xclient.message_type = internAtom(display, "_NET_WM_STATE", False);
        e.xclient.format = 32;
        e.xclient.data.l[0] = fullScreen ? 1 : 0;  // add, remove
        e.xclient.data.l[1] = static_cast<long>(internAtom(display, "_NET_WM_STATE_FULLSCREEN", False));
        e.xclient.data.l[3] = 1;  // asked by an application
        sendEvent(display, rootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
        flush(display);
        asked = true;
    }
    sdl::Sdl().SDL_UnloadObject(lib);
    return asked;
#else
    (void)window;
    (void)fullScreen;
    return false;
#endif
}

}  // namespace host
