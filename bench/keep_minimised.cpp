// Keeps every window of one process minimised on an X server without a window manager (Xvfb),
// doing what a window manager does on "minimise": unmap the window and set WM_STATE to Iconic.
// Qt reads WM_STATE, so the program sees itself minimised, as under a real desktop.
//
//   keep_minimised PID [SECONDS]
//
// Looks once a second until PID ends or SECONDS pass; prints one line per window minimised.
// Exit status 0 when at least one window was minimised, 1 when none was, 2 on usage or X errors.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <thread>

namespace {

volatile std::sig_atomic_t StopRequested = 0;

void OnSignal(int) {
    StopRequested = 1;
}

bool Alive(long pid) {
    return ::kill(static_cast<pid_t>(pid), 0) == 0;
}

long WindowPid(Display* display, Window window, Atom pidAtom) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    long pid = -1;
    if (XGetWindowProperty(display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format,
                           &count, &after, &data) == Success &&
        data && type == XA_CARDINAL && format == 32 && count == 1)
        pid = static_cast<long>(*reinterpret_cast<unsigned long*>(data));
    if (data)
        XFree(data);
    return pid;
}

void Minimise(Display* display, Window window, Atom wmState) {
    // WM_STATE is {state, icon window}; 3 is IconicState.
    const long state[2] = {IconicState, None};
    XUnmapWindow(display, window);
    XChangeProperty(display, window, wmState, wmState, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(state), 2);
    XFlush(display);
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: keep_minimised PID [SECONDS]\n");
        return 2;
    }
    const long pid = std::strtol(argv[1], nullptr, 10);
    const long seconds = argc == 3 ? std::strtol(argv[2], nullptr, 10) : 86400;
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "keep_minimised: cannot open the display\n");
        return 2;
    }
    std::signal(SIGTERM, OnSignal);
    std::signal(SIGINT, OnSignal);
    const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", False);
    const Atom wmState = XInternAtom(display, "WM_STATE", False);
    const Window root = DefaultRootWindow(display);
    std::set<Window> minimised;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!StopRequested && Alive(pid) && std::chrono::steady_clock::now() < end) {
        Window rootReturn = None;
        Window parent = None;
        Window* children = nullptr;
        unsigned int count = 0;
        if (XQueryTree(display, root, &rootReturn, &parent, &children, &count)) {
            for (unsigned int i = 0; i < count; ++i) {
                XWindowAttributes attributes;
                if (!XGetWindowAttributes(display, children[i], &attributes) ||
                    attributes.map_state != IsViewable || attributes.override_redirect)
                    continue;
                if (WindowPid(display, children[i], pidAtom) != pid)
                    continue;
                Minimise(display, children[i], wmState);
                minimised.insert(children[i]);
                std::printf("minimised window 0x%lx (%dx%d)\n", children[i], attributes.width,
                            attributes.height);
                std::fflush(stdout);
            }
            if (children)
                XFree(children);
        }
        std::this_thread::sleep_for(std::chrono::seconds(1));
    }
    XCloseDisplay(display);
    return minimised.empty() ? 1 : 0;
}
