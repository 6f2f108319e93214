// xclose NAME: sends WM_DELETE_WINDOW to every top-level window whose name is NAME.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstring>

namespace {

// Asks every window in the tree under the root whose name equals the argument to close. It sends a
// WM_PROTOCOLS client message carrying WM_DELETE_WINDOW and lets the window act on it. CloseNamed
// recurses depth-first through XQueryTree and adds up the matches. main exits 0 when at least one
// window matched, 1 when none did, and 2 on wrong usage or when no display opens.
int CloseNamed(Display* d, Window w, const char* name, Atom protocols, Atom del) {
    int closed = 0;
    char* wname = nullptr;
    if (XFetchName(d, w, &wname) && wname) {
        if (std::strcmp(wname, name) == 0) {
            XEvent e{};
            e.xclient.type = ClientMessage;
            e.xclient.window = w;
            e.xclient.message_type = protocols;
            e.xclient.format = 32;
            // For WM_PROTOCOLS, l[0] names the protocol and l[1] gives its timestamp.
            e.xclient.data.l[0] = static_cast<long>(del);
            e.xclient.data.l[1] = CurrentTime;
            XSendEvent(d, w, False, NoEventMask, &e);
            ++closed;
        }
        XFree(wname);
    }
    Window root, parent, *children = nullptr;
    unsigned n = 0;
    if (XQueryTree(d, w, &root, &parent, &children, &n)) {
        // Nested windows are searched too, and the child list is freed once all of them are
        // visited.
        for (unsigned i = 0; i < n; ++i) closed += CloseNamed(d, children[i], name, protocols, del);
        if (children) XFree(children);
    }
    return closed;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: xclose NAME\n");
        return 2;
    }
    Display* d = XOpenDisplay(nullptr);
    if (!d) return 2;
    Atom protocols = XInternAtom(d, "WM_PROTOCOLS", False);
    Atom del = XInternAtom(d, "WM_DELETE_WINDOW", False);
    int closed = CloseNamed(d, DefaultRootWindow(d), argv[1], protocols, del);
    XFlush(d);
    XCloseDisplay(d);
    return closed > 0 ? 0 : 1;
}
